#pragma once
// The exercise chosen in the "Тест" menu (words, call signs, a QSO or a contest exchange), kept
// under the settings key beside the main window's settings. A settings file without the values
// yields none chosen, and they are written only once the trainee has used the menu: a run that
// never touches it leaves the file exactly as it would be without them.

#include <cstdint>
#include <optional>
#include <string>

#include "exercises/Exercise.h"

namespace vardoke::app {

// Value names under kSettingsKey.
inline constexpr const char* kExerciseValue = "Exercise";  // REG_DWORD ExerciseSetting
inline constexpr const char* kExerciseLanguageValue = "ExerciseLanguage";  // REG_DWORD Language
inline constexpr const char* kExerciseWordsValue = "ExerciseWords";  // REG_DWORD most common N

// What the menu offers, in its order; the stored value of "Exercise".
enum class ExerciseSetting : std::int32_t {
  None = 0,
  Words = 1,
  Callsigns = 2,
  Qso = 3,
  ExchangeSerial = 4,  // RST and serial number
  ExchangeZone = 5,    // RST and CQ zone
};
inline constexpr std::int32_t kExerciseSettingCount = 6;

// The "most common N" choices for words; 0 is the whole list.
inline constexpr std::int32_t kMostCommonChoices[] = {100, 300, 1000, 0};

struct ExerciseSettings {
  ExerciseSetting exercise = ExerciseSetting::None;
  exercises::Language language = exercises::Language::English;
  std::int32_t mostCommon = 100;
  // Write the values at the end of the run: they were in the file, or the trainee has used them.
  bool store = false;

  // The exercise to send in place of the groups; none when none is chosen. With the Koch course
  // on, words follow it: `lessonCharacters` (Windows-1251, empty when the course is off) are
  // the lesson's, and the words are all of the list's that use only them.
  std::optional<exercises::ExerciseChoice> Choice(const std::string& lessonCharacters) const;
};

// Reads the values, each brought into its range (an unknown one to its default).
ExerciseSettings ReadExerciseSettings(const std::string& keyPath);
// Writes every value when settings.store is set; else writes nothing.
void WriteExerciseSettings(const std::string& keyPath, const ExerciseSettings& settings);

}  // namespace vardoke::app
