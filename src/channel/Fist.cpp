#include "channel/Fist.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "channel/Random.h"
#include "render/MorseTable.h"

namespace vardoke::channel {
namespace {

constexpr std::int32_t kBufferSamples = render::kPlaybackBufferBytes / 2;
constexpr double kChirpSeconds = 0.012;  // time constant of the chirp's settling [s]
constexpr double kSampleRate = render::ToneSynthesizer::kSampleRate;

struct Element {
  bool tone = false;
  std::int32_t samples = 0;
};

// At most six elements with their gaps, the word space and the closing gap.
struct Elements {
  std::array<Element, 16> items{};
  std::size_t count = 0;
  void Add(bool tone, std::int32_t samples) { items[count++] = {tone, samples}; }
};

// Item 1 and 2 of the header. Draws exactly one Gaussian number per element, so the clicks'
// phases drawn after it are the same whether or not the lengths were asked for alone.
Elements Lengths(const render::MorseTiming& timing, const FistSettings& fist, Random& random,
                 unsigned char character) {
  const double dot = timing.DotSamples;
  const double spread = std::clamp(fist.timingSpreadPercent, 0.0, kWidestFistSpreadPercent) / 100;
  const double springSpread = fist.key == FistKey::kBug ? spread / 5 : spread;
  const double dash =
      3 * dot * (1 + std::clamp(fist.dahStretchPercent, 0.0, kLongestDahStretchPercent) / 100);
  auto length = [&random](double nominal, double s) {
    const double factor = std::clamp(1 + s * random.Gaussian(), 0.5, 1.8);
    return static_cast<std::int32_t>(std::llround(nominal * factor));
  };
  Elements elements;
  if (character >= render::kMorseFirstCode && character <= render::kMorseLastCode) {
    for (const char symbol : timing.Codes(character)) {
      switch (symbol) {
        case '-':
          elements.Add(true, length(dash, spread));
          elements.Add(false, length(dot, spread));
          break;
        case '.':
          elements.Add(true, length(dot, springSpread));
          elements.Add(false, length(dot, springSpread));
          break;
        default:  // the word space
          elements.Add(false, length(3 * dot, spread));
          break;
      }
    }
  }
  const std::int32_t stretch =
      character == ' ' ? timing.WordSpaceExtraSamples : timing.CharacterGapExtraSamples;
  elements.Add(false, length((timing.ExtraSpacing + 2) * dot + stretch, spread));

  std::int64_t total = 0;
  for (std::size_t i = 0; i < elements.count; ++i) {
    total += elements.items[i].samples;
  }
  if (total > kBufferSamples) {
    for (std::size_t i = 0; i < elements.count; ++i) {
      elements.items[i].samples = static_cast<std::int32_t>(elements.items[i].samples *
                                                            std::int64_t{kBufferSamples} / total);
    }
  }
  return elements;
}

// Item 3 of the header: one element with chirp or clicks.
void AppendKeyedTone(const render::ToneSynthesizer& synth, const FistSettings& fist, Random& random,
                     std::int16_t* buffer, std::int32_t& position, std::int32_t count) {
  const std::int16_t* table = synth.SineTable();
  const double startPhase = fist.clicks ? random.Uniform() : 0.0;
  if (table == nullptr || count <= 0) {
    std::fill_n(buffer + position, std::max(count, 0), std::int16_t{0});
    position += std::max(count, 0);
    return;
  }
  constexpr double kEntries = render::ToneSynthesizer::kSineTableEntries;
  const double pitch =
      static_cast<double>(synth.ToneFrequency()) / kSampleRate;  // [periods/sample]
  const double settle = std::exp(-1 / (kChirpSeconds * kSampleRate));
  double swing = std::clamp(fist.chirpHz, 0.0, kWidestChirpHz) / kSampleRate;
  double phase = startPhase;
  for (std::int32_t i = 1; i <= count; ++i) {
    const auto index = static_cast<std::int32_t>(phase * kEntries) &
                       (render::ToneSynthesizer::kSineTableEntries - 1);
    std::int32_t a = table[index];
    if (!fist.clicks) {
      a = render::ShapedSample(a, i, count);
    }
    buffer[position + i - 1] = static_cast<std::int16_t>(a);
    phase += pitch + swing;
    phase -= std::floor(phase);
    swing *= settle;
  }
  position += count;
}

}  // namespace

std::uint64_t FistCharacterKey(std::uint64_t seed, std::size_t position) {
  return StreamKey(seed, StreamPart::kFist, position);
}

std::int32_t RenderFistCharacter(render::ToneSynthesizer& synth, const render::MorseTiming& timing,
                                 const FistSettings& fist, std::uint64_t key, std::int16_t* buffer,
                                 unsigned char character) {
  if (fist.IsMachine()) {
    return render::RenderCharacter(synth, timing, buffer, character);
  }
  Random random(key);
  const Elements elements = Lengths(timing, fist, random, character);
  const bool ownTone = fist.chirpHz > 0 || fist.clicks;
  std::int32_t position = 0;
  for (std::size_t i = 0; i < elements.count; ++i) {
    const Element& element = elements.items[i];
    if (!element.tone) {
      synth.AppendSilence(buffer, position, element.samples);
    } else if (ownTone) {
      AppendKeyedTone(synth, fist, random, buffer, position, element.samples);
    } else {
      synth.AppendTone(buffer, position, element.samples);
    }
  }
  return position * 2;
}

std::int32_t FistCharacterSamples(const render::MorseTiming& timing, const FistSettings& fist,
                                  std::uint64_t key, unsigned char character) {
  // Without a spread every length is its nominal one, as RenderCharacter writes it.
  Random random(key);
  const Elements elements = Lengths(timing, fist, random, character);
  std::int32_t total = 0;
  for (std::size_t i = 0; i < elements.count; ++i) {
    total += elements.items[i].samples;
  }
  return total;
}

}  // namespace vardoke::channel
