#include "exercises/Words.h"

#include <array>
#include <unordered_set>

#include "exercises/DataFile.h"
#include "render/MorseTable.h"
#include "text/Cp1251.h"

namespace vardoke::exercises {
namespace {

constexpr char kSeparator = ' ';

}  // namespace

const std::string kNoWordsStatusText =
    *text::Utf8ToCp1251("Слова: в уроке нет ни одного слова!", text::kUnmappableByte);

std::string_view LanguageName(Language language) {
  return language == Language::Russian ? "ru" : "en";
}

std::optional<Language> LanguageFromName(std::string_view name) {
  if (name == "en") {
    return Language::English;
  }
  if (name == "ru") {
    return Language::Russian;
  }
  return std::nullopt;
}

std::vector<std::string> ParseWordList(std::string_view utf8) {
  std::vector<std::string> words;
  std::unordered_set<std::string> seen;
  for (const std::string& line : ContentLines(utf8)) {
    std::string word = ToCp1251(line.substr(0, line.find('\t')), "a word list");
    text::UpperCase1251(word);
    for (const char c : word) {
      if (c == ' ' || render::MorseCodeFor(static_cast<unsigned char>(c)).empty()) {
        throw DataError("a word with a character without a Morse code: " + line);
      }
    }
    if (word.empty() || !seen.insert(word).second) {
      throw DataError("a word listed twice: " + line);
    }
    words.push_back(std::move(word));
  }
  return words;
}

const std::vector<std::string>& CommonWords(Language language) {
  static const std::array<std::vector<std::string>, 2> lists = {ParseWordList(data::kWordsEnglish),
                                                                ParseWordList(data::kWordsRussian)};
  return lists[language == Language::Russian ? 1 : 0];
}

std::vector<std::string_view> WordsOfCharacters(const std::vector<std::string>& words,
                                                std::string_view characters,
                                                std::int32_t mostCommon) {
  std::array<bool, 256> allowed{};
  for (const char c : characters) {
    allowed[static_cast<unsigned char>(c)] = true;
  }
  const std::size_t count = mostCommon <= 0 || static_cast<std::size_t>(mostCommon) > words.size()
                                ? words.size()
                                : static_cast<std::size_t>(mostCommon);
  std::vector<std::string_view> pool;
  for (std::size_t i = 0; i < count; ++i) {
    bool fits = true;
    for (const char c : words[i]) {
      fits = fits && allowed[static_cast<unsigned char>(c)];
    }
    if (fits) {
      pool.push_back(words[i]);
    }
  }
  return pool;
}

std::optional<std::string> GenerateWordTestText(const WordTestInputs& in,
                                                text::RandomSource& random, std::string& TestText,
                                                std::int32_t& TextPos, text::TestTextLines& lines) {
  std::string().swap(TestText);
  lines = text::TestTextLines();
  const std::int32_t count = text::ParseGroupCount(in.wordCountText);
  if (count <= 0) {
    return std::nullopt;
  }
  const std::vector<std::string>& words = CommonWords(in.language);
  std::vector<std::string_view> pool;
  if (in.lessonCharacters.empty()) {
    const std::size_t n =
        in.mostCommon <= 0 || static_cast<std::size_t>(in.mostCommon) > words.size()
            ? words.size()
            : static_cast<std::size_t>(in.mostCommon);
    pool.assign(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(n));
  } else {
    pool = WordsOfCharacters(words, in.lessonCharacters, in.mostCommon);
  }
  if (pool.empty()) {
    return kNoWordsStatusText;
  }
  for (std::int32_t k = 0; k < count; ++k) {
    TestText +=
        pool[static_cast<std::size_t>(random.RandomIndex(static_cast<std::int32_t>(pool.size())))];
    TestText += kSeparator;
  }
  text::CompleteTestText(in.preamble, TestText, TextPos);
  lines.preambleBytes = in.preamble ? text::kPreamble.size() : 0;
  lines.lineEnds.push_back(TestText.size() - (in.preamble ? 3 : 2));
  return std::nullopt;
}

}  // namespace vardoke::exercises
