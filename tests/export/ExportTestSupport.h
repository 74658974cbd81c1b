#pragma once
// Helpers of the export tests: a private temporary folder, an audio file read back through
// libsndfile, and the samples the trainer queues for a test, character by character.

#include <cstdint>
#include <string>
#include <vector>

#include "render/CharacterRenderer.h"

namespace vardoke::exporting::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

struct Sound {
  bool opened = false;
  int sampleRate = 0;
  int channels = 0;
  int majorFormat = 0;  // SF_FORMAT_TYPEMASK part
  std::vector<std::int16_t> samples;
};
Sound ReadSound(const std::string& path);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// The samples the playback engine writes for characters 1 .. count of text, each through its
// own RenderCharacter call, with a synthesizer set up as the window sets its own.
std::vector<std::int16_t> PlayedSamples(const std::string& text, std::size_t count,
                                        const render::MorseTiming& timing, long double hz,
                                        std::int32_t level);

// Reads Morse back from samples rendered at `timing`: tones and gaps measured in units,
// characters looked up among `alphabet` by the timing's codes (the Morse codes of several
// alphabets overlap), a word gap written as one space. Unknown codes come back as '?'.
std::string DecodeMorse(const std::vector<std::int16_t>& samples, const render::MorseTiming& timing,
                        const std::string& alphabet);
// The same from a tone of toneHz heard in noise (through the band): what it decodes, with '?'
// for a code it does not know.
std::string DecodeMorseInNoise(const std::vector<std::int16_t>& samples,
                               const render::MorseTiming& timing, const std::string& alphabet,
                               double toneHz);

}  // namespace vardoke::exporting::test
