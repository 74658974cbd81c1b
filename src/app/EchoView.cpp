#include "app/EchoView.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPalette>
#include <QTextDocument>
#include <algorithm>

#include "app/ErrorHandling.h"
#include "text/Cp1251.h"

namespace vardoke::app {

EchoView::EchoView(QWidget* parent) : QPlainTextEdit(parent) {
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, [this] { RunHandler([this] { ShowDue(); }); });

  setReadOnly(true);
  setUndoRedoEnabled(false);  // a whole book may be echoed; nothing here is undone
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setTabChangesFocus(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont fixed(QStringLiteral("DejaVu Sans Mono"));
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setPixelSize(13);
  setFont(fixed);
  // The caret and selection stay visible when the text window has no focus.
  QPalette pal = palette();
  for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
    pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
  }
  pal.setColor(QPalette::Text, Qt::black);
  setPalette(pal);
}

void EchoView::Clear() {
  pending_.clear();
  timer_->stop();
  clear();
  bytes_.clear();
  length_ = 0;
  lineLength_ = 0;
  trailingSpaces_ = 0;
}

void EchoView::Append(std::string_view cp1251) {
  if (delay_ > 0 || !pending_.empty()) {
    Hold(cp1251, -1);
  } else {
    AppendNow(cp1251);
  }
}

void EchoView::PlaceCaret(int index) {
  if (delay_ > 0 || !pending_.empty()) {
    Hold({}, std::max(index, 0));
  } else {
    PlaceCaretNow(index);
  }
}

void EchoView::SetDelay(int milliseconds) {
  delay_ = std::max(milliseconds, 0);
}

void EchoView::Hold(std::string_view bytes, int caret) {
  if (!clock_.isValid()) {
    clock_.start();
  }
  qint64 due = clock_.elapsed() + delay_;
  if (!pending_.empty()) {
    due = std::max(due, pending_.back().due);  // never ahead of what waits before it
  }
  pending_.push_back(PendingEcho{due, std::string(bytes), caret});
  if (!timer_->isActive()) {
    timer_->start(static_cast<int>(std::max<qint64>(due - clock_.elapsed(), 0)));
  }
}

void EchoView::ShowDue() {
  while (!pending_.empty() && pending_.front().due <= clock_.elapsed()) {
    const PendingEcho echo = std::move(pending_.front());
    pending_.pop_front();
    if (echo.caret < 0) {
      AppendNow(echo.bytes);
    } else {
      PlaceCaretNow(echo.caret);
    }
  }
  if (!pending_.empty()) {
    timer_->start(static_cast<int>(std::max<qint64>(pending_.front().due - clock_.elapsed(), 0)));
  } else {
    emit CaughtUp();
  }
}

void EchoView::AppendNow(std::string_view cp1251) {
  if (cp1251.empty()) {
    return;
  }
  // Every line break (CR LF, or a lone CR or LF) becomes one paragraph break.
  QString text;
  text.reserve(static_cast<qsizetype>(cp1251.size()));
  std::size_t runStart = 0;
  const auto flushRun = [&](std::size_t end) {
    if (end > runStart) {
      text += QString::fromStdString(text::Cp1251ToUtf8(cp1251.substr(runStart, end - runStart)));
    }
  };
  for (std::size_t i = 0; i < cp1251.size(); ++i) {
    const char c = cp1251[i];
    if (c != '\r' && c != '\n') {
      continue;
    }
    flushRun(i);
    runStart = i + 1;
    const char before = i > 0 ? cp1251[i - 1] : (bytes_.empty() ? '\0' : bytes_.back());
    if (c == '\n' && before == '\r') {
      continue;  // the second half of a CR LF pair
    }
    text += QLatin1Char('\n');
  }
  flushRun(cp1251.size());

  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  InsertWrapped(cursor, text);
  bytes_.append(cp1251);
  length_ += static_cast<int>(text.size());
  PlaceCaretNow(static_cast<int>(bytes_.size()) - 1);
}

// Every line shown is a block of its own, so an append lays out only the last one, however long
// the test has grown. The space at a break becomes the line break: both take one position, so
// caret positions count as before. A word longer than a line is left to the widget's wrap.
void EchoView::InsertWrapped(QTextCursor& cursor, const QString& text) {
  const int columns = Columns();
  QString pending;
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text[i];
    if (c == QLatin1Char('\n')) {
      pending += c;
      lineLength_ = 0;
      trailingSpaces_ = 0;
      ++i;
      continue;
    }
    if (c == QLatin1Char(' ')) {
      pending += c;
      ++lineLength_;
      ++trailingSpaces_;
      ++i;
      continue;
    }
    qsizetype end = i;
    while (end < text.size() && text[end] != QLatin1Char(' ') && text[end] != QLatin1Char('\n')) {
      ++end;
    }
    const int word = static_cast<int>(end - i);
    if (trailingSpaces_ > 0 && lineLength_ > trailingSpaces_ && lineLength_ + word > columns) {
      // The last space before the word ends the line.
      if (!pending.isEmpty()) {
        pending.back() = QLatin1Char('\n');
      } else {
        cursor.deletePreviousChar();
        pending += QLatin1Char('\n');
      }
      lineLength_ = 0;
    }
    pending += QStringView(text).mid(i, word);
    lineLength_ += word;
    trailingSpaces_ = 0;
    i = end;
  }
  if (!pending.isEmpty()) {
    cursor.insertText(pending);
  }
}

// Characters of the fixed-pitch font that fit on one line.
int EchoView::Columns() const {
  const QFontMetricsF metrics(font());
  const qreal width = viewport()->width() - 2 * document()->documentMargin() - cursorWidth();
  const qreal advance = metrics.horizontalAdvance(QLatin1Char('0'));
  return advance > 0 ? std::max(1, static_cast<int>(width / advance)) : 1;
}

void EchoView::PlaceCaretNow(int index) {
  const int count = static_cast<int>(bytes_.size());
  index = std::clamp(index, 0, count);
  // Counted back from the end, as the caret is placed near it.
  int position = length_;
  for (int i = count - 1; i >= index; --i) {
    const bool secondOfPair = bytes_[static_cast<std::size_t>(i)] == '\n' && i > 0 &&
                              bytes_[static_cast<std::size_t>(i - 1)] == '\r';
    if (!secondOfPair) {
      --position;
    }
  }
  QTextCursor cursor(document());
  cursor.setPosition(std::clamp(position, 0, length_));
  setTextCursor(cursor);
  ensureCursorVisible();
}

}  // namespace vardoke::app
