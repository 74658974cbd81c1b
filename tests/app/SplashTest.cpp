// The splash: shown once, on the first activation of the main window, modal, closing and
// freeing itself after three seconds.

#include "app/Splash.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include "AppTestSupport.h"
#include "app/MainForm.h"

namespace vardoke::app {
namespace {

int SplashCount() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    count += qobject_cast<TSplashFrm*>(widget) != nullptr ? 1 : 0;
  }
  return count;
}

class SplashTest : public testing::ConfigFixture {};

TEST_F(SplashTest, LooksAsDesigned) {
  TSplashFrm splash;
  EXPECT_EQ(splash.size(), QSize(395, 141));
  EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(splash.RxLabel1->geometry(), QRect(2, 2, 391, 137));
  EXPECT_EQ(splash.RxLabel1->Caption().toStdString(), "Vardoke 2");
  EXPECT_TRUE(splash.RxLabel1->font().bold());
  EXPECT_EQ(splash.RxLabel1->font().pixelSize(), 48);
  EXPECT_EQ(splash.Timer1->interval(), 3000);
  EXPECT_TRUE(splash.Timer1->isActive());

  const QImage image = splash.grab().toImage();
  const auto rgb = [&image](int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; };
  const QRgb dark = splash.palette().color(QPalette::Dark).rgb() & 0xFFFFFFu;
  const QRgb light = splash.palette().color(QPalette::Light).rgb() & 0xFFFFFFu;
  EXPECT_EQ(rgb(10, 10), 0x00FFFFu);  // the aqua label
  // The two bevels: outer lowered (dark at the top left), inner raised (light at the top left).
  EXPECT_EQ(rgb(0, 5), dark);
  EXPECT_EQ(rgb(1, 5), light);
  EXPECT_EQ(rgb(394, 5), light);
  EXPECT_EQ(rgb(393, 5), dark);
  // The caption is drawn in the middle.
  bool text = false;
  for (int x = 100; x < 300 && !text; ++x) {
    text = rgb(x, 70) != 0x00FFFFu;
  }
  EXPECT_TRUE(text);
}

TEST_F(SplashTest, ShownOnceModallyAndGoneAfterThreeSeconds) {
  TMorseMain w;
  const QPoint exitButton = w.ExitButton->mapTo(&w, w.ExitButton->rect().center());
  QElapsedTimer clock;
  clock.start();
  bool clickedThrough = true;
  QRect splashRect;
  bool modal = false;
  testing::ModalAnswerer look([&](QWidget* widget) {
    auto* splash = qobject_cast<TSplashFrm*>(widget);
    ASSERT_NE(splash, nullptr);
    splashRect = splash->geometry();
    modal = splash->isModal();
    // The main window takes no clicks meanwhile (sent as the window system would, so that
    // modality applies).
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, exitButton);
    QTest::qWait(50);
    clickedThrough = !w.isVisible();
  });
  w.show();
  // The splash's own loop runs inside this wait, until the splash closes itself.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return look.Answered() && QApplication::activeModalWidget() == nullptr; }, 4500));
  EXPECT_GE(clock.elapsed(), 2900);
  EXPECT_EQ(splashRect.size(), QSize(395, 141));
  EXPECT_EQ(splashRect.center(), w.screen()->geometry().center());
  EXPECT_TRUE(modal);
  EXPECT_FALSE(clickedThrough);
  EXPECT_EQ(SplashCount(), 0);
  EXPECT_TRUE(w.SplashShown());

  // Focus going away and coming back is no first activation.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QTest::qWait(100);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(SplashCount(), 0);

  // And the window is usable at once, by the same way of clicking.
  QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, exitButton);
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace vardoke::app
