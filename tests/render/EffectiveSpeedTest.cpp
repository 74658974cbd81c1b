#include "render/EffectiveSpeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/CharacterRenderer.h"
#include "render/ToneSynthesizer.h"

namespace vardoke::render {
namespace {

constexpr std::size_t kBufferSamples = kPlaybackBufferBytes / 2;
constexpr double kSampleRate = ToneSynthesizer::kSampleRate;

MorseTiming TimingFor(std::int32_t characterWpm, std::int32_t extraSpacing,
                      std::int32_t effectiveWpm) {
  MorseTiming timing{9600 / characterWpm, extraSpacing};
  ApplyEffectiveSpeed(timing, characterWpm, effectiveWpm);
  return timing;
}

class EffectiveSpeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(synth.AcquireSineTable());
    synth.SetVolumeLevel(8);
    synth.BuildSineTable();
    synth.SetToneFrequency(1000);
  }

  // The samples of `text`, one character per buffer as the engine sends it, end to end.
  std::vector<std::int16_t> Render(const MorseTiming& timing, std::string_view text) {
    std::vector<std::int16_t> all;
    for (const char c : text) {
      const std::int32_t bytes =
          RenderCharacter(synth, timing, buffer.data(), static_cast<unsigned char>(c));
      all.insert(all.end(), buffer.begin(), buffer.begin() + bytes / 2);
    }
    return all;
  }

  ToneSynthesizer synth;
  std::vector<std::int16_t> buffer = std::vector<std::int16_t>(kBufferSamples);
};

// Runs of tone and of silence in rendered samples. A sine sampled at 8000 Hz passes through
// zero inside a tone for a sample or two; a silence is a run of at least 16 zero samples.
struct SoundRun {
  bool tone;
  std::size_t samples;
};
std::vector<SoundRun> Runs(const std::vector<std::int16_t>& samples) {
  constexpr std::size_t kMinSilence = 16;
  std::vector<SoundRun> runs;
  std::size_t i = 0;
  while (i < samples.size()) {
    std::size_t zeros = 0;
    while (i + zeros < samples.size() && samples[i + zeros] == 0) {
      ++zeros;
    }
    const bool silence = zeros >= kMinSilence || i + zeros == samples.size();
    if (zeros > 0 && silence) {
      if (!runs.empty() && !runs.back().tone) {
        runs.back().samples += zeros;
      } else {
        runs.push_back({false, zeros});
      }
      i += zeros;
      continue;
    }
    const std::size_t n = zeros > 0 ? zeros : 1;
    if (!runs.empty() && runs.back().tone) {
      runs.back().samples += n;
    } else {
      runs.push_back({true, n});
    }
    i += n;
  }
  return runs;
}

// The courses' speeds: ten words take 60/s seconds each, the dot keeps the character speed,
// and the time added to the gaps is shared 3 (between characters) to 7 (between words).
TEST_F(EffectiveSpeedTest, ParisTakesSixtySecondsOverTheEffectiveSpeed) {
  struct Case {
    std::int32_t characterWpm, effectiveWpm;
    // The whole gaps are near 3:7 where the added time outweighs the trainer's own 3:8.
    double gapRatioTolerance;
  };
  for (const Case c :
       {Case{25, 4, 0.02}, Case{18, 5, 0.02}, Case{20, 10, 0.05}, Case{80, 3, 0.02}}) {
    SCOPED_TRACE(testing::Message() << c.characterWpm << "/" << c.effectiveWpm << " wpm");
    const MorseTiming timing = TimingFor(c.characterWpm, 0, c.effectiveWpm);
    std::string text;
    for (int word = 0; word < 10; ++word) {
      text += "PARIS ";
    }
    const std::vector<std::int16_t> samples = Render(timing, text);
    const double seconds = static_cast<double>(samples.size()) / kSampleRate / 10;
    EXPECT_NEAR(seconds, 60.0 / c.effectiveWpm, 0.01 * 60.0 / c.effectiveWpm);
    EXPECT_NEAR(EffectiveWpm(timing), c.effectiveWpm, 0.01 * c.effectiveWpm);

    // P A R I S: 4 + 2 + 3 + 2 + 3 elements, then the word gap.
    const std::vector<SoundRun> runs = Runs(samples);
    ASSERT_EQ(runs.size(), 10u * 2 * 14);
    const double dot = 1.2 / c.characterWpm * kSampleRate;  // [samples]
    EXPECT_NEAR(static_cast<double>(runs[0].samples), dot, 0.01 * dot) << "the dot of P";
    EXPECT_NEAR(static_cast<double>(runs[2].samples), 3 * dot, 0.01 * 3 * dot) << "its dash";
    EXPECT_NEAR(static_cast<double>(runs[1].samples), dot, 0.01 * dot) << "an element gap";
    const double characterGap = static_cast<double>(runs[7].samples);  // between P and A
    const double wordGap = static_cast<double>(runs[27].samples);      // after S
    // Each gap but the last ends with the first sample of the next tone, which starts at 0.
    for (std::size_t r = 7; r + 20 < runs.size() - 1; r += 28) {
      EXPECT_EQ(static_cast<double>(runs[r].samples), characterGap);
      EXPECT_EQ(static_cast<double>(runs[r + 20].samples), wordGap);
    }
    const double added = (characterGap - 3 * dot) / (wordGap - 8 * dot);
    EXPECT_NEAR(added, 3.0 / 7.0, 0.01 * 3.0 / 7.0);
    EXPECT_NEAR(characterGap / wordGap, 3.0 / 7.0, c.gapRatioTolerance * 3.0 / 7.0);
  }
}

// An effective speed equal to (or above) the character speed adds nothing: every character
// sounds sample for sample as without the option, at every speed and spacing.
TEST_F(EffectiveSpeedTest, EqualSpeedsSoundAsWithoutTheOption) {
  for (std::int32_t wpm = 5; wpm <= 80; ++wpm) {
    for (std::int32_t spacing = 0; spacing <= 7; ++spacing) {
      for (const std::int32_t effective : {wpm, wpm + 1, 80, 200}) {
        const MorseTiming timing = TimingFor(wpm, spacing, effective);
        EXPECT_EQ(timing.CharacterGapExtraSamples, 0) << wpm << " wpm, spacing " << spacing;
        EXPECT_EQ(timing.WordSpaceExtraSamples, 0) << wpm << " wpm, spacing " << spacing;
      }
    }
  }
  const MorseTiming plain12{9600 / 12, 0};
  const MorseTiming equal = TimingFor(12, 0, 12);
  std::string every;
  for (unsigned code = 0; code <= 255; ++code) {
    every += static_cast<char>(code);
  }
  EXPECT_EQ(Render(equal, every), Render(plain12, every));
  EXPECT_EQ(ParisWordSamples(plain12), 51 * 800);
  EXPECT_NEAR(EffectiveWpm(plain12), 12, 1e-9);
}

// The slowest effective speed fits one buffer at every character speed at spacing 0, so the
// rule holds there exactly; with extra spacing at low character speeds the added silence is
// held back, nothing outgrows a buffer, and the speed actually sent is reported.
TEST_F(EffectiveSpeedTest, EveryCharacterFitsOnePlaybackBuffer) {
  for (std::int32_t wpm = 5; wpm <= 80; ++wpm) {
    for (std::int32_t spacing = 0; spacing <= 7; ++spacing) {
      SCOPED_TRACE(testing::Message() << wpm << " wpm, spacing " << spacing);
      for (const std::int32_t effective : {kSlowestEffectiveWpm - 2, kSlowestEffectiveWpm}) {
        const MorseTiming timing = TimingFor(wpm, spacing, effective);
        for (const unsigned char longest :
             {static_cast<unsigned char>('0'), static_cast<unsigned char>(','),
              static_cast<unsigned char>(' ')}) {
          const std::int32_t bytes = RenderCharacter(synth, timing, buffer.data(), longest);
          EXPECT_LE(static_cast<std::uint32_t>(bytes), kPlaybackBufferBytes) << longest;
        }
        // The shares stay 3:4, within the rounding of each.
        EXPECT_NEAR(timing.CharacterGapExtraSamples * 4, timing.WordSpaceExtraSamples * 3, 4);
      }
      if (spacing == 0) {
        for (std::int32_t effective = kSlowestEffectiveWpm; effective < wpm; ++effective) {
          const MorseTiming timing = TimingFor(wpm, 0, effective);
          const double wordSeconds = static_cast<double>(ParisWordSamples(timing)) / kSampleRate;
          // 51 units of the character speed, and 60/s - 60/c seconds added.
          const double expected = 51.0 * (9600 / wpm) / kSampleRate + 60.0 / effective - 60.0 / wpm;
          EXPECT_NEAR(wordSeconds, expected, 3.0 / kSampleRate) << effective << " wpm";
        }
      }
    }
  }
  // Held back: the longest character or the space fills its buffer to within a share's
  // rounding, and the speed reported is the one sent, above the one asked for.
  for (const std::int32_t spacing : {3, 7}) {
    const std::int32_t wpm = 5;
    const MorseTiming held = TimingFor(wpm, spacing, kSlowestEffectiveWpm);
    const std::int32_t longest = std::max(RenderCharacter(synth, held, buffer.data(), '0'),
                                          RenderCharacter(synth, held, buffer.data(), ' ')) /
                                 2;
    EXPECT_GT(longest, static_cast<std::int32_t>(kBufferSamples) - 4) << "spacing " << spacing;
    EXPECT_EQ(held.CharacterGapExtraSamples * 4, held.WordSpaceExtraSamples * 3);
    const double unheldWord = (51.0 + 6 * spacing) * held.DotSamples +
                              kSampleRate * (60.0 / kSlowestEffectiveWpm - 60.0 / wpm);
    EXPECT_GT(EffectiveWpm(held), 60.0 * kSampleRate / (unheldWord - held.DotSamples));
    EXPECT_NEAR(EffectiveWpm(held),
                60.0 * kSampleRate / static_cast<double>(ParisWordSamples(held) - held.DotSamples),
                1e-9);
  }
}

}  // namespace
}  // namespace vardoke::render
