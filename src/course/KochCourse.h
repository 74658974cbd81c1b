#pragma once
// The Koch course: the characters of an order are learnt one at a time at the full character
// speed. Lesson n uses the first n + 1 characters of the order; a lesson's test first sends its
// new character as a group of its own, then random five-character groups drawn from the
// lesson's characters, the newest ones more often. All text is Windows-1251 bytes, in the form
// of every other test text (text/TestTextGenerator.h).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/TestTextGenerator.h"

namespace vardoke::course {

// The orders to choose from, as stored in the settings. The values are stored: a new order
// takes the next free value, so Custom keeps its 3.
enum class KochOrder : std::int32_t { Lcwo = 0, Finley = 1, Russian = 2, Custom = 3, Cwops = 4 };
inline constexpr std::int32_t kKochOrderCount = 5;
// The built-in orders in the order they are offered, the trainee's own list aside.
inline constexpr std::array<KochOrder, 4> kBuiltInOrders = {KochOrder::Lcwo, KochOrder::Finley,
                                                            KochOrder::Russian, KochOrder::Cwops};

// The characters of a built-in order, Windows-1251; empty for Custom.
const std::string& BuiltInOrder(KochOrder order);

// The order of a list the trainee typed (Windows-1251): upper-cased; the space, characters
// without a Morse code and repeats dropped; the rest in the order typed.
std::string CleanCustomOrder(std::string_view cp1251);

// The number of lessons of an order: one fewer than its characters, 0 when it has fewer than 2.
std::int32_t LessonCount(std::string_view order);
// A lesson outside 1..LessonCount(order) is taken as lesson 1.
std::int32_t ValidLesson(std::string_view order, std::int32_t lesson);
// The characters of a lesson: the first lesson + 1 characters of the order (of ValidLesson).
std::string_view LessonCharacters(std::string_view order, std::int32_t lesson);

// How often a character of a lesson is drawn, relative to the others: 3 for the newest, 2 for
// the two before it, 1 for the rest. index counts from 0 in the order.
std::int32_t DrawWeight(std::int32_t index, std::int32_t lessonCharacters);

// A lesson's test passed at this accuracy or better opens the next lesson [%].
inline constexpr double kPassPercent = 90.0;
// The lesson that follows `lesson` when a test of it scored accuracyPercent: the next one when
// the test passed and the order has one, else none.
std::optional<std::int32_t> NextLesson(std::string_view order, std::int32_t lesson,
                                       double accuracyPercent);

// The names of the orders as the command line and the progress records write them: "lcwo",
// "finley", "russian", "custom", "cwops".
std::string_view KochOrderName(KochOrder order);
std::optional<KochOrder> KochOrderFromName(std::string_view name);
// How the progress records name a lesson: "koch lcwo 5".
std::string CourseRecordName(KochOrder order, std::int32_t lesson);

// "Курс: в списке меньше двух знаков!" in Windows-1251.
extern const std::string kShortOrderStatusText;

struct KochTestInputs {
  std::string order;                  // Windows-1251 characters of the order
  std::int32_t lesson = 1;            // ValidLesson applies
  std::string groupCountText = "10";  // the group-count control's text
  bool preamble = false;
};

// Replaces TestText with a test of the lesson and sets TextPos as text::GenerateTestText does:
// [the preamble] the new character five times as one group (both characters, a group each, in
// lesson 1), then N random groups, each group followed by a space, and the closing space. A
// group count of 0 or less gives an empty text, and so does an order of fewer than two
// characters, for which the status text is returned.
std::optional<std::string> GenerateKochTestText(const KochTestInputs& in,
                                                text::RandomSource& random, std::string& TestText,
                                                std::int32_t& TextPos);
// As above, and `lines` tells where the one line of groups lies (left empty when the text is).
std::optional<std::string> GenerateKochTestText(const KochTestInputs& in,
                                                text::RandomSource& random, std::string& TestText,
                                                std::int32_t& TextPos, text::TestTextLines& lines);

}  // namespace vardoke::course
