#pragma once
// The band's settings as one line of text, for the settings file and the history: a word for
// each part that is on, in a fixed order, each value with the fewest digits that read back the
// same. An empty line is a band with everything off.
//
//   snr=DB  filter=HZ  qsb=DEPTH_DB:RATE_HZ:FLUTTER_HZ  qrn=PER_SECOND:LEVEL_DB
//   qrm=OFFSET_HZ:LEVEL_DB:WPM:qso|pileup (one word per station)
//   fist=SPREAD_PERCENT:straight|bug:DAH_STRETCH_PERCENT:CHIRP_HZ:CLICKS(0|1)
//
// Reading brings every value into its range; a word it does not know makes the line unreadable.

#include <optional>
#include <string>
#include <string_view>

#include "channel/BandSettings.h"

namespace vardoke::channel {

std::string BandSettingsText(const BandSettings& band);
std::optional<BandSettings> ParseBandSettingsText(std::string_view text);

// A value brought into the range the band offers for it.
BandSettings WithinRanges(const BandSettings& band);

}  // namespace vardoke::channel
