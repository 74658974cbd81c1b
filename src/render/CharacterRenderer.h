#pragma once
// Renders one character of the test text, with its trailing gap, into a sample buffer.

#include <cstdint>

#include "render/ToneSynthesizer.h"

namespace vardoke::render {

// The timing values the renderer reads at every call.
struct MorseTiming {
  std::int32_t DotSamples = 800;  // one unit [samples]
  std::int32_t ExtraSpacing = 0;  // whole units added to every character's gap, 0..7
  // Silence added for an effective speed below the character speed (render/EffectiveSpeed.h):
  // after every character other than the space, and in the space character [samples].
  std::int32_t CharacterGapExtraSamples = 0;
  std::int32_t WordSpaceExtraSamples = 0;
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

// Writes the character's sound and trailing gap into buffer from index 0 and returns the bytes
// written (samples x 2). Codes without a Morse code render as one character gap of silence.
// The buffer must hold (22 + ExtraSpacing) x DotSamples + CharacterGapExtraSamples samples, and
// (5 + ExtraSpacing) x DotSamples + WordSpaceExtraSamples for the space.
std::int32_t RenderCharacter(ToneSynthesizer& synth, const MorseTiming& timing,
                             std::int16_t* buffer, unsigned char character);

// Capacity of each playback buffer [bytes]: the longest character at 5 wpm with spacing 7.
inline constexpr std::uint32_t kPlaybackBufferBytes = 112000;

}  // namespace vardoke::render
