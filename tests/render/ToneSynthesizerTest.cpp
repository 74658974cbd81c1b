#include "render/ToneSynthesizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace vardoke::render {
namespace {

constexpr std::int16_t kUntouched = 0x5A5A;

// A tone exactly as defined, one sample at a time: phase from 0, lead-in and tail applied
// independently, step rounded half to even, phase masked to 30 bits.
struct ReferenceTone {
  std::vector<std::int16_t> samples;
  std::int32_t endPhase = 0;
};

ReferenceTone RenderReference(const std::int16_t* table, long double hz, std::int32_t count) {
  const auto step = static_cast<std::int32_t>(std::nearbyint(hz * 1073741824.0L / 8000));
  ReferenceTone tone;
  std::int32_t phase = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    std::int32_t a = table[phase >> 15];
    if (i < 32) {
      for (std::int32_t k = 0; k < 33 - i; ++k) {
        a = a * 8 / 9;
      }
    }
    if (i > count - 32) {
      for (std::int32_t k = 0; k < i - count + 33; ++k) {
        a = a * 8 / 9;
      }
    }
    tone.samples.push_back(static_cast<std::int16_t>(a));
    phase = (phase + step) & 0x3FFFFFFF;
  }
  tone.endPhase = phase;
  return tone;
}

std::int32_t Attenuate(std::int32_t a, int steps) {
  for (int k = 0; k < steps; ++k) {
    a = AttenuationStep(a);
  }
  return a;
}

class ToneSynthesizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(synth.AcquireSineTable());
    Configure(8, 1000);
  }
  void Configure(std::int32_t level, long double hz) {
    synth.SetVolumeLevel(level);
    synth.BuildSineTable();
    synth.SetToneFrequency(hz);
  }
  // Renders one tone at offset 3 of a marked buffer; checks that nothing outside it changed.
  std::vector<std::int16_t> Tone(std::int32_t count) {
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(std::max(count, 0)) + 6, kUntouched);
    std::int32_t position = 3;
    synth.AppendTone(buffer.data(), position, count);
    const std::int32_t written = std::max(count, 0);
    EXPECT_EQ(position, 3 + written);
    for (std::size_t i : {0u, 1u, 2u}) {
      EXPECT_EQ(buffer[i], kUntouched);
      EXPECT_EQ(buffer[buffer.size() - 1 - i], kUntouched);
    }
    return {buffer.begin() + 3, buffer.begin() + 3 + written};
  }

  ToneSynthesizer synth;
};

TEST(AttenuationStepTest, TruncatesTowardZero) {
  EXPECT_EQ(AttenuationStep(100), 88);
  EXPECT_EQ(AttenuationStep(-100), -88);
  EXPECT_EQ(AttenuationStep(-32768), -29127);
  EXPECT_GE(Attenuate(32767, 31), 800);
  EXPECT_LT(Attenuate(32767, 32), 800);
}

TEST_F(ToneSynthesizerTest, SineTableEntries) {
  struct Case {
    std::int32_t level, index, value;
  };
  const Case cases[] = {
      {0, 0, 0},          {0, 8192, 0},       {0, 16384, 0},     {0, 24576, 0},    {1, 0, 0},
      {1, 8192, 4096},    {1, 16384, 0},      {1, 24576, -4096}, {4, 0, 0},        {4, 8192, 16384},
      {4, 16384, 0},      {4, 24576, -16384}, {8, 0, 0},         {8, 8192, 32767}, {8, 16384, 0},
      {8, 24576, -32767}, {8, 1, 6},          {8, 2, 13},        {8, 32767, -6},
  };
  for (const Case& c : cases) {
    synth.SetVolumeLevel(c.level);
    synth.BuildSineTable();
    EXPECT_EQ(synth.SineTable()[c.index], c.value) << "level " << c.level << " entry " << c.index;
  }
}

// The table is the same as one computed in extended precision, at every level, whichever level
// it held before.
TEST_F(ToneSynthesizerTest, SineTableMatchesExtendedPrecisionAtEveryLevel) {
  for (std::int32_t level : {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 8, 4}) {
    synth.SetVolumeLevel(level);
    synth.BuildSineTable();
    int mismatches = 0;
    for (int i = 0; i < 32768; ++i) {
      const long double value =
          std::sin(i * 2 * std::numbers::pi_v<long double> / 32768) * (level / 8.0L * 32767);
      mismatches += synth.SineTable()[i] != static_cast<std::int16_t>(std::nearbyint(value));
    }
    EXPECT_EQ(mismatches, 0) << "level " << level;
  }
}

TEST_F(ToneSynthesizerTest, DotAt80WpmHasTheListedSamples) {
  const std::vector<std::int16_t> tone = Tone(120);
  struct Case {
    int sample;  // 1-based
    std::int16_t value;
  };
  const Case cases[] = {{1, 0},      {2, 598}, {3, 952},    {4, 758},    {5, 0},     {33, 0},
                        {35, 32767}, {117, 0}, {118, -598}, {119, -752}, {120, -472}};
  for (const Case& c : cases) {
    EXPECT_EQ(tone[static_cast<std::size_t>(c.sample - 1)], c.value) << "sample " << c.sample;
  }
}

TEST_F(ToneSynthesizerTest, ShortToneGetsLeadInAndTailTogether) {
  const std::vector<std::int16_t> tone = Tone(40);
  // At 1000 Hz sample i reads entry ((i - 1) x 4096) mod 32768.
  EXPECT_EQ(tone[9], Attenuate(synth.SineTable()[4096], 23 + 3));
  EXPECT_EQ(tone[19], Attenuate(synth.SineTable()[12288], 13 + 13));
  EXPECT_NE(tone[19], 0);
  EXPECT_EQ(Tone(1), std::vector<std::int16_t>{0});
}

TEST_F(ToneSynthesizerTest, NonPositiveCountsWriteNothing) {
  for (std::int32_t count : {0, -5}) {
    EXPECT_TRUE(Tone(count).empty());
    std::int16_t buffer[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    std::int32_t position = 2;
    synth.AppendSilence(buffer, position, count);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(buffer[2], kUntouched);
  }
}

TEST_F(ToneSynthesizerTest, SilenceIsZerosOfFullLength) {
  std::vector<std::int16_t> buffer(10, kUntouched);
  std::int32_t position = 2;
  synth.AppendSilence(buffer.data(), position, 7);
  EXPECT_EQ(position, 9);
  EXPECT_EQ(buffer,
            (std::vector<std::int16_t>{kUntouched, kUntouched, 0, 0, 0, 0, 0, 0, 0, kUntouched}));
}

TEST_F(ToneSynthesizerTest, LevelZeroToneIsSilentButFullLength) {
  Configure(0, 800);
  EXPECT_EQ(Tone(500), std::vector<std::int16_t>(500, 0));
}

// The phase after a one-sample tone is the step, which shows its rounding.
TEST_F(ToneSynthesizerTest, PhaseStepRoundsToNearestAndHalvesToEven) {
  struct Case {
    long double hz;
    std::int32_t step;
  };
  const Case cases[] = {
      {1000, 134217728},
      {800, 107374182},                           // .4 down
      {1600, 214748365},                          // .8 up
      {187904817.0L * 125 / 33554432, 93952408},  // exactly ...08.5
      {187904819.0L * 125 / 33554432, 93952410},  // exactly ...09.5
  };
  for (const Case& c : cases) {
    synth.SetToneFrequency(c.hz);
    Tone(1);
    EXPECT_EQ(synth.PhaseAccumulator(), c.step) << "hz " << static_cast<double>(c.hz);
  }
}

TEST_F(ToneSynthesizerTest, ToneDoesNotDependOnWhatCameBefore) {
  const std::vector<std::int16_t> first = Tone(300);
  Configure(8, 1300);
  Tone(77);
  Configure(8, 1000);
  EXPECT_EQ(Tone(300), first);
}

// Every length from 1 to 200 and some long ones, at several pitches and levels, rendered twice
// in a row: both equal the sample-by-sample definition, phase included.
TEST_F(ToneSynthesizerTest, MatchesTheDefinitionSampleForSample) {
  std::vector<std::int32_t> counts;
  for (std::int32_t count = 1; count <= 200; ++count) {
    counts.push_back(count);
  }
  for (std::int32_t count : {360, 479, 480, 1440, 5759, 5760, 5761, 12000}) {
    counts.push_back(count);
  }
  for (std::int32_t level : {0, 1, 4, 8}) {
    for (long double hz : {400.0L, 800.0L, 1000.0L, 1234.5L, 1600.0L}) {
      Configure(level, hz);
      for (std::int32_t count : counts) {
        const ReferenceTone expected = RenderReference(synth.SineTable(), hz, count);
        for (int repeat = 0; repeat < 2; ++repeat) {
          ASSERT_EQ(Tone(count), expected.samples)
              << "level " << level << " hz " << static_cast<double>(hz) << " count " << count
              << " repeat " << repeat;
          ASSERT_EQ(synth.PhaseAccumulator(), expected.endPhase);
        }
      }
    }
  }
}

// Interleaved pitches, lengths and levels: a repeat never returns a tone made for other
// settings, and a rebuilt table is used at once.
TEST_F(ToneSynthesizerTest, RepeatsFollowPitchLevelAndLength) {
  struct Step {
    std::int32_t level;
    long double hz;
    std::int32_t count;
  };
  const Step steps[] = {
      {8, 800, 480},  {8, 800, 1440}, {8, 800, 480},  {8, 1000, 480}, {8, 800, 480},
      {4, 800, 480},  {4, 800, 1440}, {8, 800, 1440}, {1, 800, 1440}, {1, 800, 160},
      {1, 800, 1440}, {8, 900, 160},  {8, 900, 161},  {8, 900, 160},  {0, 900, 160},
  };
  for (const Step& s : steps) {
    if (s.level != synth.VolumeLevel()) {
      synth.SetVolumeLevel(s.level);
      synth.BuildSineTable();
    }
    synth.SetToneFrequency(s.hz);
    EXPECT_EQ(Tone(s.count), RenderReference(synth.SineTable(), s.hz, s.count).samples)
        << "level " << s.level << " hz " << static_cast<double>(s.hz) << " count " << s.count;
  }
}

TEST(ToneSynthesizerLifecycleTest, TableIsHeldUntilReleased) {
  ToneSynthesizer synth;
  EXPECT_FALSE(synth.HasSineTable());
  ASSERT_TRUE(synth.AcquireSineTable());
  EXPECT_TRUE(synth.HasSineTable());
  synth.BuildSineTable();  // level 0: all zeros
  EXPECT_EQ(synth.SineTable()[8192], 0);
  synth.ReleaseSineTable();
  EXPECT_FALSE(synth.HasSineTable());
  EXPECT_EQ(synth.SineTable(), nullptr);

  // Without a table a tone still keeps its time, as silence.
  synth.SetToneFrequency(800);
  std::vector<std::int16_t> buffer(50, kUntouched);
  std::int32_t position = 0;
  synth.AppendTone(buffer.data(), position, 40);
  EXPECT_EQ(position, 40);
  EXPECT_EQ(std::vector<std::int16_t>(buffer.begin(), buffer.begin() + 40),
            std::vector<std::int16_t>(40, 0));
  EXPECT_EQ(buffer[40], kUntouched);
}

}  // namespace
}  // namespace vardoke::render
