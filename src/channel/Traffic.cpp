#include "channel/Traffic.h"

#include <array>
#include <string_view>

#include "channel/Random.h"

namespace vardoke::channel {
namespace {

constexpr std::array<std::string_view, 34> kPrefixes = {
    "DL", "DK", "OK", "OM", "SP", "UA", "RA", "UR", "EW", "G",  "M",  "F",
    "I",  "EA", "PA", "ON", "OH", "SM", "LA", "OZ", "YU", "HA", "YO", "LZ",
    "S5", "9A", "W",  "K",  "N",  "VE", "JA", "UN", "4X", "LY"};
constexpr std::array<std::string_view, 12> kNames = {"ALEX", "IVAN", "JOHN", "PETE", "HANS", "YURI",
                                                     "OLEG", "MIKE", "TOM",  "PAUL", "JAN",  "BOB"};
constexpr std::array<std::string_view, 7> kReports = {"599", "579", "559", "589",
                                                      "449", "569", "5NN"};

template <std::size_t N>
std::string_view Pick(const std::array<std::string_view, N>& items, Random& random) {
  return items[static_cast<std::size_t>(random.Below(static_cast<std::int32_t>(N)))];
}

std::string Serial(Random& random) {
  return std::to_string(1 + random.Below(1500));
}

}  // namespace

std::string CallSign(std::uint64_t key) {
  Random random(key);
  std::string call(Pick(kPrefixes, random));
  call += static_cast<char>('0' + random.Below(10));
  const std::int32_t letters = 1 + random.Below(3);
  for (std::int32_t i = 0; i < letters; ++i) {
    call += static_cast<char>('A' + random.Below(26));
  }
  return call;
}

std::string TrafficMessage(Traffic traffic, const std::string& call, std::uint64_t key) {
  Random random(key);
  const std::string other = CallSign(random.NextU64());
  std::string m;
  if (traffic == Traffic::kPileUp) {
    switch (random.Below(6)) {
      case 0:
        m = call + " " + call;
        break;
      case 1:
        m = std::string("5NN ") + Serial(random) + " TU";
        break;
      default:
        m = call;
        break;
    }
    return m + " ";
  }
  const std::string report(Pick(kReports, random));
  switch (random.Below(5)) {
    case 0:
      m = "CQ CQ CQ DE " + call + " " + call + " " + call + " K";
      break;
    case 1:
      m = "CQ CQ DE " + call + " " + call + " PSE K";
      break;
    case 2:
      m = other + " DE " + call + " TNX FER CALL UR RST " + report + " " + report + " NAME " +
          std::string(Pick(kNames, random)) + " HW? " + other + " DE " + call + " KN";
      break;
    case 3:
      m = other + " DE " + call + " R R TNX QSO 73 GL " + other + " DE " + call + " SK";
      break;
    default:
      m = "QRZ? DE " + call + " K";
      break;
  }
  return m + " ";
}

double PauseAfterMessage(Traffic traffic, std::uint64_t key) {
  Random random(Mix64(key));
  return traffic == Traffic::kPileUp ? random.Uniform(0.3, 1.5) : random.Uniform(1.0, 5.0);
}

}  // namespace vardoke::channel
