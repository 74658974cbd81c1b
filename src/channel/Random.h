#pragma once
// The band's random numbers: every choice the band makes comes from one 64-bit seed.
//
// 1. A seed and a part of the band (noise, fading, a station's traffic, ...) and an index give
//    the key of one stream (StreamKey): parts draw from streams of their own, so turning one part
//    on or off never changes what another part sends.
// 2. A stream is xoshiro256** seeded through splitmix64 (Blackman and Vigna), integer arithmetic
//    only: the same key gives the same numbers on every machine and with every library version,
//    which no std:: distribution promises.
// 3. Gaussian numbers come from the Box-Muller transform, two per pair of uniform numbers; the
//    second is kept for the next call. The state is plain data, so a part's state can be copied
//    and put back (a seek) and goes on exactly where it was.

#include <cmath>
#include <cstdint>
#include <numbers>

namespace vardoke::channel {

// The splitmix64 finalizer: a bijection of 64-bit words that spreads every input bit.
constexpr std::uint64_t Mix64(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// The key of stream `index` of `part` under `seed`.
constexpr std::uint64_t StreamKey(std::uint64_t seed, std::uint64_t part, std::uint64_t index = 0) {
  return Mix64(Mix64(Mix64(seed) ^ part) ^ index);
}

// Parts of the band, each with streams of its own.
enum class StreamPart : std::uint64_t {
  kNoise = 1,
  kFading = 2,
  kFlutter = 3,
  kStatic = 4,
  kStaticWave = 5,
  kStation = 6,
  kFist = 7,
};

constexpr std::uint64_t StreamKey(std::uint64_t seed, StreamPart part, std::uint64_t index = 0) {
  return StreamKey(seed, static_cast<std::uint64_t>(part), index);
}

class Random {
 public:
  constexpr Random() : Random(0) {}
  explicit constexpr Random(std::uint64_t key) {
    std::uint64_t x = key;
    for (std::uint64_t& word : s_) {
      word = Mix64(x);
      x += 0x9e3779b97f4a7c15ULL;
    }
  }

  // xoshiro256**.
  constexpr std::uint64_t NextU64() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }

  // Uniform in [0, 1), 53 bits.
  constexpr double Uniform() { return static_cast<double>(NextU64() >> 11) * 0x1.0p-53; }
  // Uniform in (0, 1]: safe under a logarithm.
  constexpr double UniformOpen() { return static_cast<double>((NextU64() >> 11) + 1) * 0x1.0p-53; }
  double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
  // Uniform over 0 .. count - 1 (count > 0).
  std::int32_t Below(std::int32_t count) {
    return static_cast<std::int32_t>((NextU64() >> 33) % static_cast<std::uint64_t>(count));
  }

  // Standard normal (mean 0, variance 1).
  double Gaussian() {
    if (hasSpare_) {
      hasSpare_ = false;
      return spare_;
    }
    const double radius = std::sqrt(-2.0 * std::log(UniformOpen()));
    const double angle = 2.0 * std::numbers::pi * Uniform();
    spare_ = radius * std::sin(angle);
    hasSpare_ = true;
    return radius * std::cos(angle);
  }

  // Exponentially distributed with the given mean.
  double Exponential(double mean) { return -mean * std::log(UniformOpen()); }

 private:
  static constexpr std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  std::uint64_t s_[4]{};
  double spare_ = 0;
  bool hasSpare_ = false;
};

}  // namespace vardoke::channel
