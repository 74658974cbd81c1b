#include "ExportTestSupport.h"

#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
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

// 1. Find the tones: runs of nonzero samples; a zero run shorter than half a unit inside a tone
//    is a zero crossing of the sine, not a gap.
// 2. A tone of about 1 unit is a dot, of about 3 a dash.
// 3. A gap shorter than 2 units separates elements; one longer than halfway between a
//    character gap (3 + spacing) and a word gap (8 + 2 x spacing) separates words; anything
//    between separates characters.
std::string DecodeMorse(const std::vector<std::int16_t>& samples, const render::MorseTiming& timing,
                        const std::string& alphabet) {
  const std::int64_t unit = timing.DotSamples;
  const std::int64_t wordGap = (3 + timing.ExtraSpacing + 8 + 2 * timing.ExtraSpacing) * unit / 2;
  struct Tone {
    std::int64_t begin, end;
  };
  std::vector<Tone> tones;
  const auto n = static_cast<std::int64_t>(samples.size());
  for (std::int64_t i = 0; i < n;) {
    if (samples[static_cast<std::size_t>(i)] == 0) {
      ++i;
      continue;
    }
    Tone tone{i, i};
    std::int64_t lastNonzero = i;
    for (; i < n && i - lastNonzero < unit / 2; ++i) {
      if (samples[static_cast<std::size_t>(i)] != 0) {
        lastNonzero = i;
      }
    }
    tone.end = lastNonzero + 1;
    tones.push_back(tone);
  }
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

}  // namespace vardoke::exporting::test
