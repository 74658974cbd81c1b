#include "speech/Resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace vardoke::speech {
namespace {

std::vector<std::int16_t> Sine(double hz, int rateHz, std::size_t count, double amplitude) {
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rateHz;
    samples[i] =
        static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * t)));
  }
  return samples;
}

// Root mean square of the middle of a clip, away from the edges where the filter meets silence.
double MiddleRms(const std::vector<std::int16_t>& samples) {
  const std::size_t edge = samples.size() / 8;
  double sum = 0;
  for (std::size_t i = edge; i < samples.size() - edge; ++i) {
    sum += static_cast<double>(samples[i]) * samples[i];
  }
  return std::sqrt(sum / static_cast<double>(samples.size() - 2 * edge));
}

TEST(ResamplerTest, OutputLengthCoversTheInput) {
  struct Case {
    int in, out;
    std::size_t inputSamples, outputSamples;
  };
  const Case cases[] = {
      {22050, 8000, 0, 0},     {22050, 8000, 1, 1},        {22050, 8000, 441, 160},
      {22050, 8000, 442, 161}, {22050, 8000, 22050, 8000}, {16000, 8000, 5, 3},
      {8000, 8000, 7, 7},      {8000, 22050, 160, 441},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out << ", " << c.inputSamples);
    const Resampler resampler(c.in, c.out);
    EXPECT_EQ(resampler.OutputLength(c.inputSamples), c.outputSamples);
    EXPECT_EQ(resampler.Convert(std::vector<std::int16_t>(c.inputSamples, 5)).size(),
              c.outputSamples);
  }
}

TEST(ResamplerTest, ConstantStaysExactlyThatConstantInsideTheClip) {
  for (const int rate : {22050, 16000, 44100}) {
    const Resampler resampler(rate, 8000);
    const std::vector<std::int16_t> out =
        resampler.Convert(std::vector<std::int16_t>(static_cast<std::size_t>(rate), 10000));
    for (std::size_t i = 100; i < out.size() - 100; ++i) {
      ASSERT_NEAR(out[i], 10000, 1) << "rate " << rate << " at " << i;
    }
  }
}

TEST(ResamplerTest, ToneInThePassBandKeepsItsLevelAndItsTime) {
  // Output sample n stands at the time of input sample n * 441 / 160.
  for (const double hz : {300.0, 1000.0, 3000.0}) {
    SCOPED_TRACE(testing::Message() << hz << " Hz");
    const Resampler resampler(22050, 8000);
    const auto out = resampler.Convert(Sine(hz, 22050, 22050, 20000));
    const auto expected = Sine(hz, 8000, 8000, 20000);
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 400; i < out.size() - 400; ++i) {
      ASSERT_NEAR(out[i], expected[i], 20000 * 0.01) << "at " << i;
    }
  }
}

TEST(ResamplerTest, ToneAboveTheNewNyquistDoesNotFoldBack) {
  // Without the low-pass, 5000 Hz at 8000 Hz would come out as a loud 3000 Hz tone.
  for (const double hz : {4200.0, 5000.0, 9000.0}) {
    const Resampler resampler(22050, 8000);
    const auto out = resampler.Convert(Sine(hz, 22050, 22050, 20000));
    EXPECT_LT(MiddleRms(out), 20000 / std::sqrt(2.0) * 1e-3) << hz << " Hz";  // below -60 dB
  }
}

TEST(ResamplerTest, OvershootOfAFullScaleStepIsHeldInRange) {
  // A full-scale square wave rings past full scale just after each edge; it must clip there,
  // not wrap round to the other sign.
  constexpr std::size_t kHalfPeriod = 441;  // input samples
  std::vector<std::int16_t> square(10 * kHalfPeriod);
  for (std::size_t i = 0; i < square.size(); ++i) {
    square[i] = (i / kHalfPeriod) % 2 == 0 ? std::int16_t{32767} : std::int16_t{-32768};
  }
  const auto out = Resampler(22050, 8000).Convert(square);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
  EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32768);
  for (std::size_t n = 0; n < out.size() - 100; ++n) {
    const double t = static_cast<double>(n) * 441.0 / 160.0;  // in input samples
    const double fromEdge = std::fmod(t, static_cast<double>(kHalfPeriod));
    if (n > 0 && fromEdge > 2.0 && fromEdge < static_cast<double>(kHalfPeriod) - 2.0) {
      const bool high = (static_cast<std::size_t>(t) / kHalfPeriod) % 2 == 0;
      ASSERT_EQ(out[n] > 0, high) << "at " << n;
    }
  }
}

TEST(ResamplerTest, SameInputGivesSameOutput) {
  const auto input = Sine(777, 22050, 5000, 12345);
  const Resampler a(22050, 8000);
  const Resampler b(22050, 8000);
  EXPECT_EQ(a.Convert(input), b.Convert(input));
  EXPECT_EQ(a.Convert(input), a.Convert(input));
}

TEST(ResamplerTest, RatesMustBePositive) {
  EXPECT_THROW(Resampler(0, 8000), std::invalid_argument);
  EXPECT_THROW(Resampler(22050, -1), std::invalid_argument);
}

}  // namespace
}  // namespace vardoke::speech
