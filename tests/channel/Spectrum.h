#pragma once
// A small radix-2 FFT for measuring what the band sends, written apart from the band's own code.

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace vardoke::channel::test {

// In-place FFT of a power-of-two length.
inline void Fft(std::vector<std::complex<double>>& x) {
  const std::size_t n = x.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) {
      j ^= bit;
    }
    j ^= bit;
    if (i < j) {
      std::swap(x[i], x[j]);
    }
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w =
        std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1;
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> a = x[i + k];
        const std::complex<double> b = x[i + k + len / 2] * wk;
        x[i + k] = a + b;
        x[i + k + len / 2] = a - b;
        wk *= w;
      }
    }
  }
}

// The one-sided power of each bin 0 .. n/2 of `samples` from `first`, rectangular window: a
// sine of amplitude a on bin k shows a^2 / 2 in bin k, and the bins sum to the mean power.
inline std::vector<double> BinPowers(const std::vector<std::int16_t>& samples, std::size_t first,
                                     std::size_t n) {
  std::vector<std::complex<double>> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = samples[first + i];
  }
  Fft(x);
  std::vector<double> power(n / 2 + 1);
  const double scale = 1.0 / (static_cast<double>(n) * static_cast<double>(n));
  for (std::size_t k = 0; k <= n / 2; ++k) {
    power[k] = (k == 0 || k == n / 2 ? 1.0 : 2.0) * std::norm(x[k]) * scale;
  }
  return power;
}

}  // namespace vardoke::channel::test
