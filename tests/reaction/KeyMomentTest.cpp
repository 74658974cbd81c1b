#include "reaction/KeyMoment.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vardoke::reaction {
namespace {

constexpr std::int64_t kMs = 1'000'000;

TEST(KeyMoment, AServerStampOnThisClockGivesTheMiddleOfItsMillisecond) {
  const std::int64_t handled = 1'234'567'890'123;  // [ns], about 20 minutes of uptime
  const std::int64_t handledMs = handled / kMs;
  const struct {
    std::uint64_t stamp;
    std::int64_t handled;
    KeyMoment expected;
  } cases[] = {
      // 40 ms in the queue.
      {static_cast<std::uint64_t>(handledMs - 40),
       handled,
       {(handledMs - 40) * kMs + kMs / 2, true}},
      // Stamped in the millisecond it is handled in: never later than the handling.
      {static_cast<std::uint64_t>(handledMs), handledMs * kMs + 100, {handledMs * kMs + 100, true}},
      // The 32-bit stamp has wrapped; the toolkit hands it on as it is.
      {0xFFFF'FFF0u,
       (std::int64_t{1} << 32) * kMs + 5 * kMs,
       {((std::int64_t{1} << 32) - 16) * kMs + kMs / 2, true}},
      // Only the low 32 bits of a wider stamp count.
      {(std::uint64_t{7} << 32) | static_cast<std::uint32_t>(handledMs - 3),
       handled,
       {(handledMs - 3) * kMs + kMs / 2, true}},
      // A stamp after the handling, or older than the longest transit: another clock.
      {static_cast<std::uint64_t>(handledMs + 5), handled, {handled, false}},
      {static_cast<std::uint64_t>(handledMs - 2001), handled, {handled, false}},
      {static_cast<std::uint64_t>(handledMs - 2000),
       handled,
       {(handledMs - 2000) * kMs + kMs / 2, true}},
      // No stamp at all.
      {0, handled, {handled, false}},
  };
  for (const auto& c : cases) {
    const KeyMoment got = KeyEventMoment(c.stamp, c.handled);
    EXPECT_EQ(got.monotonicNs, c.expected.monotonicNs) << "stamp " << c.stamp;
    EXPECT_EQ(got.stamped, c.expected.stamped) << "stamp " << c.stamp;
  }
}

}  // namespace
}  // namespace vardoke::reaction
