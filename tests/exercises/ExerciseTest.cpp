#include "exercises/Exercise.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exercises/Prosigns.h"
#include "scoring/CopyScore.h"
#include "text/Cp1251.h"

namespace vardoke::exercises {
namespace {

struct Built {
  std::string text;
  std::int32_t textPos = 0;
  text::TestTextLines lines;
  Qso contact;
  std::optional<std::string> status;
};

Built Build(const ExerciseChoice& choice, std::uint64_t seed, bool preamble = false,
            const std::string& count = "10") {
  text::RandomSource random(seed);
  Built b;
  b.status =
      GenerateExerciseText(choice, count, preamble, random, b.text, b.textPos, b.lines, &b.contact);
  return b;
}

ExerciseChoice Choice(ExerciseKind kind, Language language = Language::English,
                      QsoKind exchange = QsoKind::ContestSerial) {
  ExerciseChoice c;
  c.kind = kind;
  c.language = language;
  c.exchange = exchange;
  return c;
}

// One seed gives one exercise, whichever kind; another seed another; the contact's fields stand
// in the text where they were placed (the preamble counted).
TEST(ExerciseTest, TheSameSeedGivesTheSameExercise) {
  const ExerciseChoice choices[] = {
      Choice(ExerciseKind::Words),
      Choice(ExerciseKind::Words, Language::Russian),
      Choice(ExerciseKind::Callsigns),
      Choice(ExerciseKind::Qso, Language::Russian),
      Choice(ExerciseKind::Exchange, Language::English, QsoKind::ContestZone),
  };
  for (const ExerciseChoice& choice : choices) {
    SCOPED_TRACE(std::string(ExerciseName(choice.kind)));
    for (const bool preamble : {false, true}) {
      const Built a = Build(choice, 77, preamble);
      const Built b = Build(choice, 77, preamble);
      ASSERT_FALSE(a.text.empty());
      EXPECT_EQ(a.text, b.text);
      EXPECT_EQ(a.textPos, 1);
      EXPECT_EQ(a.text.starts_with(text::kPreamble), preamble);
      EXPECT_NE(a.text, Build(choice, 78, preamble).text);
      EXPECT_EQ(a.lines.preambleBytes, preamble ? text::kPreamble.size() : 0);
      if (choice.HasFields()) {
        EXPECT_EQ(a.contact.text, a.text);
        for (const QsoEntry& field : a.contact.fields) {
          for (const TextSpan& s : field.spans) {
            EXPECT_EQ(a.text.substr(s.begin, s.end - s.begin), field.value);
          }
        }
      } else {
        EXPECT_TRUE(a.contact.fields.empty());
      }
    }
  }
}

// A copy stopped part of the way: a field is scored by the places sent before the stop, and
// not at all when all of them came after it.
TEST(ExerciseTest, AContactStoppedPartWayIsScoredByWhatWasSent) {
  const ExerciseChoice choice = Choice(ExerciseKind::Qso);
  const Built b = Build(choice, 5);
  const std::size_t cut = b.contact.overEnds.at(1) + 1;  // after the second over
  const std::string sent = b.text.substr(0, cut);
  const std::string copy = text::Cp1251ToUtf8(ShownText(sent));
  const scoring::CopyScore score = scoring::ScoreCopy(sent, TypedProsigns(copy));
  const std::vector<scoring::CheckedItem> items =
      ScoredItems(choice, sent, score, &b.contact, TypedProsigns(copy));
  std::size_t heard = 0;
  for (const QsoEntry& field : b.contact.fields) {
    heard += field.spans.front().end <= cut ? 1u : 0u;
  }
  ASSERT_GT(heard, 0u);
  ASSERT_LT(heard, b.contact.fields.size());
  ASSERT_EQ(items.size(), heard);
  for (const scoring::CheckedItem& item : items) {
    EXPECT_TRUE(item.right) << item.item << " " << item.sent << " copied " << item.copied;
  }

  // The station's call was sent in both overs: a wrong copy of the second place is wrong.
  const QsoEntry& call = *b.contact.Find(QsoField::Call, 1);
  ASSERT_GE(call.spans.size(), 2u);
  ASSERT_LE(call.spans[1].end, cut);
  std::string spoiled = sent;
  spoiled[call.spans[1].begin] = spoiled[call.spans[1].begin] == 'E' ? 'T' : 'E';
  const std::string wrongCopy = TypedProsigns(text::Cp1251ToUtf8(ShownText(spoiled)));
  const std::vector<scoring::CheckedItem> wrong =
      ScoredItems(choice, sent, scoring::ScoreCopy(sent, wrongCopy), &b.contact, wrongCopy);
  ASSERT_EQ(wrong.size(), heard);
  for (const scoring::CheckedItem& item : wrong) {
    EXPECT_EQ(item.right, !(item.item == "call" && item.station == 1)) << item.item;
  }
}

// Words and calls: one item per sent group, right when copied without an error.
TEST(ExerciseTest, WordsAndCallsAreScoredOneByOne) {
  for (const ExerciseKind kind : {ExerciseKind::Words, ExerciseKind::Callsigns}) {
    const ExerciseChoice choice = Choice(kind);
    const Built b = Build(choice, 11, true, "6");
    std::vector<std::string> sent;
    std::string copy;
    const std::string_view groups = scoring::ScoredPart(b.text);
    for (std::size_t at = 0; at < groups.size();) {
      const std::size_t end = std::min(groups.find(' ', at), groups.size());
      if (end > at) {
        sent.emplace_back(groups.substr(at, end - at));
        copy += sent.size() == 4 ? std::string("QQ") : sent.back();
        copy += ' ';
      }
      at = end + 1;
    }
    ASSERT_EQ(sent.size(), 6u);
    const std::vector<scoring::CheckedItem> items =
        ScoredItems(choice, b.text, scoring::ScoreCopy(b.text, copy), nullptr, copy);
    ASSERT_EQ(items.size(), 6u);
    for (std::size_t k = 0; k < items.size(); ++k) {
      EXPECT_EQ(items[k].item, kind == ExerciseKind::Words ? "word" : "call");
      EXPECT_EQ(items[k].sent, text::Cp1251ToUtf8(sent[k]));
      EXPECT_EQ(items[k].right, k != 3);
    }
  }
}

// Word by word, the copy of "AS IF NO" with the word count's cases: a word is right when its own
// characters were copied right, and extra characters typed as a word of their own between two
// words (or before the first, after the last) are an extra word with nothing sent, in the place
// typed, not an error of the word beside them. Extras glued to a word make it wrong; a space
// typed inside a word or left out between two is no error.
TEST(ExerciseTest, AWordTypedBetweenWordsIsAnExtraWordNotAnErrorOfTheNext) {
  struct Item {
    const char* sent;
    const char* copied;
    bool right;
  };
  struct Case {
    const char* copy;
    std::vector<Item> items;
  };
  const Case cases[] = {
      {"as if no", {{"AS", "AS", true}, {"IF", "IF", true}, {"NO", "NO", true}}},
      {"as i if no",
       {{"AS", "AS", true}, {"", "I", false}, {"IF", "IF", true}, {"NO", "NO", true}}},
      {"as if qq zz no",
       {{"AS", "AS", true},
        {"IF", "IF", true},
        {"", "QQ", false},
        {"", "ZZ", false},
        {"NO", "NO", true}}},
      {"x as if no",
       {{"", "X", false}, {"AS", "AS", true}, {"IF", "IF", true}, {"NO", "NO", true}}},
      {"as if no 55",
       {{"AS", "AS", true}, {"IF", "IF", true}, {"NO", "NO", true}, {"", "55", false}}},
      {"as ig no", {{"AS", "AS", true}, {"IF", "IG", false}, {"NO", "NO", true}}},
      {"as iff no", {{"AS", "AS", true}, {"IF", "IFF", false}, {"NO", "NO", true}}},
      {"as if", {{"AS", "AS", true}, {"IF", "IF", true}, {"NO", "", false}}},
      {"asif n o", {{"AS", "AS", true}, {"IF", "IF", true}, {"NO", "N O", true}}},
  };
  for (const ExerciseKind kind : {ExerciseKind::Words, ExerciseKind::Callsigns}) {
    const ExerciseChoice choice = Choice(kind);
    for (const Case& c : cases) {
      const scoring::CopyScore score = scoring::ScoreCopy("AS IF NO", c.copy);
      const std::vector<scoring::CheckedItem> items =
          ScoredItems(choice, "AS IF NO", score, nullptr, c.copy);
      ASSERT_EQ(items.size(), c.items.size()) << c.copy;
      for (std::size_t k = 0; k < items.size(); ++k) {
        EXPECT_EQ(items[k].item, kind == ExerciseKind::Words ? "word" : "call") << c.copy;
        EXPECT_EQ(items[k].sent, c.items[k].sent) << c.copy << ": " << k;
        EXPECT_EQ(items[k].copied, c.items[k].copied) << c.copy << ": " << k;
        EXPECT_EQ(items[k].right, c.items[k].right) << c.copy << ": " << k;
      }
    }
  }
}

// The word course: a lesson without a word gives no text and says so.
TEST(ExerciseTest, AWordCourseLessonWithoutAWordSaysSo) {
  ExerciseChoice choice = Choice(ExerciseKind::Words);
  choice.lessonCharacters = "KM";
  choice.mostCommon = 0;
  const Built b = Build(choice, 3);
  EXPECT_TRUE(b.text.empty());
  EXPECT_EQ(b.status, kNoWordsStatusText);
}

}  // namespace
}  // namespace vardoke::exercises
