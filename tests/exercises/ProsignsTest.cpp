#include "exercises/Prosigns.h"

#include <gtest/gtest.h>

#include <set>

#include "render/CharacterRenderer.h"
#include "render/MorseTable.h"
#include "text/Cp1251.h"

namespace vardoke::exercises {
namespace {

TEST(ProsignsTest, EachProsignSoundsAsItsCodeAndTheTableStaysAsItIs) {
  std::set<std::string_view> codes;
  for (const Prosign& p : kProsigns) {
    const auto byte = static_cast<unsigned char>(p.byte);
    const std::string_view table = render::MorseCodeFor(byte);
    // Either the table's own sign for that code, or a byte the table leaves silent.
    EXPECT_TRUE(table == p.code || table.empty()) << p.name;
    EXPECT_EQ(ExerciseCodeFor(byte), p.code) << p.name;
    EXPECT_TRUE(codes.insert(p.code).second) << p.name << " shares its code";
  }
  EXPECT_EQ(ExerciseCodeFor(static_cast<unsigned char>(kBreakByte)), "-...-.-");
  EXPECT_TRUE(render::MorseCodeFor(static_cast<unsigned char>(kBreakByte)).empty());
  EXPECT_EQ(ExerciseCodeFor('A'), ".-");
  EXPECT_TRUE(ExerciseCodeFor('<').empty());
}

// Only a sound that asks for the exercises' codes sends BK, at its length; every code an
// exercise sends fits the playback buffers that the longest character of the table sizes.
TEST(ProsignsTest, BreakSoundsOnlyWithTheExercisesCodes) {
  const auto bk = static_cast<unsigned char>(kBreakByte);
  render::MorseTiming exercise{800, 0};
  exercise.Codes = &ExerciseCodeFor;
  // Three dashes of 3 + 1 units, four dots of 1 + 1, and the closing gap of 2.
  EXPECT_EQ(render::CharacterSamples(exercise, bk), (3 * 4 + 4 * 2 + 2) * 800);
  EXPECT_EQ(render::CharacterSamples(render::MorseTiming{800, 0}, bk), 2 * 800);
  for (unsigned code = 0; code <= 255; ++code) {
    const auto c = static_cast<unsigned char>(code);
    EXPECT_LE(render::CharacterUnits(c, 0, &ExerciseCodeFor), render::LongestCharacterUnits())
        << code;
    if (c != bk) {
      EXPECT_EQ(ExerciseCodeFor(c), render::MorseCodeFor(c)) << code;
    }
  }
}

TEST(ProsignsTest, BracketedNamesAreReadAndShown) {
  const std::string text = std::string("R R 73 ") + kBreakByte + " TU $";
  EXPECT_EQ(ShownText(text), "R R 73 <BK> TU <SK>");
  EXPECT_EQ(text::Utf8ToCp1251(ProsignBytes("R R 73 <BK> TU <SK>"), '?'), text);
  // A copy: any case; BK is not scored, so it becomes a gap; other brackets stay.
  EXPECT_EQ(TypedProsigns("73 <sk> <bk> <XY> <AR"), "73 $   <XY> <AR");
}

}  // namespace
}  // namespace vardoke::exercises
