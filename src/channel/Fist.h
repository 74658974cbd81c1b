#pragma once
// A human fist: the wanted signal keyed by a hand instead of a machine.
//
// A fist changes when the key goes down and up, so it belongs where the wanted signal is
// rendered, not in a stage over finished samples: RenderFistCharacter takes RenderCharacter's
// place for one character, with the same contract (buffer from index 0, bytes written, at most
// kPlaybackBufferBytes). Its random choices for a character come from one key, FistCharacterKey
// of the band's seed and the character's place in the test, so a character sounds the same
// however often it is rendered (a seek, the export) and FistCharacterSamples knows its length
// without rendering it.
//
// 1. Every element and gap of the character (dots, dashes, the gaps inside it and the gap that
//    closes it, the word space) gets a length of nominal x (1 + spread x g), g standard normal,
//    the factor held within 0.5..1.8. A bug's dots and the gaps between them come from its
//    spring: they get a fifth of the spread. Dashes are stretched by dahStretchPercent (a bug
//    sender's habit, also heard from a straight key).
// 2. A character whose lengths would overrun the playback buffer is shortened in proportion.
// 3. Tones are the synthesizer's (its pitch, level and soft edges) unless chirp or clicks are
//    asked for: then each element is written here, from the synthesizer's sine table, with the
//    frequency starting chirpHz above the pitch and settling with a 12 ms time constant, and with
//    clicks the key goes down at a random phase with no soft edge at either end.
// With every parameter at zero, RenderFistCharacter is RenderCharacter, sample for sample.

#include <cstddef>
#include <cstdint>

#include "render/CharacterRenderer.h"
#include "render/ToneSynthesizer.h"

namespace vardoke::channel {

enum class FistKey : std::int32_t {
  kStraight = 0,  // every element and gap by hand
  kBug = 1,       // dots by the spring, dashes by hand
};

struct FistSettings {
  double timingSpreadPercent = 0;  // standard deviation of each element's and gap's length [%]
  FistKey key = FistKey::kStraight;
  double dahStretchPercent = 0;  // dashes longer than three dots [%]
  double chirpHz = 0;            // frequency swing at each key-down [Hz]; 0: none
  bool clicks = false;           // hard keying: no soft edges

  bool IsMachine() const {
    return timingSpreadPercent == 0 && dahStretchPercent == 0 && chirpHz == 0 && !clicks;
  }
  bool operator==(const FistSettings&) const = default;
};

inline constexpr double kWidestFistSpreadPercent = 25;
inline constexpr double kLongestDahStretchPercent = 50;
inline constexpr double kWidestChirpHz = 100;

// The key of the fist's choices for character `position` (0-based) of a test under `seed`.
std::uint64_t FistCharacterKey(std::uint64_t seed, std::size_t position);

// Renders `character` as RenderCharacter does, keyed by `fist` with choices from `key`.
std::int32_t RenderFistCharacter(render::ToneSynthesizer& synth, const render::MorseTiming& timing,
                                 const FistSettings& fist, std::uint64_t key, std::int16_t* buffer,
                                 unsigned char character);
// The samples RenderFistCharacter writes for these arguments.
std::int32_t FistCharacterSamples(const render::MorseTiming& timing, const FistSettings& fist,
                                  std::uint64_t key, unsigned char character);

}  // namespace vardoke::channel
