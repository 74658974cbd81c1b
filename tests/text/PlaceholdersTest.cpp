// Numbered places filled in: in any order, once, and never from what was filled in.

#include "text/Placeholders.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace vardoke::text {
namespace {

TEST(PlaceholdersTest, FillsEachPlaceWithItsArgument) {
  struct Case {
    const char* pattern;
    std::vector<std::string_view> args;
    const char* filled;
  };
  const Case kCases[] = {
      {"Группа %1: %2", {"3", "12345"}, "Группа 3: 12345"},
      {"%2 of %1, %2", {"a", "b"}, "b of a, b"},           // any order, a place used twice
      {"Accuracy: %1 %.", {"86,3"}, "Accuracy: 86,3 %."},  // a '%' of the text itself
      {"%1", {"copy %2 %1"}, "copy %2 %1"},                // what is filled in is not read again
      {"%1 and %3", {"x"}, "x and "},                      // no argument: nothing
      {"100%", {}, "100%"},
      {"", {"x"}, ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FillPlaces(c.pattern, c.args), c.filled) << c.pattern;
  }
}

}  // namespace
}  // namespace vardoke::text
