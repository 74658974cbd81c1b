#include "speech/Resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <stdexcept>

namespace vardoke::speech {
namespace {

constexpr double kCutoffShare = 0.45;    // of the lower rate
constexpr double kAttenuationDb = 80.0;  // in the stop band
constexpr double kZeroCrossings = 24.0;  // of the sinc on each side of the centre

// The zeroth-order modified Bessel function of the first kind, by its power series.
double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  const double quarterSquare = x * x / 4.0;
  for (int k = 1; k < 64 && term > sum * 1e-17; ++k) {
    term *= quarterSquare / (static_cast<double>(k) * static_cast<double>(k));
    sum += term;
  }
  return sum;
}

}  // namespace

Resampler::Resampler(int inputRateHz, int outputRateHz) {
  if (inputRateHz <= 0 || outputRateHz <= 0) {
    throw std::invalid_argument("sample rates must be positive");
  }
  const int common = std::gcd(inputRateHz, outputRateHz);
  up_ = static_cast<std::size_t>(outputRateHz / common);
  down_ = static_cast<std::size_t>(inputRateHz / common);

  // Cutoff in cycles per input sample, and the filter's half width in input samples.
  const double cutoff =
      kCutoffShare * static_cast<double>(std::min(inputRateHz, outputRateHz)) / inputRateHz;
  const double halfWidth = kZeroCrossings / (2.0 * cutoff);
  const double beta = 0.1102 * (kAttenuationDb - 8.7);
  const double windowNorm = BesselI0(beta);

  // Taps for input offsets firstTap_ .. firstTap_ + tapsPerPhase_ - 1 around floor(t).
  const auto reach = static_cast<std::ptrdiff_t>(std::ceil(halfWidth));
  firstTap_ = -reach + 1;
  tapsPerPhase_ = static_cast<std::size_t>(2 * reach);
  taps_.resize(up_ * tapsPerPhase_);
  for (std::size_t phase = 0; phase < up_; ++phase) {
    const double fraction = static_cast<double>(phase) / static_cast<double>(up_);
    double* taps = &taps_[phase * tapsPerPhase_];
    double sum = 0.0;
    for (std::size_t j = 0; j < tapsPerPhase_; ++j) {
      const double tau = static_cast<double>(firstTap_ + static_cast<std::ptrdiff_t>(j)) - fraction;
      double value = 0.0;
      if (std::abs(tau) < halfWidth) {
        const double x = 2.0 * cutoff * tau;
        const double sinc =
            x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        const double ratio = tau / halfWidth;
        value = 2.0 * cutoff * sinc * BesselI0(beta * std::sqrt(1.0 - ratio * ratio)) / windowNorm;
      }
      taps[j] = value;
      sum += value;
    }
    for (std::size_t j = 0; j < tapsPerPhase_; ++j) {
      taps[j] /= sum;
    }
  }
}

std::size_t Resampler::OutputLength(std::size_t inputSamples) const {
  return (inputSamples * up_ + down_ - 1) / down_;
}

std::vector<std::int16_t> Resampler::Convert(std::span<const std::int16_t> input) const {
  const std::size_t count = OutputLength(input.size());
  std::vector<std::int16_t> output(count);
  const auto inputSize = static_cast<std::ptrdiff_t>(input.size());
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t position = n * down_;
    const auto base = static_cast<std::ptrdiff_t>(position / up_) + firstTap_;
    const double* taps = &taps_[(position % up_) * tapsPerPhase_];
    // Only the taps that meet the clip; outside it the input is silence.
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, -base);
    const std::ptrdiff_t to =
        std::min(static_cast<std::ptrdiff_t>(tapsPerPhase_), inputSize - base);
    double sum = 0.0;
    for (std::ptrdiff_t j = from; j < to; ++j) {
      sum += taps[j] * input[static_cast<std::size_t>(base + j)];
    }
    const double rounded = std::nearbyint(std::clamp(sum, -32768.0, 32767.0));
    output[n] = static_cast<std::int16_t>(rounded);
  }
  return output;
}

}  // namespace vardoke::speech
