#include "render/CharacterRenderer.h"

#include <algorithm>

namespace vardoke::render {

std::int32_t CharacterUnits(unsigned char character, std::int32_t extraSpacing, CodeLookup codes) {
  std::int32_t units = 0;
  ForEachUnitSpan(
      character, extraSpacing,
      [&](const UnitSpan& span) { units += span.toneUnits + span.silenceUnits; }, codes);
  return units;
}

std::int32_t LongestCharacterUnits() {
  static const std::int32_t longest = [] {
    std::int32_t units = 0;
    for (unsigned code = 0; code <= 255; ++code) {
      units = std::max(units, CharacterUnits(static_cast<unsigned char>(code), 0));
    }
    return units;
  }();
  return longest;
}

std::int32_t CharacterSamples(const MorseTiming& timing, unsigned char character) {
  return CharacterUnits(character, timing.ExtraSpacing, timing.Codes) * timing.DotSamples +
         ClosingGapStretch(timing, character);
}

std::int32_t RenderCharacter(ToneSynthesizer& synth, const MorseTiming& timing,
                             std::int16_t* buffer, unsigned char character) {
  const std::int32_t dot = timing.DotSamples;
  std::int32_t position = 0;
  ForEachUnitSpan(
      character, timing.ExtraSpacing,
      [&](const UnitSpan& span) {
        if (span.toneUnits > 0) {
          synth.AppendTone(buffer, position, span.toneUnits * dot);
        }
        // The closing gap is stretched for the effective speed.
        const std::int32_t stretch = span.closingGap ? ClosingGapStretch(timing, character) : 0;
        synth.AppendSilence(buffer, position, span.silenceUnits * dot + stretch);
      },
      timing.Codes);
  return position * 2;
}

}  // namespace vardoke::render
