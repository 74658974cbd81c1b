// Tone synthesis.
//
// A tone of `count` samples is, for i = 1..count:
//   1. a := SineTable[phase >> 15], phase starting at 0 for every tone;
//   2. i < 32: a goes through 33 - i attenuation steps (lead-in);
//   3. i > count - 32: a goes through i - count + 33 more steps (tail; a short tone gets both);
//   4. the sample is a; phase := (phase + step) mod 2^30.
// The phase step is ToneFrequency x 2^30 / 8000, rounded to nearest, halves to even.
//
// Because every tone starts at phase 0, a tone depends only on (count, step, sine table). The
// renderer asks for the same two lengths (dot and dash) over and over, so the last tones
// rendered are kept and copied on a repeat. The cache lives in memory taken by
// AcquireSineTable and is emptied whenever the sine table is rebuilt; tones longer than a slot
// are rendered straight into the caller's buffer. The step of the last frequency is kept too.

#include "render/ToneSynthesizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

namespace vardoke::render {
namespace {

constexpr std::uint32_t kPhasePeriod = std::uint32_t{1} << ToneSynthesizer::kPhaseBits;
constexpr std::uint32_t kPhaseMask = kPhasePeriod - 1;
constexpr int kIndexShift = ToneSynthesizer::kPhaseBits - 15;  // 2^15 table entries
constexpr std::int32_t kEdge = ToneSynthesizer::kEdgeSamples;
constexpr std::int32_t kMaxLevel = 8;

// The longest tone the trainer sends: a dash at 5 wpm (3 units of 1920 samples).
constexpr std::int32_t kCachedToneSamples = 3 * 1920;
constexpr std::size_t kCacheSlots = 2;  // dot and dash

// Only the step modulo one period matters, since the phase is reduced after every sample;
// reducing it here keeps the integer arithmetic defined for any frequency.
std::uint32_t PhaseStep(long double hz) {
  const long double exact = hz * static_cast<long double>(kPhasePeriod) /
                            static_cast<long double>(ToneSynthesizer::kSampleRate);
  if (!std::isfinite(exact)) {
    return 0;
  }
  long double step = std::fmod(std::nearbyint(exact), static_cast<long double>(kPhasePeriod));
  if (step < 0) {
    step += static_cast<long double>(kPhasePeriod);
  }
  return static_cast<std::uint32_t>(step) & kPhaseMask;
}

std::uint32_t PhaseAfter(std::int32_t count, std::uint32_t step) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(count) * step) & kPhaseMask;
}

// Writes one complete tone to out[0..count) and returns the phase after its last sample.
std::uint32_t RenderTone(const std::int16_t* table, std::uint32_t step, std::int32_t count,
                         std::int16_t* out) {
  // Samples i in [kEdge, count - kEdge] (1-based) are unshaped.
  const std::int32_t middleLast = count - kEdge;
  std::uint32_t phase = 0;
  std::int32_t i = 1;
  while (i <= count) {
    if (i >= kEdge && i <= middleLast) {
      for (; i <= middleLast; ++i) {
        out[i - 1] = table[phase >> kIndexShift];
        phase = (phase + step) & kPhaseMask;
      }
      continue;
    }
    out[i - 1] = static_cast<std::int16_t>(ShapedSample(table[phase >> kIndexShift], i, count));
    phase = (phase + step) & kPhaseMask;
    ++i;
  }
  return phase;
}

}  // namespace

struct ToneSynthesizer::Cache {
  struct Slot {
    std::int32_t count = 0;  // 0: empty
    std::uint32_t step = 0;
    std::uint32_t endPhase = 0;
    std::uint64_t lastUse = 0;
    std::array<std::int16_t, kCachedToneSamples> samples;
  };
  std::array<Slot, kCacheSlots> slots{};
  std::uint64_t uses = 0;
  // The step of the last frequency seen: rounding an extended-precision value costs more than
  // copying a whole dot, and the frequency rarely changes.
  long double stepHz = 0;
  std::uint32_t step = 0;  // PhaseStep(stepHz)

  std::uint32_t StepFor(long double hz) {
    if (hz != stepHz) {
      step = PhaseStep(hz);
      stepHz = hz;
    }
    return step;
  }

  void Clear() {
    for (Slot& slot : slots) {
      slot.count = 0;
    }
  }
};

ToneSynthesizer::ToneSynthesizer() = default;

ToneSynthesizer::~ToneSynthesizer() {
  ReleaseSineTable();
}

bool ToneSynthesizer::AcquireSineTable() {
  if (sineTable_ != nullptr) {
    return true;
  }
  auto* table = new (std::nothrow) std::int16_t[kSineTableEntries]();
  auto* cache = new (std::nothrow) Cache;
  if (table == nullptr || cache == nullptr) {
    delete[] table;
    delete cache;
    return false;
  }
  sineTable_ = table;
  cache_ = cache;
  tableLevel_ = 0;  // zero-initialised: the table of level 0
  return true;
}

void ToneSynthesizer::ReleaseSineTable() {
  delete[] sineTable_;
  sineTable_ = nullptr;
  tableLevel_ = -1;
  delete cache_;
  cache_ = nullptr;
}

bool ToneSynthesizer::HasSineTable() const {
  return sineTable_ != nullptr;
}

void ToneSynthesizer::BuildSineTable() {
  if (sineTable_ == nullptr) {
    return;
  }
  const std::int32_t level = std::clamp(volumeLevel_, std::int32_t{0}, kMaxLevel);
  if (level == tableLevel_) {
    return;  // the table already holds this level
  }
  if (level == 0) {
    std::memset(sineTable_, 0, kSineTableEntries * sizeof(std::int16_t));
  } else {
    // Double precision gives exactly the table that extended precision gives: apart from the
    // two exact halves at level 4 (which round to even either way), no value lies within
    // 7e-6 of a half. It takes a tenth of the time.
    const double amplitude = static_cast<double>(level) / kMaxLevel * 32767.0;
    const double radiansPerEntry = 2 * std::numbers::pi / kSineTableEntries;
    for (std::int32_t i = 0; i < kSineTableEntries; ++i) {
      const double value = std::sin(static_cast<double>(i) * radiansPerEntry) * amplitude;
      // The default rounding mode rounds exact halves to even.
      sineTable_[i] = static_cast<std::int16_t>(std::nearbyint(value));
    }
  }
  tableLevel_ = level;
  if (cache_ != nullptr) {
    cache_->Clear();
  }
}

void ToneSynthesizer::AppendTone(std::int16_t* buffer, std::int32_t& position, std::int32_t count) {
  phaseAccumulator_ = 0;
  const std::uint32_t step =
      cache_ != nullptr ? cache_->StepFor(toneFrequency_) : PhaseStep(toneFrequency_);
  if (count <= 0) {
    return;
  }
  std::int16_t* out = buffer + position;
  std::uint32_t endPhase = 0;
  if (sineTable_ == nullptr) {
    std::memset(out, 0, static_cast<std::size_t>(count) * sizeof(std::int16_t));
    endPhase = PhaseAfter(count, step);
  } else if (cache_ != nullptr && count <= kCachedToneSamples) {
    Cache::Slot* slot = nullptr;
    for (Cache::Slot& candidate : cache_->slots) {
      if (candidate.count == count && candidate.step == step) {
        slot = &candidate;
        break;
      }
    }
    if (slot == nullptr) {
      slot = &*std::min_element(
          cache_->slots.begin(), cache_->slots.end(),
          [](const Cache::Slot& a, const Cache::Slot& b) { return a.lastUse < b.lastUse; });
      slot->endPhase = RenderTone(sineTable_, step, count, slot->samples.data());
      slot->count = count;
      slot->step = step;
    }
    slot->lastUse = ++cache_->uses;
    std::memcpy(out, slot->samples.data(), static_cast<std::size_t>(count) * sizeof(std::int16_t));
    endPhase = slot->endPhase;
  } else {
    endPhase = RenderTone(sineTable_, step, count, out);
  }
  phaseAccumulator_ = static_cast<std::int32_t>(endPhase);
  position += count;
}

void ToneSynthesizer::AppendSilence(std::int16_t* buffer, std::int32_t& position,
                                    std::int32_t count) {
  if (count <= 0) {
    return;
  }
  std::memset(buffer + position, 0, static_cast<std::size_t>(count) * sizeof(std::int16_t));
  position += count;
}

}  // namespace vardoke::render
