#pragma once
// The characters the drill finds weak: recognised slowly or mistaken. The statistics window's
// test of weak characters draws toward them beside those copied worst.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "history/History.h"

namespace vardoke::reaction {

// A character with a median right reaction above this is slow: the drill's first target time.
inline constexpr std::chrono::milliseconds kSlowReaction{1000};
// Fewer answers than this say nothing of a character.
inline constexpr int kMinimumAnswers = 3;

// Of `totals` (History::ReactionTotalsSince, worst first), those answered at least
// kMinimumAnswers times whose median right reaction is above kSlowReaction, or that were
// answered wrong at all, or never right: in the order given, at most `count`.
std::vector<history::ReactionTotals> SlowCharacters(
    const std::vector<history::ReactionTotals>& totals, std::size_t count);

}  // namespace vardoke::reaction
