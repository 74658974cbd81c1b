#include "app/PhysicalKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>

namespace vardoke::app {
namespace {

// The three letter rows and the key left of 1, from their first X keycode on: the Latin letters
// and the Russian ones (written as code points: ЙЦУКЕНГШЩЗХЪ, ФЫВАПРОЛДЖЭ, Ё, ЯЧСМИТЬБЮ).
struct KeyRow {
  quint32 first;
  const char* latin;
  const char16_t* russian;
};

constexpr KeyRow kRows[] = {
    {24, "qwertyuiop[]",
     u"\u0419\u0426\u0423\u041A\u0415\u041D\u0413\u0428\u0429\u0417\u0425\u042A"},
    {38, "asdfghjkl;'", u"\u0424\u042B\u0412\u0410\u041F\u0420\u041E\u041B\u0414\u0416\u042D"},
    {49, "`", u"\u0401"},
    {52, "zxcvbnm,.", u"\u042F\u0427\u0421\u041C\u0418\u0422\u042C\u0411\u042E"},
};

template <typename Pick>
QChar LetterOnKey(quint32 code, Pick pick) {
  for (const KeyRow& row : kRows) {
    const std::u16string_view russian(row.russian);
    if (code >= row.first && code - row.first < russian.size()) {
      return pick(row, code - row.first);
    }
  }
  return {};
}

bool IsLatinKey(int key) {
  return key >= Qt::Key_A && key <= Qt::Key_Z;
}

bool IsCyrillicKey(int key) {
  return (key >= 0x410 && key <= 0x42F) || key == 0x401;  // А..Я and Ё, as Qt reports them
}

}  // namespace

QChar LatinLetterOnKey(quint32 code) {
  return LetterOnKey(code, [](const KeyRow& row, quint32 i) {
    const QChar c = QLatin1Char(row.latin[i]);
    return c.isLetter() ? c : QChar();
  });
}

QChar RussianLetterOnKey(quint32 code) {
  return LetterOnKey(code, [](const KeyRow& row, quint32 i) { return QChar(row.russian[i]); });
}

QList<QKeySequence> SameKeySequences(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers =
      event.modifiers() &
      (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
  QList<QKeySequence> sequences;
  const quint32 code = event.nativeScanCode();
  const QChar latin = LatinLetterOnKey(code);
  const QChar russian = RussianLetterOnKey(code);
  if (!latin.isNull() && !IsLatinKey(event.key())) {
    sequences << QKeySequence(
        QKeyCombination(modifiers, static_cast<Qt::Key>(latin.toUpper().unicode())));
  }
  if (!russian.isNull() && !IsCyrillicKey(event.key())) {
    sequences << QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(russian.unicode())));
  }
  return sequences;
}

bool TriggerInWindow(QWidget& window, const QKeySequence& sequence) {
  for (QAction* action : window.actions()) {
    if (action->isEnabled() && action->shortcuts().contains(sequence)) {
      action->trigger();
      return true;
    }
  }
  if (auto* bar = window.findChild<QMenuBar*>(); bar != nullptr && bar->isVisible()) {
    for (QAction* menu : bar->actions()) {
      if (menu->isEnabled() && menu->isVisible() &&
          QKeySequence::mnemonic(menu->text()) == sequence) {
        bar->setActiveAction(menu);
        return true;
      }
    }
  }
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (button->isVisible() && button->isEnabled() && button->window() == &window &&
        QKeySequence::mnemonic(button->text()) == sequence) {
      button->setFocus(Qt::ShortcutFocusReason);
      button->animateClick();
      return true;
    }
  }
  for (QLabel* label : window.findChildren<QLabel*>()) {
    QWidget* buddy = label->buddy();
    if (buddy != nullptr && label->isVisible() && buddy->isEnabled() &&
        label->window() == &window && QKeySequence::mnemonic(label->text()) == sequence) {
      buddy->setFocus(Qt::ShortcutFocusReason);
      return true;
    }
  }
  return false;
}

void PhysicalKeys::Install() {
  static PhysicalKeys* const installed = [] {
    auto* filter = new PhysicalKeys(qApp);
    qApp->installEventFilter(filter);
    return filter;
  }();
  Q_UNUSED(installed);
}

// A key press reaches the filter only when no shortcut took it: the shortcuts were tried first.
bool PhysicalKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
    return false;
  }
  const auto& key = static_cast<const QKeyEvent&>(*event);
  if ((key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0 ||
      QApplication::activePopupWidget() != nullptr) {
    return false;
  }
  QWidget* window = static_cast<QWidget*>(watched)->window();
  if (window == nullptr || window != QApplication::activeWindow()) {
    return false;
  }
  for (const QKeySequence& sequence : SameKeySequences(key)) {
    if (TriggerInWindow(*window, sequence)) {
      return true;
    }
  }
  return false;
}

}  // namespace vardoke::app
