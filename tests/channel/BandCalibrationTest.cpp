// The band measured from its output alone: the SNR by a spectrum, the filter's -3 dB points from
// its impulse response, the fading's depth and rate from the gain it puts on a constant.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "channel/Band.h"
#include "channel/Spectrum.h"

namespace vardoke::channel {
namespace {

constexpr double kRate = 8000;

double Db(double ratio) {
  return 10 * std::log10(ratio);
}

struct SnrCase {
  double snrDb;
  bool filter;
};

class SnrCalibration : public ::testing::TestWithParam<SnrCase> {};

// A key-down tone on an FFT bin, so all its power is in that bin; the noise density is the mean
// of the bins around it (within +-250 Hz, or +-25 Hz where the receiver filter is flat), times
// 500 Hz.
TEST_P(SnrCalibration, SignalAgainstNoiseIn500HzIsTheSetting) {
  const SnrCase c = GetParam();
  constexpr std::size_t kN = 8192;
  constexpr std::size_t kToneBin = 820;  // 800.8 Hz
  constexpr std::size_t kFrames = 64;
  constexpr double kAmplitude = 16000;
  const double binHz = kRate / kN;
  const double toneHz = kToneBin * binHz;

  BandSettings settings;
  settings.noise = {true, c.snrDb};
  settings.filter = {c.filter, 500};
  Band band(settings, 0x5eed, toneHz, kAmplitude);
  std::vector<std::int16_t> samples((kFrames + 1) * kN);
  for (std::size_t n = 0; n < samples.size(); ++n) {
    samples[n] = static_cast<std::int16_t>(std::lround(
        kAmplitude * std::sin(2 * std::numbers::pi * toneHz * static_cast<double>(n) / kRate)));
  }
  band.Process(samples.data(), samples.size());

  std::vector<double> mean(kN / 2 + 1);
  for (std::size_t f = 1; f <= kFrames; ++f) {  // the first frame holds the filter's start
    const std::vector<double> p = test::BinPowers(samples, f * kN, kN);
    for (std::size_t k = 0; k < mean.size(); ++k) {
      mean[k] += p[k] / kFrames;
    }
  }
  const std::size_t reach = c.filter ? 25 : 256;
  double noise = 0;
  std::size_t bins = 0;
  for (std::size_t k = kToneBin - reach; k <= kToneBin + reach; ++k) {
    if (k + 2 < kToneBin || k > kToneBin + 2) {
      noise += mean[k];
      ++bins;
    }
  }
  const double noisePerBin = noise / static_cast<double>(bins);
  const double signal = mean[kToneBin] - noisePerBin;
  const double measured = Db(signal / (noisePerBin * 500 / binHz));
  EXPECT_NEAR(measured, c.snrDb, 0.5) << (c.filter ? "through the 500 Hz filter" : "no filter");
  RecordProperty("measured_snr_db", std::to_string(measured));
}

INSTANTIATE_TEST_SUITE_P(AtTheOfferedLevels, SnrCalibration,
                         ::testing::Values(SnrCase{-6, false}, SnrCase{0, false},
                                           SnrCase{10, false}, SnrCase{20, false},
                                           SnrCase{-6, true}, SnrCase{0, true}, SnrCase{10, true},
                                           SnrCase{20, true}, SnrCase{-10, true},
                                           SnrCase{30, true}));

struct FilterCase {
  double toneHz;
  double bandwidthHz;
};

class FilterCalibration : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterCalibration, MinusThreeDbBandwidthIsTheSettingAndTheTonePasses) {
  const FilterCase c = GetParam();
  constexpr std::size_t kN = 32768;
  constexpr double kImpulse = 32767;
  BandSettings settings;
  settings.filter = {true, c.bandwidthHz};
  Band band(settings, 1, c.toneHz, kImpulse);
  std::vector<std::int16_t> samples(kN);
  samples[0] = static_cast<std::int16_t>(kImpulse);
  band.Process(samples.data(), samples.size());
  std::vector<double> gain = test::BinPowers(samples, 0, kN);
  for (double& g : gain) {
    g /= 2 * kImpulse * kImpulse / (static_cast<double>(kN) * kN);  // |H|^2
  }
  const double binHz = kRate / kN;
  const auto peak =
      static_cast<std::size_t>(std::max_element(gain.begin(), gain.end()) - gain.begin());
  ASSERT_NEAR(Db(gain[peak]), 0, 0.1);
  std::size_t low = peak;
  while (low > 0 && gain[low] >= 0.5) {
    --low;
  }
  std::size_t high = peak;
  while (high + 1 < gain.size() && gain[high] >= 0.5) {
    ++high;
  }
  // Linear between the bins on either side of each half-power point.
  const double lowHz =
      (static_cast<double>(low) + (0.5 - gain[low]) / (gain[low + 1] - gain[low])) * binHz;
  const double highHz =
      (static_cast<double>(high - 1) + (gain[high - 1] - 0.5) / (gain[high - 1] - gain[high])) *
      binHz;
  const double measured = highHz - lowHz;
  EXPECT_NEAR(measured / c.bandwidthHz, 1.0, 0.05)
      << "passband " << lowHz << " .. " << highHz << " Hz";
  const auto toneBin = static_cast<std::size_t>(std::lround(c.toneHz / binHz));
  EXPECT_GT(Db(gain[toneBin]), -0.5) << "the tone is inside the passband";
  RecordProperty("measured_bandwidth_hz", std::to_string(measured));
}

INSTANTIATE_TEST_SUITE_P(AcrossBandwidthsAndPitches, FilterCalibration,
                         ::testing::Values(FilterCase{800, 500}, FilterCase{800, 100},
                                           FilterCase{800, 2400}, FilterCase{400, 2400},
                                           FilterCase{1600, 1000}, FilterCase{600, 250},
                                           FilterCase{1600, 2400}));

struct FadingCase {
  double depthDb;
  double rateHz;
  double flutterHz;
  double seconds;
  double wantDepthDb;  // what the level's decile spread must be
  double wantRateHz;   // how often it must fall through its median
};

class FadingCalibration : public ::testing::TestWithParam<FadingCase> {};

// The gain put on a constant, read every 8 samples; the depth is the spread between the levels
// exceeded 10 % and 90 % of the time, the rate the falls through the median level per second.
TEST_P(FadingCalibration, DepthAndRateAreTheSetting) {
  const FadingCase c = GetParam();
  constexpr std::int16_t kLevel = 30000;
  constexpr std::size_t kEvery = 8;
  BandSettings settings;
  settings.fading = {true, c.depthDb, c.rateHz, c.flutterHz};
  Band band(settings, 77, 800, kLevel);
  std::vector<float> levelDb;
  const auto total = static_cast<std::size_t>(c.seconds * kRate);
  std::vector<std::int16_t> buffer(80000);
  for (std::size_t done = 0; done < total; done += buffer.size()) {
    std::fill(buffer.begin(), buffer.end(), kLevel);
    band.Process(buffer.data(), buffer.size());
    for (std::size_t i = 0; i < buffer.size(); i += kEvery) {
      levelDb.push_back(static_cast<float>(20 * std::log10(std::max<double>(buffer[i], 0.5))));
    }
  }
  std::vector<float> sorted = levelDb;
  auto quantile = [&sorted](double q) {
    const auto at =
        sorted.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(sorted.size()));
    std::nth_element(sorted.begin(), at, sorted.end());
    return static_cast<double>(*at);
  };
  const double depth = quantile(0.9) - quantile(0.1);
  const double median = quantile(0.5);
  constexpr double kHysteresisDb = 0.1;
  std::int64_t falls = 0;
  bool above = levelDb[0] > median;
  for (const float l : levelDb) {
    if (above && l < median - kHysteresisDb) {
      above = false;
      ++falls;
    } else if (!above && l > median + kHysteresisDb) {
      above = true;
    }
  }
  const double rate = static_cast<double>(falls) / c.seconds;
  EXPECT_NEAR(depth / c.wantDepthDb, 1.0, 0.10) << "depth " << depth << " dB";
  EXPECT_NEAR(rate / c.wantRateHz, 1.0, 0.10) << "rate " << rate << " Hz";
  RecordProperty("measured_depth_db", std::to_string(depth));
  RecordProperty("measured_rate_hz", std::to_string(rate));
}

INSTANTIATE_TEST_SUITE_P(
    OverALongRun, FadingCalibration,
    ::testing::Values(FadingCase{20, 0.5, 0, 2000, 20, 0.5}, FadingCase{10, 2, 0, 1000, 10, 2},
                      FadingCase{30, 0.05, 0, 16000, 30, 0.05}, FadingCase{6, 0.2, 0, 4000, 6, 0.2},
                      // Flutter alone (no QSB depth): its own fixed depth at its rate.
                      FadingCase{0, 0.2, 10, 100, kFlutterDepthDb, 10},
                      FadingCase{0, 0.2, 30, 40, kFlutterDepthDb, 30}));

}  // namespace
}  // namespace vardoke::channel
