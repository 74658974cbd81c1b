#include "render/CharacterRenderer.h"

#include <string_view>

#include "render/MorseTable.h"

namespace vardoke::render {

std::int32_t RenderCharacter(ToneSynthesizer& synth, const MorseTiming& timing,
                             std::int16_t* buffer, unsigned char character) {
  const std::int32_t dot = timing.DotSamples;
  std::int32_t position = 0;
  if (character >= kMorseFirstCode && character <= kMorseLastCode) {
    for (const char symbol : MorseCodeFor(character)) {
      switch (symbol) {
        case '-':
          synth.AppendTone(buffer, position, 3 * dot);
          synth.AppendSilence(buffer, position, dot);
          break;
        case '.':
          synth.AppendTone(buffer, position, dot);
          synth.AppendSilence(buffer, position, dot);
          break;
        default:  // the word space
          synth.AppendSilence(buffer, position, 3 * dot);
          break;
      }
    }
  }
  // The gap closing every character, also one without a code, stretched for the effective speed.
  const std::int32_t stretch =
      character == ' ' ? timing.WordSpaceExtraSamples : timing.CharacterGapExtraSamples;
  synth.AppendSilence(buffer, position, (timing.ExtraSpacing + 2) * dot + stretch);
  return position * 2;
}

}  // namespace vardoke::render
