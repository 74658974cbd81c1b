#pragma once
// What the trainee hears on the band besides the clean wanted signal. Everything is off by
// default, and a band with everything off is no stage at all: its output is its input.
//
// Levels and how they are measured:
// - The wanted signal's power is its power while the key is down, P = A^2 / 2 for a tone of peak
//   amplitude A, averaged over the fades when fading is on.
// - The signal-to-noise ratio is P against the power of the band's noise within 500 Hz
//   (kNoiseBandwidthHz, an operator's CW filter): noise of one-sided power density N0 gives
//   SNR = P / (N0 x 500 Hz). It is a property of the band, before the receiver filter: a wider
//   filter lets more of the same noise through, a narrower one less.
// - Static and interfering stations are set in dB against P as well: a station at 0 dB is as
//   strong as the wanted signal, a static crash at 0 dB has at its loudest P within 500 Hz.

#include <array>
#include <cstdint>

#include "channel/Fist.h"

namespace vardoke::channel {

inline constexpr double kNoiseBandwidthHz = 500;  // [Hz]
inline constexpr double kLowestSnrDb = -10;
inline constexpr double kHighestSnrDb = 30;
inline constexpr double kNarrowestFilterHz = 100;
inline constexpr double kWidestFilterHz = 2400;
inline constexpr double kDefaultFilterHz = 500;
inline constexpr double kSlowestFadingHz = 0.05;
inline constexpr double kFastestFadingHz = 2;
inline constexpr double kDeepestFadingDb = 30;
inline constexpr double kSlowestFlutterHz = 5;
inline constexpr double kFastestFlutterHz = 30;
inline constexpr double kMostStaticPerSecond = 10;
inline constexpr double kLowestStaticDb = -20;
inline constexpr double kHighestStaticDb = 10;
inline constexpr std::int32_t kMostStations = 3;
inline constexpr double kNearestStationHz = 50;  // |offset| from the wanted pitch [Hz]
inline constexpr double kFarthestStationHz = 600;
inline constexpr double kWeakestStationDb = -30;
inline constexpr double kStrongestStationDb = 20;
inline constexpr std::int32_t kSlowestStationWpm = 8;
inline constexpr std::int32_t kFastestStationWpm = 50;

// What an interfering station sends.
enum class Traffic : std::int32_t {
  kQso = 0,     // CQ, answers, reports, 73, with pauses of a few seconds
  kPileUp = 1,  // its call, again and again, with short pauses; now and then a contest exchange
};

struct StationSettings {
  double offsetHz = 300;  // from the wanted pitch, either sign [Hz]
  double levelDb = -6;    // against the wanted signal [dB]
  std::int32_t wpm = 22;
  Traffic traffic = Traffic::kQso;
  bool operator==(const StationSettings&) const = default;
};

struct BandSettings {
  struct Noise {
    bool on = false;
    double snrDb = 10;  // kLowestSnrDb..kHighestSnrDb
    bool operator==(const Noise&) const = default;
  } noise;
  // The receiver's band-pass, centred on the wanted pitch where it fits above 100 Hz.
  struct Filter {
    bool on = false;
    double bandwidthHz = kDefaultFilterHz;  // between the -3 dB points
    bool operator==(const Filter&) const = default;
  } filter;
  // Fading of the wanted signal (QSB), optionally with flutter.
  struct Fading {
    bool on = false;
    // The spread of its level: the level exceeded 10 % of the time over the level exceeded 90 %.
    double depthDb = 10;
    double rateHz = 0.2;   // fades per second: how often the level falls through its median
    double flutterHz = 0;  // rate of a fast fading over it (auroral flutter); 0: none
    bool operator==(const Fading&) const = default;
  } fading;
  // Static crashes (QRN): bursts of one to four crashes at random times.
  struct Static {
    bool on = false;
    double burstsPerSecond = 0.5;
    double levelDb = 0;  // a typical crash at its loudest, against the wanted signal
    bool operator==(const Static&) const = default;
  } qrn;
  // Interfering stations (QRM).
  std::int32_t stations = 0;  // 0..kMostStations of `station` are on the air
  std::array<StationSettings, kMostStations> station{};
  // The wanted signal's fist: used where the signal is rendered, not by the Band stage.
  FistSettings fist;

  // No part of the Band stage is on: it passes its input through unchanged.
  bool IsQuiet() const { return !noise.on && !filter.on && !fading.on && !qrn.on && stations <= 0; }
  bool operator==(const BandSettings&) const = default;
};

}  // namespace vardoke::channel
