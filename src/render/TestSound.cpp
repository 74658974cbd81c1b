#include "render/TestSound.h"

#include <array>
#include <vector>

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

// A buffer's length does not depend on the tone, only on the timing and the character, so it is
// measured by rendering the character with a synthesizer that holds no sine table (its tones are
// silence): the renderer itself is the only place that knows the timing.
std::int32_t TestBufferSamples(const MorseTiming& timing, std::string_view testText,
                               std::size_t position) {
  ToneSynthesizer silent;
  std::vector<std::int16_t> scratch(kPlaybackBufferBytes / 2);
  return RenderTestBuffer(silent, timing, testText, position, scratch.data()) / 2;
}

TestSound::TestSound(ToneSynthesizer& synth, const MorseTiming& timing, std::string_view testText)
    : synth_(synth), timing_(timing), text_(testText), heard_(HeardBufferCount(testText)) {}

// Every buffer is one character, so the total is the length of each distinct character, found
// once, times the number of its buffers.
std::int64_t TestSound::TotalSamples() const {
  std::array<std::int64_t, 256> count{};
  for (std::size_t k = 0; k < heard_; ++k) {
    ++count[static_cast<unsigned char>(text_[k])];
  }
  std::int64_t total = 0;
  for (std::size_t c = 0; c < count.size(); ++c) {
    if (count[c] != 0) {
      const char character = static_cast<char>(c);
      total += count[c] * TestBufferSamples(timing_, std::string_view(&character, 1), 1);
    }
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
