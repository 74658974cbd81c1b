#include "text/Cp1251.h"

#include <gtest/gtest.h>

#include <string>

namespace vardoke::text {
namespace {

TEST(Cp1251Test, ShowsCodePageCharacters) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  const Case cases[] = {
      {'A', "A"},  {0x80, "Ђ"}, {0x88, "€"}, {0x98, "\uFFFD"}, {0xA0, "\u00A0"},
      {0xA6, "¦"}, {0xA8, "Ё"}, {0xB8, "ё"}, {0xB9, "№"},      {0xC0, "А"},
      {0xDF, "Я"}, {0xE0, "а"}, {0xFF, "я"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1251ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8)
        << "byte " << int{c.byte};
  }
  EXPECT_EQ(Cp1251ToUtf8(std::string(1, '\0')), std::string(1, '\0'));
}

TEST(Cp1251Test, EveryDefinedByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    if (b != 0x98) {
      all += static_cast<char>(b);
    }
  }
  const auto back = Utf8ToCp1251(Cp1251ToUtf8(all), '?');
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
  // The undefined byte comes back as the unmappable one.
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8("\x98"), '#'), std::optional<std::string>("#"));
}

TEST(Cp1251Test, CharactersWithoutAFormBecomeTheUnmappableByte) {
  EXPECT_EQ(Utf8ToCp1251("a日b😀cé", kUnmappableByte), std::optional<std::string>("a\xA6"
                                                                                 "b\xA6"
                                                                                 "c\xA6"));
  EXPECT_EQ(Utf8ToCp1251("Привет, «мир» — №1", '?'),
            std::optional<std::string>("\xCF\xF0\xE8\xE2\xE5\xF2, \xAB\xEC\xE8\xF0\xBB \x97 \xB9"
                                       "1"));
}

TEST(Cp1251Test, RejectsMalformedUtf8) {
  const char* malformed[] = {
      "\x80",              // lone continuation byte
      "\xC0\xAF",          // overlong "/"
      "\xC1\xBF",          // overlong
      "\xE0\x80\xAF",      // overlong three-byte form
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF5\x80\x80\x80",  // no such lead byte
      "ab\xE2\x82",        // cut off at the end
      "\xD0\x9F\xD0",      // cut off after a good character
      "\xCF\xF0\xE8",      // Windows-1251 "При"
  };
  for (const char* bytes : malformed) {
    EXPECT_FALSE(Utf8ToCp1251(bytes, '?').has_value()) << bytes;
    EXPECT_FALSE(ScanUtf8(bytes).valid) << bytes;
  }
}

TEST(Cp1251Test, ScanTellsAsciiFromOtherText) {
  const std::string ascii(1000, 'x');
  EXPECT_TRUE(ScanUtf8(ascii).valid);
  EXPECT_FALSE(ScanUtf8(ascii).nonAscii);
  EXPECT_TRUE(ScanUtf8(ascii + "\xF0\x9F\x98\x80").nonAscii);  // non-ASCII behind a long run
  EXPECT_TRUE(ScanUtf8(ascii + "\xF0\x9F\x98\x80").valid);
  EXPECT_FALSE(ScanUtf8(ascii + "\xFF" + ascii).valid);
}

}  // namespace
}  // namespace vardoke::text
