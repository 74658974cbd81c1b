#pragma once
// Renders one character of the test text, with its trailing gap, into a sample buffer.

#include <cstdint>
#include <string_view>

#include "render/MorseTable.h"
#include "render/ToneSynthesizer.h"

namespace vardoke::render {

// Where the renderer takes a character's code from: '.' and '-', ' ' for the word space, empty
// for none. The Morse table (MorseCodeFor) unless a sound asks for codes of its own.
using CodeLookup = std::string_view (*)(unsigned char code);

// The timing values the renderer reads at every call.
struct MorseTiming {
  std::int32_t DotSamples = 800;  // one unit [samples]
  std::int32_t ExtraSpacing = 0;  // whole units added to every character's gap, 0..7
  // Silence added for an effective speed below the character speed (render/EffectiveSpeed.h):
  // after every character other than the space, and in the space character [samples].
  std::int32_t CharacterGapExtraSamples = 0;
  std::int32_t WordSpaceExtraSamples = 0;
  // The codes sent: the Morse table's, or a table that adds codes for bytes the Morse table has
  // none for (an exercise's prosigns). Never null.
  CodeLookup Codes = &MorseCodeFor;
};

// What the trainer's speed, pitch and level track bars stand for, as the engine and any other
// front end compute it from a bar's position.
// One unit at `wpm` words per minute [samples at 8000 Hz]: a word of 50 units lasts 60 / wpm s.
constexpr std::int32_t DotSamplesAtSpeed(std::int32_t wpm) {
  return 9600 / wpm;
}
// The tone at pitch position 4..16 [Hz]: hundreds of hertz.
constexpr long double ToneFrequencyAtPitch(std::int32_t position) {
  return static_cast<long double>(100 * position);
}
// The volume level at level position 0..8: the bar's top (0) is the loudest, 8 eighths.
constexpr std::int32_t VolumeLevelAtPosition(std::int32_t position) {
  return 8 - position;
}

// The Morse timing in whole units. A character is one span per symbol of its code (a dot is 1
// unit of tone and 1 of silence, a dash 3 and 1, the space's symbol 3 of silence), then the gap
// of 2 + extraSpacing units of silence that closes every character, one without a code too.
// ForEachUnitSpan is the one place that says so: the renderer, every length and every rule that
// depends on a length (the effective speed, the scoring) take it from here.
struct UnitSpan {
  std::int32_t toneUnits = 0;
  std::int32_t silenceUnits = 0;
  bool closingGap = false;  // the gap every character ends with
};

template <typename SpanFunction>
void ForEachUnitSpan(unsigned char character, std::int32_t extraSpacing, SpanFunction&& span,
                     CodeLookup codes = &MorseCodeFor) {
  for (const char symbol : codes(character)) {
    switch (symbol) {
      case '-':
        span(UnitSpan{3, 1});
        break;
      case '.':
        span(UnitSpan{1, 1});
        break;
      default:  // the word space
        span(UnitSpan{0, 3});
        break;
    }
  }
  span(UnitSpan{0, 2 + extraSpacing, true});
}

// How many units a character and its gaps take.
std::int32_t CharacterUnits(unsigned char character, std::int32_t extraSpacing,
                            CodeLookup codes = &MorseCodeFor);
// The units of the longest character ("0" and ","), closing gap included, at extra spacing 0.
// Codes of one's own (MorseTiming::Codes) are no longer than this: the playback buffers are
// sized by it.
std::int32_t LongestCharacterUnits();
// Silence added to a character's closing gap for the effective speed [samples].
constexpr std::int32_t ClosingGapStretch(const MorseTiming& timing, unsigned char character) {
  return character == ' ' ? timing.WordSpaceExtraSamples : timing.CharacterGapExtraSamples;
}
// The length of one character's sound and its trailing gap, as RenderCharacter writes it
// [samples].
std::int32_t CharacterSamples(const MorseTiming& timing, unsigned char character);

// Writes the character's sound and trailing gap into buffer from index 0 and returns the bytes
// written (samples x 2). Codes without a Morse code render as one character gap of silence.
// The buffer must hold CharacterSamples(timing, character) samples.
std::int32_t RenderCharacter(ToneSynthesizer& synth, const MorseTiming& timing,
                             std::int16_t* buffer, unsigned char character);

// Capacity of each playback buffer [bytes]: the longest character at 5 wpm (1920 samples a unit)
// with spacing 7, that is (LongestCharacterUnits() + 7) x 1920 samples, with 320 to spare.
inline constexpr std::uint32_t kPlaybackBufferBytes = 112000;

}  // namespace vardoke::render
