#pragma once
// Sample-rate conversion of 16-bit mono sound by a fixed rational ratio.
//
// 1. The two rates are reduced to their smallest ratio L:M (8000:22050 is 160:441). Output
//    sample n stands at input time n * M / L; its phase (n * M mod L) picks one of L sets of
//    filter taps computed once, so no time is ever accumulated in floating point and the same
//    input always gives the same output.
// 2. The taps are a Kaiser-windowed sinc low-pass with its -6 dB point at 45 % of the lower
//    rate and 80 dB of stop-band attenuation: speech keeps everything up to about 3.2 kHz at
//    8000 Hz, and nothing above 4 kHz folds back as aliasing.
// 3. Each set of taps is scaled to sum to exactly 1, so a constant input stays that constant.
// 4. Input outside the clip counts as silence; results are rounded to the nearest integer and
//    held inside the 16-bit range.
//
// Kept rather than libsoxr (Debian's libsoxr-dev 0.1.3), because the spoken answers must come out
// the same sample for sample on every run and machine, so that a saved sound equals what was
// played and stays equal between runs: libsoxr dithers its 16-bit output from a clock seed by
// default (a 3 s clip gave another result in each of five runs), and without dither its
// single-precision engine still differs with the processor's SIMD (SOXR_USE_SIMD=0 gave other
// samples on the same machine). Its samples also differ from these in nearly every place, so
// moving would change the sound of every spoken answer. The filter above is flat to 3 kHz and
// at -6 dB at 3.6 kHz, with more than 89 dB against aliasing: ample for speech at 8000 Hz.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vardoke::speech {

class Resampler {
 public:
  // Throws std::invalid_argument unless both rates are positive.
  Resampler(int inputRateHz, int outputRateHz);

  // The whole clip at the output rate: OutputLength(input.size()) samples.
  std::vector<std::int16_t> Convert(std::span<const std::int16_t> input) const;

  // Output samples that fall inside an input of `inputSamples` samples: ceil(inputSamples*L/M).
  std::size_t OutputLength(std::size_t inputSamples) const;

 private:
  std::size_t up_ = 1;    // L
  std::size_t down_ = 1;  // M
  std::size_t tapsPerPhase_ = 0;
  std::ptrdiff_t firstTap_ = 0;  // input offset of the first tap from floor(n * M / L)
  std::vector<double> taps_;     // L phases of tapsPerPhase_ taps each
};

}  // namespace vardoke::speech
