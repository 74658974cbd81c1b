#pragma once
// A plain text field that takes no paste or drop which would make its text longer than a limit:
// the insertion is refused whole before any of it reaches the document, so that a huge paste
// costs nothing, and Refused says how long the text would have been.

#include <QPlainTextEdit>
#include <functional>

namespace vardoke::app {

class LimitedTextEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  using QPlainTextEdit::QPlainTextEdit;

  // The longest text taken [characters]; asked at each insertion.
  void SetLimit(std::function<qsizetype()> limit) { limit_ = std::move(limit); }

 signals:
  void Refused(qsizetype wouldBe, qsizetype limit);

 protected:
  void insertFromMimeData(const QMimeData* source) override;

 private:
  std::function<qsizetype()> limit_;
};

}  // namespace vardoke::app
