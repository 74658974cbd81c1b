#include "channel/Band.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

#include "channel/BandPresets.h"
#include "channel/Spectrum.h"
#include "render/CharacterRenderer.h"
#include "render/ToneSynthesizer.h"

namespace vardoke::channel {
namespace {

constexpr double kPitch = 700;

// Everything on, every station.
BandSettings Everything() {
  BandSettings b;
  b.noise = {true, 3};
  b.filter = {true, 500};
  b.fading = {true, 15, 0.5, 12};
  b.qrn = {true, 3, 6};
  b.stations = 3;
  b.station[0] = {150, 0, 25, Traffic::kQso};
  b.station[1] = {-80, 6, 35, Traffic::kPileUp};
  b.station[2] = {-450, -10, 14, Traffic::kQso};
  b.fist = {10, FistKey::kBug, 20, 40, true};
  return b;
}

// `seconds` of a test at 20 wpm, level `level`, as the trainer renders it.
std::vector<std::int16_t> Morse(double seconds, std::int32_t level = 6) {
  render::ToneSynthesizer synth;
  EXPECT_TRUE(synth.AcquireSineTable());
  synth.SetVolumeLevel(level);
  synth.BuildSineTable();
  synth.SetToneFrequency(kPitch);
  const render::MorseTiming timing{render::DotSamplesAtSpeed(20), 0};
  const std::string text = "CQ DE UA3ABC PSE K  73 TU 5NN 599 QRZ? ";
  std::vector<std::int16_t> all;
  std::vector<std::int16_t> buffer(render::kPlaybackBufferBytes / 2);
  for (std::size_t k = 0; static_cast<double>(all.size()) < seconds * 8000; ++k) {
    const std::int32_t bytes = render::RenderCharacter(
        synth, timing, buffer.data(), static_cast<unsigned char>(text[k % text.size()]));
    all.insert(all.end(), buffer.begin(), buffer.begin() + bytes / 2);
  }
  all.resize(static_cast<std::size_t>(seconds * 8000));
  return all;
}

// Runs `input` through `band` in buffers of the given sizes, in turn.
std::vector<std::int16_t> InBuffers(Band& band, std::vector<std::int16_t> input,
                                    const std::vector<std::size_t>& sizes) {
  std::size_t at = 0;
  for (std::size_t i = 0; at < input.size(); ++i) {
    const std::size_t n = std::min(sizes[i % sizes.size()], input.size() - at);
    band.Process(input.data() + at, n);
    at += n;
  }
  return input;
}

TEST(BandTest, QuietBandLeavesEverySampleAsItIs) {
  std::vector<std::int16_t> input = Morse(3);
  input[10] = -32768;
  input[11] = 32767;
  BandSettings fistOnly;  // the fist is the renderer's, not this stage's
  fistOnly.fist = {15, FistKey::kStraight, 10, 30, true};
  for (const BandSettings& settings : {BandSettings{}, fistOnly}) {
    Band band(settings, 99, kPitch, KeyedAmplitude(6));
    EXPECT_TRUE(band.IsQuiet());
    EXPECT_EQ(InBuffers(band, input, {4000, 1, 56000}), input);
    EXPECT_EQ(band.Position(), static_cast<std::int64_t>(input.size()));
    EXPECT_EQ(band.ClippedSamples(), 0);
  }
}

TEST(BandTest, OneSeedGivesTheSameSamplesWhateverTheBufferSizes) {
  const std::vector<std::int16_t> input = Morse(40);
  Band whole(Everything(), 1234, kPitch, KeyedAmplitude(6));
  const std::vector<std::int16_t> once = InBuffers(whole, input, {input.size()});
  ASSERT_NE(once, input);
  const std::vector<std::vector<std::size_t>> splits = {
      {1}, {7, 800, 56000, 3}, {4096}, {12345, 1, 80, 79}};
  for (const auto& sizes : splits) {
    Band band(Everything(), 1234, kPitch, KeyedAmplitude(6));
    EXPECT_EQ(InBuffers(band, input, sizes), once) << "first buffer " << sizes[0];
  }
  Band other(Everything(), 1235, kPitch, KeyedAmplitude(6));
  const std::vector<std::int16_t> otherSeed = InBuffers(other, input, {input.size()});
  const auto same = std::inner_product(once.begin(), once.end(), otherSeed.begin(), std::size_t{0},
                                       std::plus<>(), std::equal_to<>());
  EXPECT_LT(same, once.size() / 20) << "another seed is another band";
}

TEST(BandTest, SeekToARecentBufferReplaysWhatFollowed) {
  const std::vector<std::int16_t> input = Morse(20);
  const std::size_t size = 9000;
  Band band(Everything(), 42, kPitch, KeyedAmplitude(6));
  std::vector<std::vector<std::int16_t>> heard;
  for (std::size_t at = 0; at + size <= input.size(); at += size) {
    std::vector<std::int16_t> b(input.begin() + static_cast<std::ptrdiff_t>(at),
                                input.begin() + static_cast<std::ptrdiff_t>(at + size));
    band.Process(b.data(), b.size());
    heard.push_back(b);
  }
  const std::size_t buffers = heard.size();
  auto replay = [&](std::size_t from) {
    ASSERT_TRUE(band.Seek(static_cast<std::int64_t>(from * size))) << "buffer " << from;
    for (std::size_t k = from; k < buffers; ++k) {
      std::vector<std::int16_t> b(input.begin() + static_cast<std::ptrdiff_t>(k * size),
                                  input.begin() + static_cast<std::ptrdiff_t>((k + 1) * size));
      band.Process(b.data(), b.size());
      EXPECT_EQ(b, heard[k]) << "buffer " << k << " after a seek to " << from;
    }
  };
  replay(buffers - 1);
  replay(buffers - 2);
  replay(0);
  replay(buffers - 3);

  const std::int64_t end = band.Position();
  EXPECT_FALSE(band.Seek(static_cast<std::int64_t>(size + size / 2))) << "not a buffer's start";
  EXPECT_FALSE(band.Seek(static_cast<std::int64_t>(size))) << "older than the kept starts";
  EXPECT_FALSE(band.Seek(end + 1));
  EXPECT_EQ(band.Position(), end);
}

// The harshest settings offered, at the loudest level: the headroom keeps clipping rare. Only
// the louder static crashes may saturate, as they overload a receiver.
TEST(BandTest, ClippingIsRareAtTheOfferedExtremes) {
  struct Case {
    const char* name;
    BandSettings settings;
    double mostClipped = 1e-5;  // of the samples
  };
  std::vector<Case> cases;
  BandSettings b;
  b.noise = {true, kLowestSnrDb};
  b.filter = {true, kWidestFilterHz};
  cases.push_back({"lowest SNR, widest filter", b});
  b.filter.on = false;
  cases.push_back({"lowest SNR, no filter", b});
  b = {};
  b.noise = {true, kHighestSnrDb};
  b.fading = {true, kDeepestFadingDb, kFastestFadingHz, kFastestFlutterHz};
  cases.push_back({"deepest fading with flutter", b});
  b = {};
  b.noise = {true, kHighestSnrDb};
  b.stations = kMostStations;
  for (StationSettings& s : b.station) {
    s = {kNearestStationHz, kStrongestStationDb, 30, Traffic::kPileUp};
  }
  cases.push_back({"three strongest stations on the tone", b});
  b = Everything();
  b.qrn = {};
  cases.push_back({"everything but static", b});
  b = {};
  b.noise = {true, kHighestSnrDb};
  b.filter = {true, kDefaultFilterHz};
  b.qrn = {true, kMostStaticPerSecond, kHighestStaticDb};
  cases.push_back({"most and loudest static", b, 1e-3});
  cases.push_back({"everything", Everything(), 1e-3});
  for (const BandPreset& preset : kBandPresets) {
    cases.push_back({preset.name.data(), preset.settings, preset.settings.qrn.on ? 1e-4 : 1e-5});
  }
  const std::vector<std::int16_t> input = Morse(120, 8);
  for (const Case& c : cases) {
    Band band(c.settings, 7, kPitch, KeyedAmplitude(8));
    InBuffers(band, input, {8000});
    const double rate =
        static_cast<double>(band.ClippedSamples()) / static_cast<double>(input.size());
    EXPECT_LT(rate, c.mostClipped) << c.name;
    RecordProperty(c.name, std::to_string(rate));
  }
}

// Each station sends at its own pitch: alone on the band, its tone is where it was put.
TEST(BandTest, StationsSendAtTheirOffsets) {
  for (const double offset : {-600.0, -50.0, 50.0, 320.0}) {
    BandSettings b;
    b.stations = 1;
    b.station[0] = {offset, 0, 25, Traffic::kQso};
    Band band(b, 3, kPitch, KeyedAmplitude(8));
    std::vector<std::int16_t> out(8 * 8192);  // the wanted signal silent
    band.Process(out.data(), out.size());
    std::vector<double> sum(4097);
    for (std::size_t f = 0; f < 8; ++f) {
      const std::vector<double> p = test::BinPowers(out, f * 8192, 8192);
      for (std::size_t k = 0; k < sum.size(); ++k) {
        sum[k] += p[k];
      }
    }
    const auto peak = static_cast<double>(std::max_element(sum.begin(), sum.end()) - sum.begin());
    EXPECT_NEAR(peak * 8000 / 8192, kPitch + offset, 3) << "offset " << offset;
  }
}

TEST(BandTest, PresetsAreNamedAndFound) {
  for (const BandPreset& preset : kBandPresets) {
    EXPECT_EQ(BandPresetNamed(preset.name), preset.settings) << preset.name;
    EXPECT_FALSE(preset.settings.IsQuiet()) << preset.name;
  }
  EXPECT_FALSE(BandPresetNamed("Clean").has_value());
}

}  // namespace
}  // namespace vardoke::channel
