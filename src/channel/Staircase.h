#pragma once
// The adaptive run: the band's signal-to-noise ratio follows the trainee's copies as a
// staircase, so that they find their copy threshold and then push it down. After each checked
// copy of a test heard through noise, the next test's SNR is kStaircaseStepDb lower when the
// copy was kStaircaseAccuracy percent or better, kStaircaseStepDb higher when it was worse,
// kept within kLowestSnrDb..kHighestSnrDb.

#include "channel/BandSettings.h"

namespace vardoke::channel {

inline constexpr double kStaircaseStepDb = 2;
inline constexpr double kStaircaseAccuracy = 90;  // [%]

// The SNR of the test after one heard at `snrDb` and copied at `accuracyPercent`.
double NextStaircaseSnr(double snrDb, double accuracyPercent);

}  // namespace vardoke::channel
