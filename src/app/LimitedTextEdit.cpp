#include "app/LimitedTextEdit.h"

#include <QMimeData>
#include <QTextCursor>

namespace vardoke::app {

void LimitedTextEdit::insertFromMimeData(const QMimeData* source) {
  if (source != nullptr && limit_ && source->hasText()) {
    const QTextCursor cursor = textCursor();
    const qsizetype kept =
        document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    const qsizetype wouldBe = kept + source->text().size();
    const qsizetype limit = limit_();
    if (wouldBe > limit) {
      emit Refused(wouldBe, limit);
      return;
    }
  }
  QPlainTextEdit::insertFromMimeData(source);
}

}  // namespace vardoke::app
