#include "render/TestSound.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace vardoke::render {

std::string_view GroupClosedAt(std::string_view text, std::size_t index) {
  if (index >= text.size() || text[index] != ' ') {
    return {};
  }
  std::size_t begin = index;
  while (begin > 0 && static_cast<unsigned char>(text[begin - 1]) > ' ') {
    --begin;
  }
  return text.substr(begin, index - begin);
}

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

TestSound::TestSound(ToneSynthesizer& synth, const MorseTiming& timing, std::string_view testText,
                     AnswerSource answers)
    : synth_(synth),
      timing_(timing),
      text_(testText),
      heard_(HeardBufferCount(testText)),
      answers_(std::move(answers)) {}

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
  if (answers_) {
    // Every answer follows a heard buffer: the space that closes the text's last group is
    // buffer L - 1 at the latest.
    std::vector<std::int16_t> answer;
    for (std::size_t k = 0; k < heard_; ++k) {
      const std::string_view group = GroupClosedAt(text_, k);
      if (!group.empty()) {
        answer.clear();
        answers_(group, answer);
        total += static_cast<std::int64_t>(answer.size());
      }
    }
  }
  return total;
}

std::int32_t TestSound::RenderNext(std::int16_t* buffer) {
  if (answerWritten_ < answer_.size()) {
    const std::size_t count =
        std::min(kPlaybackBufferBytes / sizeof(std::int16_t), answer_.size() - answerWritten_);
    std::copy_n(answer_.begin() + static_cast<std::ptrdiff_t>(answerWritten_), count, buffer);
    answerWritten_ += count;
    return static_cast<std::int32_t>(count);
  }
  if (next_ > heard_) {
    return -1;
  }
  const std::size_t position = next_++;
  const std::int32_t samples = RenderTestBuffer(synth_, timing_, text_, position, buffer) / 2;
  if (answers_) {
    const std::string_view group = GroupClosedAt(text_, position - 1);
    if (!group.empty()) {
      answer_.clear();
      answerWritten_ = 0;
      answers_(group, answer_);
    }
  }
  return samples;
}

}  // namespace vardoke::render
