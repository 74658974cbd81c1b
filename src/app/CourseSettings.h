#pragma once
// The learning settings (effective speed and Koch course), kept under the settings key beside
// the five settings of the main window as values of their own. A settings file without them
// yields the defaults, and they are written only once the trainee has used them: a run that
// never touches them leaves the file exactly as it would be without them.

#include <cstdint>
#include <string>

#include "course/KochCourse.h"

namespace vardoke::app {

// Value names under kSettingsKey.
inline constexpr const char* kEffectiveOnValue = "EffectiveOn";        // REG_DWORD 0 or 1
inline constexpr const char* kEffectiveSpeedValue = "EffectiveSpeed";  // REG_DWORD [wpm]
inline constexpr const char* kKochOnValue = "KochOn";                  // REG_DWORD 0 or 1
inline constexpr const char* kKochOrderValue = "KochOrder";            // REG_DWORD KochOrder
inline constexpr const char* kKochLessonValue = "KochLesson";          // REG_DWORD from 1
inline constexpr const char* kKochCustomValue = "KochCustom";  // REG_BINARY Windows-1251 list

inline constexpr std::int32_t kDefaultEffectiveWpm = 5;
inline constexpr std::int32_t kFastestEffectiveWpm = 80;  // [wpm] the fastest character speed
inline constexpr std::uint32_t kCustomOrderBytes = 256;   // room for the typed list when read

struct CourseSettings {
  bool effectiveOn = false;
  std::int32_t effectiveWpm = kDefaultEffectiveWpm;  // kSlowestEffectiveWpm..80
  bool kochOn = false;
  course::KochOrder order = course::KochOrder::Lcwo;
  std::int32_t lesson = 1;  // 1..LessonCount of the order
  std::string customOrder;  // Windows-1251, cleaned (course::CleanCustomOrder)
  // Write the values at the end of the run: they were in the file, or the trainee has used them.
  bool store = false;

  // The characters of the chosen order (the typed list for a custom order).
  std::string OrderCharacters() const;
};

// Reads the values, each brought into its range: an effective speed to kSlowestEffectiveWpm..80,
// an unknown order to LCWO, a lesson the order does not have to lesson 1.
CourseSettings ReadCourseSettings(const std::string& keyPath);
// Writes every value when settings.store is set; else writes nothing.
void WriteCourseSettings(const std::string& keyPath, const CourseSettings& settings);

}  // namespace vardoke::app
