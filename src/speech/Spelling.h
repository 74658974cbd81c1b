#pragma once
// What the voice says for one character of a test: the name of the letter, digit or sign, and
// the espeak-ng voice that says it.

#include <optional>
#include <string_view>

namespace vardoke::speech {

// The language in which Latin letters, digits and signs are named. Russian letters are always
// named by the Russian voice.
enum class SpellingLanguage { Russian, English };

enum class Voice { Russian, English };

// espeak-ng's name of the voice.
std::string_view VoiceName(Voice voice);

struct Spelling {
  Voice voice;
  std::string_view text;  // UTF-8, one word or a few
};

// The spoken name of a Windows-1251 character of the test text; std::nullopt for the space and
// for every character that has no Morse code.
std::optional<Spelling> SpellingOf(unsigned char character, SpellingLanguage language);

}  // namespace vardoke::speech
