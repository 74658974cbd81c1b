#pragma once
// The main window's menu bar: "Тест", "Сервис" and "Справка", the one place where commands beyond
// the window's own controls live.
//
// The menu bar lies inside the main window's frame, above its fixed 544 x 375 client area, as a
// form's main menu lies outside its client area. Its menus open by mouse, with F10, and with Alt
// and the menu's underlined letter.
//
// Commands are added with AddCommand, whose shortcut then works while the main window (or any
// window passed to ShareShortcuts) is active. A shortcut is a key sequence matched by key: F5,
// F6, Ctrl+K and Ctrl+Q work whichever keyboard layout is active, and so do the menus' and the
// buttons' Alt+letter (PhysicalKeys tries the other alphabet's letter on the same key).

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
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
  // Builds the menus in `window`'s menu bar; `window` owns this object.
  explicit MainMenu(QMainWindow& window);

  QMenu* TestMenu() const { return testMenu_; }
  QMenu* ServiceMenu() const { return serviceMenu_; }
  QMenu* HelpMenu() const { return helpMenu_; }
  QMenuBar* MenuBar() const { return menuBar_; }

  // The commands of "Тест" and "Справка".
  QAction* StartAction() const { return start_; }
  QAction* PauseAction() const { return pause_; }
  QAction* CopyCheckAction() const { return copyCheck_; }
  QAction* ReactionAction() const { return reaction_; }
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

  // The key list with where the manual is, and the program's description, as "Клавиши…" (F1)
  // and "О программе…" show them.
  static QString KeysText();
  static QString AboutText();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* AddAction(QMenu* menu, const QString& text, const QKeySequence& shortcut);

  QMainWindow& window_;
  QMenuBar* menuBar_ = nullptr;
  QMenu* testMenu_ = nullptr;
  QMenu* serviceMenu_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QAction* start_ = nullptr;
  QAction* pause_ = nullptr;
  QAction* copyCheck_ = nullptr;
  QAction* reaction_ = nullptr;
  QAction* exitSeparator_ = nullptr;
  QAction* exit_ = nullptr;
  QAction* keys_ = nullptr;
  QAction* about_ = nullptr;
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
