// Tests heard through the band, exported to a file and read back by the tests' own Morse
// decoder: exact at +10 dB in 500 Hz with the receiver filter on, and below it a copy that
// degrades without ever running away. The sweep prints where the decoder starts to miss.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ExportTestSupport.h"
#include "channel/BandSettings.h"
#include "export/TestExport.h"

namespace vardoke::exporting {
namespace {

using test::TempDir;

// Every letter and digit, in words and groups as a test sends them.
const std::string kText =
    "CQ CQ DE VRD2 PSE K  THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG  05913 68247 UR RST 599  ";
const std::string kSent =
    "CQ CQ DE VRD2 PSE K THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 05913 "
    "68247 UR RST 599";
const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr double kToneHz = 700;
const render::MorseTiming kTiming{480, 0};  // 20 wpm

// Characters to change, insert or delete to turn one text into the other.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) {
    row[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1] ? 1 : 0)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The test exported through noise at snrDb in 500 Hz and a 500 Hz receiver filter, decoded.
std::string DecodedThroughTheBand(const TempDir& dir, double snrDb, std::uint64_t seed) {
  SoundSettings settings(kTiming, kToneHz, 6);
  channel::BandSettings band;
  band.noise = {true, snrDb};
  band.filter = {true, 500};
  settings.band = band;
  settings.bandSeed = seed;
  const std::string path = dir / "band.wav";
  if (!ExportTestFiles(kText, {0, {}}, settings, path, AudioFileFormat::kWav, {}, {})) {
    return {};
  }
  const test::Sound sound = test::ReadSound(path);
  EXPECT_TRUE(sound.opened);
  return test::DecodeMorseInNoise(sound.samples, kTiming, kAlphabet, kToneHz);
}

const std::uint64_t kSeeds[] = {1, 2, 3, 20261221, 0xFEDCBA9876543210ULL};

TEST(BandDecodeTest, DecodesExactlyAtTenDecibelsInFiveHundredHertz) {
  TempDir dir;
  // The decoder reads the clean test as sent.
  SoundSettings clean(kTiming, kToneHz, 6);
  ASSERT_TRUE(ExportTestSound(kText, clean, dir / "clean.wav", AudioFileFormat::kWav));
  EXPECT_EQ(test::DecodeMorseInNoise(test::ReadSound(dir / "clean.wav").samples, kTiming, kAlphabet,
                                     kToneHz),
            kSent);
  for (const std::uint64_t seed : kSeeds) {
    EXPECT_EQ(DecodedThroughTheBand(dir, 10, seed), kSent) << "seed " << seed;
  }
}

// From +10 dB down to -10 dB: the errors grow as the noise does, but the decoder never writes
// more than twice the characters sent, and so never more errors than that.
TEST(BandDecodeTest, BelowThatTheCopyDegradesGracefully) {
  TempDir dir;
  double firstMiss = 11;
  for (int snr = 10; snr >= -10; --snr) {
    std::size_t errors = 0;
    std::size_t longest = 0;
    for (const std::uint64_t seed : kSeeds) {
      const std::string decoded = DecodedThroughTheBand(dir, snr, seed);
      longest = std::max(longest, decoded.size());
      errors += EditDistance(decoded, kSent);
    }
    EXPECT_LE(longest, 2 * kSent.size()) << snr << " dB";
    if (errors > 0 && firstMiss > 10) {
      firstMiss = snr;
    }
    std::printf(
        "[figures] SNR %+d dB in 500 Hz, 500 Hz filter, 20 wpm: %zu errors in %zu "
        "characters (%.1f %%) over %zu seeds\n",
        snr, errors, std::size(kSeeds) * kSent.size(),
        100.0 * static_cast<double>(errors) / static_cast<double>(std::size(kSeeds) * kSent.size()),
        std::size(kSeeds));
  }
  std::printf("[figures] the decoder's first miss: at %+.0f dB\n", firstMiss);
  EXPECT_LT(firstMiss, 10);
}

}  // namespace
}  // namespace vardoke::exporting
