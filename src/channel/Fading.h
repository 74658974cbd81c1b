#pragma once
// Fading of the wanted signal: a slow Rayleigh-like fading (QSB) and an optional fast one over it
// (flutter), as a gain for each sample.
//
// 1. Each fading is a complex Gaussian process: two independent white Gaussian streams through
//    the same 4th-order Butterworth low-pass, computed at a control rate (200 points a second for
//    QSB, 1000 for flutter) and joined linearly between points. Its power e = |z|^2 / E|z|^2 is
//    exponentially distributed, so |z| is Rayleigh distributed.
// 2. The depth is the ratio of the level exceeded 10 % of the time to the level exceeded 90 % of
//    the time. For a Rayleigh envelope it is 10 log10(ln 10 / -ln 0.9) = 13.4 dB; the gain
//    e^(x/2) with x = depth / 13.4 dB gives any other depth with the same shape of fades.
// 3. The gain is scaled by 1 / sqrt(Gamma(1 + x)), which makes its mean power 1: over the fades
//    the wanted signal keeps the power the SNR speaks of. It is held at most at the level that e
//    exceeds once in 10^4 points (e = ln 10^4), so the peak is known for the headroom.
// 4. The rate is how often the level falls through its median per second. For the envelope of a
//    complex Gaussian process whose quadratures have an RMS bandwidth of b, Rice's level-crossing
//    rate at the median is sqrt(4 pi ln 2) / 2 x b. A 4th-order Butterworth low-pass has
//    b = sqrt(sin(pi / 8) / sin(3 pi / 8)) = 0.644 of its cutoff, which sets the cutoff for a rate.
//    (A 2nd-order one would do in theory, but its slow f^-2 skirt adds fast ripples of a small
//    fraction of a dB that Rice's formula counts and an ear does not: a fade would come 7 % less
//    often than set.)
// 5. The low-pass filters start in their steady state (run for ten time constants at
//    construction), so a test does not begin in a fade.

#include <array>
#include <cstdint>

#include "channel/BandSettings.h"
#include "channel/Biquad.h"
#include "channel/Random.h"

namespace vardoke::channel {

inline constexpr double kFlutterDepthDb = 10;

// One fading process (items 1 to 5): a gain per sample.
class FadingProcess {
 public:
  struct State {
    Random random;
    std::array<BiquadState, 2> i{}, q{};
    double previous = 1, next = 1;  // gains at the points around the sample
  };

  FadingProcess() = default;
  FadingProcess(double depthDb, double rateHz, std::int32_t stepSamples, std::uint64_t key);

  // The gain at sample n; called for n = 0, 1, 2, ... in turn.
  double Gain(std::int64_t n) {
    const std::int64_t phase = n % step_;
    if (phase == 0 && n != 0) {
      state.previous = state.next;
      state.next = Point();
    }
    return state.previous +
           (state.next - state.previous) * static_cast<double>(phase) * inverseStep_;
  }
  double PeakGain() const { return peak_; }

  State state;

 private:
  double Filter(std::array<BiquadState, 2>& memory, double x) const;
  double Point();

  std::array<Biquad, 2> lowPass_{};
  double variance_ = 1;  // E|z|^2
  double exponent_ = 0;  // x / 2
  double norm_ = 1;
  double peak_ = 1;
  std::int64_t step_ = 1;
  double inverseStep_ = 1;
};

// QSB and, when asked, flutter over it.
class Fading {
 public:
  struct State {
    FadingProcess::State qsb, flutter;
  };

  Fading() = default;
  Fading(const BandSettings::Fading& settings, std::uint64_t seed);

  bool On() const { return on_; }
  double Gain(std::int64_t n) {
    return flutterOn_ ? qsb_.Gain(n) * flutter_.Gain(n) : qsb_.Gain(n);
  }
  // No gain exceeds this.
  double PeakGain() const { return qsb_.PeakGain() * (flutterOn_ ? flutter_.PeakGain() : 1.0); }

  State Save() const { return {qsb_.state, flutter_.state}; }
  void Restore(const State& s) {
    qsb_.state = s.qsb;
    flutter_.state = s.flutter;
  }

 private:
  bool on_ = false;
  bool flutterOn_ = false;
  FadingProcess qsb_, flutter_;
};

}  // namespace vardoke::channel
