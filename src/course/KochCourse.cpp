#include "course/KochCourse.h"

#include <array>
#include <cstddef>

#include "render/MorseTable.h"
#include "text/Cp1251.h"

namespace vardoke::course {
namespace {

constexpr std::int32_t kGroupLength = 5;
constexpr char kSeparator = ' ';

// The orders as UTF-8 text, by KochOrder (Custom has none); doc/MANUAL.md gives their sources and
// the reasoning behind the Russian one.
constexpr std::array<std::string_view, kKochOrderCount> kBuiltInOrdersUtf8 = {
    // LCWO's course.
    "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X",
    // The kochmorse trainer's order, without its last lesson, the prosign SK.
    "KMRSUAPTLOWI.NJEF0Y,VG5/Q9ZH38B?427C1D6X=+",
    // Our own Russian order: the 31 letters, then the digits, then the signs.
    "КМРОАСНВИЛТДЕПУЯЫЬГБЗЧЙХЖШЮЦФЩЭ1627384950.,?/=",
    // Custom: the trainee's list.
    "",
    // CW Academy's (CWops) beginner order, without its last character, the hyphen, which has no
    // code here.
    "TEANOIS14RHDL25UCMW36?FYPG79/BVKJ80=XQZ",
};

// By KochOrder.
constexpr std::array<std::string_view, kKochOrderCount> kOrderNames = {"lcwo", "finley", "russian",
                                                                       "custom", "cwops"};

}  // namespace

const std::string kShortOrderStatusText =
    *text::Utf8ToCp1251("Курс: в списке меньше двух знаков!", text::kUnmappableByte);

const std::string& BuiltInOrder(KochOrder order) {
  static const std::array<std::string, kKochOrderCount> orders = [] {
    std::array<std::string, kKochOrderCount> converted;
    for (std::size_t i = 0; i < converted.size(); ++i) {
      converted[i] = *text::Utf8ToCp1251(kBuiltInOrdersUtf8[i], text::kUnmappableByte);
    }
    return converted;
  }();
  const auto index = static_cast<std::int32_t>(order);
  // Custom's entry is the empty one.
  if (index < 0 || index >= kKochOrderCount) {
    return orders[static_cast<std::size_t>(KochOrder::Custom)];
  }
  return orders[static_cast<std::size_t>(index)];
}

std::string CleanCustomOrder(std::string_view cp1251) {
  std::array<bool, 256> seen{};
  std::string order;
  for (const char raw : cp1251) {
    const unsigned char c = text::UpperCase1251(static_cast<unsigned char>(raw));
    if (c == ' ' || render::MorseCodeFor(c).empty() || seen[c]) {
      continue;
    }
    seen[c] = true;
    order += static_cast<char>(c);
  }
  return order;
}

std::int32_t LessonCount(std::string_view order) {
  return order.size() < 2 ? 0 : static_cast<std::int32_t>(order.size()) - 1;
}

std::int32_t ValidLesson(std::string_view order, std::int32_t lesson) {
  return lesson >= 1 && lesson <= LessonCount(order) ? lesson : 1;
}

std::string_view LessonCharacters(std::string_view order, std::int32_t lesson) {
  if (LessonCount(order) == 0) {
    return {};
  }
  return order.substr(0, static_cast<std::size_t>(ValidLesson(order, lesson)) + 1);
}

std::optional<std::int32_t> NextLesson(std::string_view order, std::int32_t lesson,
                                       double accuracyPercent) {
  if (accuracyPercent < kPassPercent || lesson < 1 || lesson >= LessonCount(order)) {
    return std::nullopt;
  }
  return lesson + 1;
}

std::string_view KochOrderName(KochOrder order) {
  const auto index = static_cast<std::size_t>(order);
  return index < kOrderNames.size() ? kOrderNames[index] : std::string_view();
}

std::optional<KochOrder> KochOrderFromName(std::string_view name) {
  for (std::size_t i = 0; i < kOrderNames.size(); ++i) {
    if (kOrderNames[i] == name) {
      return static_cast<KochOrder>(i);
    }
  }
  return std::nullopt;
}

std::string CourseRecordName(KochOrder order, std::int32_t lesson) {
  return "koch " + std::string(KochOrderName(order)) + " " + std::to_string(lesson);
}

std::int32_t DrawWeight(std::int32_t index, std::int32_t lessonCharacters) {
  const std::int32_t fromNewest = lessonCharacters - 1 - index;
  return fromNewest == 0 ? 3 : fromNewest <= 2 ? 2 : 1;
}

std::optional<std::string> GenerateKochTestText(const KochTestInputs& in,
                                                text::RandomSource& random, std::string& TestText,
                                                std::int32_t& TextPos) {
  std::string().swap(TestText);
  const std::string_view characters = LessonCharacters(in.order, in.lesson);
  if (characters.empty()) {
    return kShortOrderStatusText;
  }
  const std::int32_t groups = text::ParseGroupCount(in.groupCountText);
  if (groups <= 0) {
    return std::nullopt;
  }
  const auto count = static_cast<std::int32_t>(characters.size());
  // The new character on its own first: lesson 1 has two.
  for (std::int32_t i = count == 2 ? 0 : count - 1; i < count; ++i) {
    TestText.append(kGroupLength, characters[static_cast<std::size_t>(i)]);
    TestText += kSeparator;
  }
  // Each draw picks one slot of the summed weights.
  std::int32_t totalWeight = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    totalWeight += DrawWeight(i, count);
  }
  TestText.reserve(TestText.size() + static_cast<std::size_t>(groups) * (kGroupLength + 1) + 16);
  for (std::int32_t g = 0; g < groups; ++g) {
    for (std::int32_t k = 0; k < kGroupLength; ++k) {
      std::int32_t slot = random.RandomIndex(totalWeight);
      std::int32_t i = 0;
      while (slot >= DrawWeight(i, count)) {
        slot -= DrawWeight(i, count);
        ++i;
      }
      TestText += characters[static_cast<std::size_t>(i)];
    }
    TestText += kSeparator;
  }
  text::CompleteTestText(in.preamble, TestText, TextPos);
  return std::nullopt;
}

std::optional<std::string> GenerateKochTestText(const KochTestInputs& in,
                                                text::RandomSource& random, std::string& TestText,
                                                std::int32_t& TextPos, text::TestTextLines& lines) {
  lines = text::TestTextLines();
  std::optional<std::string> status = GenerateKochTestText(in, random, TestText, TextPos);
  if (!TestText.empty()) {
    // [preamble] groups, each closed by a separator, [one more separator] the closing one.
    lines.preambleBytes = in.preamble ? text::kPreamble.size() : 0;
    lines.lineEnds.push_back(TestText.size() - (in.preamble ? 3 : 2));
  }
  return status;
}

}  // namespace vardoke::course
