#include "channel/Band.h"

#include <algorithm>
#include <cmath>

#include "channel/ReceiverFilter.h"

namespace vardoke::channel {
namespace {

// Gaussian noise exceeds 4.5 standard deviations in 7 of a million samples.
constexpr double kNoisePeakFactor = 4.5;

}  // namespace

double KeyedAmplitude(std::int32_t volumeLevel) {
  return std::clamp(volumeLevel, 0, 8) / 8.0 * 32767.0;
}

Band::Band(const BandSettings& settings, std::uint64_t seed, double toneHz, double toneAmplitude)
    : settings_(settings),
      seed_(seed),
      quiet_(settings.IsQuiet()),
      fading_(settings.fading, seed),
      qrn_(settings.qrn, seed) {
  if (settings_.noise.on) {
    const double snr = std::clamp(settings_.noise.snrDb, kLowestSnrDb, kHighestSnrDb);
    // White noise of power s^2 puts s^2 x 500 / 4000 within 500 Hz; the tone's power is 1/2.
    noiseSigma_ = std::sqrt(4 * std::pow(10.0, -snr / 10));
    state_.noise = Random(StreamKey(seed, StreamPart::kNoise));
  }
  const std::int32_t stations = std::clamp(settings_.stations, 0, kMostStations);
  for (std::int32_t i = 0; i < stations; ++i) {
    stations_.push_back(
        std::make_unique<Station>(settings_.station[static_cast<std::size_t>(i)], seed, i));
  }
  SetTone(toneHz, toneAmplitude);
  state_.fading = fading_.Save();
  state_.qrn = qrn_.state;
  for (std::size_t i = 0; i < stations_.size(); ++i) {
    state_.stations[i] = stations_[i]->state;
  }
  start_ = state_;
}

Band::~Band() = default;

void Band::SetTone(double toneHz, double toneAmplitude) {
  amplitude_ = toneAmplitude;
  if (toneHz != toneHz_) {
    toneHz_ = toneHz;
    if (settings_.filter.on) {
      filter_ = ReceiverFilter(PassbandAround(toneHz, settings_.filter.bandwidthHz, kSampleRateHz),
                               kSampleRateHz);
    }
    for (auto& station : stations_) {
      station->SetWantedPitch(toneHz);
    }
    UpdateHeadroom();
  }
}

void Band::UpdateHeadroom() {
  auto gainAt = [this](double hz) {
    return settings_.filter.on ? std::abs(filter_[0].Response(hz, kSampleRateHz) *
                                          filter_[1].Response(hz, kSampleRateHz))
                               : 1.0;
  };
  double peak = (fading_.On() ? fading_.PeakGain() : 1.0) * gainAt(toneHz_);
  const double noisePower = noiseSigma_ * noiseSigma_ + std::pow(qrn_.LoudCrashSigma(), 2);
  if (noisePower > 0) {
    const double filterGain = settings_.filter.on ? NoisePowerGain(filter_) : 1.0;
    peak += kNoisePeakFactor * std::sqrt(noisePower * filterGain);
  }
  for (const auto& station : stations_) {
    peak += station->RelativeAmplitude() * gainAt(station->PitchHz());
  }
  headroom_ = 1 / std::max(1.0, peak);
}

Band::State Band::Save() const {
  State s = state_;
  s.fading = fading_.Save();
  s.qrn = qrn_.state;
  for (std::size_t i = 0; i < stations_.size(); ++i) {
    s.stations[i] = stations_[i]->state;
  }
  return s;
}

void Band::Restore(const State& s) {
  state_ = s;
  fading_.Restore(s.fading);
  qrn_.state = s.qrn;
  for (std::size_t i = 0; i < stations_.size(); ++i) {
    stations_[i]->state = s.stations[i];
  }
}

bool Band::Seek(std::int64_t sample) {
  if (sample == state_.position) {
    return true;
  }
  if (sample == 0) {
    Restore(start_);
    return true;
  }
  const std::size_t kept = std::min(recentCount_, kSeekPoints);
  for (std::size_t i = 0; i < kept; ++i) {
    if (recent_[i].position == sample) {
      Restore(recent_[i]);
      return true;
    }
  }
  return false;
}

void Band::Process(std::int16_t* samples, std::size_t count) {
  recent_[recentCount_++ % kSeekPoints] = Save();
  if (quiet_) {
    state_.position += static_cast<std::int64_t>(count);
    return;
  }
  const bool noise = noiseSigma_ > 0;
  const bool qrn = qrn_.On();
  const bool filter = settings_.filter.on;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t n = state_.position++;
    double x = samples[i];
    if (fading_.On()) {
      x *= fading_.Gain(n);
    }
    double added = 0;
    if (noise) {
      added += noiseSigma_ * state_.noise.Gaussian();
    }
    if (qrn) {
      added += qrn_.Next();
    }
    for (auto& station : stations_) {
      added += station->RelativeAmplitude() * station->Next();
    }
    double y = x + amplitude_ * added;
    if (filter) {
      y = state_.filter[1].Step(filter_[1], state_.filter[0].Step(filter_[0], y));
    }
    y = std::nearbyint(y * headroom_);
    if (y > 32767) {
      y = 32767;
      ++state_.clipped;
    } else if (y < -32768) {
      y = -32768;
      ++state_.clipped;
    }
    samples[i] = static_cast<std::int16_t>(y);
  }
}

}  // namespace vardoke::channel
