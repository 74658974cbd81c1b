// Tests weighted toward weak characters: the form of every random test, only characters of the
// chosen set, and the weak ones drawn about as often as all the others together.

#include "text/WeightedGroups.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vardoke::text {
namespace {

TEST(WeightedGroupsTest, WeakCharactersOfTheSetAreDrawnHalfTheTime) {
  struct Case {
    int testType;
    std::string weak;
    std::string chosen;  // the weak characters of the set
    unsigned char lo, hi;
  };
  const Case cases[] = {
      {kDigits,
       "6A93\xC1"
       "9",
       "693", '0', '9'},
      {kLatinLetters, "QW5\xC9", "QW", 'A', 'Z'},
      {kRussianLetters, "\xDA\xD9Q\xC6", "\xD9\xC6", 192, 223},  // "Ъ" is never sent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.testType);
    EXPECT_EQ(WeakCharactersOfTest(c.testType, c.weak), c.chosen);
    RandomSource random(11);
    std::string text;
    std::int32_t pos = 0;
    GenerateWeightedGroups(c.testType, 500, c.weak, false, random, text, pos);
    ASSERT_EQ(text.size(), 6u * 500 + 1);
    EXPECT_EQ(pos, 1);
    int weak = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (i % 6 == 5) {
        EXPECT_EQ(byte, ' ');
        continue;
      }
      EXPECT_GE(byte, c.lo);
      EXPECT_LE(byte, c.hi);
      EXPECT_NE(byte, 218);
      weak += c.chosen.find(static_cast<char>(byte)) != std::string::npos;
    }
    // One half from the weak ones, plus their share of the plain draws: 2500 characters.
    const double expected =
        2500 * (0.5 + 0.5 * static_cast<double>(c.chosen.size()) / (c.hi - c.lo + 1));
    EXPECT_NEAR(weak, expected, 150);
  }
}

TEST(WeightedGroupsTest, WithoutWeakCharactersOrGroupsItIsThePlainTest) {
  RandomSource random(3);
  std::string text = "old";
  std::int32_t pos = 7;
  GenerateWeightedGroups(kTextFile, 10, "123", false, random, text, pos);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(pos, 7);
  GenerateWeightedGroups(kDigits, 0, "123", true, random, text, pos);
  EXPECT_TRUE(text.empty());
  GenerateWeightedGroups(kDigits, 2, "", true, random, text, pos);
  EXPECT_EQ(text.size(), 6u * 2 + 14);  // with the preamble
  EXPECT_EQ(text.substr(0, kPreamble.size()), kPreamble);
}

}  // namespace
}  // namespace vardoke::text
