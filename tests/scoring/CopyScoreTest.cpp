// Scoring a copy: the alignment laid out by groups, the counts, the comparison by Morse code,
// the error map, and the lines a screen reader reads.

#include "scoring/CopyScore.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "render/CharacterRenderer.h"
#include "render/ToneSynthesizer.h"
#include "scoring/ScoreReport.h"
#include "text/Cp1251.h"

namespace vardoke::scoring {
namespace {

// Test texts are written in UTF-8 here and sent in Windows-1251, as the trainer holds them.
std::string Sent(const std::string& utf8) {
  return *text::Utf8ToCp1251(utf8, '\x98');
}

// The groups' marked copies, joined by " | ".
std::string Layout(const CopyScore& score) {
  std::string layout;
  for (const ScoredGroup& g : score.groups) {
    layout += (layout.empty() ? "" : " | ") + MarkedCopy(g);
  }
  return layout;
}

struct CopyCase {
  const char* name;
  const char* sent;  // UTF-8
  const char* copy;
  const char* layout;
  int sentCharacters, correct, substituted, missed, extra;
};

void PrintTo(const CopyCase& c, std::ostream* os) {
  *os << c.name;
}

class CopyCaseTest : public ::testing::TestWithParam<CopyCase> {};

const CopyCase kCopies[] = {
    {"exact", "12345 67890  ", "12345 67890", "12345 | 67890", 10, 10, 0, 0, 0},
    {"wrong digit", "12345 67890  ", "12845 67890", "12[8]45 | 67890", 10, 9, 1, 0, 0},
    {"skipped group", "12345 67890 11223  ", "12345 11223", "12345 | [_][_][_][_][_] | 11223", 15,
     10, 0, 5, 0},
    {"a skipped group whose digits recur beside it", "12345 67190 11223  ", "12345 11223",
     "12345 | [_][_][_][_][_] | 11223", 15, 10, 0, 5, 0},
    {"a skipped group that ends as the next one begins", "08421 39061 34228  ", "08421 34228",
     "08421 | [_][_][_][_][_] | 34228", 15, 10, 0, 5, 0},
    {"a doubled group that ends as the next one begins", "12343 35678  ", "12343 12343 35678",
     "12343 | {1}{2}{3}{4}{3} 35678", 10, 10, 0, 0, 5},
    {"skipped group and a wrong digit", "12345 67890 11223 44556  ", "12345 11293 44556",
     "12345 | [_][_][_][_][_] | 112[9]3 | 44556", 20, 14, 1, 5, 0},
    {"doubled group", "12345 67890  ", "12345 12345 67890", "12345 | {1}{2}{3}{4}{5} 67890", 10, 10,
     0, 0, 5},
    {"missing space", "12345 67890  ", "1234567890", "12345 | 67890", 10, 10, 0, 0, 0},
    {"extra space", "12345 67890  ", "12 345  67890", "12 345 | 67890", 10, 10, 0, 0, 0},
    {"a character dropped keeps the next group", "12345 67890  ", "1245 67890", "12[_]45 | 67890",
     10, 9, 0, 1, 0},
    {"W and В, V and Ж, Q and Щ sound alike", "WVQAB  ", "ВЖЩаб", "ВЖЩАБ", 5, 5, 0, 0, 0},
    {"and the other way", "ВЖЩАБ  ", "wvqab", "WVQAB", 5, 5, 0, 0, 0},
    {"case does not matter", "ABCDE ЭЮЯЪ  ", "abcde эюяъ", "ABCDE | ЭЮЯЪ", 9, 9, 0, 0, 0},
    {"$ and * share a code", "$*  ", "*$", "*$", 2, 2, 0, 0, 0},
    {"Ё is heard as Е", "ЕЕ  ", "ёЁ", "ЁЁ", 2, 2, 0, 0, 0},
    {"a typed character without a code is wrong", "12345  ", "12~45", "12[~]45", 5, 4, 1, 0, 0},
    {"empty copy", "12345 67890  ", "", "[_][_][_][_][_] | [_][_][_][_][_]", 10, 0, 0, 10, 0},
    {"copy longer than the text", "12345  ", "12345 67890", "12345 {6}{7}{8}{9}{0}", 5, 5, 0, 0, 5},
    {"nothing sent", "", "123", "{1}{2}{3}", 0, 0, 0, 0, 3},
    {"nothing sent, nothing copied", "", "", "", 0, 0, 0, 0, 0},
    {"the tuning preamble is not scored", "VVV  VVV  \r\n12345  ", "12345", "12345", 5, 5, 0, 0, 0},
    // A copy of the preamble in front is not scored either: whole groups of V's, six at most.
    {"the preamble copied", "VVV  VVV  \r\n12345  ", "vvv vvv 12345", "12345", 5, 5, 0, 0, 0},
    {"the preamble copied as one group", "VVV  VVV  \r\nABCDE  ", "VVVVVV ABCDE", "ABCDE", 5, 5, 0,
     0, 0},
    {"the preamble copied in part", "VVV  VVV  \r\n12345  ", "vvv 12345", "12345", 5, 5, 0, 0, 0},
    {"a V that begins the first group stays", "VVV  VVV  \r\nVABCD  ", "vvv vvv vabcd", "VABCD", 5,
     5, 0, 0, 0},
    {"V's beyond the preamble's six are extra", "VVV  VVV  \r\n12345  ", "vvv vvv vv 12345",
     "{V}{V} 12345", 5, 5, 0, 0, 2},
    {"without a preamble sent, V's are extra", "12345  ", "vvv 12345", "{V}{V}{V} 12345", 5, 5, 0,
     0, 3},
    {"a first group of V's alone is not taken for the preamble", "VVV  VVV  \r\nVVVVV 12345  ",
     "vvvvv 12345", "VVVVV | 12345", 10, 10, 0, 0, 0},
    {"file lines: CR LF and squeezed spaces are one space", "CQ  DE\r\nVRD \n K  ", "cq de\nvrd k",
     "CQ | DE | VRD | K", 8, 8, 0, 0, 0},
    {"a byte without a code sounds as a gap and is not scored", "AЄB  ", "AB", "AB", 2, 2, 0, 0, 0},
    // Ё and the hyphen make no sound: left out or typed in their place, neither is an error.
    {"Ё and the hyphen typed", "ЕЩЁ КТО-ТО  ", "ещё кто-то", "ЕЩЁ | КТО-ТО", 7, 7, 0, 0, 0},
    {"Ё typed as Е", "ЕЩЁ  ", "еще", "ЕЩЕ", 2, 2, 0, 0, 0},
    {"Ё and the hyphen left out", "ЕЩЁ КТО-ТО  ", "ещ ктото", "ЕЩ | КТОТО", 7, 7, 0, 0, 0},
    {"a word skipped before a Ё", "ЭТИХ ЕЩЁ  ", "ещё", "[_][_][_][_] | ЕЩЁ", 6, 2, 0, 4, 0},
    {"a Ё between two Е", "ЕЁЕ  ", "еее", "ЕЕЕ", 2, 2, 0, 0, 0},
    // A word left out, or typed in, beside a word that begins or ends as it does: the copy is
    // lined up by words, not by the earliest letters that match.
    {"a word left out before one that begins with it", "AS I IF NO  ", "as if no",
     "AS | [_] | IF | NO", 7, 6, 0, 1, 0},
    {"a word typed in before one that begins with it", "AS IF NO  ", "as i if no",
     "AS | {I} IF | NO", 6, 6, 0, 0, 1},
    {"another character in a silent one's place is extra", "КТО-ТО  ", "кто=то", "КТО{=}ТО", 5, 5,
     0, 0, 1},
};

TEST_P(CopyCaseTest, AlignsAndCounts) {
  const CopyCase& c = GetParam();
  const CopyScore score = ScoreCopy(Sent(c.sent), c.copy);
  EXPECT_EQ(Layout(score), c.layout);
  EXPECT_EQ(score.sentCharacters, c.sentCharacters);
  EXPECT_EQ(score.correct, c.correct);
  EXPECT_EQ(score.substituted, c.substituted);
  EXPECT_EQ(score.missed, c.missed);
  EXPECT_EQ(score.extra, c.extra);
  EXPECT_EQ(score.correct + score.substituted + score.missed, score.sentCharacters);
  int groupErrors = 0;
  for (const ScoredGroup& g : score.groups) {
    groupErrors += g.errors;
  }
  EXPECT_EQ(groupErrors, score.Errors());
}

INSTANTIATE_TEST_SUITE_P(Copies, CopyCaseTest, ::testing::ValuesIn(kCopies));

TEST(CopyScoreTest, ErrorMapNamesWhatEachCharacterWasTakenForWorstFirst) {
  const CopyScore score = ScoreCopy("66666 33333 12121  ", "68686 33 12121");
  ASSERT_EQ(score.errorMap.size(), 4u);
  EXPECT_EQ(score.errorMap[0].character, "3");
  EXPECT_EQ(score.errorMap[0].sent, 5);
  EXPECT_EQ(score.errorMap[0].wrong, 3);
  EXPECT_EQ(TakenForText(score.errorMap[0]), "3 пропущено ×3");
  EXPECT_EQ(score.errorMap[1].character, "6");
  EXPECT_EQ(TakenForText(score.errorMap[1]), "6→8 ×2");
  // Without errors, in the order sent.
  EXPECT_EQ(score.errorMap[2].character, "1");
  EXPECT_EQ(score.errorMap[3].character, "2");
  EXPECT_EQ(ErrorMapLines(score),
            (std::vector<std::string>{"3: передано 5, ошибок 3: 3 пропущено ×3",
                                      "6: передано 5, ошибок 2: 6→8 ×2",
                                      "1: передано 3, ошибок нет", "2: передано 2, ошибок нет"}));

  const CopyScore mixed = ScoreCopy("66666 66666  ", "68696 6666");
  ASSERT_FALSE(mixed.errorMap.empty());
  EXPECT_EQ(TakenForText(mixed.errorMap[0]), "6→8 ×1, 6→9 ×1, 6 пропущено ×1");
}

TEST(CopyScoreTest, LinesMarkErrorsInWords) {
  const CopyScore score = ScoreCopy("12345 67890 11223  ", "12845 11223 7");
  ASSERT_EQ(score.groups.size(), 3u);
  EXPECT_EQ(GroupLine(1, score.groups[0]), "Группа 1: 12345, принято 12[8]45; ошибок: 1 (3→8)");
  EXPECT_EQ(GroupLine(2, score.groups[1]), "Группа 2: 67890, пропущена");
  EXPECT_EQ(GroupLine(3, score.groups[2]),
            "Группа 3: 11223, принято 11223 {7}; ошибок: 1 (лишнее 7)");
  const std::vector<std::string> totals = TotalsLines(score);
  ASSERT_EQ(totals.size(), 3u);
  EXPECT_EQ(totals[0], "Передано знаков: 15, верно: 9, заменено: 1, пропущено: 5, лишних: 1.");
  EXPECT_EQ(totals[1], "Точность: 56,3 %.");  // 9 of 16
}

// The words of another language, with their places in another order: every line takes its
// words and its decimal separator from the texts given, and the marks stay as they are.
TEST(CopyScoreTest, LinesTakeTheWordsTheyAreGiven) {
  ReportTexts texts;
  texts.decimalSeparator = ".";
  texts.groupMissed = "%2 (group %1) missed";
  texts.groupCorrect = "%3 for %2 (group %1) correct";
  texts.groupErrors = "%4 wrong in group %1 (%5): %3 for %2";
  texts.nothingSent = "(nothing)";
  texts.missed = "%1 missed";
  texts.extra = "extra %1";
  texts.totals = "%5 extra, %4 missed, %3 substituted, %2 correct of %1";
  texts.accuracy = "accuracy %1";
  texts.effectiveSpeed = "%2 cpm, %1 wpm";
  texts.mapCorrect = "%1 sent %2 times, right";
  texts.mapErrors = "%1 sent %2 times, %3 wrong: %4";
  const CopyScore score = ScoreCopy("12345 67890 11223  ", "12845 11223 7");
  EXPECT_EQ(GroupLine(1, score.groups[0], texts), "1 wrong in group 1 (3→8): 12[8]45 for 12345");
  EXPECT_EQ(GroupLine(2, score.groups[1], texts), "67890 (group 2) missed");
  EXPECT_EQ(GroupLine(3, score.groups[2], texts),
            "1 wrong in group 3 (extra 7): 11223 {7} for 11223");
  const std::vector<std::string> totals = TotalsLines(score, texts);
  ASSERT_EQ(totals.size(), 3u);
  EXPECT_EQ(totals[0], "1 extra, 5 missed, 1 substituted, 9 correct of 15");
  EXPECT_EQ(totals[1], "accuracy 56.3");
  EXPECT_EQ(totals[2].find(','), totals[2].find(", "));  // the only comma is the text's own
  EXPECT_EQ(ErrorMapLines(ScoreCopy("66666 33333 12121  ", "68686 33 12121"), texts),
            (std::vector<std::string>{"3 sent 5 times, 3 wrong: 3 missed ×3",
                                      "6 sent 5 times, 2 wrong: 6→8 ×2", "1 sent 3 times, right",
                                      "2 sent 2 times, right"}));
  EXPECT_EQ(GroupLine(1, ScoreCopy("", "7").groups.at(0), texts),
            "1 wrong in group 1 (extra 7): {7} for (nothing)");
  EXPECT_EQ(GroupLine(1, ScoreCopy("11 ", "11").groups.at(0), texts),
            "11 for 11 (group 1) correct");
}

// A group is what was sounded: a silent character is not in it, and silent ones alone (a dash
// between words) are no group.
TEST(CopyScoreTest, GroupsHoldWhatWasSounded) {
  const CopyScore score = ScoreCopy(Sent("ЕЩЁ - КТО-ТО  "), "ещё кто-то");
  ASSERT_EQ(score.groups.size(), 2u);
  EXPECT_EQ(GroupLine(1, score.groups[0]), "Группа 1: ЕЩ, принято ЕЩЁ; верно");
  EXPECT_EQ(GroupLine(2, score.groups[1]), "Группа 2: КТОТО, принято КТО-ТО; верно");
}

TEST(CopyScoreTest, AccuracyAndEffectiveSpeed) {
  render::MorseTiming timing;
  timing.DotSamples = render::DotSamplesAtSpeed(12);
  // PARIS and its space at 12 wpm take 51 units of 800 samples: 5.1 s.
  const CopyScore score = ScoreCopy("PARIS ", "PARIS", timing);
  EXPECT_EQ(score.soundSamples, 51 * 800);
  EXPECT_DOUBLE_EQ(score.AccuracyPercent(), 100.0);
  EXPECT_NEAR(score.EffectiveCharactersPerMinute(), 5 * 60 / 5.1, 1e-9);
  EXPECT_NEAR(score.EffectiveWpm(), 60 / 5.1, 1e-9);
  EXPECT_EQ(TotalsLines(score)[2], "Эффективная скорость: 11,8 wpm, 58,8 зн./мин.");

  const CopyScore half = ScoreCopy("PARIS ", "PAXXXX", timing);
  EXPECT_EQ(half.correct, 2);
  EXPECT_EQ(half.substituted, 3);
  EXPECT_EQ(half.extra, 1);
  EXPECT_NEAR(half.AccuracyPercent(), 100.0 * 2 / 6, 1e-9);
  EXPECT_DOUBLE_EQ(ScoreCopy("", "").AccuracyPercent(), 100.0);
  EXPECT_DOUBLE_EQ(ScoreCopy("", "").EffectiveWpm(), 0.0);
}

TEST(CopyScoreTest, SoundLengthIsTheRenderersForEveryByte) {
  render::ToneSynthesizer synth;
  ASSERT_TRUE(synth.AcquireSineTable());
  std::vector<std::int16_t> buffer(render::kPlaybackBufferBytes / 2);
  const render::MorseTiming timings[] = {{800, 0, 0, 0}, {120, 7, 0, 0}, {1920, 3, 250, 900}};
  for (const render::MorseTiming& timing : timings) {
    for (int code = 0; code < 256; ++code) {
      const auto c = static_cast<unsigned char>(code);
      EXPECT_EQ(CharacterSamples(timing, c),
                render::RenderCharacter(synth, timing, buffer.data(), c) / 2)
          << code << " at " << timing.DotSamples;
    }
  }
  synth.ReleaseSineTable();
}

TEST(CopyScoreTest, LongTextsAlignWithinTheBand) {
  // 20,000 groups (far beyond the exact table): a skipped group early and a wrong digit late.
  std::string sent, copy;
  for (int g = 0; g < 20000; ++g) {
    std::string group(5, static_cast<char>('0' + g % 10));
    group[static_cast<std::size_t>(g % 5)] = static_cast<char>('0' + (g / 10) % 10);
    sent += group + " ";
    if (g == 100) {
      continue;
    }
    if (g == 19000) {
      group[0] = group[0] == '1' ? '2' : '1';
    }
    copy += group + " ";
  }
  sent += " ";
  const CopyScore score = ScoreCopy(sent, copy);
  EXPECT_EQ(score.sentCharacters, 100000);
  EXPECT_EQ(score.missed, 5);
  EXPECT_EQ(score.substituted, 1);
  EXPECT_EQ(score.extra, 0);
  EXPECT_EQ(MarkedCopy(score.groups[100]), "[_][_][_][_][_]");
  EXPECT_EQ(score.groups[19000].errors, 1);
}

TEST(CopyScoreTest, ACopyOfMillionsOfCharactersIsScoredWithoutOverflow) {
  // A paste of three million characters against a ten-group test: more wrong characters than a
  // 64-bit cost of the old weights could count. The test's groups open the copy and are found;
  // everything after them is extra.
  std::string sent, copy;
  for (int g = 0; g < 10; ++g) {
    sent += std::to_string(10000 + 7919 * g) + " ";
  }
  sent += " ";
  copy = sent;
  int junk = 0;
  while (copy.size() < 3'000'000) {
    copy += "ABCDE ";
    junk += 5;
  }
  const CopyScore score = ScoreCopy(sent, copy);
  EXPECT_EQ(score.sentCharacters, 50);
  EXPECT_EQ(score.correct, 50);
  EXPECT_EQ(score.extra, junk);
  EXPECT_EQ(score.missed + score.substituted, 0);
  EXPECT_EQ(MarkedCopy(score.groups[0]), "10000");
  EXPECT_EQ(score.groups[9].errors, junk);
}

TEST(CopyScoreTest, ASkippedGroupComesOutWholeWhateverTheDigits) {
  // Random digit tests (a fixed seed): a group skipped, a digit of another group wrong. However
  // the digits fall, the skipped group is shown missed whole and the rest lines up. (With the
  // wrong group right beside the skipped one the copy itself is ambiguous: "42568" for
  // "02791 41568" is as near to the first group garbled as to the second.)
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> digit(0, 9), group(0, 9);
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<std::string> groups(10);
    std::string sent;
    for (std::string& g : groups) {
      for (int i = 0; i < 5; ++i) {
        g += static_cast<char>('0' + digit(random));
      }
      sent += g + ' ';
    }
    sent += ' ';
    const int skipped = group(random);
    int wrong = group(random);
    while (wrong == skipped || wrong == skipped + 1 || wrong == skipped - 1) {
      wrong = group(random);
    }
    const auto at = static_cast<std::size_t>(digit(random) % 5);
    std::string copy;
    for (int g = 0; g < 10; ++g) {
      if (g == skipped) {
        continue;
      }
      std::string typed = groups[static_cast<std::size_t>(g)];
      if (g == wrong) {
        typed[at] = static_cast<char>('0' + (typed[at] - '0' + 1) % 10);
      }
      copy += typed + ' ';
    }
    const CopyScore score = ScoreCopy(sent, copy);
    SCOPED_TRACE(sent + "/ " + copy);
    ASSERT_EQ(score.missed, 5);
    ASSERT_EQ(score.substituted + score.extra, 1);
    ASSERT_EQ(MarkedCopy(score.groups[static_cast<std::size_t>(skipped)]), "[_][_][_][_][_]");
  }
}

TEST(CopyScoreTest, ScoredPartDropsOnlyAPreambleInFront) {
  EXPECT_EQ(ScoredPart("VVV  VVV  \r\n12345  "), "12345  ");
  EXPECT_EQ(ScoredPart("12345  "), "12345  ");
  EXPECT_EQ(ScoredPart("VVV  VVV  12345  "), "VVV  VVV  12345  ");
}

TEST(CopyScoreTest, ThePartSentIsScoredWithoutThePreamble) {
  const std::string test = "VVV  VVV  \r\n12345 67890  ";
  // Four digits of the first group queued.
  EXPECT_EQ(SentPart(test, 16, 17), "1234");
  EXPECT_EQ(SentPart(test, 4, 5), "");
  // Sent to its end.
  EXPECT_EQ(SentPart(test, test.size(), static_cast<std::int32_t>(test.size()) + 1),
            "12345 67890  ");
}

}  // namespace
}  // namespace vardoke::scoring
