#include "channel/Staircase.h"

#include <algorithm>

namespace vardoke::channel {

double NextStaircaseSnr(double snrDb, double accuracyPercent) {
  const double step = accuracyPercent >= kStaircaseAccuracy ? -kStaircaseStepDb : kStaircaseStepDb;
  return std::clamp(snrDb + step, kLowestSnrDb, kHighestSnrDb);
}

}  // namespace vardoke::channel
