#pragma once
// Second-order IIR sections and the Butterworth designs the band is built from.
//
// Why a biquad cascade designed here: a 4th-order Butterworth band-pass is two sections whose
// coefficients follow in a few lines from the analog prototype (bilinear transform with both
// edges pre-warped, so the digital -3 dB points are exactly the asked ones). It is maximally
// flat over the passband (the tone is not coloured), falls at 24 dB per octave outside it like a
// receiver's CW filter, and costs ten multiplications a sample. A windowed FIR of the same
// skirts at 100 Hz would need hundreds of taps and adds latency; no DSP library in Debian is
// needed for two sections, and double precision keeps the narrowest filter stable.

#include <array>
#include <complex>

namespace vardoke::channel {

// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

  // The response at `hz` for a sample rate of `rateHz`.
  std::complex<double> Response(double hz, double rateHz) const;
};

// Transposed direct form II memory of one section: plain data, copied by a seek.
struct BiquadState {
  double s1 = 0, s2 = 0;

  double Step(const Biquad& f, double x) {
    const double y = f.b0 * x + s1;
    s1 = f.b1 * x - f.a1 * y + s2;
    s2 = f.b2 * x - f.a2 * y;
    return y;
  }
};

// A 4th-order Butterworth low-pass, -3 dB at cutoffHz, gain 1 at 0 Hz, as two sections.
std::array<Biquad, 2> ButterworthLowPass(double cutoffHz, double rateHz);

// A 4th-order Butterworth band-pass, -3 dB at lowHz and highHz, gain 1 at its centre (the
// geometric mean of the pre-warped edges), as two sections.
std::array<Biquad, 2> ButterworthBandPass(double lowHz, double highHz, double rateHz);

// The sum of the squared impulse response of `sections` in cascade: the power gain for white
// noise.
template <std::size_t N>
double NoisePowerGain(const std::array<Biquad, N>& sections);

}  // namespace vardoke::channel
