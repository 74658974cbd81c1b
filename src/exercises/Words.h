#pragma once
// Common words, most common first, for a test of words and for the word course. A word test
// sends words drawn at random from the most common N of a language's list, each followed by a
// space, in the form of every other test text (text/TestTextGenerator.h). The word course takes
// only the words made of characters that a Koch lesson has, in order of frequency, so that it
// follows the character course. All text is Windows-1251 bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/TestTextGenerator.h"

namespace vardoke::exercises {

enum class Language : std::int32_t { English = 0, Russian = 1 };

// The names the command line and the records use: "en", "ru".
std::string_view LanguageName(Language language);
std::optional<Language> LanguageFromName(std::string_view name);

// A word list's data (UTF-8 lines "word<TAB>count", most common first): the words as
// Windows-1251 capitals. DataError for a repeated word or one with a character the Morse
// table cannot sound.
std::vector<std::string> ParseWordList(std::string_view utf8);

// The built-in list of a language, most common first.
const std::vector<std::string>& CommonWords(Language language);

// The words among the `mostCommon` most common (all of them when 0 or more than the list has)
// whose every character is one of `characters`, most common first.
std::vector<std::string_view> WordsOfCharacters(const std::vector<std::string>& words,
                                                std::string_view characters,
                                                std::int32_t mostCommon);

// "Слова: в уроке нет ни одного слова!" in Windows-1251: the word course's lesson has no word.
extern const std::string kNoWordsStatusText;

struct WordTestInputs {
  Language language = Language::English;
  std::int32_t mostCommon = 100;     // draw from the most common N words; 0: the whole list
  std::string wordCountText = "10";  // the group-count control's text: the number of words
  bool preamble = false;
  // For the word course: the characters of the trainee's Koch lesson (Windows-1251); empty for
  // no restriction.
  std::string lessonCharacters;
};

// Replaces TestText with words drawn uniformly from the inputs' pool, each followed by a space,
// and the closing space, and sets TextPos as text::GenerateTestText does. A word count of 0 or
// less gives an empty text; so does a lesson without a word, for which the status text is
// returned. `lines` tells where the one line of words lies.
std::optional<std::string> GenerateWordTestText(const WordTestInputs& in,
                                                text::RandomSource& random, std::string& TestText,
                                                std::int32_t& TextPos, text::TestTextLines& lines);

}  // namespace vardoke::exercises
