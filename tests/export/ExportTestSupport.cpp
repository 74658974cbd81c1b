#include "ExportTestSupport.h"

#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "render/MorseTable.h"
#include "render/ToneSynthesizer.h"

namespace vardoke::exporting::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "vardoke-export-XXXXXX").string();
  if (::mkdtemp(pattern.data()) != nullptr) {
    path_ = pattern;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Sound ReadSound(const std::string& path) {
  Sound sound;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    return sound;
  }
  sound.opened = true;
  sound.sampleRate = info.samplerate;
  sound.channels = info.channels;
  sound.majorFormat = info.format & SF_FORMAT_TYPEMASK;
  std::int16_t block[4096];
  for (sf_count_t n; (n = sf_read_short(file, block, 4096)) > 0;) {
    sound.samples.insert(sound.samples.end(), block, block + n);
  }
  sf_close(file);
  return sound;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::int16_t> PlayedSamples(const std::string& text, std::size_t count,
                                        const render::MorseTiming& timing, long double hz,
                                        std::int32_t level) {
  render::ToneSynthesizer synth;
  if (!synth.AcquireSineTable()) {
    return {};
  }
  synth.SetToneFrequency(hz);
  synth.SetVolumeLevel(level);
  synth.BuildSineTable();
  std::vector<std::int16_t> all;
  std::vector<std::int16_t> buffer(render::kPlaybackBufferBytes / 2);
  for (std::size_t k = 0; k < count; ++k) {
    const std::int32_t bytes =
        render::RenderCharacter(synth, timing, buffer.data(), static_cast<unsigned char>(text[k]));
    all.insert(all.end(), buffer.begin(), buffer.begin() + bytes / 2);
  }
  return all;
}

namespace {

struct Tone {
  std::int64_t begin, end;
};

// Characters and word gaps from the tones, by their lengths in units:
// 1. A tone of about 1 unit is a dot, of about 3 a dash.
// 2. A gap shorter than 2 units separates elements; one longer than halfway between a
//    character gap (3 + spacing) and a word gap (8 + 2 x spacing) separates words; anything
//    between separates characters.
std::string DecodeTones(const std::vector<Tone>& tones, const render::MorseTiming& timing,
                        const std::string& alphabet) {
  const std::int64_t unit = timing.DotSamples;
  const std::int64_t wordGap = (3 + timing.ExtraSpacing + 8 + 2 * timing.ExtraSpacing) * unit / 2;
  auto lookup = [&](const std::string& code) {
    for (const char c : alphabet) {
      if (timing.Codes(static_cast<unsigned char>(c)) == code) {
        return c;
      }
    }
    return '?';
  };
  std::string text;
  std::string code;
  for (std::size_t k = 0; k < tones.size(); ++k) {
    code += tones[k].end - tones[k].begin > 2 * unit ? '-' : '.';
    const bool last = k + 1 == tones.size();
    const std::int64_t gap = last ? 0 : tones[k + 1].begin - tones[k].end;
    if (last || gap >= 2 * unit) {
      text += lookup(code);
      code.clear();
      if (!last && gap > wordGap) {
        text += ' ';
      }
    }
  }
  return text;
}

// The runs of samples for which `on` holds, a run of `off` shorter than half a unit inside one
// taken as part of it.
template <typename On>
std::vector<Tone> Runs(std::int64_t n, std::int64_t unit, On on) {
  std::vector<Tone> tones;
  for (std::int64_t i = 0; i < n;) {
    if (!on(i)) {
      ++i;
      continue;
    }
    Tone tone{i, i};
    std::int64_t lastOn = i;
    for (; i < n && i - lastOn < unit / 2; ++i) {
      if (on(i)) {
        lastOn = i;
      }
    }
    tone.end = lastOn + 1;
    tones.push_back(tone);
  }
  return tones;
}

}  // namespace

// The tones are the runs of nonzero samples: a zero run shorter than half a unit inside a tone
// is a zero crossing of the sine, not a gap.
std::string DecodeMorse(const std::vector<std::int16_t>& samples, const render::MorseTiming& timing,
                        const std::string& alphabet) {
  return DecodeTones(
      Runs(static_cast<std::int64_t>(samples.size()), timing.DotSamples,
           [&samples](std::int64_t i) { return samples[static_cast<std::size_t>(i)] != 0; }),
      timing, alphabet);
}

// A receiver of the kind an operator's ear is: the signal is mixed down from toneHz to 0 Hz and
// its magnitude averaged over half a unit (a filter a few tens of hertz wide at usual speeds).
// The key is down where the magnitude is above halfway between its quiet level and its keyed
// level, read from the whole recording as its 20th and 80th percentiles (the key is down for
// about half the time of a test). A key-down shorter than a third of a unit is a noise spike.
std::string DecodeMorseInNoise(const std::vector<std::int16_t>& samples,
                               const render::MorseTiming& timing, const std::string& alphabet,
                               double toneHz) {
  const auto n = static_cast<std::int64_t>(samples.size());
  const std::int64_t unit = timing.DotSamples;
  const std::int64_t window = std::max<std::int64_t>(1, unit / 2);
  const double step = 2 * 3.14159265358979323846 * toneHz / render::ToneSynthesizer::kSampleRate;
  std::vector<double> i(static_cast<std::size_t>(n) + 1), q(static_cast<std::size_t>(n) + 1);
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const double x = samples[k];
    const double phase = step * static_cast<double>(k);
    i[k + 1] = i[k] + x * std::cos(phase);
    q[k + 1] = q[k] + x * std::sin(phase);
  }
  // The window centred on each sample.
  std::vector<double> magnitude(static_cast<std::size_t>(n));
  for (std::int64_t k = 0; k < n; ++k) {
    const auto from = static_cast<std::size_t>(std::max<std::int64_t>(0, k - window / 2));
    const auto to = static_cast<std::size_t>(std::min(n, k - window / 2 + window));
    magnitude[static_cast<std::size_t>(k)] = std::hypot(i[to] - i[from], q[to] - q[from]);
  }
  if (n == 0) {
    return {};
  }
  std::vector<double> sorted = magnitude;
  auto percentile = [&sorted](double p) {
    const auto at = static_cast<std::ptrdiff_t>(p * static_cast<double>(sorted.size() - 1));
    std::nth_element(sorted.begin(), sorted.begin() + at, sorted.end());
    return sorted[static_cast<std::size_t>(at)];
  };
  const double threshold = (percentile(0.2) + percentile(0.8)) / 2;
  std::vector<Tone> tones = Runs(
      n, unit, [&](std::int64_t k) { return magnitude[static_cast<std::size_t>(k)] > threshold; });
  std::erase_if(tones, [unit](const Tone& t) { return 3 * (t.end - t.begin) < unit; });
  return DecodeTones(tones, timing, alphabet);
}

}  // namespace vardoke::exporting::test
