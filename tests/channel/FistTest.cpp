#include "channel/Fist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/CharacterRenderer.h"
#include "render/ToneSynthesizer.h"

namespace vardoke::channel {
namespace {

constexpr std::size_t kBufferSamples = render::kPlaybackBufferBytes / 2;

class FistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(synth.AcquireSineTable());
    synth.SetVolumeLevel(8);
    synth.BuildSineTable();
    synth.SetToneFrequency(600);
  }

  std::vector<std::int16_t> Render(const render::MorseTiming& timing, const FistSettings& fist,
                                   std::uint64_t key, unsigned char c) {
    std::vector<std::int16_t> buffer(kBufferSamples);
    const std::int32_t bytes = RenderFistCharacter(synth, timing, fist, key, buffer.data(), c);
    buffer.resize(static_cast<std::size_t>(bytes / 2));
    return buffer;
  }

  // Key-down runs [first, last] of a rendered character: samples apart by less than a gap of
  // 40 zeros belong to one run.
  static std::vector<std::pair<std::size_t, std::size_t>> Runs(const std::vector<std::int16_t>& s) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] != 0) {
        if (runs.empty() || i - runs.back().second > 40) {
          runs.push_back({i, i});
        }
        runs.back().second = i;
      }
    }
    return runs;
  }

  render::ToneSynthesizer synth;
};

TEST_F(FistTest, MachineFistIsTheRenderer) {
  const render::MorseTiming timings[] = {{800, 0}, {1920, 7, 300, 700}, {120, 0}};
  for (const render::MorseTiming& timing : timings) {
    for (int c = 0; c < 256; ++c) {
      std::vector<std::int16_t> plain(kBufferSamples);
      const std::int32_t bytes =
          render::RenderCharacter(synth, timing, plain.data(), static_cast<unsigned char>(c));
      plain.resize(static_cast<std::size_t>(bytes / 2));
      EXPECT_EQ(Render(timing, FistSettings{}, 5, static_cast<unsigned char>(c)), plain) << c;
      EXPECT_EQ(FistCharacterSamples(timing, FistSettings{}, 5, static_cast<unsigned char>(c)) * 2,
                bytes);
    }
  }
}

TEST_F(FistTest, LengthIsKnownWithoutRenderingAndFitsTheBuffer) {
  const FistSettings fists[] = {
      {10, FistKey::kStraight, 0, 0, false},
      {kWidestFistSpreadPercent, FistKey::kBug, kLongestDahStretchPercent, 0, false},
      {5, FistKey::kStraight, 10, 60, true},
      {0, FistKey::kStraight, 0, 0, true},
  };
  // The slowest timing the trainer offers fills the buffer with its longest character.
  const render::MorseTiming timings[] = {{800, 0}, {1920, 7}};
  for (const FistSettings& fist : fists) {
    for (const render::MorseTiming& timing : timings) {
      for (int c = 32; c < 224; ++c) {
        const auto key = FistCharacterKey(11, static_cast<std::size_t>(c));
        const std::vector<std::int16_t> s =
            Render(timing, fist, key, static_cast<unsigned char>(c));
        EXPECT_LE(s.size(), kBufferSamples);
        EXPECT_EQ(static_cast<std::size_t>(
                      FistCharacterSamples(timing, fist, key, static_cast<unsigned char>(c))),
                  s.size())
            << "code " << c << " spread " << fist.timingSpreadPercent;
        EXPECT_EQ(Render(timing, fist, key, static_cast<unsigned char>(c)), s)
            << "same key, same sound";
      }
    }
  }
}

// "A" keyed many times: the dash's length spreads as set around its stretched length; a bug's
// dots hardly spread at all.
TEST_F(FistTest, ElementsSpreadAndDashesStretchAsSet) {
  const render::MorseTiming timing{800, 0};
  struct Case {
    FistKey key;
    double spread;
    double stretch;
  };
  for (const Case c : {Case{FistKey::kStraight, 10, 0}, Case{FistKey::kBug, 15, 25}}) {
    const FistSettings fist{c.spread, c.key, c.stretch, 0, false};
    double dotSum = 0, dotSquares = 0, dashSum = 0, dashSquares = 0;
    constexpr int kCount = 1500;
    for (int i = 0; i < kCount; ++i) {
      const auto runs =
          Runs(Render(timing, fist, FistCharacterKey(3, static_cast<std::size_t>(i)), 'A'));
      ASSERT_EQ(runs.size(), 2u);
      const double dot = static_cast<double>(runs[0].second - runs[0].first + 1);
      const double dash = static_cast<double>(runs[1].second - runs[1].first + 1);
      dotSum += dot;
      dotSquares += dot * dot;
      dashSum += dash;
      dashSquares += dash * dash;
    }
    const double dashMean = dashSum / kCount;
    const double dashSpread = std::sqrt(dashSquares / kCount - dashMean * dashMean) / dashMean;
    const double dotMean = dotSum / kCount;
    const double dotSpread = std::sqrt(dotSquares / kCount - dotMean * dotMean) / dotMean;
    EXPECT_NEAR(dashMean / (3 * 800 * (1 + c.stretch / 100)), 1.0, 0.02);
    EXPECT_NEAR(dashSpread * 100, c.spread, c.spread * 0.15);
    if (c.key == FistKey::kBug) {
      EXPECT_LT(dotSpread * 100, c.spread / 3) << "a bug's dots come from its spring";
    } else {
      EXPECT_NEAR(dotSpread * 100, c.spread, c.spread * 0.2);
    }
  }
}

// Chirp: the tone starts high and settles on the pitch. Clicks: the key goes down at full
// amplitude instead of through the soft edge.
TEST_F(FistTest, ChirpStartsAboveThePitchAndClicksStartHard) {
  const render::MorseTiming timing{1600, 0};
  // The frequency of the period that begins at the first rising zero crossing after `from`,
  // the crossings placed between samples by linear interpolation [Hz].
  auto periodHz = [](const std::vector<std::int16_t>& s, std::size_t from) {
    std::vector<double> rising;
    for (std::size_t i = from + 1; i < s.size() && rising.size() < 2; ++i) {
      if (s[i - 1] < 0 && s[i] >= 0) {
        rising.push_back(static_cast<double>(i - 1) +
                         s[i - 1] / static_cast<double>(s[i - 1] - s[i]));
      }
    }
    return 8000 / (rising[1] - rising[0]);
  };
  const std::vector<std::int16_t> chirp =
      Render(timing, {0, FistKey::kStraight, 0, 80, false}, 1, 'T');
  EXPECT_GT(periodHz(chirp, 16), 600 + 50) << "at 2 ms";
  EXPECT_NEAR(periodHz(chirp, 2400), 600, 2) << "at 300 ms";
  const std::vector<std::int16_t> plain =
      Render(timing, {5, FistKey::kStraight, 0, 0, false}, 1, 'T');
  EXPECT_NEAR(periodHz(plain, 16), 600, 2);

  double hardStart = 0, softStart = 0;
  auto loudestOfFirstFour = [](const std::vector<std::int16_t>& s) {
    return std::max({std::abs(s[0]), std::abs(s[1]), std::abs(s[2]), std::abs(s[3])}) / 200.0;
  };
  for (std::size_t i = 0; i < 200; ++i) {
    hardStart += loudestOfFirstFour(
        Render(timing, {0, FistKey::kStraight, 0, 0, true}, FistCharacterKey(9, i), 'E'));
    softStart += loudestOfFirstFour(
        Render(timing, {5, FistKey::kStraight, 0, 0, false}, FistCharacterKey(9, i), 'E'));
  }
  EXPECT_GT(hardStart, 0.4 * 32767);
  EXPECT_LT(softStart, 0.05 * 32767);
}

}  // namespace
}  // namespace vardoke::channel
