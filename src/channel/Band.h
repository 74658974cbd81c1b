#pragma once
// The band: turns the clean wanted signal into what a receiver hears, buffer by buffer.
//
// For each sample n, with x[n] the clean wanted signal and A its tone's peak amplitude:
//   1. the wanted signal fades: x[n] g[n] (Fading.h);
//   2. the band adds A (noise + static + stations) (BandSettings.h says how each is measured;
//      every part draws from its own stream of the seed, Random.h);
//   3. the receiver filter passes the sum (ReceiverFilter.h);
//   4. the result is scaled by the headroom and rounded to 16 bits, saturating.
// The headroom h makes the loudest likely sum fit: 1 / h is the fading's peak gain, plus 4.5
// standard deviations of the noise and of a loud static crash (Static.h) together as they leave
// the filter, plus the stations' peaks as the filter passes them; h is never above 1, so a band
// of a clean signal keeps its level. The louder static crashes may still saturate, as they
// overload a receiver. It depends only on
// the settings, so the wanted signal's level still follows the level control.
//
// The band's state runs on over every sample it is given, spaces and pauses of the test
// included, and is the same whatever the sizes of the buffers. Seek goes back to where a recent
// Process call began (a test that continues after a pause, a stream given back unplayed), and
// what follows is again the same. With every part off (BandSettings::IsQuiet) the samples are
// left as they are.
//
// Not thread-safe; one Band per test. Process allocates only when a station begins a message.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "channel/BandSettings.h"
#include "channel/Biquad.h"
#include "channel/Fading.h"
#include "channel/Random.h"
#include "channel/Static.h"
#include "channel/Station.h"

namespace vardoke::channel {

inline constexpr double kSampleRateHz = 8000;

// The peak amplitude of the synthesizer's tone at volume level 0..8.
double KeyedAmplitude(std::int32_t volumeLevel);

class Band {
 public:
  // How many recent Process calls Seek can go back to.
  static constexpr std::size_t kSeekPoints = 8;

  // toneHz and toneAmplitude: the wanted signal's pitch and peak amplitude (KeyedAmplitude).
  Band(const BandSettings& settings, std::uint64_t seed, double toneHz, double toneAmplitude);
  ~Band();
  Band(const Band&) = delete;
  Band& operator=(const Band&) = delete;

  const BandSettings& Settings() const { return settings_; }
  std::uint64_t Seed() const { return seed_; }
  // Passes every sample through unchanged.
  bool IsQuiet() const { return quiet_; }

  // The pitch or level control moved: applies from the next sample on.
  void SetTone(double toneHz, double toneAmplitude);

  // Turns `count` samples of the clean wanted signal, in place, into the received signal.
  void Process(std::int16_t* samples, std::size_t count);

  // Samples processed since the start.
  std::int64_t Position() const { return state_.position; }
  // Goes back to `sample`: the start (0), the current position, or where one of the last
  // kSeekPoints Process calls began. False, changing nothing, for any other place.
  bool Seek(std::int64_t sample);

  // The factor of step 4.
  double Headroom() const { return headroom_; }
  // Samples that saturated since the start (restored by Seek with the rest).
  std::int64_t ClippedSamples() const { return state_.clipped; }

 private:
  struct State {
    std::int64_t position = 0;
    std::int64_t clipped = 0;
    Random noise;
    Fading::State fading;
    Static::State qrn;
    std::array<Station::State, kMostStations> stations{};
    std::array<BiquadState, 2> filter{};
  };

  State Save() const;
  void Restore(const State& s);
  void UpdateHeadroom();

  BandSettings settings_;
  std::uint64_t seed_;
  bool quiet_;
  double toneHz_ = 0;
  double amplitude_ = 0;
  double noiseSigma_ = 0;  // [tone peaks]
  double headroom_ = 1;
  std::array<Biquad, 2> filter_{};
  Fading fading_;
  Static qrn_;
  std::vector<std::unique_ptr<Station>> stations_;
  State state_;
  State start_;
  std::array<State, kSeekPoints> recent_{};
  std::size_t recentCount_ = 0;
};

}  // namespace vardoke::channel
