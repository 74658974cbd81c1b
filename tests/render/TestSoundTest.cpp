#include "render/TestSound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vardoke::render {
namespace {

constexpr std::size_t kBufferSamples = kPlaybackBufferBytes / 2;

class TestSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(synth.AcquireSineTable());
    synth.SetVolumeLevel(6);
    synth.BuildSineTable();
    synth.SetToneFrequency(700);
  }

  // What the trainer queues for each character, one RenderCharacter call per buffer.
  std::vector<std::int16_t> CharacterByCharacter(const MorseTiming& timing, const std::string& text,
                                                 std::size_t count) {
    std::vector<std::int16_t> all;
    std::vector<std::int16_t> buffer(kBufferSamples);
    for (std::size_t k = 0; k < count; ++k) {
      const std::int32_t bytes =
          RenderCharacter(synth, timing, buffer.data(), static_cast<unsigned char>(text[k]));
      all.insert(all.end(), buffer.begin(), buffer.begin() + bytes / 2);
    }
    return all;
  }

  ToneSynthesizer synth;
};

TEST_F(TestSoundTest, BufferLengthIsKnownWithoutRendering) {
  const MorseTiming timings[] = {{800, 0}, {1920, 7}, {120, 0}, {480, 2}};
  std::string everyByte;
  for (int c = 0; c < 256; ++c) {
    everyByte += static_cast<char>(c);
  }
  std::vector<std::int16_t> buffer(kBufferSamples);
  for (const MorseTiming& timing : timings) {
    for (std::size_t k = 1; k <= everyByte.size(); ++k) {
      EXPECT_EQ(TestBufferSamples(timing, everyByte, k) * 2,
                RenderTestBuffer(synth, timing, everyByte, k, buffer.data()))
          << "code " << k - 1 << " at " << timing.DotSamples << " samples per unit";
    }
  }
}

TEST_F(TestSoundTest, EveryBufferButTheCutClosingSpaceIsHeard) {
  struct Case {
    std::string text;
    std::size_t heard;
  };
  const Case cases[] = {
      {"", 0},
      {"  ", 1},
      {"E  ", 2},
      {"VVV  VVV  \r\n12345 67890   ", 25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BufferCount(c.text), c.text.size());
    EXPECT_EQ(HeardBufferCount(c.text), c.heard) << '"' << c.text << '"';
  }
}

TEST_F(TestSoundTest, WholeTestIsTheCharactersInOrderWithoutTheCutOne) {
  const std::string text = "VVV  VVV  \r\nPARIS 73  ";
  const MorseTiming timing{240, 1};
  TestSound sound(synth, timing, text);
  std::vector<std::int16_t> all;
  std::vector<std::int16_t> buffer(kBufferSamples);
  for (std::int32_t n; (n = sound.RenderNext(buffer.data())) >= 0;) {
    all.insert(all.end(), buffer.begin(), buffer.begin() + n);
  }
  EXPECT_EQ(sound.Rendered(), text.size() - 1);
  EXPECT_EQ(sound.RenderNext(buffer.data()), -1);
  EXPECT_EQ(all, CharacterByCharacter(timing, text, text.size() - 1));
  EXPECT_EQ(sound.TotalSamples(), static_cast<std::int64_t>(all.size()));
}

TEST_F(TestSoundTest, EmptyTestSoundsNothing) {
  const MorseTiming timing;
  TestSound sound(synth, timing, "");
  std::vector<std::int16_t> buffer(kBufferSamples, 7);
  EXPECT_EQ(sound.TotalSamples(), 0);
  EXPECT_EQ(sound.RenderNext(buffer.data()), -1);
  EXPECT_EQ(buffer[0], 7);
}

}  // namespace
}  // namespace vardoke::render
