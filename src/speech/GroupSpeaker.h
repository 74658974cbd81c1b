#pragma once
// The voice that says a group once it has been sent: espeak-ng, one character's name at a time,
// as 8000 Hz 16-bit mono samples.
//
// 1. espeak-ng keeps its state in the process and does not survive being shut down and loaded
//    again, so it is loaded once, at the first successful Get(), and stays until the process
//    ends.
// 2. espeak-ng carries state from one utterance into the next: the same letter said twice in a
//    row comes out a few samples apart. So when the voice is loaded every name of every
//    character is said once, in a fixed order, and kept as samples; a group is built from those
//    clips alone. The same group always gives the same samples, in the trainer and in an export
//    alike, whatever was said before.
// 3. Each clip is converted to 8000 Hz and trimmed of the silence that espeak-ng puts around an
//    utterance; a group is its characters' clips with a fixed gap between them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "speech/Spelling.h"

namespace vardoke::speech {

inline constexpr int kSpeechSampleRate = 8000;
// Silence between two characters of a group, and kept at either end of a character's clip.
inline constexpr std::size_t kLetterGapSamples = 960;  // 120 ms
inline constexpr std::size_t kClipMarginSamples = 40;  // 5 ms

// The voice cannot be had: espeak-ng's data folder, a file of it or a voice is missing. The
// message says which.
class SpeechUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GroupSpeaker {
 public:
  // The process's voice, loaded at the first successful call from `dataDir` (empty: espeak-ng's
  // own data folder); later calls return it whatever folder they name. Throws
  // SpeechUnavailable when it cannot be loaded; a later call tries again. Safe to call from
  // any thread.
  static const GroupSpeaker& Get(const std::string& dataDir = {});

  // espeak-ng's data folder: the one the voice was loaded from, or else the one it would be
  // loaded from by default.
  static std::string DataFolder();

  // The spoken group, Windows-1251 text; characters without a spoken name (see SpellingOf) are
  // passed over. Empty when nothing in the group has a name.
  std::vector<std::int16_t> Say(std::string_view group, SpellingLanguage language) const;

  // The same, appended to `samples`.
  void AppendSaid(std::string_view group, SpellingLanguage language,
                  std::vector<std::int16_t>& samples) const;

  GroupSpeaker(const GroupSpeaker&) = delete;
  GroupSpeaker& operator=(const GroupSpeaker&) = delete;
  ~GroupSpeaker();

 private:
  GroupSpeaker();
  const std::vector<std::int16_t>* ClipOf(unsigned char character, SpellingLanguage language) const;

  struct Clips;
  std::unique_ptr<Clips> clips_;
};

}  // namespace vardoke::speech
