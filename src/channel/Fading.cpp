#include "channel/Fading.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vardoke::channel {
namespace {

constexpr double kSampleRate = 8000;
constexpr std::int32_t kQsbStep = 40;     // [samples]: 200 points per second
constexpr std::int32_t kFlutterStep = 8;  // [samples]: 1000 points per second
// Item 2: the decile spread of a Rayleigh envelope [dB].
const double kRayleighDepthDb = 10 * std::log10(std::log(10.0) / -std::log(0.9));
// Item 4: median crossings per second for each hertz of RMS bandwidth.
const double kMedianCrossingsPerHz =
    std::sqrt(4 * std::numbers::pi * std::log(2.0)) / 2 *
    std::sqrt(std::sin(std::numbers::pi / 8) / std::sin(3 * std::numbers::pi / 8));
// Item 3: the power of the point held as the peak.
const double kPeakPower = std::log(1e4);

}  // namespace

FadingProcess::FadingProcess(double depthDb, double rateHz, std::int32_t stepSamples,
                             std::uint64_t key)
    : step_(stepSamples), inverseStep_(1.0 / stepSamples) {
  state.random = Random(key);
  const double controlHz = kSampleRate / stepSamples;
  const double cutoffHz = rateHz / kMedianCrossingsPerHz;
  lowPass_ = ButterworthLowPass(cutoffHz, controlHz);
  variance_ = 2 * NoisePowerGain(lowPass_);
  const double x = depthDb / kRayleighDepthDb;
  exponent_ = x / 2;
  norm_ = 1 / std::sqrt(std::tgamma(1 + x));
  peak_ = std::pow(kPeakPower, exponent_) * norm_;
  const auto warmUp =
      static_cast<std::int64_t>(std::ceil(10 * controlHz / (2 * std::numbers::pi * cutoffHz)));
  for (std::int64_t k = 0; k < warmUp; ++k) {
    Filter(state.i, state.random.Gaussian());
    Filter(state.q, state.random.Gaussian());
  }
  state.previous = Point();
  state.next = Point();
}

double FadingProcess::Filter(std::array<BiquadState, 2>& memory, double x) const {
  return memory[1].Step(lowPass_[1], memory[0].Step(lowPass_[0], x));
}

double FadingProcess::Point() {
  const double i = Filter(state.i, state.random.Gaussian());
  const double q = Filter(state.q, state.random.Gaussian());
  const double power = (i * i + q * q) / variance_;
  return std::min(std::pow(power, exponent_) * norm_, peak_);
}

Fading::Fading(const BandSettings::Fading& settings, std::uint64_t seed) : on_(settings.on) {
  if (!on_) {
    return;
  }
  const double depth = std::clamp(settings.depthDb, 0.0, kDeepestFadingDb);
  const double rate = std::clamp(settings.rateHz, kSlowestFadingHz, kFastestFadingHz);
  qsb_ = FadingProcess(depth, rate, kQsbStep, StreamKey(seed, StreamPart::kFading));
  flutterOn_ = settings.flutterHz > 0;
  if (flutterOn_) {
    const double flutter = std::clamp(settings.flutterHz, kSlowestFlutterHz, kFastestFlutterHz);
    flutter_ = FadingProcess(kFlutterDepthDb, flutter, kFlutterStep,
                             StreamKey(seed, StreamPart::kFlutter));
  }
}

}  // namespace vardoke::channel
