#include "app/ExerciseSettings.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "app/Utils.h"

namespace vardoke::app {
namespace {

// Read in place of an absent (or unreadable) value, to tell it from a stored one.
constexpr std::int32_t kAbsent = INT32_MIN;

}  // namespace

std::optional<exercises::ExerciseChoice> ExerciseSettings::Choice(
    const std::string& lessonCharacters) const {
  exercises::ExerciseChoice c;
  switch (exercise) {
    case ExerciseSetting::None:
      return std::nullopt;
    case ExerciseSetting::Words:
      c.kind = exercises::ExerciseKind::Words;
      break;
    case ExerciseSetting::Callsigns:
      c.kind = exercises::ExerciseKind::Callsigns;
      break;
    case ExerciseSetting::Qso:
      c.kind = exercises::ExerciseKind::Qso;
      break;
    case ExerciseSetting::ExchangeSerial:
      c.kind = exercises::ExerciseKind::Exchange;
      c.exchange = exercises::QsoKind::ContestSerial;
      break;
    case ExerciseSetting::ExchangeZone:
      c.kind = exercises::ExerciseKind::Exchange;
      c.exchange = exercises::QsoKind::ContestZone;
      break;
  }
  c.language = language;
  c.mostCommon = mostCommon;
  if (c.kind == exercises::ExerciseKind::Words && !lessonCharacters.empty()) {
    // The word course: every word the lesson's characters make, most common first.
    c.lessonCharacters = lessonCharacters;
    c.mostCommon = 0;
  }
  return c;
}

ExerciseSettings ReadExerciseSettings(const std::string& keyPath) {
  ExerciseSettings s;
  const std::int32_t exercise = ReadRegInt(keyPath, kExerciseValue, kAbsent);
  const std::int32_t language = ReadRegInt(keyPath, kExerciseLanguageValue, kAbsent);
  const std::int32_t words = ReadRegInt(keyPath, kExerciseWordsValue, kAbsent);
  s.store = exercise != kAbsent || language != kAbsent || words != kAbsent;
  if (exercise >= 0 && exercise < kExerciseSettingCount) {
    s.exercise = static_cast<ExerciseSetting>(exercise);
  }
  if (language == static_cast<std::int32_t>(exercises::Language::Russian)) {
    s.language = exercises::Language::Russian;
  }
  if (std::find(std::begin(kMostCommonChoices), std::end(kMostCommonChoices), words) !=
      std::end(kMostCommonChoices)) {
    s.mostCommon = words;
  }
  return s;
}

void WriteExerciseSettings(const std::string& keyPath, const ExerciseSettings& settings) {
  if (!settings.store) {
    return;
  }
  WriteRegInt(keyPath, kExerciseValue, static_cast<std::int32_t>(settings.exercise));
  WriteRegInt(keyPath, kExerciseLanguageValue, static_cast<std::int32_t>(settings.language));
  WriteRegInt(keyPath, kExerciseWordsValue, settings.mostCommon);
}

}  // namespace vardoke::app
