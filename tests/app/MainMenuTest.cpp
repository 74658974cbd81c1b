// The main window's menu bar: its menus and commands, the strip it lives in beside the window's
// fixed client area, and the keys that reach its commands from the main window whatever the
// keyboard layout.

#include "app/MainMenu.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "AppTestSupport.h"
#include "app/MainForm.h"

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
  EXPECT_EQ(Texts(menu.TestMenu()), (QStringList{"&Старт", "&Пауза", "Прове&рка приёма…",
                                                 "Сохранить как &звук…", "-", "&Выход"}));
  EXPECT_EQ(Texts(menu.HelpMenu()), (QStringList{"&Клавиши…", "&О программе…"}));
  EXPECT_EQ(menu.StartAction()->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(menu.PauseAction()->shortcut(), QKeySequence(Qt::Key_F6));
  EXPECT_EQ(menu.CopyCheckAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
  // The menus' letters are not those of Start (С) and Pause (П) in the main window.
  for (const QString& title : titles) {
    EXPECT_NE(QKeySequence::mnemonic(title), QKeySequence::mnemonic(window_->StartBtn->text()));
    EXPECT_NE(QKeySequence::mnemonic(title), QKeySequence::mnemonic(window_->PauseBtn->text()));
  }
  // The menu bar is no part of the main window's client area.
  EXPECT_NE(menu.Strip()->window(), window_.get());
  EXPECT_TRUE(menu.Strip()->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(menu.Strip()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_EQ(window_->size(), QSize(544, 375));
  EXPECT_EQ(window_->TextWin->geometry(), QRect(0, 0, 544, 197));
}

TEST_F(MainMenuTest, StripLiesAboveTheFrameAndFollowsTheWindow) {
  QWidget* strip = Menu().Strip();
  EXPECT_FALSE(strip->isVisible());
  ShowActive();
  ASSERT_TRUE(strip->isVisible());
  EXPECT_TRUE(window_->isActiveWindow());  // showing the strip took no focus
  const auto docked = [&] {
    const QRect frame = window_->frameGeometry();
    return strip->frameGeometry().bottom() + 1 == frame.top() &&
           strip->frameGeometry().left() == frame.left() &&
           strip->frameGeometry().width() == frame.width();
  };
  EXPECT_TRUE(docked());
  EXPECT_GT(strip->height(), 10);

  window_->move(window_->x() + 40, window_->y() + 30);
  EXPECT_TRUE(QTest::qWaitFor(docked, 2000));

  // At the very top of the screen there is no room above: the strip goes below the frame.
  const QRect available = window_->screen()->availableGeometry();
  window_->move(available.left() + 10, available.top());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return strip->frameGeometry().top() == window_->frameGeometry().bottom() + 1; }, 2000));

  window_->showMinimized();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !strip->isVisible(); }, 2000));
  window_->showNormal();
  EXPECT_TRUE(QTest::qWaitFor([&] { return strip->isVisible(); }, 2000));
  window_->hide();
  EXPECT_FALSE(strip->isVisible());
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

TEST_F(MainMenuTest, HelpListsTheKeys) {
  ShowActive();
  QString shown;
  testing::ModalAnswerer answer([&shown](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    shown = box->text();
    box->accept();
  });
  Menu().KeysAction()->trigger();
  EXPECT_TRUE(answer.Answered());
  for (const char* key : {"F5", "F6", "Ctrl+K", "Ctrl+S", "F10"}) {
    EXPECT_TRUE(shown.contains(QString::fromLatin1(key))) << key;
  }
}

}  // namespace
}  // namespace vardoke::app
