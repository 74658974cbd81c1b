#include "channel/Static.h"

#include <algorithm>
#include <cmath>

namespace vardoke::channel {
namespace {

constexpr double kSampleRate = 8000;
constexpr double kBurstSpacingSamples = 0.060 * kSampleRate;
constexpr double kLevelSpreadDb = 4;

}  // namespace

Static::Static(const BandSettings::Static& settings, std::uint64_t seed)
    : on_(settings.on && settings.burstsPerSecond > 0) {
  if (!on_) {
    return;
  }
  meanGapSamples_ = kSampleRate / std::min(settings.burstsPerSecond, kMostStaticPerSecond);
  // White noise of power s^2 (in tone peaks squared) puts s^2 x 500 / 4000 within 500 Hz, and
  // the tone's power is 1/2: s^2 = 4 x 10^(L/10).
  const double db = std::clamp(settings.levelDb, kLowestStaticDb, kHighestStaticDb);
  level_ = std::sqrt(4 * std::pow(10.0, db / 10));
  state.timing = Random(StreamKey(seed, StreamPart::kStatic));
  state.wave = Random(StreamKey(seed, StreamPart::kStaticWave));
  state.untilNext = state.timing.Exponential(meanGapSamples_);
}

double Static::LoudCrashSigma() const {
  return on_ ? level_ * std::pow(10.0, kLevelSpreadDb / 20) : 0.0;
}

void Static::Start() {
  Random& r = state.timing;
  const double rise = r.Uniform(0.0005, 0.003) * kSampleRate;
  const double decay = std::exp(r.Uniform(std::log(0.015), std::log(0.250))) * kSampleRate;
  const double peak = level_ * std::pow(10.0, kLevelSpreadDb * r.Gaussian() / 20);
  // slow - fast = e^(-a t) - e^(-b t) peaks at t = ln(b / a) / (b - a).
  const double a = 1 / decay;
  const double b = a + 1 / rise;
  const double t = std::log(b / a) / (b - a);
  const double scale = peak / (std::exp(-a * t) - std::exp(-b * t));
  for (Crash& crash : state.crashes) {
    if (crash.slow == 0) {
      crash = Crash{scale, scale, std::exp(-a), std::exp(-b)};
      return;
    }
  }
}

double Static::Next() {
  if (--state.untilNext <= 0) {
    Start();
    if (state.leftInBurst > 0) {
      --state.leftInBurst;
    } else {
      state.leftInBurst = state.timing.Below(4);
    }
    state.untilNext += state.leftInBurst > 0 ? state.timing.Exponential(kBurstSpacingSamples)
                                             : state.timing.Exponential(meanGapSamples_);
  }
  double envelope = 0;
  for (Crash& crash : state.crashes) {
    if (crash.slow != 0) {
      envelope += crash.slow - crash.fast;
      crash.slow *= crash.slowDecay;
      crash.fast *= crash.fastDecay;
      if (crash.slow < 1e-5 * level_) {
        crash = Crash{};
      }
    }
  }
  return envelope == 0 ? 0.0 : envelope * state.wave.Gaussian();
}

}  // namespace vardoke::channel
