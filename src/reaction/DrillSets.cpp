#include "reaction/DrillSets.h"

#include "course/KochCourse.h"
#include "text/TestTextGenerator.h"

namespace vardoke::reaction {

std::string TestTypeCharacters(int testType) {
  std::string set;
  const auto range = [&set](unsigned lo, unsigned hi) {
    for (unsigned c = lo; c <= hi; ++c) {
      if (c != 0xDA) {  // the Russian test sends "Ь" for "Ъ"
        set += static_cast<char>(c);
      }
    }
  };
  switch (testType) {
    case text::kDigits:
      range('0', '9');
      break;
    case text::kLatinLetters:
      range('A', 'Z');
      break;
    case text::kRussianLetters:
      range(0xC0, 0xDF);
      break;
    default:
      break;
  }
  return set;
}

std::string TypedCharacters(std::string_view cp1251) {
  return course::CleanCustomOrder(cp1251);
}

}  // namespace vardoke::reaction
