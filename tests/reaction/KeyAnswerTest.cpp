#include "reaction/KeyAnswer.h"

#include <gtest/gtest.h>

#include <string>

#include "reaction/DrillSets.h"

namespace vardoke::reaction {
namespace {

TEST(KeyAnswer, TheTypedCharacterOrItsTwinOnTheOtherLayoutAnswers) {
  const std::string latin = TestTypeCharacters(1) + "./?";
  const std::string russian = TestTypeCharacters(2);
  const std::string slash = "AB/";
  const struct {
    char32_t typed;
    const std::string* drill;
    unsigned char answer;
  } cases[] = {
      {U'q', &latin, 'Q'},     // the drill's own layout, lower case
      {U'й', &latin, 'Q'},     // Russian layout on, the key marked Q
      {U'Й', &russian, 0xC9},  // Russian drill, Russian layout
      {U'q', &russian, 0xC9},  // Russian drill, US layout
      {U'ю', &latin, '.'},     // the US "." key under the Russian layout
      {U'.', &latin, '.'},     // "." itself is in the drill: taken as typed
      {U'.', &slash, '/'},     // the Russian "." sits on the US "/" key
      {U'?', &latin, '?'},     // the same character on both layouts
      {U'7', &latin, '7'},     // not in the drill: a wrong answer, as typed
      {U'x', &russian, 0xD7},  // "Ч" shares its key with X
      {U'ж', &latin, 0xC6},    // its twin ";" is no Latin character of the drill
      {U' ', &latin, 0},       // answers nothing
      {U'\r', &latin, 0},       {U'€', &latin, 0},  // no Windows-1251 form
      {char32_t{0}, &latin, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnswerForKey(c.typed, *c.drill), c.answer) << "U+" << std::hex << +c.typed;
  }
}

TEST(KeyAnswer, ALetterKeysTwinIsTheOtherAlphabetsLetterOnIt) {
  const struct {
    char32_t letter;
    char32_t twin;
  } cases[] = {
      {U'L', U'Д'}, {U'l', U'Д'}, {U'д', U'L'}, {U'Й', U'Q'}, {U'm', U'Ь'},
      {U'Х', 0},  // its key gives "[" on the US layout, no letter
      {U'Ю', 0},    {U'Ё', 0},    {U'.', 0},    {U'7', 0},    {char32_t{0}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LetterKeyTwin(c.letter), c.twin) << "U+" << std::hex << +c.letter;
  }
}

TEST(DrillSets, TestTypesGiveTheCharactersTheirTestsDraw) {
  EXPECT_EQ(TestTypeCharacters(0), "0123456789");
  EXPECT_EQ(TestTypeCharacters(1).size(), 26u);
  const std::string russian = TestTypeCharacters(2);
  EXPECT_EQ(russian.size(), 31u);
  EXPECT_EQ(russian.find('\xDA'), std::string::npos);
  EXPECT_EQ(TestTypeCharacters(3), "");
  EXPECT_EQ(TypedCharacters("s h, s\x01v"), "SH,V");
}

}  // namespace
}  // namespace vardoke::reaction
