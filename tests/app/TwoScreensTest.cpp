// The main window on a desktop of two monitors side by side (Qt's offscreen platform, set up by
// two_screens.json): the primary one 1024 x 768 on the left, a taller 1280 x 1024 on its right.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <array>
#include <cstdint>

#include "AppTestSupport.h"
#include "app/MainForm.h"
#include "app/Utils.h"

namespace vardoke::app {
namespace {

using testing::ShowAndDismissSplash;

void WritePlacement(std::int32_t top, std::int32_t left) {
  const std::array<std::int32_t, 5> record = {0, top, left, 552, 402};  // little-endian targets
  WriteRegBinary(kSettingsKey, "WindowPos", record.data(), 20);
}

class TwoScreensTest : public testing::ConfigFixture {
 protected:
  void SetUp() override {
    ConfigFixture::SetUp();
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "two_screens.json was not read";
  }
};

TEST_F(TwoScreensTest, AWindowLeftOnTheSecondMonitorOpensThere) {
  struct Case {
    std::int32_t top, left;
  };
  // Beside the primary monitor, and below its bottom edge where only the taller one reaches.
  for (const Case c : {Case{100, 1300}, Case{900, 1100}}) {
    SCOPED_TRACE(c.left);
    WritePlacement(c.top, c.left);
    TMorseMain w;
    ShowAndDismissSplash(w);
    EXPECT_EQ(w.frameGeometry().left(), c.left);
    EXPECT_EQ(w.frameGeometry().top(), c.top);
    EXPECT_EQ(w.screen()->name().toStdString(), "right");
    w.FormDestroy();
  }
}

TEST_F(TwoScreensTest, ALeftEdgeBeyondTheDesktopIsNotApplied) {
  WritePlacement(100, 2304);  // the desktop's right edge
  TMorseMain w;
  ShowAndDismissSplash(w);
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  EXPECT_LT(w.frameGeometry().left(), desktop.right());
  EXPECT_NE(QGuiApplication::screenAt(w.frameGeometry().center()), nullptr);
}

}  // namespace
}  // namespace vardoke::app
