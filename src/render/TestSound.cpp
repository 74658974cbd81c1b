#include "render/TestSound.h"

#include "render/MorseTable.h"

namespace vardoke::render {

std::size_t BufferCount(std::string_view testText) {
  return testText.size();
}

std::size_t HeardBufferCount(std::string_view testText) {
  const std::size_t buffers = BufferCount(testText);
  return buffers == 0 ? 0 : buffers - 1;
}

std::int32_t RenderTestBuffer(ToneSynthesizer& synth, const MorseTiming& timing,
                              std::string_view testText, std::size_t position,
                              std::int16_t* buffer) {
  return RenderCharacter(synth, timing, buffer, static_cast<unsigned char>(testText[position - 1]));
}

std::int32_t TestBufferSamples(const MorseTiming& timing, std::string_view testText,
                               std::size_t position) {
  const auto character = static_cast<unsigned char>(testText[position - 1]);
  std::int32_t units = timing.ExtraSpacing + 2;
  if (character >= kMorseFirstCode && character <= kMorseLastCode) {
    for (const char symbol : MorseCodeFor(character)) {
      units += symbol == '-' ? 4 : symbol == '.' ? 2 : 3;
    }
  }
  return units * timing.DotSamples;
}

TestSound::TestSound(ToneSynthesizer& synth, const MorseTiming& timing, std::string_view testText)
    : synth_(synth), timing_(timing), text_(testText), heard_(HeardBufferCount(testText)) {}

std::int64_t TestSound::TotalSamples() const {
  std::int64_t total = 0;
  for (std::size_t k = 1; k <= heard_; ++k) {
    total += TestBufferSamples(timing_, text_, k);
  }
  return total;
}

std::int32_t TestSound::RenderNext(std::int16_t* buffer) {
  if (next_ > heard_) {
    return -1;
  }
  return RenderTestBuffer(synth_, timing_, text_, next_++, buffer) / 2;
}

}  // namespace vardoke::render
