#include "app/MainMenu.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMessageBox>
#include <QShortcut>
#include <utility>

#include "app/CallsignRunWindow.h"
#include "app/ErrorHandling.h"
#include "app/MainForm.h"
#include "app/PhysicalKeys.h"

namespace vardoke::app {

MainMenu::MainMenu(QMainWindow& window) : QObject(&window), window_(window) {
  menuBar_ = new QMenuBar(&window_);
  menuBar_->setNativeMenuBar(false);  // in the window on every desktop
  window_.setMenuBar(menuBar_);

  // Alt+С and Alt+П belong to Start and Pause; the menus use other letters.
  testMenu_ = menuBar_->addMenu(tr("&Тест"));
  serviceMenu_ = menuBar_->addMenu(tr("С&ервис"));
  helpMenu_ = menuBar_->addMenu(tr("Сп&равка"));
  for (QMenu* menu : {testMenu_, serviceMenu_, helpMenu_}) {
    menu->setFont(window_.font());
  }

  start_ = AddAction(testMenu_, tr("&Старт"), QKeySequence(Qt::Key_F5));
  pause_ = AddAction(testMenu_, tr("&Пауза"), QKeySequence(Qt::Key_F6));
  copyCheck_ = AddAction(testMenu_, tr("Прове&рка приёма…"), QKeySequence(Qt::CTRL | Qt::Key_K));
  copyCheck_->setEnabled(false);  // until the copy window is there
  reaction_ =
      AddAction(testMenu_, tr("Мгновенное &узнавание…"), QKeySequence(Qt::CTRL | Qt::Key_R));
  exitSeparator_ = testMenu_->addSeparator();
  exit_ = testMenu_->addAction(tr("&Выход"));
  exit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  exit_->setShortcutContext(Qt::WindowShortcut);
  // The callsign run, in a window of its own.
  AddCommand(testMenu_, tr("Позыв&ные…"), QKeySequence(Qt::CTRL | Qt::Key_L), [this] {
    if (auto* main = qobject_cast<TMorseMain*>(&window_)) {
      OpenCallsignRun(*main);
    }
  });
  keys_ = AddAction(helpMenu_, tr("&Клавиши…"), QKeySequence(Qt::Key_F1));
  about_ = AddAction(helpMenu_, tr("&О программе…"), QKeySequence());
  connect(keys_, &QAction::triggered, this, [this] {
    RunHandler([this] { QMessageBox::information(&window_, tr("Клавиши"), KeysText()); });
  });
  connect(about_, &QAction::triggered, this, [this] {
    RunHandler([this] { QMessageBox::about(&window_, tr("О программе"), AboutText()); });
  });

  for (QMenu* menu : {testMenu_, serviceMenu_, helpMenu_}) {
    connect(menu, &QMenu::aboutToShow, this, [this] {
      for (const Binding& b : bindings_) {
        if (b.button) {
          b.action->setText(b.caption ? b.caption(b.button->text()) : b.button->text());
          b.action->setEnabled(b.button->isEnabled());
        }
      }
    });
  }
  // Alt with a menu's underlined letter is the menu bar's own key; F10 opens the first menu.
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &window_);
  connect(f10, &QShortcut::activated, this, [this] { OpenMenu(testMenu_); });

  ShareShortcuts(&window_);
  PhysicalKeys::Install();  // Ctrl+K and Alt+Т on the same keys whatever the layout
}

QAction* MainMenu::AddAction(QMenu* menu, const QString& text, const QKeySequence& shortcut) {
  auto* action = new QAction(text, menu);
  action->setShortcut(shortcut);
  action->setShortcutContext(Qt::WindowShortcut);
  if (menu == testMenu_ && exitSeparator_ != nullptr) {
    menu->insertAction(exitSeparator_, action);
  } else {
    menu->addAction(action);
  }
  for (const QPointer<QWidget>& other : shortcutWindows_) {
    if (other && !shortcut.isEmpty()) {
      other->addAction(action);
    }
  }
  return action;
}

QAction* MainMenu::AddCommand(QMenu* menu, const QString& text, const QKeySequence& shortcut,
                              std::function<void()> handler) {
  QAction* action = AddAction(menu, text, shortcut);
  connect(action, &QAction::triggered, this,
          [handler = std::move(handler)] { RunHandler([&handler] { handler(); }); });
  return action;
}

void MainMenu::BindButton(QAction* action, QAbstractButton* button,
                          std::function<QString(const QString&)> caption) {
  connect(action, &QAction::triggered, button, [button] { button->click(); });
  action->setEnabled(button->isEnabled());
  if (caption) {
    action->setText(caption(button->text()));
  }
  button->installEventFilter(this);
  bindings_.push_back(Binding{action, button, std::move(caption)});
}

void MainMenu::ShareShortcuts(QWidget* window) {
  shortcutWindows_.append(window);
  for (QMenu* menu : {testMenu_, serviceMenu_, helpMenu_}) {
    for (QAction* action : menu->actions()) {
      if (!action->shortcut().isEmpty()) {
        window->addAction(action);
      }
    }
  }
}

void MainMenu::OpenMenu(QMenu* menu) {
  menuBar_->setActiveAction(menu->menuAction());
  for (QAction* action : menu->actions()) {
    if (action->isEnabled() && !action->isSeparator() && action->isVisible()) {
      menu->setActiveAction(action);
      break;
    }
  }
}

bool MainMenu::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    for (const Binding& b : bindings_) {
      if (b.button == watched) {
        b.action->setEnabled(b.button->isEnabled());
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

QString MainMenu::KeysText() {
  return tr(
      "F5 — Старт\n"
      "F6 — Пауза / Продолжить\n"
      "Ctrl+K — Проверка приёма\n"
      "Ctrl+S — Сохранить как звук\n"
      "F7 — Озвучивать группы (включить или выключить)\n"
      "F8 — Курс и скорость\n"
      "Ctrl+R — Мгновенное узнавание\n"
      "Ctrl+L — Позывные (в их окне: F5 — начать, F6 — повторить позывной, Enter — ответ)\n"
      "Ctrl+G — Объявлять принятые группы программе чтения с экрана\n"
      "Ctrl+Q — Выход\n"
      "F1 — эта справка\n"
      "F10 — меню\n"
      "Alt+Т, Alt+Е, Alt+Р — меню «Тест», «Сервис», «Справка»\n"
      "Alt+С, Alt+П — Старт и Пауза\n"
      "Буквы с Ctrl и Alt действуют в любой раскладке на своей клавише: Ctrl+K — клавиша K (Л), "
      "Alt+Т — клавиша Т (N)\n"
      "Tab, Shift+Tab — к следующему и предыдущему элементу окна\n"
      "Стрелки вверх и вниз, PageUp, PageDown — движок скорости, паузы, тона или уровня на шаг "
      "(1 wpm, 100 Гц); Ctrl+PageUp, Ctrl+PageDown — на 5 wpm или 200 Гц\n"
      "Движок идёт туда, куда указывает стрелка: вниз — быстрее, длиннее пауза, выше тон, "
      "но тише, потому что громкий уровень вверху, как у регулятора громкости\n"
      "\n"
      "Руководство пользователя: man vardoke2");
}

QString MainMenu::AboutText() {
  return QStringLiteral("Vardoke2 " VARDOKE_VERSION "\n\n") +
         tr("Тренажёр приёма азбуки Морзе на слух: группы цифр и букв "
            "или текст из файла, проверка принятого и учёт успехов.");
}

}  // namespace vardoke::app
