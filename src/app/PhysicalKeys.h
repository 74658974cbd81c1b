#pragma once
// Shortcuts and mnemonics matched by the key pressed, not by the letter the keyboard layout
// puts on it. Qt matches Ctrl+K by the letter K, and finds it on a Russian key only when a Latin
// layout is also configured; Alt+Т (a menu's mnemonic in the Russian interface) needs the
// Russian layout active. With PhysicalKeys installed, a Ctrl or Alt combination that nothing
// took is tried once more with the letter the other alphabet has on the same key (ЙЦУКЕН over
// QWERTY): Ctrl+Л is Ctrl+K under a Russian-only layout, and Alt+N is Alt+Т under a US layout,
// as F5 is F5 in every layout.

#include <QChar>
#include <QKeySequence>
#include <QObject>

class QKeyEvent;
class QWidget;

namespace vardoke::app {

// The letters on the key with X keycode `code` (the evdev code plus 8, as X11 and Wayland report
// it): the Latin layout's, in lower case, and the Russian ЙЦУКЕН layout's, in upper case. Null
// for a key that holds no letter in that layout.
QChar LatinLetterOnKey(quint32 code);
QChar RussianLetterOnKey(quint32 code);

// The key sequences `event` also stands for on the same physical key, with the same modifiers:
// the Latin letter when the layout gave a Cyrillic one or none, and the Russian letter when it
// gave a Latin one or none. Empty for a key that holds no letter.
QList<QKeySequence> SameKeySequences(const QKeyEvent& event);

// What `sequence` would trigger in `window` if the layout had that letter on the key: an enabled
// action of the window with that shortcut (triggered), the menu bar's menu with that mnemonic
// (opened), or a button or a label's buddy with that mnemonic (clicked or focused). Returns
// whether something was.
bool TriggerInWindow(QWidget& window, const QKeySequence& sequence);

// The application-wide filter; install once, before the windows.
class PhysicalKeys : public QObject {
  Q_OBJECT
 public:
  static void Install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

}  // namespace vardoke::app
