// TestSound with a stage and a keyer: the stage runs over every buffer in the order of the
// sound and comes out the same after any seek, near or far; answers are its output over silence
// with the voice added; the keyer renders the characters and gives their lengths.

#include "render/SoundStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "render/TestSound.h"

namespace vardoke::render {
namespace {

using Samples = std::vector<std::int16_t>;
constexpr std::size_t kBufferSamples = kPlaybackBufferBytes / 2;

// A stage whose output depends on everything it has been given: each sample gets a running sum
// of the input and of its own position. It can seek only to 0 and to where it is, so any other
// seek makes the sound walk itself again.
class RunningSumStage : public BufferStage {
 public:
  std::int64_t Position() const override { return position_; }
  bool Seek(std::int64_t sample) override {
    if (sample == 0) {
      position_ = 0;
      sum_ = 0;
    }
    return sample == position_;
  }
  void Process(const ToneSynthesizer&, std::int16_t* samples, std::size_t count) override {
    processed += count;
    for (std::size_t i = 0; i < count; ++i) {
      sum_ = (sum_ * 31 + samples[i] + position_++) % 2000;
      samples[i] = static_cast<std::int16_t>(samples[i] / 2 + sum_ + 1);
    }
  }
  std::size_t processed = 0;

 private:
  std::int64_t position_ = 0;
  std::int64_t sum_ = 0;
};

// Keys every character a unit longer than the machine, with a tone of its index.
class LongKeyer : public CharacterKeyer {
 public:
  std::int32_t Render(ToneSynthesizer&, const MorseTiming& timing, std::size_t index,
                      unsigned char character, std::int16_t* buffer) override {
    const std::int32_t n = Samples(timing, index, character);
    for (std::int32_t i = 0; i < n; ++i) {
      buffer[i] = static_cast<std::int16_t>(index * 10 + character);
    }
    return n * 2;
  }
  std::int32_t Samples(const MorseTiming& timing, std::size_t,
                       unsigned char character) const override {
    return CharacterSamples(timing, character) + timing.DotSamples;
  }
};

void SayGroup(std::string_view group, Samples& out) {
  out.assign(kAnswerPartSamples + 500, static_cast<std::int16_t>(group.size() * 1000));
  out.back() = std::numeric_limits<std::int16_t>::max();
}

class SoundStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(synth.AcquireSineTable());
    synth.SetVolumeLevel(6);
    synth.BuildSineTable();
    synth.SetToneFrequency(700);
  }
  // Every buffer of the sequence, from where `sound` stands.
  static std::vector<Samples> Buffers(TestSound& sound) {
    std::vector<Samples> out;
    Samples buffer(kBufferSamples);
    for (std::int32_t n; (n = sound.Next(buffer.data())) >= 0;) {
      out.emplace_back(buffer.begin(), buffer.begin() + n);
    }
    return out;
  }

  ToneSynthesizer synth;
  MorseTiming timing{480, 1};
  std::string text = "PARIS AB  ";
};

TEST_F(SoundStageTest, StageComesOutTheSameAfterAnySeek) {
  RunningSumStage stage;
  TestSound sound(synth, timing, text, SayGroup);
  sound.SetChannel({&stage, nullptr});
  std::vector<SoundPosition> starts;
  std::vector<Samples> first;
  Samples buffer(kBufferSamples);
  for (;;) {
    starts.push_back(sound.Position());
    const std::int32_t n = sound.Next(buffer.data());
    if (n < 0) {
      break;
    }
    first.emplace_back(buffer.begin(), buffer.begin() + n);
  }
  starts.pop_back();
  ASSERT_EQ(first.size(), text.size() + 2 * 2);  // two answers of two buffers each

  // Back to each buffer's start, far ones included, and on to the end: the same samples.
  for (std::size_t k :
       {std::size_t{0}, std::size_t{3}, std::size_t{6}, std::size_t{7}, first.size() - 1}) {
    SCOPED_TRACE("from buffer " + std::to_string(k));
    sound.Seek(starts[k]);
    const std::vector<Samples> again = Buffers(sound);
    EXPECT_EQ(again,
              std::vector<Samples>(first.begin() + static_cast<std::ptrdiff_t>(k), first.end()));
  }

  // Without the stage the same sequence is the clean one, and differs.
  TestSound clean(synth, timing, text, SayGroup);
  EXPECT_NE(Buffers(clean), first);
}

TEST_F(SoundStageTest, AnswerIsTheStageOverSilenceWithTheVoiceAdded) {
  const std::string twoGroups = "E TT  ";
  // The sound with silence of the answers' lengths, through the stage in one go.
  TestSound silent(synth, timing, twoGroups, [](std::string_view group, Samples& out) {
    SayGroup(group, out);
    std::fill(out.begin(), out.end(), std::int16_t{0});
  });
  Samples expected;
  for (const Samples& b : Buffers(silent)) {
    expected.insert(expected.end(), b.begin(), b.end());
  }
  RunningSumStage reference;
  reference.Process(synth, expected.data(), expected.size());

  RunningSumStage stage;
  TestSound sound(synth, timing, twoGroups, SayGroup);
  sound.SetChannel({&stage, nullptr});
  Samples heard;
  std::size_t at = 0;
  std::vector<std::size_t> answerAt;
  for (std::size_t k = 0; !sound.AtEnd(); ++k) {
    const bool answer = sound.Position().inAnswer;
    Samples b(kBufferSamples);
    const std::int32_t n = sound.Next(b.data());
    if (answer) {
      answerAt.push_back(at);
    }
    heard.insert(heard.end(), b.begin(), b.begin() + n);
    at += static_cast<std::size_t>(n);
  }
  ASSERT_EQ(heard.size(), expected.size());
  ASSERT_EQ(answerAt.size(), 4u);  // two answers of two buffers each
  // The voice over the stage's output, saturating.
  for (const std::size_t first : {answerAt[0], answerAt[2]}) {
    Samples voice;
    SayGroup(first == answerAt[0] ? "E" : "TT", voice);
    for (std::size_t i = 0; i < voice.size(); ++i) {
      expected[first + i] =
          static_cast<std::int16_t>(std::clamp(expected[first + i] + voice[i], -32768, 32767));
    }
    EXPECT_EQ(heard[first + voice.size() - 1], std::numeric_limits<std::int16_t>::max());
  }
  EXPECT_EQ(heard, expected);
}

TEST_F(SoundStageTest, KeyerRendersEveryCharacterAndGivesItsLength) {
  LongKeyer keyer;
  TestSound sound(synth, timing, text);
  sound.SetChannel({nullptr, &keyer});
  std::int64_t expected = 0;
  for (std::size_t k = 0; k + 1 < text.size(); ++k) {  // all but the cut closing space
    expected += CharacterSamples(timing, static_cast<unsigned char>(text[k])) + timing.DotSamples;
  }
  EXPECT_EQ(sound.TotalSamples(), expected);
  const std::vector<Samples> buffers = Buffers(sound);
  ASSERT_EQ(buffers.size(), text.size());
  for (std::size_t k = 0; k < buffers.size(); ++k) {
    EXPECT_EQ(buffers[k].front(),
              static_cast<std::int16_t>(k * 10 + static_cast<unsigned char>(text[k])));
  }
}

}  // namespace
}  // namespace vardoke::render
