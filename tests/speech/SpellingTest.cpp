#include "speech/Spelling.h"

#include <gtest/gtest.h>

#include <string>

#include "render/MorseTable.h"

namespace vardoke::speech {
namespace {

constexpr SpellingLanguage kBoth[] = {SpellingLanguage::Russian, SpellingLanguage::English};

TEST(SpellingTest, EveryCharacterWithAMorseCodeHasASpokenName) {
  for (const SpellingLanguage language : kBoth) {
    for (unsigned code = 0; code < 256; ++code) {
      const auto character = static_cast<unsigned char>(code);
      const bool hasCode = code != ' ' && !render::MorseCodeFor(character).empty();
      const auto spelling = SpellingOf(character, language);
      ASSERT_EQ(spelling.has_value(), hasCode) << "code " << code;
      if (spelling) {
        EXPECT_FALSE(spelling->text.empty()) << "code " << code;
      }
    }
  }
}

TEST(SpellingTest, RussianLettersAlwaysGoToTheRussianVoice) {
  for (const SpellingLanguage language : kBoth) {
    for (unsigned code = 0xC0; code <= 0xDF; ++code) {
      const auto spelling = SpellingOf(static_cast<unsigned char>(code), language);
      ASSERT_TRUE(spelling);
      EXPECT_EQ(spelling->voice, Voice::Russian) << "code " << code;
    }
  }
  EXPECT_EQ(SpellingOf(0xC0, SpellingLanguage::English)->text, "А");
  EXPECT_EQ(SpellingOf(0xDF, SpellingLanguage::English)->text, "Я");
}

TEST(SpellingTest, LatinLettersDigitsAndSignsFollowTheLanguage) {
  struct Case {
    unsigned char character;
    SpellingLanguage language;
    Voice voice;
    std::string_view text;
  };
  const Case cases[] = {
      {'Q', SpellingLanguage::English, Voice::English, "Q"},
      {'Q', SpellingLanguage::Russian, Voice::Russian, "ку"},
      {'W', SpellingLanguage::Russian, Voice::Russian, "дубль-вэ"},
      {'A', SpellingLanguage::Russian, Voice::Russian, "а"},
      {'Z', SpellingLanguage::Russian, Voice::Russian, "зэт"},
      {'7', SpellingLanguage::English, Voice::English, "7"},
      {'0', SpellingLanguage::Russian, Voice::Russian, "0"},
      {'?', SpellingLanguage::English, Voice::English, "question mark"},
      {'/', SpellingLanguage::Russian, Voice::Russian, "дробь"},
  };
  for (const Case& c : cases) {
    const auto spelling = SpellingOf(c.character, c.language);
    ASSERT_TRUE(spelling) << c.character;
    EXPECT_EQ(spelling->voice, c.voice) << c.character;
    EXPECT_EQ(spelling->text, c.text) << c.character;
  }
}

}  // namespace
}  // namespace vardoke::speech
