#pragma once
// The tone synthesizer: soft-edged sine tones and silences at 8000 samples per second, signed
// 16-bit, mono. One object holds the whole state (sine table, phase, pitch, level); the main
// window owns one.

#include <cstdint>

namespace vardoke::render {

// One attenuation step of the tone's edges: a x 8 / 9, truncated toward zero (100 -> 88,
// -100 -> -88). Samples are widened to 32 bits first, so the product cannot overflow.
constexpr std::int32_t AttenuationStep(std::int32_t a) {
  return a * 8 / 9;
}

class ToneSynthesizer {
 public:
  static constexpr std::int32_t kSampleRate = 8000;         // [samples/s]
  static constexpr std::int32_t kSineTableEntries = 32768;  // one period
  static constexpr std::int32_t kPhaseBits = 30;            // 2^30 is one period
  static constexpr std::int32_t kEdgeSamples = 32;          // reach of lead-in and tail

  ToneSynthesizer();
  ~ToneSynthesizer();
  ToneSynthesizer(const ToneSynthesizer&) = delete;
  ToneSynthesizer& operator=(const ToneSynthesizer&) = delete;

  // Takes the sine table's memory (and whatever else the synthesizer needs, once, so that no
  // tone ever allocates). False, with nothing held, when the memory cannot be had.
  bool AcquireSineTable();
  void ReleaseSineTable();
  bool HasSineTable() const;

  // Fills the sine table from VolumeLevel (a level outside 0..8 is taken as the nearer end).
  // Does nothing while no table is held, or when the table already holds that level.
  void BuildSineTable();
  // Writes `count` shaped tone samples at buffer[position] onward and advances position. Every
  // call is one complete tone starting at phase 0. count <= 0 writes nothing. While no sine
  // table is held the tone is written as silence of the same length.
  void AppendTone(std::int16_t* buffer, std::int32_t& position, std::int32_t count);
  // Writes `count` zero samples at buffer[position] onward and advances position.
  void AppendSilence(std::int16_t* buffer, std::int32_t& position, std::int32_t count);

  long double ToneFrequency() const { return toneFrequency_; }  // [Hz]
  void SetToneFrequency(long double hz) { toneFrequency_ = hz; }
  std::int32_t VolumeLevel() const { return volumeLevel_; }  // eighths of full scale, 0..8
  void SetVolumeLevel(std::int32_t level) { volumeLevel_ = level; }

  const std::int16_t* SineTable() const { return sineTable_; }
  std::int32_t PhaseAccumulator() const { return phaseAccumulator_; }

 private:
  std::int16_t* sineTable_ = nullptr;
  std::int32_t phaseAccumulator_ = 0;
  long double toneFrequency_ = 0;
  std::int32_t volumeLevel_ = 0;
  std::int32_t tableLevel_ = -1;  // the level the held table was built for; -1: none held
  struct Cache;
  Cache* cache_ = nullptr;  // optional speed-up state, owned
};

// Sample i (1-based) of a tone `count` samples long, whose unshaped value is `a`: within
// kEdgeSamples of an end it takes one AttenuationStep for each sample it lies nearer that end
// (the steps of both ends in a tone shorter than two edges).
constexpr std::int32_t ShapedSample(std::int32_t a, std::int32_t i, std::int32_t count) {
  constexpr std::int32_t kEdge = ToneSynthesizer::kEdgeSamples;
  std::int32_t steps = 0;
  if (i < kEdge) {
    steps += kEdge + 1 - i;
  }
  if (i > count - kEdge) {
    steps += i - count + kEdge + 1;
  }
  for (; steps > 0 && a != 0; --steps) {
    a = AttenuationStep(a);
  }
  return a;
}

}  // namespace vardoke::render
