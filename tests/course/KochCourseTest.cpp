#include "course/KochCourse.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "render/MorseTable.h"
#include "text/Cp1251.h"

namespace vardoke::course {
namespace {

std::string Cp1251(std::string_view utf8) {
  return *text::Utf8ToCp1251(utf8, text::kUnmappableByte);
}

std::set<char> CharactersOf(std::string_view s) {
  std::set<char> set(s.begin(), s.end());
  set.erase(' ');
  return set;
}

// A lesson's test, without the preamble: the intro groups, then `groups` random ones.
std::string LessonTest(std::string_view order, std::int32_t lesson, std::int32_t groups,
                       std::uint64_t seed = 1) {
  text::RandomSource random(seed);
  std::string TestText;
  std::int32_t TextPos = 0;
  KochTestInputs in;
  in.order = std::string(order);
  in.lesson = lesson;
  in.groupCountText = std::to_string(groups);
  EXPECT_FALSE(GenerateKochTestText(in, random, TestText, TextPos).has_value());
  EXPECT_EQ(TextPos, 1);
  return TestText;
}

TEST(KochCourseTest, BuiltInOrdersHoldEachCodedCharacterOnce) {
  struct Case {
    KochOrder order;
    std::string_view utf8;
  };
  const Case cases[] = {
      {KochOrder::Lcwo, "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X"},
      {KochOrder::Finley, "KMRSUAPTLOWI.NJEF0Y,VG5/Q9ZH38B?427C1D6X=+"},
      {KochOrder::Russian, "КМРОАСНВИЛТДЕПУЯЫЬГБЗЧЙХЖШЮЦФЩЭ1627384950.,?/="},
      {KochOrder::Cwops, "TEANOIS14RHDL25UCMW36?FYPG79/BVKJ80=XQZ"},
  };
  for (const Case& c : cases) {
    const std::string& order = BuiltInOrder(c.order);
    EXPECT_EQ(order, Cp1251(c.utf8));
    EXPECT_EQ(CleanCustomOrder(order), order) << "coded, upper case, no repeats";
  }
  EXPECT_EQ(LessonCount(BuiltInOrder(KochOrder::Lcwo)), 40);
  // CW Academy's published order ends with the hyphen, which has no code: the order ends at Z.
  EXPECT_EQ(CleanCustomOrder(BuiltInOrder(KochOrder::Cwops) + "-"), BuiltInOrder(KochOrder::Cwops));
  // Every Russian letter but the hard sign, which sounds as the soft sign does.
  const std::set<char> russian = CharactersOf(BuiltInOrder(KochOrder::Russian));
  for (unsigned c = 192; c <= 223; ++c) {
    EXPECT_EQ(russian.count(static_cast<char>(c)), c == 218 ? 0u : 1u) << c;
  }
  EXPECT_TRUE(BuiltInOrder(KochOrder::Custom).empty());
  EXPECT_TRUE(BuiltInOrder(static_cast<KochOrder>(9)).empty());
}

TEST(KochCourseTest, LessonOneSendsOnlyKAndM) {
  const std::string test = LessonTest(BuiltInOrder(KochOrder::Lcwo), 1, 500);
  ASSERT_EQ(test.size(), 2 * 6 + 500 * 6 + 1u);
  EXPECT_EQ(test.substr(0, 12), "KKKKK MMMMM ");
  EXPECT_EQ(CharactersOf(test.substr(12)), (std::set<char>{'K', 'M'}));
  for (std::size_t g = 12; g + 1 < test.size(); g += 6) {
    EXPECT_EQ(test[g + 5], ' ') << "a group of five at " << g;
  }
  EXPECT_EQ(test.substr(test.size() - 2), "  ");
}

// Lesson n of every order, the trainee's own included, uses exactly its first n + 1
// characters, and its test opens with the new one.
TEST(KochCourseTest, EachLessonHoldsExactlyItsFirstCharacters) {
  const std::string custom = CleanCustomOrder(Cp1251("ЧШЩ юЭ 73"));
  const std::array<std::string, 4> orders = {BuiltInOrder(KochOrder::Lcwo),
                                             BuiltInOrder(KochOrder::Finley),
                                             BuiltInOrder(KochOrder::Russian), custom};
  for (const std::string& order : orders) {
    for (std::int32_t lesson = 1; lesson <= LessonCount(order); ++lesson) {
      SCOPED_TRACE(testing::Message() << text::Cp1251ToUtf8(order) << ", lesson " << lesson);
      const std::string expected = order.substr(0, static_cast<std::size_t>(lesson) + 1);
      EXPECT_EQ(LessonCharacters(order, lesson), expected);
      const std::string test = LessonTest(order, lesson, 300, static_cast<std::uint64_t>(lesson));
      EXPECT_EQ(CharactersOf(test), CharactersOf(expected));
      const std::size_t intro = lesson == 1 ? 12 : 6;
      EXPECT_EQ(CharactersOf(test.substr(intro)), CharactersOf(expected)) << "random groups";
      EXPECT_EQ(test.substr(intro - 6, 6), std::string(5, expected.back()) + " ");
    }
  }
}

TEST(KochCourseTest, CustomListKeepsCodedCharactersOnceInTheOrderTyped) {
  struct Case {
    std::string_view typed, order;
  };
  const Case cases[] = {
      {"кмК  ж", "КМЖ"},     // upper-cased, repeats and spaces dropped
      {"ёЁa-b:(Я", "ABЯ"},   // no code: Ё, the hyphen, the colon, the parenthesis
      {"Ъ ь x", "ЪЬX"},      // alike by ear, still three characters
      {"?5/=.,", "?5/=.,"},  // signs and digits
      {"ф", "Ф"},            // a single character: no lesson
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanCustomOrder(Cp1251(c.typed)), Cp1251(c.order)) << c.typed;
  }
  EXPECT_EQ(LessonCount(Cp1251("Ф")), 0);
  EXPECT_EQ(LessonCount(Cp1251("ФЖ")), 1);
  const std::string test = LessonTest(Cp1251("ЭЮЯ"), 2, 50);
  EXPECT_EQ(CharactersOf(test), CharactersOf(Cp1251("ЭЮЯ")));
}

TEST(KochCourseTest, AnOutOfRangeLessonIsLessonOne) {
  const std::string& lcwo = BuiltInOrder(KochOrder::Lcwo);
  for (const std::int32_t lesson : {0, -1, 41, 1000, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(ValidLesson(lcwo, lesson), 1) << lesson;
    EXPECT_EQ(LessonCharacters(lcwo, lesson), "KM") << lesson;
  }
  EXPECT_EQ(ValidLesson(lcwo, 40), 40);
  EXPECT_EQ(ValidLesson("", 1), 1);
  EXPECT_EQ(LessonCharacters("K", 1), "");
}

TEST(KochCourseTest, NewestCharactersComeMoreOften) {
  const std::string& order = BuiltInOrder(KochOrder::Lcwo);
  constexpr std::int32_t kLesson = 9;  // K M U R E S N A P T
  const std::string test = LessonTest(order, kLesson, 4000).substr(6);
  std::array<int, 256> counts{};
  for (const char c : test) {
    ++counts[static_cast<unsigned char>(c)];
  }
  // Weights 1 x 7, 2, 2, 3: T is drawn 3/14 of the time, A and P 2/14, the others 1/14.
  const double draws = 4000.0 * 5;
  EXPECT_NEAR(counts['T'] / draws, 3.0 / 14, 0.01);
  EXPECT_NEAR(counts['P'] / draws, 2.0 / 14, 0.01);
  EXPECT_NEAR(counts['A'] / draws, 2.0 / 14, 0.01);
  EXPECT_NEAR(counts['K'] / draws, 1.0 / 14, 0.01);
  EXPECT_NEAR(counts['N'] / draws, 1.0 / 14, 0.01);
}

TEST(KochCourseTest, APassedTestOpensTheNextLesson) {
  const std::string& lcwo = BuiltInOrder(KochOrder::Lcwo);
  struct Case {
    std::int32_t lesson;
    double accuracy;
    std::optional<std::int32_t> next;
  };
  const Case cases[] = {
      {1, 90.0, 2},
      {1, 100.0, 2},
      {1, 89.99, std::nullopt},
      {39, 95.0, 40},
      {40, 100.0, std::nullopt},  // the last lesson
      {0, 100.0, std::nullopt},
      {41, 100.0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextLesson(lcwo, c.lesson, c.accuracy), c.next) << c.lesson << " at " << c.accuracy;
  }
  EXPECT_EQ(NextLesson(Cp1251("Ж"), 1, 100.0), std::nullopt);
}

TEST(KochCourseTest, OrdersHaveNamesBothWays) {
  for (std::int32_t i = 0; i < kKochOrderCount; ++i) {
    const auto order = static_cast<KochOrder>(i);
    EXPECT_EQ(KochOrderFromName(KochOrderName(order)), order);
  }
  EXPECT_EQ(KochOrderName(KochOrder::Finley), "finley");
  EXPECT_EQ(KochOrderName(KochOrder::Cwops), "cwops");
  EXPECT_EQ(KochOrderFromName("LCWO"), std::nullopt);
  EXPECT_EQ(KochOrderFromName(""), std::nullopt);
  EXPECT_EQ(CourseRecordName(KochOrder::Russian, 12), "koch russian 12");
}

TEST(KochCourseTest, TestTextHasTheFormOfEveryTest) {
  const std::string& order = BuiltInOrder(KochOrder::Lcwo);
  text::RandomSource random(7);
  std::string TestText = "old";
  std::int32_t TextPos = 42;
  KochTestInputs in{order, 3, "2", true};
  EXPECT_FALSE(GenerateKochTestText(in, random, TestText, TextPos).has_value());
  // Preamble, the new character, two groups, then two more spaces.
  ASSERT_EQ(TestText.size(), 12 + 6 + 2 * 6 + 2u);
  EXPECT_EQ(TestText.substr(0, 18), std::string(text::kPreamble) + "RRRRR ");
  EXPECT_EQ(TestText.substr(TestText.size() - 3), "   ");
  EXPECT_EQ(TextPos, 1);

  // No groups: nothing at all, not even the preamble, and TextPos keeps its value.
  TextPos = 42;
  for (const char* groups : {"0", "-10"}) {
    in.groupCountText = groups;
    EXPECT_FALSE(GenerateKochTestText(in, random, TestText, TextPos).has_value());
    EXPECT_EQ(TestText, "");
    EXPECT_EQ(TextPos, 42);
  }
  // An order too short for a lesson says so.
  in = KochTestInputs{Cp1251("Ж"), 1, "10", false};
  EXPECT_EQ(GenerateKochTestText(in, random, TestText, TextPos), kShortOrderStatusText);
  EXPECT_EQ(TestText, "");
  EXPECT_EQ(TextPos, 42);
  EXPECT_EQ(text::Cp1251ToUtf8(kShortOrderStatusText), "Курс: в списке меньше двух знаков!");
}

}  // namespace
}  // namespace vardoke::course
