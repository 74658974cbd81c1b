#include "channel/Station.h"

#include <algorithm>
#include <cmath>

#include "channel/Fist.h"
#include "channel/Random.h"
#include "channel/Traffic.h"

namespace vardoke::channel {
namespace {

constexpr double kSampleRate = render::ToneSynthesizer::kSampleRate;
constexpr double kFullScale = 32767;

// Parts of one station's streams.
constexpr std::uint64_t kCallPart = 0;
constexpr std::uint64_t kFistPart = 1;
constexpr std::uint64_t kStartPart = 2;
constexpr std::uint64_t kMessagePart = 3;

}  // namespace

Station::Station(const StationSettings& settings, std::uint64_t seed, std::int32_t number)
    : settings_(settings),
      key_(StreamKey(seed, StreamPart::kStation, static_cast<std::uint64_t>(number))),
      call_(CallSign(StreamKey(key_, kCallPart))),
      samples_(render::kPlaybackBufferBytes / 2) {
  const double offset =
      std::clamp(std::abs(settings.offsetHz), kNearestStationHz, kFarthestStationHz);
  settings_.offsetHz = settings.offsetHz < 0 ? -offset : offset;
  relative_ =
      std::pow(10.0, std::clamp(settings.levelDb, kWeakestStationDb, kStrongestStationDb) / 20);
  const std::int32_t wpm = std::clamp(settings.wpm, kSlowestStationWpm, kFastestStationWpm);
  timing_.DotSamples = render::DotSamplesAtSpeed(wpm);
  if (synth_.AcquireSineTable()) {
    synth_.SetVolumeLevel(8);
    synth_.BuildSineTable();
  }
  Random start(StreamKey(key_, kStartPart));
  state.pauseSamples = 1 + static_cast<std::int64_t>(start.Uniform(0.0, 3.0) * kSampleRate);
}

void Station::SetWantedPitch(double hz) {
  pitchHz_ = std::clamp(hz + settings_.offsetHz, 50.0, 0.45 * kSampleRate);
  synth_.SetToneFrequency(pitchHz_);
}

void Station::Load() {
  if (heldMessage_ != state.message) {
    message_ =
        TrafficMessage(settings_.traffic, call_,
                       StreamKey(key_, kMessagePart, static_cast<std::uint64_t>(state.message)));
    heldMessage_ = state.message;
    heldCharacter_ = -1;
  }
  if (heldCharacter_ != state.character) {
    // Each station keys by hand: a little spread, its own habit of long dashes.
    const FistSettings fist{6, FistKey::kStraight,
                            5 + 10 * Random(StreamKey(key_, kFistPart)).Uniform(), 0, false};
    const std::uint64_t key = StreamKey(key_, kFistPart,
                                        (static_cast<std::uint64_t>(state.message) << 16) ^
                                            static_cast<std::uint64_t>(state.character));
    const auto c = static_cast<unsigned char>(message_[static_cast<std::size_t>(state.character)]);
    length_ = RenderFistCharacter(synth_, timing_, fist, key, samples_.data(), c) / 2;
    heldCharacter_ = state.character;
  }
}

double Station::Next() {
  if (state.pauseSamples > 0) {
    if (--state.pauseSamples == 0) {
      ++state.message;
      state.character = 0;
      state.sample = 0;
    }
    return 0;
  }
  Load();
  const double value = samples_[static_cast<std::size_t>(state.sample)] / kFullScale;
  if (++state.sample >= length_) {
    state.sample = 0;
    if (++state.character >= static_cast<std::int32_t>(message_.size())) {
      const double pause = PauseAfterMessage(
          settings_.traffic,
          StreamKey(key_, kMessagePart, static_cast<std::uint64_t>(state.message)));
      state.pauseSamples = std::max<std::int64_t>(1, std::llround(pause * kSampleRate));
    }
  }
  return value;
}

}  // namespace vardoke::channel
