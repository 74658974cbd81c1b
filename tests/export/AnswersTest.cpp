#include "export/Answers.h"

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "export/OutputFile.h"

namespace vardoke::exporting {
namespace {

TEST(AnswersTest, TheBandLineReadsBackAndNoOtherLineIsTakenForIt) {
  channel::BandSettings band;
  band.noise = {true, -7.5};
  band.filter = {true, 500};
  for (const auto& [settings, seed] :
       {std::pair{band, std::uint64_t{0}}, std::pair{channel::BandSettings{}, ~std::uint64_t{0}}}) {
    const std::string line = BandAnswersLine(settings, seed);
    EXPECT_EQ(line.back(), '\n');
    const auto back = ParseBandAnswersLine(line);
    ASSERT_TRUE(back.has_value()) << line;
    EXPECT_EQ(back->first, settings) << line;
    EXPECT_EQ(back->second, seed) << line;
  }
  EXPECT_EQ(BandAnswersLine(band, 42), "# band seed=42 snr=-7.5 filter=500\n");
  for (const char* other :
       {"", "ABCDE", "# band seed=", "# band seed=x snr=0", "# band seed=18446744073709551616",
        "# band seed=1snr=0", "# band seed=1 snr=loud", "# band seed=1 wind=3", "band seed=1"}) {
    EXPECT_FALSE(ParseBandAnswersLine(other).has_value()) << other;
  }
}

TEST(AnswersTest, OneLinePerLineOfTheTestWithoutThePreamble) {
  struct Case {
    const char* name;
    std::string testText;
    text::TestTextLines lines;
    std::string answers;
  };
  const Case cases[] = {
      {"random groups", "12345 67890  ", {0, {11}}, "12345 67890\n"},
      {"random groups after the preamble", "VVV  VVV  \r\nABCDE   ", {12, {17}}, "ABCDE\n"},
      {"file lines", "CQ DE VRD PARIS 73  ", {0, {9, 18}}, "CQ DE VRD\nPARIS 73\n"},
      {"an empty line", "A  B  ", {0, {1, 2, 4}}, "A\n\nB\n"},
      {"Cyrillic and signs without code, which make no sound",
       "\xD1\xCE\xD1 \xA8\xA6  ",
       {0, {3, 6}},
       "СОС\n\n"},
      {"Ё and the hyphen in words, a dash between them",
       "\xC5\xD9\xA8 \xCA\xD2\xCE-\xD2\xCE - \xC4\xC0",
       {0, {15}},
       "ЕЩ КТОТО ДА\n"},
      {"no lines", "", {0, {}}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnswersText(c.testText, c.lines), c.answers) << c.name;
  }
}

TEST(AnswersTest, TextFileIsReplacedWhole) {
  test::TempDir dir;
  const std::string path = dir / "answers.txt";
  test::WriteBytes(path, "a much longer older text\n");
  WriteTextFile(path, "12345\n");
  EXPECT_EQ(test::ReadBytes(path), "12345\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"answers.txt"});
  EXPECT_THROW(WriteTextFile(dir / "no/such/folder.txt", "x"), ExportError);
}

}  // namespace
}  // namespace vardoke::exporting
