#pragma once
// The receiver's CW filter: where its passband lies around the wanted tone, and the filter.

#include <array>

#include "channel/Biquad.h"

namespace vardoke::channel {

// An audio passband never starts below this: a receiver's audio stage passes no lower.
inline constexpr double kLowestPassbandHz = 100;

struct Passband {
  double lowHz = 0;
  double highHz = 0;
};

// The passband of `bandwidthHz` centred on `toneHz`; moved up to start at kLowestPassbandHz when
// it would start lower (a wide filter around a low tone), and kept below 0.45 of the sample rate.
Passband PassbandAround(double toneHz, double bandwidthHz, double rateHz);

// The filter for that passband (Biquad.h says why this one).
std::array<Biquad, 2> ReceiverFilter(const Passband& band, double rateHz);

}  // namespace vardoke::channel
