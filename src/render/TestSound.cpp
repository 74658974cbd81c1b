#include "render/TestSound.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace vardoke::render {

namespace {

constexpr std::size_t kBufferSamples = kPlaybackBufferBytes / sizeof(std::int16_t);
static_assert(kAnswerPartSamples <= kBufferSamples);

}  // namespace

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
  ToneSynthesizer unused;
  const MorseTiming timing;
  TestSound sound(unused, timing, testText);
  std::size_t heard = 0;
  while (sound.RenderNext(nullptr) >= 0) {
    ++heard;
  }
  return heard;
}

std::int32_t RenderTestBuffer(ToneSynthesizer& synth, const MorseTiming& timing,
                              std::string_view testText, std::size_t position,
                              std::int16_t* buffer) {
  return RenderCharacter(synth, timing, buffer, static_cast<unsigned char>(testText[position - 1]));
}

std::int32_t TestBufferSamples(const MorseTiming& timing, std::string_view testText,
                               std::size_t position) {
  return CharacterSamples(timing, static_cast<unsigned char>(testText[position - 1]));
}

TestSound::TestSound(ToneSynthesizer& synth, const MorseTiming& timing, std::string_view testText,
                     AnswerSource answers)
    : synth_(synth), timing_(timing), text_(testText) {
  SetAnswers(std::move(answers));
}

void TestSound::SetText(std::string_view testText) {
  text_ = testText;
  at_ = {};
  answer_.clear();
  answerOf_ = 0;
  fetchedAhead_ = 0;
}

void TestSound::SetChannel(SoundChannel channel) {
  channel_ = channel;
}

void TestSound::SetAnswers(AnswerSource answers) {
  answers_ = std::move(answers);
  if (answers_) {
    // Room for a long answer, so that a test allocates nothing as it goes.
    answer_.reserve(16 * ToneSynthesizer::kSampleRate);
  }
}

bool TestSound::AtEnd() const {
  return !at_.inAnswer && at_.characters >= text_.size();
}

std::int32_t TestSound::Next(std::int16_t* buffer) {
  std::int32_t samples = 0;
  if (at_.inAnswer) {
    const std::size_t count = std::min(kAnswerPartSamples, answer_.size() - at_.answerSamples);
    if (buffer != nullptr) {
      RenderAnswerBuffer(count, buffer);
    }
    at_.answerSamples += count;
    at_.inAnswer = at_.answerSamples < answer_.size();
    samples = static_cast<std::int32_t>(count);
  } else if (at_.characters < text_.size()) {
    const std::size_t position = at_.characters + 1;
    samples = buffer != nullptr ? RenderCharacterBuffer(position, buffer)
                                : CharacterBufferSamples(position);
    const std::string_view group = GroupClosedAt(text_, position - 1);
    bool answered = false;
    if (!group.empty()) {
      answered = fetchedAhead_ == position;
      if (!answered && answers_) {
        FetchAnswer(group, position);
        answered = true;
      }
    }
    fetchedAhead_ = 0;
    at_.characters = position;
    at_.answerSamples = 0;
    at_.inAnswer = answered && !answer_.empty();
  } else {
    return -1;
  }
  at_.sample += samples;
  return samples;
}

std::int32_t TestSound::RenderCharacterBuffer(std::size_t position, std::int16_t* buffer) {
  const auto character = static_cast<unsigned char>(text_[position - 1]);
  const std::int32_t samples =
      (channel_.keyer != nullptr
           ? channel_.keyer->Render(synth_, timing_, position - 1, character, buffer)
           : RenderCharacter(synth_, timing_, buffer, character)) /
      2;
  if (channel_.stage != nullptr) {
    BringStageHere();
    channel_.stage->Process(synth_, buffer, static_cast<std::size_t>(samples));
  }
  return samples;
}

std::int32_t TestSound::CharacterBufferSamples(std::size_t position) const {
  const auto character = static_cast<unsigned char>(text_[position - 1]);
  return channel_.keyer != nullptr ? channel_.keyer->Samples(timing_, position - 1, character)
                                   : CharacterSamples(timing_, character);
}

void TestSound::RenderAnswerBuffer(std::size_t count, std::int16_t* buffer) {
  const auto voice = answer_.begin() + static_cast<std::ptrdiff_t>(at_.answerSamples);
  if (channel_.stage == nullptr) {
    std::copy_n(voice, count, buffer);
    return;
  }
  std::fill_n(buffer, count, std::int16_t{0});
  BringStageHere();
  channel_.stage->Process(synth_, buffer, count);
  constexpr int kLowest = std::numeric_limits<std::int16_t>::min();
  constexpr int kHighest = std::numeric_limits<std::int16_t>::max();
  for (std::size_t i = 0; i < count; ++i) {
    buffer[i] = static_cast<std::int16_t>(
        std::clamp(buffer[i] + voice[static_cast<std::ptrdiff_t>(i)], kLowest, kHighest));
  }
}

// The stage to the place of the next buffer (item 5): a seek it can make, else the whole sound
// before this place walked through it again. The walk renders with the timing and the tone as
// they are now, which is what they were unless they were changed during the test.
void TestSound::BringStageHere() {
  BufferStage& stage = *channel_.stage;
  if (stage.Position() == at_.sample || stage.Seek(at_.sample)) {
    return;
  }
  stage.Seek(0);
  TestSound again(synth_, timing_, text_, answers_);
  again.SetChannel(channel_);
  std::vector<std::int16_t> scratch(kBufferSamples);
  while (again.at_.sample < at_.sample && again.Next(scratch.data()) >= 0) {
  }
}

void TestSound::Seek(const SoundPosition& position) {
  at_ = position;
  at_.characters = std::min(at_.characters, text_.size());
  fetchedAhead_ = 0;
  if (at_.inAnswer && answerOf_ != at_.characters) {
    // Back into an answer that another one has replaced since: it is said again.
    const std::string_view group = GroupClosedAt(text_, at_.characters - 1);
    if (!group.empty() && answers_) {
      FetchAnswer(group, at_.characters);
    }
    at_.inAnswer = answerOf_ == at_.characters;
  }
  if (at_.inAnswer) {
    at_.answerSamples = std::min(at_.answerSamples, answer_.size());
    at_.inAnswer = at_.answerSamples < answer_.size();
  }
}

bool TestSound::NextIsCut() {
  if (AtEnd() || (at_.characters == 0 && !at_.inAnswer)) {
    return false;  // no buffer, or the first: nothing stands before it to be finished first
  }
  if (at_.inAnswer) {
    return at_.characters == text_.size() &&
           answer_.size() - at_.answerSamples <= kAnswerPartSamples;
  }
  return at_.characters + 1 == text_.size() && !AnswerFollows(text_.size());
}

// Whether an answer follows `character` (1-based) when it is rendered next; the answer is
// fetched now, and rendering the character keeps it.
bool TestSound::AnswerFollows(std::size_t character) {
  const std::string_view group = GroupClosedAt(text_, character - 1);
  if (group.empty()) {
    return false;
  }
  if (fetchedAhead_ != character) {
    if (!answers_) {
      return false;
    }
    FetchAnswer(group, character);
    fetchedAhead_ = character;
  }
  return !answer_.empty();
}

void TestSound::FetchAnswer(std::string_view group, std::size_t character) {
  answer_.clear();
  answers_(group, answer_);
  answerOf_ = character;
}

std::int64_t TestSound::TotalSamples() const {
  TestSound walk(synth_, timing_, text_, answers_);
  walk.SetChannel({nullptr, channel_.keyer});
  std::int64_t total = 0;
  for (std::int32_t samples; (samples = walk.RenderNext(nullptr)) >= 0;) {
    total += samples;
  }
  return total;
}

std::int32_t TestSound::RenderNext(std::int16_t* buffer) {
  if (NextIsCut()) {
    return -1;
  }
  return Next(buffer);
}

}  // namespace vardoke::render
