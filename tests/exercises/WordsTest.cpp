#include "exercises/Words.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "course/KochCourse.h"
#include "exercises/DataFile.h"
#include "render/MorseTable.h"
#include "text/Cp1251.h"

namespace vardoke::exercises {
namespace {

std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;) {
    words.push_back(w);
  }
  return words;
}

TEST(WordsTest, BuiltInListsAreLongUniqueAndSoundable) {
  for (const auto& [language, first, last] :
       {std::tuple{Language::English, 'A', 'Z'}, std::tuple{Language::Russian, '\xC0', '\xDF'}}) {
    const std::vector<std::string>& words = CommonWords(language);
    EXPECT_GE(words.size(), 1000u);
    EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), words.size());
    for (const std::string& w : words) {
      for (const char c : w) {
        const auto u = static_cast<unsigned char>(c);
        ASSERT_TRUE(u >= static_cast<unsigned char>(first) && u <= static_cast<unsigned char>(last))
            << text::Cp1251ToUtf8(w);
        ASSERT_FALSE(render::MorseCodeFor(u).empty());
      }
    }
  }
  EXPECT_EQ(CommonWords(Language::English).front(), "THE");
  EXPECT_EQ(text::Cp1251ToUtf8(CommonWords(Language::Russian).front()), "НЕ");
}

TEST(WordsTest, ListsWithARepeatOrAnUnsoundableWordAreRefused) {
  for (const char* data : {"the\t9\nand\t8\nThe\t1\n", "don't\t3\n", "ёж\t2\n", "a b\t1\n"}) {
    EXPECT_THROW(ParseWordList(data), DataError) << data;
  }
  EXPECT_EQ(ParseWordList("# header\n\nthe\t9\nжук\t1\n"),
            (std::vector<std::string>{"THE", "\xC6\xD3\xCA"}));
}

TEST(WordsTest, WordCourseUsesOnlyTheLessonsCharactersAndGrowsWithIt) {
  for (const auto& [language, order] : {std::pair{Language::English, course::KochOrder::Lcwo},
                                        std::pair{Language::Russian, course::KochOrder::Russian}}) {
    const std::string& characters = course::BuiltInOrder(order);
    std::vector<std::string_view> previous;
    for (std::int32_t lesson = 1; lesson <= course::LessonCount(characters); ++lesson) {
      const std::string lessonCharacters(course::LessonCharacters(characters, lesson));
      const std::vector<std::string_view> pool =
          WordsOfCharacters(CommonWords(language), lessonCharacters, 0);
      // Words enter and never leave, in the order of the list.
      ASSERT_TRUE(std::includes(pool.begin(), pool.end(), previous.begin(), previous.end(),
                                [&](std::string_view a, std::string_view b) {
                                  const auto& w = CommonWords(language);
                                  return std::find(w.begin(), w.end(), a) <
                                         std::find(w.begin(), w.end(), b);
                                }));
      previous = pool;
      if (pool.empty()) {
        continue;
      }
      text::RandomSource random(static_cast<std::uint64_t>(lesson));
      std::string test;
      std::int32_t pos = 0;
      text::TestTextLines lines;
      WordTestInputs in{language, 0, "50", false, lessonCharacters};
      ASSERT_EQ(GenerateWordTestText(in, random, test, pos, lines), std::nullopt);
      for (const std::string& word : WordsOf(test)) {
        ASSERT_EQ(word.find_first_not_of(lessonCharacters), std::string::npos)
            << "lesson " << lesson << ": " << text::Cp1251ToUtf8(word);
      }
    }
    // The whole order makes most of the list.
    EXPECT_GT(previous.size(), CommonWords(language).size() / 2);
  }
}

TEST(WordsTest, TestTextHasTheFormOfEveryTestAndFollowsItsSeed) {
  const auto make = [](const WordTestInputs& in, std::uint64_t seed) {
    text::RandomSource random(seed);
    std::string test = "old";
    std::int32_t pos = 7;
    text::TestTextLines lines;
    const auto status = GenerateWordTestText(in, random, test, pos, lines);
    return std::tuple{status, test, pos, lines.lineEnds};
  };
  const WordTestInputs top10{Language::English, 10, "40", true, {}};
  const auto [status, test, pos, ends] = make(top10, 5);
  EXPECT_EQ(status, std::nullopt);
  EXPECT_EQ(pos, 1);
  EXPECT_TRUE(test.starts_with(text::kPreamble));
  EXPECT_TRUE(test.ends_with("   "));
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], test.size() - 3);
  const std::vector<std::string> words = WordsOf(test.substr(text::kPreamble.size()));
  ASSERT_EQ(words.size(), 40u);
  const auto& list = CommonWords(Language::English);
  for (const std::string& w : words) {
    EXPECT_LT(std::find(list.begin(), list.end(), w) - list.begin(), 10) << w;
  }
  EXPECT_EQ(make(top10, 5), make(top10, 5));
  EXPECT_NE(std::get<1>(make(top10, 5)), std::get<1>(make(top10, 6)));

  // No words asked for, or a lesson without a word: an empty text and TextPos kept.
  const auto [noStatus, none, nonePos, noneEnds] = make({Language::English, 0, "0", true, {}}, 1);
  EXPECT_EQ(noStatus, std::nullopt);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(nonePos, 7);
  const auto [lessonStatus, empty, emptyPos, emptyEnds] =
      make({Language::Russian, 0, "10", false, "QZ"}, 1);
  EXPECT_EQ(lessonStatus, kNoWordsStatusText);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(emptyPos, 7);
}

}  // namespace
}  // namespace vardoke::exercises
