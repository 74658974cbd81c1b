#include "render/EffectiveSpeed.h"

#include <algorithm>
#include <string_view>

#include "render/ToneSynthesizer.h"

namespace vardoke::render {
namespace {

constexpr std::int64_t kBufferSamples = kPlaybackBufferBytes / 2;
// Samples in 60 s: the time of one word at 1 wpm.
constexpr std::int64_t kMinuteSamples = 60 * ToneSynthesizer::kSampleRate;
// The standard word: PARIS and its space.
constexpr std::string_view kParis = "PARIS ";

// n / d rounded to the nearest whole number, halves up; n >= 0, d > 0.
std::int64_t RoundedQuotient(std::int64_t n, std::int64_t d) {
  return (2 * n + d) / (2 * d);
}

}  // namespace

void ApplyEffectiveSpeed(MorseTiming& timing, std::int32_t characterWpm,
                         std::int32_t effectiveWpm) {
  timing.CharacterGapExtraSamples = 0;
  timing.WordSpaceExtraSamples = 0;
  const std::int64_t c = characterWpm;
  const std::int64_t s = std::max(effectiveWpm, kSlowestEffectiveWpm);
  if (c <= 0 || s >= c) {
    return;
  }
  // ta = 60/s - 60/c seconds = kMinuteSamples (c - s) / (s c) samples, in 19 shares.
  const std::int64_t addedNumerator = kMinuteSamples * (c - s);
  const std::int64_t shareDenominator = 19 * s * c;
  std::int64_t character = RoundedQuotient(3 * addedNumerator, shareDenominator);
  std::int64_t space = RoundedQuotient(4 * addedNumerator, shareDenominator);
  // Held back, keeping the shares' 3:4, where a buffer would overflow.
  const std::int64_t dot = timing.DotSamples;
  const std::int64_t extra = timing.ExtraSpacing;
  const std::int64_t characterRoom = kBufferSamples - (LongestCharacterUnits() + extra) * dot;
  const std::int64_t spaceRoom = kBufferSamples - (CharacterUnits(' ', 0) + extra) * dot;
  const std::int64_t shareRoom =
      std::max<std::int64_t>(0, std::min(characterRoom / 3, spaceRoom / 4));
  if (character > 3 * shareRoom || space > 4 * shareRoom) {
    character = 3 * shareRoom;
    space = 4 * shareRoom;
  }
  timing.CharacterGapExtraSamples = static_cast<std::int32_t>(character);
  timing.WordSpaceExtraSamples = static_cast<std::int32_t>(space);
}

std::int64_t ParisWordSamples(const MorseTiming& timing) {
  std::int64_t samples = 0;
  for (const char c : kParis) {
    samples += CharacterSamples(timing, static_cast<unsigned char>(c));
  }
  return samples;
}

double EffectiveWpm(const MorseTiming& timing) {
  const std::int64_t standardWord = ParisWordSamples(timing) - timing.DotSamples;
  if (standardWord <= 0) {
    return 0;
  }
  return static_cast<double>(kMinuteSamples) / static_cast<double>(standardWord);
}

}  // namespace vardoke::render
