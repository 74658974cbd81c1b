#include "reaction/KeyMoment.h"

#include <algorithm>

namespace vardoke::reaction {

KeyMoment KeyEventMoment(std::uint64_t stampMs, std::int64_t handledNs) {
  constexpr std::int64_t kNsPerMs = 1'000'000;
  if (handledNs < 0 || stampMs == 0) {
    return KeyMoment{handledNs, false};
  }
  const std::int64_t handledMs = handledNs / kNsPerMs;
  // How many milliseconds the stamp lies before the handling, modulo the 32-bit wrap.
  const std::uint32_t before =
      static_cast<std::uint32_t>(handledMs) - static_cast<std::uint32_t>(stampMs);
  if (before > static_cast<std::uint32_t>(kLongestTransit.count())) {
    return KeyMoment{handledNs, false};
  }
  const std::int64_t pressedNs = (handledMs - before) * kNsPerMs + kNsPerMs / 2;
  return KeyMoment{std::min(pressedNs, handledNs), true};
}

}  // namespace vardoke::reaction
