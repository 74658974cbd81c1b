#include "app/CourseSettings.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "app/Utils.h"
#include "render/EffectiveSpeed.h"

namespace vardoke::app {
namespace {

// Read in place of an absent (or unreadable) value, to tell it from a stored one.
constexpr std::int32_t kAbsent = INT32_MIN;

}  // namespace

std::string CourseSettings::OrderCharacters() const {
  return order == course::KochOrder::Custom ? customOrder : course::BuiltInOrder(order);
}

CourseSettings ReadCourseSettings(const std::string& keyPath) {
  CourseSettings s;
  bool present = false;
  const auto read = [&](const char* name) {
    const std::int32_t v = ReadRegInt(keyPath, name, kAbsent);
    present = present || v != kAbsent;
    return v;
  };
  const std::int32_t effectiveOn = read(kEffectiveOnValue);
  const std::int32_t effectiveWpm = read(kEffectiveSpeedValue);
  const std::int32_t kochOn = read(kKochOnValue);
  const std::int32_t order = read(kKochOrderValue);
  const std::int32_t lesson = read(kKochLessonValue);
  std::array<char, kCustomOrderBytes + 1> custom{};
  ReadRegBinary(keyPath, kKochCustomValue, custom.data(), kCustomOrderBytes);
  const std::size_t customLength = std::strlen(custom.data());
  present = present || customLength > 0;

  s.effectiveOn = effectiveOn != kAbsent && effectiveOn != 0;
  if (effectiveWpm != kAbsent) {
    s.effectiveWpm = std::clamp(effectiveWpm, render::kSlowestEffectiveWpm, kFastestEffectiveWpm);
  }
  s.kochOn = kochOn != kAbsent && kochOn != 0;
  if (order >= 0 && order < course::kKochOrderCount) {
    s.order = static_cast<course::KochOrder>(order);
  }
  s.customOrder = course::CleanCustomOrder(std::string_view(custom.data(), customLength));
  s.lesson = course::ValidLesson(s.OrderCharacters(), lesson);
  s.store = present;
  return s;
}

void WriteCourseSettings(const std::string& keyPath, const CourseSettings& settings) {
  if (!settings.store) {
    return;
  }
  WriteRegInt(keyPath, kEffectiveOnValue, settings.effectiveOn ? 1 : 0);
  WriteRegInt(keyPath, kEffectiveSpeedValue, settings.effectiveWpm);
  WriteRegInt(keyPath, kKochOnValue, settings.kochOn ? 1 : 0);
  WriteRegInt(keyPath, kKochOrderValue, static_cast<std::int32_t>(settings.order));
  WriteRegInt(keyPath, kKochLessonValue, settings.lesson);
  const std::string custom = settings.customOrder.substr(0, kCustomOrderBytes);
  WriteRegBinary(keyPath, kKochCustomValue, custom.data(),
                 static_cast<std::uint32_t>(custom.size()));
}

}  // namespace vardoke::app
