#pragma once
// The text window: a read-only plain-text view that shows the test text as it is heard. The
// playback engine hands it Windows-1251 bytes; it shows them in Unicode, one line break for every
// CR LF pair (or lone CR or LF), breaks long lines itself at the spaces where word wrap would,
// places the caret by byte index, and can hold each echo back until its sound has been heard.

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <QTimer>
#include <deque>
#include <string>
#include <string_view>

namespace vardoke::app {

class EchoView : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit EchoView(QWidget* parent = nullptr);

  // Empties the window and drops every echo still held back.
  void Clear();
  // Adds the bytes at the end, then puts the caret just before the last one, with nothing
  // selected, and scrolls it into view.
  void Append(std::string_view cp1251);
  // Puts the caret before the byte at 0-based `index` of what was appended since the last
  // clear, and scrolls it into view.
  void PlaceCaret(int index);
  // From now on, Append and PlaceCaret take effect `milliseconds` later, in order (0: at once).
  void SetDelay(int milliseconds);
  // Some echo is still held back.
  bool Holding() const { return !pending_.empty(); }

 signals:
  // Every echo held back has been shown.
  void CaughtUp();

 private:
  // Echoes held back until their sound has been heard, in order; caret < 0 means an append.
  struct PendingEcho {
    qint64 due;  // [ms] on clock_
    std::string bytes;
    int caret;
  };

  void Hold(std::string_view bytes, int caret);
  void ShowDue();
  void AppendNow(std::string_view cp1251);
  void PlaceCaretNow(int index);
  void InsertWrapped(QTextCursor& cursor, const QString& text);
  int Columns() const;

  // The bytes appended since the last clear, to map their indices onto the window's positions
  // (a CR LF pair is one line break here).
  std::string bytes_;
  std::deque<PendingEcho> pending_;
  QTimer* timer_;
  QElapsedTimer clock_;
  int delay_ = 0;           // [ms]
  int length_ = 0;          // [characters] of the text shown
  int lineLength_ = 0;      // [characters] on the last line
  int trailingSpaces_ = 0;  // [characters] spaces that end the last line
};

}  // namespace vardoke::app
