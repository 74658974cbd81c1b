#include "channel/ReceiverFilter.h"

#include <algorithm>

namespace vardoke::channel {

Passband PassbandAround(double toneHz, double bandwidthHz, double rateHz) {
  const double highest = 0.45 * rateHz;
  const double width = std::clamp(bandwidthHz, 1.0, highest - kLowestPassbandHz);
  double low = std::max(toneHz - width / 2, kLowestPassbandHz);
  low = std::min(low, highest - width);
  return Passband{low, low + width};
}

std::array<Biquad, 2> ReceiverFilter(const Passband& band, double rateHz) {
  return ButterworthBandPass(band.lowHz, band.highHz, rateHz);
}

}  // namespace vardoke::channel
