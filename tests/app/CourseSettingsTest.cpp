#include "app/CourseSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/Utils.h"
#include "platform/Registry.h"
#include "support/ConfigHome.h"
#include "text/Cp1251.h"

namespace vardoke::app {
namespace {

namespace reg = vardoke::platform;

std::string Cp1251(std::string_view utf8) {
  return *text::Utf8ToCp1251(utf8, text::kUnmappableByte);
}

void StoreRaw(const char* name, reg::DWORD type, const std::string& data) {
  reg::HKEY h = nullptr;
  ASSERT_EQ(reg::RegCreateKeyExA(reg::HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0,
                                 reg::KEY_ALL_ACCESS, nullptr, &h, nullptr),
            reg::ERROR_SUCCESS);
  ASSERT_EQ(reg::RegSetValueExA(h, name, 0, type, reinterpret_cast<const reg::BYTE*>(data.data()),
                                static_cast<reg::DWORD>(data.size())),
            reg::ERROR_SUCCESS);
  reg::RegCloseKey(h);
}

class CourseSettingsTest : public ::testing::Test {
 protected:
  test::ConfigHome home_;
};

// A file of an older run, without the new values: the defaults, and a run that does not touch
// them leaves the file as it was, byte for byte.
TEST_F(CourseSettingsTest, AnOlderFileGivesTheDefaultsAndStaysAsItWas) {
  EXPECT_FALSE(ReadCourseSettings(kSettingsKey).store);
  WriteCourseSettings(kSettingsKey, ReadCourseSettings(kSettingsKey));
  EXPECT_FALSE(test::ReadFile(home_.File())) << "nothing written";

  WriteRegInt(kSettingsKey, "Speed", 25);
  WriteRegInt(kSettingsKey, "Spacing", 0);
  const std::optional<std::string> before = test::ReadFile(home_.File());
  ASSERT_TRUE(before);
  const CourseSettings s = ReadCourseSettings(kSettingsKey);
  EXPECT_FALSE(s.store);
  EXPECT_FALSE(s.effectiveOn);
  EXPECT_EQ(s.effectiveWpm, kDefaultEffectiveWpm);
  EXPECT_FALSE(s.kochOn);
  EXPECT_EQ(s.order, course::KochOrder::Lcwo);
  EXPECT_EQ(s.lesson, 1);
  EXPECT_EQ(s.customOrder, "");
  WriteCourseSettings(kSettingsKey, s);
  EXPECT_EQ(test::ReadFile(home_.File()), before);
}

// What the trainee chose comes back in the next run, and is written again at its end.
TEST_F(CourseSettingsTest, StoredSettingsSurviveARestart) {
  CourseSettings chosen;
  chosen.effectiveOn = true;
  chosen.effectiveWpm = 4;
  chosen.kochOn = true;
  chosen.order = course::KochOrder::Custom;
  chosen.customOrder = Cp1251("ЖЧШЩЮЯ?");
  chosen.lesson = 5;
  chosen.store = true;
  WriteCourseSettings(kSettingsKey, chosen);

  const CourseSettings next = ReadCourseSettings(kSettingsKey);
  EXPECT_TRUE(next.store) << "values in the file are written again";
  EXPECT_TRUE(next.effectiveOn);
  EXPECT_EQ(next.effectiveWpm, 4);
  EXPECT_TRUE(next.kochOn);
  EXPECT_EQ(next.order, course::KochOrder::Custom);
  EXPECT_EQ(next.customOrder, Cp1251("ЖЧШЩЮЯ?"));
  EXPECT_EQ(next.lesson, 5);
  EXPECT_EQ(next.OrderCharacters(), Cp1251("ЖЧШЩЮЯ?"));

  for (const course::KochOrder order :
       {course::KochOrder::Lcwo, course::KochOrder::Finley, course::KochOrder::Russian}) {
    chosen.order = order;
    chosen.lesson = course::LessonCount(course::BuiltInOrder(order));
    chosen.effectiveOn = false;
    WriteCourseSettings(kSettingsKey, chosen);
    const CourseSettings again = ReadCourseSettings(kSettingsKey);
    EXPECT_EQ(again.order, order);
    EXPECT_EQ(again.lesson, chosen.lesson) << "the last lesson of the order";
    EXPECT_FALSE(again.effectiveOn);
  }
}

// A corrupt or out-of-range value falls back: the lesson to 1, the order to LCWO, the
// effective speed to the nearer end of its range.
TEST_F(CourseSettingsTest, CorruptOrOutOfRangeValuesFallBack) {
  struct Case {
    const char* label;
    const char* name;
    reg::DWORD type;
    std::string data;
    std::int32_t lesson, order, effectiveWpm;
  };
  const auto dword = [](std::int32_t v) {
    std::string b;
    for (int i = 0; i < 4; ++i) {
      b += static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
    }
    return b;
  };
  const Case cases[] = {
      {"lesson 0", kKochLessonValue, reg::REG_DWORD, dword(0), 1, 0, 5},
      {"lesson -3", kKochLessonValue, reg::REG_DWORD, dword(-3), 1, 0, 5},
      {"lesson past LCWO's last", kKochLessonValue, reg::REG_DWORD, dword(41), 1, 0, 5},
      {"lesson as text", kKochLessonValue, reg::REG_SZ, std::string("7\0", 2), 1, 0, 5},
      {"lesson of 3 bytes", kKochLessonValue, reg::REG_BINARY, "\x07\x00\x00", 1, 0, 5},
      {"LCWO's last lesson", kKochLessonValue, reg::REG_DWORD, dword(40), 40, 0, 5},
      {"unknown order", kKochOrderValue, reg::REG_DWORD, dword(9), 1, 0, 5},
      {"negative order", kKochOrderValue, reg::REG_DWORD, dword(-1), 1, 0, 5},
      {"Russian order", kKochOrderValue, reg::REG_DWORD, dword(2), 1, 2, 5},
      {"custom order, no list", kKochOrderValue, reg::REG_DWORD, dword(3), 1, 3, 5},
      {"CWops order", kKochOrderValue, reg::REG_DWORD, dword(4), 1, 4, 5},
      {"effective 0 wpm", kEffectiveSpeedValue, reg::REG_DWORD, dword(0), 1, 0, 3},
      {"effective 200 wpm", kEffectiveSpeedValue, reg::REG_DWORD, dword(200), 1, 0, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::ConfigHome home;
    StoreRaw(c.name, c.type, c.data);
    const CourseSettings s = ReadCourseSettings(kSettingsKey);
    EXPECT_EQ(s.lesson, c.lesson);
    EXPECT_EQ(static_cast<std::int32_t>(s.order), c.order);
    EXPECT_EQ(s.effectiveWpm, c.effectiveWpm);
  }

  // A lesson that another order has, and a custom list too short for any lesson.
  StoreRaw(kKochOrderValue, reg::REG_DWORD, dword(0));
  StoreRaw(kKochLessonValue, reg::REG_DWORD, dword(44));
  EXPECT_EQ(ReadCourseSettings(kSettingsKey).lesson, 1);
  StoreRaw(kKochOrderValue, reg::REG_DWORD, dword(2));
  EXPECT_EQ(ReadCourseSettings(kSettingsKey).lesson, 44);
  StoreRaw(kKochOrderValue, reg::REG_DWORD, dword(3));
  StoreRaw(kKochCustomValue, reg::REG_BINARY, Cp1251("ж"));
  StoreRaw(kKochLessonValue, reg::REG_DWORD, dword(1));
  const CourseSettings shortList = ReadCourseSettings(kSettingsKey);
  EXPECT_EQ(shortList.customOrder, Cp1251("Ж"));
  EXPECT_EQ(shortList.lesson, 1);
  // A typed list is cleaned as it is read: repeats and characters without a code go.
  StoreRaw(kKochCustomValue, reg::REG_BINARY, Cp1251("ааб в-б"));
  EXPECT_EQ(ReadCourseSettings(kSettingsKey).customOrder, Cp1251("АБВ"));
}

}  // namespace
}  // namespace vardoke::app
