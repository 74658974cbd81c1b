#include "app/BandOptions.h"

#include <gtest/gtest.h>

#include "app/Utils.h"
#include "channel/BandPresets.h"
#include "support/ConfigHome.h"

namespace vardoke::app {
namespace {

class BandOptionsTest : public ::testing::Test {
 protected:
  test::ConfigHome home_;
};

// A file of an older run: the band off, and nothing written unless the dialog was used.
TEST_F(BandOptionsTest, AnOlderFileGivesTheBandOffAndStaysAsItWas) {
  WriteRegInt(kSettingsKey, "Speed", 25);
  const std::optional<std::string> before = test::ReadFile(home_.File());
  ASSERT_TRUE(before);
  const BandOptions read = ReadBandOptions(kSettingsKey);
  EXPECT_FALSE(read.on);
  EXPECT_FALSE(read.store);
  EXPECT_EQ(read.settings, BandOptions::DefaultSettings());
  WriteBandOptions(kSettingsKey, read);
  EXPECT_EQ(test::ReadFile(home_.File()), before);
}

TEST_F(BandOptionsTest, UsedBandSurvivesARestartAndAnUnreadableLineGivesTheDefault) {
  BandOptions chosen;
  chosen.on = true;
  chosen.settings = *channel::BandPresetNamed("pile-up");
  chosen.store = true;
  WriteBandOptions(kSettingsKey, chosen);
  const BandOptions back = ReadBandOptions(kSettingsKey);
  EXPECT_TRUE(back.on);
  EXPECT_TRUE(back.store);
  EXPECT_EQ(back.settings, chosen.settings);

  WriteRegString(kSettingsKey, kBandValue, "snr=loud");
  const BandOptions unreadable = ReadBandOptions(kSettingsKey);
  EXPECT_TRUE(unreadable.on);
  EXPECT_EQ(unreadable.settings, BandOptions::DefaultSettings());
}

}  // namespace
}  // namespace vardoke::app
