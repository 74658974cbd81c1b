#include "channel/Biquad.h"

#include <cmath>
#include <numbers>

namespace vardoke::channel {
namespace {

constexpr double kPi = std::numbers::pi;

// The section with poles p and conj(p) in the z plane and the given zeros polynomial.
Biquad SectionWithPole(std::complex<double> pole, double b0, double b1, double b2) {
  return Biquad{b0, b1, b2, -2 * pole.real(), std::norm(pole)};
}

}  // namespace

std::complex<double> Biquad::Response(double hz, double rateHz) const {
  const std::complex<double> z1 = std::polar(1.0, -2 * kPi * hz / rateHz);  // z^-1
  return (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);
}

// The bilinear transform of 1 / (s^2 + s / q + 1) at the pre-warped cutoff, once for each pair
// of Butterworth poles (q = 1 / (2 cos(pi / 8)) and 1 / (2 cos(3 pi / 8))).
std::array<Biquad, 2> ButterworthLowPass(double cutoffHz, double rateHz) {
  const double k = std::tan(kPi * cutoffHz / rateHz);
  std::array<Biquad, 2> sections;
  const double qs[2] = {1 / (2 * std::cos(kPi / 8)), 1 / (2 * std::cos(3 * kPi / 8))};
  for (std::size_t i = 0; i < 2; ++i) {
    const double norm = 1 / (1 + k / qs[i] + k * k);
    const double b0 = k * k * norm;
    sections[i] = Biquad{b0, 2 * b0, b0, 2 * (k * k - 1) * norm, (1 - k / qs[i] + k * k) * norm};
  }
  return sections;
}

// 1. Pre-warp the edges: W = 2 fs tan(pi f / fs).
// 2. The analog band-pass of the 2nd-order low-pass prototype (poles e^(+-j3pi/4)) puts s^2 +
//    W0^2 = p B s for each prototype pole p, with W0^2 = Wl Wh and B = Wh - Wl: two poles from p
//    and their conjugates from conj(p).
// 3. The bilinear transform z = (2 fs + s) / (2 fs - s) maps each pole; the zeros (two at s = 0,
//    two at infinity) go to z = 1 and z = -1, one of each per section: 1 - z^-2.
// 4. The gain is set to 1 at the digital centre frequency, where the Butterworth response peaks.
std::array<Biquad, 2> ButterworthBandPass(double lowHz, double highHz, double rateHz) {
  const double twoFs = 2 * rateHz;
  const double wl = twoFs * std::tan(kPi * lowHz / rateHz);
  const double wh = twoFs * std::tan(kPi * highHz / rateHz);
  const double w0Squared = wl * wh;
  const double bandwidth = wh - wl;
  const std::complex<double> prototype = std::polar(1.0, 3 * kPi / 4);
  const std::complex<double> pb = prototype * bandwidth;
  const std::complex<double> root = std::sqrt(pb * pb - 4 * w0Squared);
  const std::complex<double> analog[2] = {(pb + root) / 2.0, (pb - root) / 2.0};
  std::array<Biquad, 2> sections;
  for (int i = 0; i < 2; ++i) {
    const std::complex<double> z = (twoFs + analog[i]) / (twoFs - analog[i]);
    sections[static_cast<std::size_t>(i)] = SectionWithPole(z, 1, 0, -1);
  }
  const double centreHz = rateHz / kPi * std::atan(std::sqrt(w0Squared) / twoFs);
  const double peak =
      std::abs(sections[0].Response(centreHz, rateHz) * sections[1].Response(centreHz, rateHz));
  const double scale = 1 / std::sqrt(peak);
  for (Biquad& s : sections) {
    s.b0 *= scale;
    s.b1 *= scale;
    s.b2 *= scale;
  }
  return sections;
}

template <std::size_t N>
double NoisePowerGain(const std::array<Biquad, N>& sections) {
  std::array<BiquadState, N> state{};
  double sum = 0;
  double recent = 0;  // of the last 1024 samples
  for (long n = 0; n < 100'000'000; ++n) {
    double y = n == 0 ? 1.0 : 0.0;
    for (std::size_t i = 0; i < N; ++i) {
      y = state[i].Step(sections[i], y);
    }
    sum += y * y;
    recent += y * y;
    if ((n & 1023) == 1023) {
      if (recent < 1e-15 * sum) {
        break;
      }
      recent = 0;
    }
  }
  return sum;
}

template double NoisePowerGain(const std::array<Biquad, 1>&);
template double NoisePowerGain(const std::array<Biquad, 2>&);

}  // namespace vardoke::channel
