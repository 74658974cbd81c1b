// The look-alike capitals: each of the pairs named by both its alphabets, every other letter,
// digit and sign by none. A Latin letter typed into the Cyrillic column (they look the same in
// an editor too) is caught by the code points.

#include "text/LookAlikes.h"

#include <gtest/gtest.h>

#include <string>

#include "text/Cp1251.h"

namespace vardoke::text {
namespace {

TEST(LookAlikesTest, NamesBothLettersOfEachPairAndNothingElse) {
  // The pairs as code points: Cyrillic U+0410.. and ASCII.
  const struct {
    char32_t cyrillic;
    char latin;
  } kPairs[] = {{0x0410, 'A'}, {0x0412, 'B'}, {0x0415, 'E'}, {0x041A, 'K'},
                {0x041C, 'M'}, {0x041D, 'H'}, {0x041E, 'O'}, {0x0420, 'P'},
                {0x0421, 'C'}, {0x0422, 'T'}, {0x0425, 'X'}};
  std::u32string cyrillicPaired;
  std::string latinPaired;
  for (const auto& pair : kPairs) {
    const std::string cyrillic =
        Cp1251ToUtf8(std::string(1, static_cast<char>(0xC0 + pair.cyrillic - 0x0410)));
    SCOPED_TRACE(cyrillic + " / " + pair.latin);
    EXPECT_EQ(LookAlikeAlphabet(cyrillic), Alphabet::Cyrillic);
    EXPECT_EQ(LookAlikeAlphabet(std::string(1, pair.latin)), Alphabet::Latin);
    cyrillicPaired += pair.cyrillic;
    latinPaired += pair.latin;
  }
  // Every other capital of either alphabet, the digits, Ё and a few signs stand alone.
  for (int code = 0xC0; code <= 0xDF; ++code) {
    if (cyrillicPaired.find(static_cast<char32_t>(0x0410 + code - 0xC0)) == std::u32string::npos) {
      const std::string letter = Cp1251ToUtf8(std::string(1, static_cast<char>(code)));
      EXPECT_EQ(LookAlikeAlphabet(letter), std::nullopt) << letter;
    }
  }
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (latinPaired.find(c) == std::string::npos) {
      EXPECT_EQ(LookAlikeAlphabet(std::string(1, c)), std::nullopt) << c;
    }
  }
  for (const char* other : {"0", "3", "?", "/", "Ё", "a", "в", "", "BB", "ВВ"}) {
    EXPECT_EQ(LookAlikeAlphabet(other), std::nullopt) << other;
  }
}

}  // namespace
}  // namespace vardoke::text
