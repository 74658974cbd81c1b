#include "exercises/Qso.h"

#include <gtest/gtest.h>

#include <set>

#include "exercises/Callsigns.h"
#include "exercises/Prosigns.h"
#include "text/Cp1251.h"

namespace vardoke::exercises {
namespace {

// The text with every field's value replaced by its field's name: what stays is the phrasing.
std::string Phrasing(const Qso& qso) {
  std::vector<std::pair<TextSpan, QsoField>> spans;
  for (const QsoEntry& e : qso.fields) {
    for (const TextSpan& s : e.spans) {
      spans.emplace_back(s, e.field);
    }
  }
  std::sort(spans.begin(), spans.end(),
            [](const auto& a, const auto& b) { return a.first.begin > b.first.begin; });
  std::string text = qso.text;
  for (const auto& [span, field] : spans) {
    text.replace(span.begin, span.end - span.begin, "{" + std::string(QsoFieldName(field)) + "}");
  }
  return text;
}

TEST(QsoTest, ContactsCarryTheirFieldsWhereTheyWereSentAndNoTwoAreAlike) {
  std::set<std::string> texts;
  std::set<std::string> phrasings;
  text::RandomSource random(73);
  for (const Language language : {Language::English, Language::Russian}) {
    for (int i = 0; i < 500; ++i) {
      const Qso qso = GenerateQso({language, QsoKind::Ragchew}, random);
      ASSERT_TRUE(texts.insert(qso.text).second) << qso.text;
      phrasings.insert(Phrasing(qso));
      ASSERT_EQ(qso.overEnds.size(), 6u);
      EXPECT_EQ(qso.overEnds.back(), qso.text.size() - 1);
      for (const QsoField f : {QsoField::Call, QsoField::Rst, QsoField::Name, QsoField::Qth}) {
        for (const std::int32_t station : {1, 2}) {
          ASSERT_NE(qso.Find(f, station), nullptr) << QsoFieldName(f) << " " << station;
        }
      }
      EXPECT_NE(qso.Find(QsoField::Call, 1)->value, qso.Find(QsoField::Call, 2)->value);
      for (const QsoEntry& e : qso.fields) {
        ASSERT_FALSE(e.spans.empty());
        for (const TextSpan& s : e.spans) {
          ASSERT_EQ(qso.text.substr(s.begin, s.end - s.begin), e.value);
          // A value is whole words of the text.
          ASSERT_TRUE(s.begin == 0 || qso.text[s.begin - 1] == ' ') << qso.text;
          ASSERT_EQ(qso.text[s.end], ' ') << qso.text;
        }
      }
      // Every byte sounds, and every prosign of the phrases can be among them.
      for (const char c : qso.text) {
        ASSERT_FALSE(ExerciseCodeFor(static_cast<unsigned char>(c)).empty())
            << text::Cp1251ToUtf8(qso.text);
      }
      if (language == Language::Russian) {
        for (const std::int32_t station : {1, 2}) {
          const std::string& country =
              Countries()[qso.countries[static_cast<std::size_t>(station - 1)]].name;
          EXPECT_TRUE(country.ends_with("Russia") || country == "Kaliningrad" ||
                      country == "Belarus" || country == "Kazakhstan")
              << country;
        }
      }
    }
  }
  std::printf("1000 contacts: %zu phrasings\n", phrasings.size());
  EXPECT_GT(phrasings.size(), 990u);
}

TEST(QsoTest, ContestExchangeIsReportAndSerialOrZone) {
  text::RandomSource random(1);
  for (int i = 0; i < 200; ++i) {
    const bool zone = i % 2 == 1;
    const Qso qso = GenerateQso(
        {Language::English, zone ? QsoKind::ContestZone : QsoKind::ContestSerial}, random);
    ASSERT_EQ(qso.overEnds.size(), 5u);
    for (const std::int32_t station : {1, 2}) {
      const QsoEntry* rst = qso.Find(QsoField::Rst, station);
      const QsoEntry* number = qso.Find(QsoField::Number, station);
      ASSERT_TRUE(rst && number && qso.Find(QsoField::Call, station)) << qso.text;
      EXPECT_EQ(rst->value, "5NN");
      const int value = std::stoi(number->value);
      if (zone) {
        const auto& zones =
            Countries()[qso.countries[static_cast<std::size_t>(station - 1)]].cqZones;
        EXPECT_NE(std::find(zones.begin(), zones.end(), value), zones.end()) << qso.text;
      } else {
        EXPECT_GE(number->value.size(), 3u);
        EXPECT_GE(value, 1);
      }
    }
  }
}

TEST(QsoTest, TestTextIsTheContactInTheFormOfEveryTestAndFollowsItsSeed) {
  const auto make = [](std::uint64_t seed, bool preamble) {
    text::RandomSource random(seed);
    std::string test;
    std::int32_t pos = 0;
    text::TestTextLines lines;
    Qso qso;
    GenerateQsoTestText({Language::Russian, QsoKind::Ragchew}, preamble, random, test, pos, lines,
                        &qso);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(qso.text, test);
    EXPECT_EQ(lines.lineEnds, qso.overEnds);
    return std::pair{test, qso};
  };
  const auto [plain, plainQso] = make(12, false);
  const auto [withPreamble, qso] = make(12, true);
  EXPECT_EQ(plain, make(12, false).first);
  EXPECT_NE(plain, make(13, false).first);
  EXPECT_TRUE(plain.ends_with("  "));
  EXPECT_EQ(withPreamble, std::string(text::kPreamble) + plain + " ");
  for (const QsoEntry& e : qso.fields) {
    for (const TextSpan& s : e.spans) {
      EXPECT_EQ(withPreamble.substr(s.begin, s.end - s.begin), e.value);
    }
  }
}

}  // namespace
}  // namespace vardoke::exercises
