#pragma once
// Static crashes (QRN): impulsive bursts of broadband noise at random times.
//
// 1. Bursts come as a Poisson process at burstsPerSecond; a burst is one to four crashes, each
//    after the one before by an exponential time of mean 60 ms.
// 2. A crash is white Gaussian noise under an envelope that rises in 0.5..3 ms and decays in
//    15..250 ms (log-uniform): a short one is a click, a long one a crash. Its loudest level is
//    levelDb against the wanted signal (BandSettings.h) with a spread of 4 dB (log-normal).
// 3. Up to kMostCrashes sound at once; a crash that finds no free place is dropped.
// Samples are in units of the wanted tone's peak amplitude.

#include <array>
#include <cstdint>

#include "channel/BandSettings.h"
#include "channel/Random.h"

namespace vardoke::channel {

class Static {
 public:
  static constexpr std::size_t kMostCrashes = 6;

  struct Crash {
    double slow = 0, fast = 0;            // envelope = slow - fast
    double slowDecay = 0, fastDecay = 0;  // per sample
  };
  struct State {
    Random timing;                 // arrivals, shapes and levels
    Random wave;                   // the noise under the envelopes
    double untilNext = 0;          // [samples] to the next crash
    std::int32_t leftInBurst = 0;  // crashes of the burst still to come
    std::array<Crash, kMostCrashes> crashes{};
  };

  Static() = default;
  Static(const BandSettings::Static& settings, std::uint64_t seed);

  bool On() const { return on_; }
  double Next();
  // The standard deviation of the noise of a crash one spread above the typical level, at its
  // loudest [wanted tone peaks]: what the headroom makes room for.
  double LoudCrashSigma() const;

  State state;

 private:
  void Start();

  bool on_ = false;
  double meanGapSamples_ = 0;
  double level_ = 0;  // the typical loudest noise amplitude [wanted tone peaks]
};

}  // namespace vardoke::channel
