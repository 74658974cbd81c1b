#pragma once
// The main window's menu bar: "Тест", "Сервис" and "Справка", the one place where commands beyond
// the window's own controls live.
//
// The window's client area is a fixed 544 x 375 layout, and its outer bounds are what the stored
// placement records. The menu bar therefore lies outside both, as a menu lies outside the client
// area on the desktop the layout was drawn for: it is a strip window of its own, without a frame,
// docked above the main window's frame and moved, shown and hidden with it. It never takes the
// focus; its menus open as popups, by mouse or from the main window's keys (F10, and Alt with the
// menu's underlined letter).
//
// Commands are added with AddCommand, whose shortcut then works while the main window (or any
// window passed to ShareShortcuts) is active. A shortcut is a key sequence matched by key: F5,
// F6 and Ctrl+K work whichever keyboard layout is active.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractButton;

namespace vardoke::app {

class MainMenu : public QObject {
  Q_OBJECT
 public:
  // Builds the menus and docks the strip to `window`, which owns this object.
  explicit MainMenu(QWidget& window);
  ~MainMenu() override;

  QMenu* TestMenu() const { return testMenu_; }
  QMenu* ServiceMenu() const { return serviceMenu_; }
  QMenu* HelpMenu() const { return helpMenu_; }
  QMenuBar* MenuBar() const { return menuBar_; }
  // The frameless window that holds the menu bar.
  QWidget* Strip() const { return strip_; }

  // The commands of "Тест" and "Справка".
  QAction* StartAction() const { return start_; }
  QAction* PauseAction() const { return pause_; }
  QAction* CopyCheckAction() const { return copyCheck_; }
  QAction* ExitAction() const { return exit_; }
  QAction* KeysAction() const { return keys_; }
  QAction* AboutAction() const { return about_; }

  // Appends a command to `menu` (before "Выход" in "Тест"); its handler runs through RunHandler.
  QAction* AddCommand(QMenu* menu, const QString& text, const QKeySequence& shortcut,
                      std::function<void()> handler);
  // The action does what `button` does, is enabled while the button is, and shows `caption`
  // of the button's current text each time its menu opens (the button's text when empty).
  void BindButton(QAction* action, QAbstractButton* button,
                  std::function<QString(const QString&)> caption = {});
  // The commands' shortcuts also work while `window` is the active window.
  void ShareShortcuts(QWidget* window);

  // Opens `menu` from the keyboard, with its first enabled item selected.
  void OpenMenu(QMenu* menu);

  // The key list and the program's description, as "Клавиши…" and "О программе…" show them.
  static QString KeysText();
  static QString AboutText();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Dock();
  void FollowVisibility();
  QAction* AddAction(QMenu* menu, const QString& text, const QKeySequence& shortcut);

  QWidget& window_;
  QPointer<QWidget> strip_;
  QMenuBar* menuBar_;
  QMenu* testMenu_;
  QMenu* serviceMenu_;
  QMenu* helpMenu_;
  QAction* start_;
  QAction* pause_;
  QAction* copyCheck_;
  QAction* exitSeparator_;
  QAction* exit_;
  QAction* keys_;
  QAction* about_;
  QList<QPointer<QWidget>> shortcutWindows_;
  // A bound button per action: what the action mirrors.
  struct Binding {
    QAction* action;
    QPointer<QAbstractButton> button;
    std::function<QString(const QString&)> caption;
  };
  std::vector<Binding> bindings_;
};

}  // namespace vardoke::app
