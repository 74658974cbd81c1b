#include "channel/Staircase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vardoke::channel {
namespace {

TEST(StaircaseTest, StepsDownAtNinetyPercentUpBelowAndStaysWithinTheBand) {
  struct Case {
    double snrDb, accuracy, next;
  };
  const Case cases[] = {
      {10, 100, 8},   {10, 90, 8},     {10, 89.99, 12}, {0, 0, 2},    {-3.5, 95, -5.5},
      {-9, 100, -10}, {-10, 100, -10}, {29, 50, 30},    {30, 50, 30}, {-10, 10, -8},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(NextStaircaseSnr(c.snrDb, c.accuracy), c.next)
        << c.snrDb << " dB copied at " << c.accuracy << " %";
  }
}

// A trainee who copies at 90 % or better from their threshold up: from either end of the band the
// run walks to the threshold and then stays within one step of it.
TEST(StaircaseTest, FindsAndHoldsTheTraineesThreshold) {
  for (const double threshold : {-7.0, 3.0, 16.0}) {
    for (const double start : {kLowestSnrDb, kHighestSnrDb}) {
      double snr = start;
      double lowest = kHighestSnrDb, highest = kLowestSnrDb;
      for (int test = 0; test < 60; ++test) {
        if (test >= 30) {
          lowest = std::min(lowest, snr);
          highest = std::max(highest, snr);
        }
        snr = NextStaircaseSnr(snr, snr >= threshold ? 95 : 60);
      }
      EXPECT_GE(lowest, threshold - kStaircaseStepDb) << threshold << " from " << start;
      EXPECT_LT(highest, threshold + kStaircaseStepDb) << threshold << " from " << start;
    }
  }
}

}  // namespace
}  // namespace vardoke::channel
