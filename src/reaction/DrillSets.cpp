#include "reaction/DrillSets.h"

#include "course/KochCourse.h"
#include "text/TestTypes.h"

namespace vardoke::reaction {

std::string TestTypeCharacters(int testType) {
  std::string set;
  const text::TestTypeInfo* type = text::FindTestType(testType);
  if (type == nullptr || !type->Groups()) {
    return set;
  }
  for (unsigned c = type->lo; c <= type->hi; ++c) {
    if (c != 0xDA) {  // the Russian test sends "Ь" for "Ъ"
      set += static_cast<char>(c);
    }
  }
  return set;
}

std::string TypedCharacters(std::string_view cp1251) {
  return course::CleanCustomOrder(cp1251);
}

}  // namespace vardoke::reaction
