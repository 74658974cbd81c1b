// The window hosting the playback engine, on the virtual wave device: the device's
// notifications travel through the window's event queue to the engine, and the engine's echo,
// buttons and messages reach the controls.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "AppTestSupport.h"
#include "app/MainForm.h"

namespace vardoke::app {
namespace {

class PlaybackWiringTest : public testing::WindowFixture {
 protected:
  // An answer for the next modal window: it must be a message box, whose text and icon are kept.
  static std::function<void(QWidget*)> ReadMessageBox(QString& text, QMessageBox::Icon& icon) {
    return [&text, &icon](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      text = box->text();
      icon = box->icon();
      box->accept();
    };
  }
};

TEST_F(PlaybackWiringTest, ATestPlaysAndEchoesThroughTheWindow) {
  TMorseMain& w = *window_;
  QTest::mouseClick(w.StartBtn, Qt::LeftButton);
  EXPECT_EQ(Status(), "Старт теста");
  EXPECT_FALSE(w.StartBtn->isEnabled());
  EXPECT_TRUE(w.PauseBtn->isEnabled());
  QCoreApplication::processEvents();  // the opened notification writes two characters
  EXPECT_EQ(device_.Outstanding(), 2u);

  PlayToTheEnd(1000);
  EXPECT_EQ(Status(), "Тест закончен");
  EXPECT_EQ(w.TextWin->toPlainText().toStdString(), w.Engine().Test().TestText);
  EXPECT_EQ(w.Engine().Test().TestText.size(), 61u);
  EXPECT_TRUE(w.StartBtn->isEnabled());
  EXPECT_FALSE(w.PauseBtn->isEnabled());
}

TEST_F(PlaybackWiringTest, PauseAndContinue) {
  TMorseMain& w = *window_;
  w.StartBtnClick();
  QCoreApplication::processEvents();
  for (int i = 0; i < 8; ++i) {
    device_.CompleteNext();
    QCoreApplication::processEvents();
  }
  QTest::mouseClick(w.PauseBtn, Qt::LeftButton);
  for (int i = 0; i < 4 && device_.IsOpen(); ++i) {
    device_.CompleteNext();
    QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(Status(), "Тест остановлен");
  EXPECT_EQ(w.PauseBtn->text().toStdString(), "&Продолж.");
  EXPECT_EQ(w.TextWin->toPlainText().toStdString(), w.Engine().Test().TestText.substr(0, 6));

  QTest::mouseClick(w.PauseBtn, Qt::LeftButton);
  EXPECT_EQ(Status(), "Продолжение теста");
  EXPECT_EQ(w.PauseBtn->text().toStdString(), "&Пауза");
  PlayToTheEnd(1000);
  EXPECT_EQ(Status(), "Тест закончен");
  EXPECT_EQ(w.TextWin->toPlainText().toStdString(), w.Engine().Test().TestText);
}

TEST_F(PlaybackWiringTest, ClosingDuringATestWaitsForTheDeviceThenStores) {
  TMorseMain& w = *window_;
  w.SpeedTrackBar->setValue(40);
  w.StartBtnClick();
  QCoreApplication::processEvents();
  // The device goes on playing while the close waits.
  QTimer player;
  QObject::connect(&player, &QTimer::timeout, [this] { device_.CompleteNext(); });
  player.start(5);
  w.close();
  EXPECT_FALSE(device_.IsOpen());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(Status(), "Тест остановлен");
  player.stop();
  w.FormDestroy();
  EXPECT_EQ(ReadRegInt(kSettingsKey, "Speed", -1), 40);
}

TEST_F(PlaybackWiringTest, ADeviceThatWillNotOpenIsReportedInAWarning) {
  TMorseMain& w = *window_;
  device_.FailNextOpen(4);
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  {
    testing::ModalAnswerer answer(ReadMessageBox(text, icon));
    w.StartBtnClick();
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(icon, QMessageBox::Warning);
  EXPECT_EQ(text.toStdString(), "Error opening waveform audio!\r\ndevice already allocated");
  EXPECT_FALSE(device_.IsOpen());
}

TEST_F(PlaybackWiringTest, AnUnreadableFileEndsStartWithTheErrorBox) {
  TMorseMain& w = *window_;
  testing::ShowAndDismissSplash(w);
  w.TextType->SetItemIndex(3);
  w.SetTestFileName(configHome_ + "/missing.txt");
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  {
    testing::ModalAnswerer answer(ReadMessageBox(text, icon));
    QTest::mouseClick(w.StartBtn, Qt::LeftButton);  // delivered through the application object
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(text.toStdString(), "File not found.");
  EXPECT_FALSE(device_.IsOpen());
  EXPECT_TRUE(w.StartBtn->isEnabled());
}

}  // namespace
}  // namespace vardoke::app
