#include "app/LargeStep.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QSlider>

namespace vardoke::app {
namespace {

class LargeStepFilter : public QObject {
 public:
  LargeStepFilter(QSlider& bar, int positions) : QObject(&bar), bar_(bar), positions_(positions) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &bar_ || event->type() != QEvent::KeyPress) {
      return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's PageUp and PageDown come with the keypad modifier as well.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) {
      return false;
    }
    int toward = 0;  // +1 toward the maximum
    if (key->key() == Qt::Key_PageUp) {
      toward = 1;
    } else if (key->key() == Qt::Key_PageDown) {
      toward = -1;
    } else {
      return false;
    }
    // As PageUp and PageDown go: inverted controls turn the keys round.
    if (bar_.invertedControls()) {
      toward = -toward;
    }
    bar_.setValue(bar_.value() + toward * positions_);  // setValue keeps it within the range
    return true;
  }

 private:
  QSlider& bar_;
  int positions_;
};

}  // namespace

void AddLargeStep(QSlider& bar, int positions) {
  bar.installEventFilter(new LargeStepFilter(bar, positions));
}

}  // namespace vardoke::app
