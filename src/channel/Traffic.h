#pragma once
// What interfering stations send: plausible amateur traffic in Latin letters and digits.

#include <cstdint>
#include <string>

#include "channel/BandSettings.h"

namespace vardoke::channel {

// A call sign made from `key`: a prefix of a real country, a digit and one to three letters.
std::string CallSign(std::uint64_t key);

// Message `index` of a station with call sign `call` sending `traffic`, its choices from `key`;
// it ends in a space. Every character has a Morse code.
std::string TrafficMessage(Traffic traffic, const std::string& call, std::uint64_t key);

// The pause after that message [s].
double PauseAfterMessage(Traffic traffic, std::uint64_t key);

}  // namespace vardoke::channel
