#pragma once
// When a key was pressed, on CLOCK_MONOTONIC (std::chrono::steady_clock), from the key event's
// own time stamp where that can be trusted.
//
// An X server stamps each input event with its own time in milliseconds, a 32-bit count that
// wraps. The X servers of a desktop session (Xorg, Xwayland, Xvfb) read CLOCK_MONOTONIC for it,
// so on the machine the trainer runs on the stamp is CLOCK_MONOTONIC's milliseconds, cut to 32
// bits: taken as the middle of its millisecond it is off by 0.5 ms at most. (Xvfb's, read
// against CLOCK_MONOTONIC by the end-to-end timing test, lie within ±0.5 ms of it.) The stamp is
// trusted when it lies at most kLongestTransit before the moment the event is handled (and not
// after it); otherwise (a server on another machine, a toolkit that stamps nothing) the moment
// of handling stands for the press, late by however long the event waited.

#include <chrono>
#include <cstdint>

namespace vardoke::reaction {

inline constexpr std::chrono::milliseconds kLongestTransit{2000};

struct KeyMoment {
  std::int64_t monotonicNs = 0;
  bool stamped = false;  // from the event's stamp; false: the moment it was handled
};

// `stampMs`: the event's time stamp [ms] as the toolkit gives it (only its low 32 bits count);
// `handledNs`: CLOCK_MONOTONIC when the event is handled [ns].
KeyMoment KeyEventMoment(std::uint64_t stampMs, std::int64_t handledNs);

}  // namespace vardoke::reaction
