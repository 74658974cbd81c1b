// The main window's menu bar: its menus and commands, its place inside the window above the fixed
// client area, and the keys that reach its commands from the main window whatever the keyboard
// layout.

#include "app/MainMenu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

#include "AppTestSupport.h"
#include "app/MainForm.h"
#include "app/Utils.h"

namespace vardoke::app {
namespace {

QStringList Texts(const QMenu* menu) {
  QStringList texts;
  for (const QAction* action : menu->actions()) {
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  }
  return texts;
}

class MainMenuTest : public testing::WindowFixture {
 protected:
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window_.get(), static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
  }
  MainMenu& Menu() { return window_->Menu(); }
};

TEST_F(MainMenuTest, MenusHoldTheirCommandsWithMnemonicsAndLayoutFreeKeys) {
  MainMenu& menu = Menu();
  QStringList titles;
  for (const QAction* action : menu.MenuBar()->actions()) {
    titles << action->text();
  }
  EXPECT_EQ(titles, (QStringList{"&Тест", "С&ервис", "Сп&равка"}));
  EXPECT_EQ(Texts(menu.TestMenu()),
            (QStringList{"&Старт", "&Пауза", "Прове&рка приёма…", "Мгновенное &узнавание…",
                         "Позыв&ные…", "Сохранить как &звук…", "Упр&ажнение", "-", "&Выход"}));
  EXPECT_EQ(Texts(menu.HelpMenu()), (QStringList{"&Клавиши…", "&О программе…"}));
  EXPECT_EQ(menu.StartAction()->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(menu.PauseAction()->shortcut(), QKeySequence(Qt::Key_F6));
  EXPECT_EQ(menu.CopyCheckAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
  EXPECT_EQ(menu.ExitAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  EXPECT_EQ(menu.KeysAction()->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(menu.ReactionAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
  // The menus' letters are not those of Start (С) and Pause (П) in the main window.
  for (const QString& title : titles) {
    EXPECT_NE(QKeySequence::mnemonic(title), QKeySequence::mnemonic(window_->StartBtn->text()));
    EXPECT_NE(QKeySequence::mnemonic(title), QKeySequence::mnemonic(window_->PauseBtn->text()));
  }
}

// Inside the frame, above the client area, which keeps its size and layout; no window of its own.
TEST_F(MainMenuTest, MenuBarLiesInsideTheWindowAboveTheClientArea) {
  QMenuBar* bar = Menu().MenuBar();
  QWidget* client = window_->ClientArea();
  const auto inPlace = [&] {
    const int height = bar->height();
    EXPECT_GT(height, 10);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 544, height));
    EXPECT_EQ(client->geometry(), QRect(0, height, 544, 375));
    EXPECT_EQ(window_->size(), QSize(544, 375 + height));
    EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
    EXPECT_EQ(window_->TextWin->geometry(), QRect(0, 0, 544, 197));
    EXPECT_EQ(window_->TextWin->mapTo(window_.get(), QPoint(0, 0)), QPoint(0, height));
  };
  EXPECT_EQ(bar->window(), window_.get());
  EXPECT_EQ(window_->menuBar(), bar);
  inPlace();
  ShowActive();
  EXPECT_TRUE(bar->isVisible());
  inPlace();
  window_->move(window_->x() + 40, window_->y() + 30);
  QCoreApplication::processEvents();
  inPlace();
  // The main window is the program's one window on the desktop.
  QWidgetList shown;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible()) {
      shown << top;
    }
  }
  EXPECT_EQ(shown, QWidgetList{window_.get()});
}

TEST_F(MainMenuTest, F5AndF6StartPauseAndContinueAsTheButtonsDo) {
  ShowActive();
  MainMenu& menu = Menu();
  EXPECT_FALSE(menu.PauseAction()->isEnabled());  // as the Pause button

  Key(Qt::Key_F5);
  EXPECT_EQ(window_->StatusText().toStdString(), "Старт теста");
  EXPECT_FALSE(menu.StartAction()->isEnabled());
  EXPECT_TRUE(menu.PauseAction()->isEnabled());
  const std::string text = window_->Engine().Test().TestText;
  Key(Qt::Key_F5);  // Start is disabled during a test: no second test
  EXPECT_EQ(window_->Engine().Test().TestText, text);

  for (int i = 0; i < 6; ++i) {
    device_.CompleteNext();
    QCoreApplication::processEvents();
  }
  Key(Qt::Key_F6);
  PlayToTheEnd(1000);  // the device stops at the next buffer's end
  EXPECT_EQ(window_->PauseBtn->text(), QStringLiteral("&Продолж."));
  // The menu names the command the button now carries.
  emit menu.TestMenu()->aboutToShow();
  EXPECT_EQ(menu.PauseAction()->text(), QStringLiteral("&Продолжить"));
  EXPECT_TRUE(menu.StartAction()->isEnabled());

  Key(Qt::Key_F6);
  EXPECT_EQ(window_->StatusText().toStdString(), "Продолжение теста");
  emit menu.TestMenu()->aboutToShow();
  EXPECT_EQ(menu.PauseAction()->text(), QStringLiteral("&Пауза"));
  PlayToTheEnd(1000);
}

TEST_F(MainMenuTest, MenuCommandsDoWhatTheButtonsDo) {
  ShowActive();
  QSignalSpy starts(window_->StartBtn, &QPushButton::clicked);
  Menu().StartAction()->trigger();
  EXPECT_EQ(starts.count(), 1);
  EXPECT_EQ(window_->StatusText().toStdString(), "Старт теста");
  PlayToTheEnd(1000);
  Menu().ExitAction()->trigger();
  EXPECT_FALSE(window_->isVisible());
}

// Ctrl+Q is the Exit button: a running test is stopped, the window closes, the settings are stored.
TEST_F(MainMenuTest, CtrlQQuitsAsExitDoes) {
  ShowActive();
  window_->SpeedTrackBar->setValue(30);
  QSignalSpy exits(window_->ExitButton, &QPushButton::clicked);
  Key(Qt::Key_F5);
  ASSERT_TRUE(device_.IsOpen());
  // The device goes on playing while the close waits for it.
  QTimer player;
  QObject::connect(&player, &QTimer::timeout, [this] { device_.CompleteNext(); });
  player.start(5);
  Key(Qt::Key_Q, Qt::ControlModifier);
  player.stop();
  EXPECT_EQ(exits.count(), 1);
  EXPECT_FALSE(device_.IsOpen());
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(Status(), "Тест остановлен");
  window_->FormDestroy();
  EXPECT_EQ(ReadRegInt(kSettingsKey, "Speed", -1), 30);
}

TEST_F(MainMenuTest, CommandsAddedLaterWorkFromTheMainWindow) {
  ShowActive();
  MainMenu& menu = Menu();
  int testRuns = 0, serviceRuns = 0;
  menu.AddCommand(menu.TestMenu(), QStringLiteral("Ещё"), QKeySequence(Qt::Key_F9),
                  [&] { ++testRuns; });
  menu.AddCommand(menu.ServiceMenu(), QStringLiteral("Сервис 1"),
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), [&] { ++serviceRuns; });
  // "Выход" stays last.
  EXPECT_EQ(Texts(menu.TestMenu()).back(), QStringLiteral("&Выход"));
  const QStringList texts = Texts(menu.TestMenu());
  EXPECT_EQ(texts.at(texts.size() - 3), QStringLiteral("Ещё"));
  Key(Qt::Key_F9);
  Key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(testRuns, 1);
  EXPECT_EQ(serviceRuns, 1);

  // A window that shares the shortcuts reaches them while it is active.
  QWidget other;
  menu.ShareShortcuts(&other);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  QTest::keyClick(&other, Qt::Key_F9);
  EXPECT_EQ(testRuns, 2);
}

TEST_F(MainMenuTest, F10AndAltLettersOpenTheMenusFromTheKeyboard) {
  ShowActive();
  MainMenu& menu = Menu();
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QMenu* opened;
  };
  const Case cases[] = {
      {Qt::Key_F10, Qt::NoModifier, {}, menu.TestMenu()},
      {0x0422, Qt::AltModifier, QStringLiteral("т"), menu.TestMenu()},     // Alt+Т
      {0x0415, Qt::AltModifier, QStringLiteral("е"), menu.ServiceMenu()},  // Alt+Е
      {0x0420, Qt::AltModifier, QStringLiteral("р"), menu.HelpMenu()},     // Alt+Р
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened->title().toStdString());
    QTest::sendKeyEvent(QTest::Click, window_.get(), static_cast<Qt::Key>(c.key), c.text,
                        c.modifiers);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.opened->isVisible(); }, 2000));
    if (c.opened == menu.TestMenu()) {
      EXPECT_EQ(c.opened->activeAction(), menu.StartAction());
    }
    c.opened->close();
    menu.MenuBar()->setActiveAction(nullptr);
    QTRY_VERIFY(!c.opened->isVisible());
  }
}

// Under a layout of one alphabet only, a Ctrl or Alt letter is the key that bears it in the
// other: Ctrl+Л on the K key is Ctrl+K, Alt+N on the Т key is Alt+Т. The key events carry the X
// keycode, as the window system gives them.
TEST_F(MainMenuTest, LettersWithCtrlAndAltAreMatchedByTheirKeyUnderAnyLayout) {
  ShowActive();
  MainMenu& menu = Menu();
  QAction* announce = nullptr;
  for (QAction* action : menu.ServiceMenu()->actions()) {
    if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_G)) {
      announce = action;
    }
  }
  ASSERT_NE(announce, nullptr);
  struct Case {
    const char* what;
    int key;  // as the layout gives it
    QString text;
    Qt::KeyboardModifiers modifiers;
    quint32 keycode;
    QMenu* opened;  // or null: the announcement toggled
  };
  const Case cases[] = {
      {"Ctrl+П under a Russian layout", 0x041F, QStringLiteral("п"), Qt::ControlModifier, 42,
       nullptr},
      {"Alt+N under a US layout", Qt::Key_N, QStringLiteral("n"), Qt::AltModifier, 57,
       menu.TestMenu()},
      {"Alt+T under a US layout", Qt::Key_T, QStringLiteral("t"), Qt::AltModifier, 28,
       menu.ServiceMenu()},
      {"Alt+H under a US layout", Qt::Key_H, QStringLiteral("h"), Qt::AltModifier, 43,
       menu.HelpMenu()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool wasOn = announce->isChecked();
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, c.key, c.modifiers, c.keycode, 0, 0, c.text);
      QApplication::sendEvent(window_->StartBtn, &event);
    }
    if (c.opened == nullptr) {
      EXPECT_NE(announce->isChecked(), wasOn);
      continue;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.opened->isVisible(); }, 2000));
    c.opened->close();
    menu.MenuBar()->setActiveAction(nullptr);
    QTRY_VERIFY(!c.opened->isVisible());
  }
  // A key that holds no letter in either alphabet is left alone: F5's keycode with Ctrl.
  const bool wasOn = announce->isChecked();
  QKeyEvent plain(QEvent::KeyPress, Qt::Key_F5, Qt::ControlModifier, 71, 0, 0, QString());
  QApplication::sendEvent(window_->StartBtn, &plain);
  EXPECT_EQ(announce->isChecked(), wasOn);
  EXPECT_FALSE(menu.TestMenu()->isVisible());
}

// F1, as "Клавиши…": every key, and where the manual is.
TEST_F(MainMenuTest, F1ListsTheKeysAndNamesTheManual) {
  ShowActive();
  QString shown;
  testing::ModalAnswerer answer([&shown](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    shown = box->text();
    box->accept();
  });
  Key(Qt::Key_F1);
  EXPECT_TRUE(answer.Answered());
  for (const char* key : {"F1", "F5", "F6", "Ctrl+K", "Ctrl+S", "Ctrl+Q", "F10", "man vardoke2"}) {
    EXPECT_TRUE(shown.contains(QString::fromLatin1(key))) << key;
  }
}

}  // namespace
}  // namespace vardoke::app
