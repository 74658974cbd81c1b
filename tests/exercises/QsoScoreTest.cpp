#include "exercises/QsoScore.h"

#include <gtest/gtest.h>

#include "exercises/Prosigns.h"
#include "render/MorseTable.h"
#include "text/Cp1251.h"

namespace vardoke::exercises {
namespace {

// What a trainee who copied everything would type: the text as shown, prosigns in brackets.
std::string PerfectCopy(const std::string& cp1251) {
  return text::Cp1251ToUtf8(ShownText(cp1251));
}

// `text` with the first character of every place of `entry` turned into one that sounds
// otherwise.
std::string WithFieldWrong(std::string text, const QsoEntry& entry) {
  for (const TextSpan& s : entry.spans) {
    char& c = text[s.begin];
    c = render::MorseCodeFor(static_cast<unsigned char>(c)) == "." ? 'T' : 'E';
  }
  return text;
}

std::vector<Qso> Contacts(int count, std::uint64_t seed) {
  text::RandomSource random(seed);
  std::vector<Qso> contacts;
  for (int i = 0; i < count; ++i) {
    const QsoKind kind = i % 10 == 8   ? QsoKind::ContestSerial
                         : i % 10 == 9 ? QsoKind::ContestZone
                                       : QsoKind::Ragchew;
    contacts.push_back(GenerateQso({i % 2 ? Language::Russian : Language::English, kind}, random));
  }
  return contacts;
}

TEST(QsoScoreTest, AThousandContactsCopiedWholeParseBackIntoTheirFields) {
  for (const Qso& qso : Contacts(1000, 599)) {
    const QsoScore score = ScoreQsoCopy(qso, PerfectCopy(qso.text));
    ASSERT_EQ(score.fields.size(), qso.fields.size());
    EXPECT_EQ(score.characters.Errors(), 0) << PerfectCopy(qso.text);
    for (std::size_t i = 0; i < qso.fields.size(); ++i) {
      const FieldResult& f = score.fields[i];
      ASSERT_TRUE(f.right) << QsoFieldName(f.field) << " in " << PerfectCopy(qso.text);
      ASSERT_EQ(f.copied, text::Cp1251ToUtf8(qso.fields[i].value));
      ASSERT_EQ(f.sent, f.copied);
    }
  }
}

TEST(QsoScoreTest, OneFieldCopiedWrongIsTheOnlyFieldWrong) {
  for (const Qso& qso : Contacts(200, 33)) {
    for (std::size_t wrong = 0; wrong < qso.fields.size(); ++wrong) {
      const std::string copy = PerfectCopy(WithFieldWrong(qso.text, qso.fields[wrong]));
      const QsoScore score = ScoreQsoCopy(qso, copy);
      for (std::size_t i = 0; i < score.fields.size(); ++i) {
        ASSERT_EQ(score.fields[i].right, i != wrong)
            << QsoFieldName(score.fields[i].field) << " " << score.fields[i].station << " with "
            << QsoFieldName(qso.fields[wrong].field) << " wrong in " << copy;
      }
      EXPECT_EQ(score.FieldsRight(), static_cast<std::int32_t>(score.fields.size()) - 1);
      EXPECT_NE(score.fields[wrong].copied, score.fields[wrong].sent);
    }
  }
}

TEST(QsoScoreTest, AFieldCopiedRightOnceButWrongAgainIsWrong) {
  text::RandomSource random(4);
  const Qso qso = GenerateQso({Language::English, QsoKind::Ragchew}, random);
  const QsoEntry& call = *qso.Find(QsoField::Call, 1);
  ASSERT_GT(call.spans.size(), 1u);
  std::string text = qso.text;
  text[call.spans.back().begin] = text[call.spans.back().begin] == 'E' ? 'T' : 'E';
  const QsoScore score = ScoreQsoCopy(qso, PerfectCopy(text));
  for (const FieldResult& f : score.fields) {
    EXPECT_EQ(f.right, !(f.field == QsoField::Call && f.station == 1));
  }
}

TEST(QsoScoreTest, TypedLowerCaseAndOtherProsignFormsScoreAsSent) {
  text::RandomSource random(8);
  const Qso qso = GenerateQso({Language::Russian, QsoKind::Ragchew}, random);
  std::string copy = PerfectCopy(qso.text);
  for (char& c : copy) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const QsoScore score = ScoreQsoCopy(qso, copy);
  EXPECT_EQ(score.FieldsRight(), static_cast<std::int32_t>(qso.fields.size()));
  EXPECT_EQ(score.characters.Errors(), 0);
}

}  // namespace
}  // namespace vardoke::exercises
