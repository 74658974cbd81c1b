#include "render/CharacterRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/MorseTable.h"

namespace vardoke::render {
namespace {

constexpr std::int16_t kUntouched = 0x5A5A;
constexpr std::size_t kBufferSamples = kPlaybackBufferBytes / 2;

struct Segment {
  bool tone;
  std::int32_t samples;
};

class CharacterRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(synth.AcquireSineTable());
    synth.SetVolumeLevel(8);
    synth.BuildSineTable();
    synth.SetToneFrequency(800);
  }

  std::vector<std::int16_t> ToneOf(std::int32_t count) {
    std::vector<std::int16_t> tone(static_cast<std::size_t>(count));
    std::int32_t position = 0;
    synth.AppendTone(tone.data(), position, count);
    return tone;
  }

  ToneSynthesizer synth;
  std::vector<std::int16_t> buffer = std::vector<std::int16_t>(kBufferSamples, kUntouched);
};

TEST_F(CharacterRendererTest, CharactersFollowTheMorseTiming) {
  struct Case {
    unsigned char character;
    std::int32_t dotSamples, extraSpacing, bytes;
    std::vector<Segment> segments;
  };
  const std::vector<Segment> gap12 = {{false, 1600}};
  const std::vector<Segment> dash5 = {{true, 5760}, {false, 1920}};
  const Case cases[] = {
      {'E', 800, 0, 6400, {{true, 800}, {false, 800}, {false, 1600}}},
      {'A', 480, 2, 9600, {{true, 480}, {false, 480}, {true, 1440}, {false, 480}, {false, 1920}}},
      {'T', 120, 0, 1440, {{true, 360}, {false, 120}, {false, 240}}},
      {' ', 800, 0, 8000, {{false, 2400}, {false, 1600}}},
      {13, 800, 0, 3200, gap12},
      {10, 800, 0, 3200, gap12},
      {'a', 800, 0, 3200, gap12},
      {'-', 800, 0, 3200, gap12},
      {':', 800, 0, 3200, gap12},
      {168, 800, 0, 3200, gap12},  // Cyrillic capital Io
      {255, 800, 0, 3200, gap12},
      {0, 800, 0, 3200, gap12},
      {'0',
       1920,
       7,
       111360,
       {dash5[0],
        dash5[1],
        dash5[0],
        dash5[1],
        dash5[0],
        dash5[1],
        dash5[0],
        dash5[1],
        dash5[0],
        dash5[1],
        {false, 9 * 1920}}},
      {',',
       1920,
       7,
       111360,
       {dash5[0],
        dash5[1],
        dash5[0],
        dash5[1],
        {true, 1920},
        {false, 1920},
        {true, 1920},
        {false, 1920},
        dash5[0],
        dash5[1],
        dash5[0],
        dash5[1],
        {false, 9 * 1920}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "character " << int{c.character});
    std::fill(buffer.begin(), buffer.end(), kUntouched);
    const std::int32_t bytes = RenderCharacter(synth, MorseTiming{c.dotSamples, c.extraSpacing},
                                               buffer.data(), c.character);
    std::size_t at = 0;
    for (const Segment& s : c.segments) {
      const auto from = buffer.begin() + static_cast<std::ptrdiff_t>(at);
      const std::vector<std::int16_t> got(from, from + s.samples);
      EXPECT_EQ(got, s.tone ? ToneOf(s.samples)
                            : std::vector<std::int16_t>(static_cast<std::size_t>(s.samples), 0))
          << "segment at " << at;
      at += static_cast<std::size_t>(s.samples);
    }
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(at * 2, static_cast<std::size_t>(c.bytes));
    EXPECT_EQ(buffer[at], kUntouched);
  }
}

// At 5 wpm with spacing 7 nothing outgrows a playback buffer, and only "0" and "," reach the
// longest length.
TEST_F(CharacterRendererTest, LongestCharacterFitsThePlaybackBuffer) {
  const MorseTiming slowest{1920, 7};
  std::vector<unsigned> longest;
  std::int32_t maxBytes = 0;
  for (unsigned code = 0; code <= 255; ++code) {
    const std::int32_t bytes =
        RenderCharacter(synth, slowest, buffer.data(), static_cast<unsigned char>(code));
    if (bytes > maxBytes) {
      maxBytes = bytes;
      longest.clear();
    }
    if (bytes == maxBytes) {
      longest.push_back(code);
    }
  }
  EXPECT_EQ(maxBytes, 29 * 1920 * 2);
  EXPECT_LT(static_cast<std::uint32_t>(maxBytes), kPlaybackBufferBytes);
  EXPECT_EQ(longest, (std::vector<unsigned>{',', '0'}));
}

// The track bars' positions at both ends and the default, as the window and any other front end
// turn them into timing, tone and level.
TEST(ControlScales, SpeedPitchAndLevelPositions) {
  struct Speed {
    std::int32_t wpm, dotSamples;
  };
  for (const Speed c : {Speed{5, 1920}, Speed{12, 800}, Speed{13, 738}, Speed{80, 120}}) {
    EXPECT_EQ(DotSamplesAtSpeed(c.wpm), c.dotSamples) << c.wpm << " wpm";
  }
  EXPECT_EQ(ToneFrequencyAtPitch(4), 400.0L);
  EXPECT_EQ(ToneFrequencyAtPitch(8), 800.0L);
  EXPECT_EQ(ToneFrequencyAtPitch(16), 1600.0L);
  EXPECT_EQ(VolumeLevelAtPosition(0), 8);
  EXPECT_EQ(VolumeLevelAtPosition(8), 0);
}

}  // namespace
}  // namespace vardoke::render
