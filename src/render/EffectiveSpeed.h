#pragma once
// Effective (Farnsworth) speed: every character is sent at the character speed, and the gaps
// between characters and words grow so that words follow each other at a lower effective speed.
//
// 1. By the ARRL rule (Bloom, QEX 1990) a standard word (PARIS and its space, 50 units) takes
//    60/s seconds at the effective speed s [wpm]: its 31 units of elements and element gaps
//    keep the character speed c, and its 19 units of gaps between characters and words take
//    the rest.
// 2. The trainer's own word is one unit longer: its space is 3 units of silence plus the
//    2-unit gap that closes every character, so together with the gap that closes the word's
//    last character the word gap is 8 units, and PARIS with its space takes 51. That unit is
//    kept: a word takes 60/s + 1.2/c seconds, and equal speeds add nothing at all.
// 3. The time added per word, ta = 60/s - 60/c seconds, is spread as the ARRL rule spreads it:
//    3ta/19 after every character and 7ta/19 in every word gap. The gap before a space has
//    already added its 3ta/19, so the space character itself carries 4ta/19.
// 4. One character with its gap must fit one playback buffer (kPlaybackBufferBytes). Every
//    effective speed from kSlowestEffectiveWpm up fits at every character speed when the extra
//    spacing is 0. With extra spacing at low character speeds the added silence stops growing
//    where the longest character, or the space, would no longer fit; EffectiveWpm then reports
//    the speed actually sent.

#include <cstdint>

#include "render/CharacterRenderer.h"

namespace vardoke::render {

inline constexpr std::int32_t kSlowestEffectiveWpm = 3;  // [wpm]

// Sets CharacterGapExtraSamples and WordSpaceExtraSamples of `timing` (whose DotSamples and
// ExtraSpacing are already set) for an effective speed of effectiveWpm at characterWpm. An
// effective speed at or above the character speed adds nothing; one below kSlowestEffectiveWpm
// is taken as kSlowestEffectiveWpm.
void ApplyEffectiveSpeed(MorseTiming& timing, std::int32_t characterWpm, std::int32_t effectiveWpm);

// The samples that PARIS and its space take with `timing`.
std::int64_t ParisWordSamples(const MorseTiming& timing);

// The effective speed that `timing` sends at [wpm]: 60 s over the time of PARIS and its space,
// less the trainer's own extra unit (item 2 above). Equals the character speed when nothing is
// added at spacing 0, and the asked effective speed when it was not held back (item 4).
double EffectiveWpm(const MorseTiming& timing);

// Characters per minute for a speed in words per minute (a word is five characters).
constexpr double CharactersPerMinute(double wpm) {
  return 5.0 * wpm;
}

}  // namespace vardoke::render
