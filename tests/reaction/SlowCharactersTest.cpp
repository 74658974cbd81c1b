#include "reaction/SlowCharacters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardoke::reaction {
namespace {

std::vector<std::string> Named(const std::vector<history::ReactionTotals>& totals) {
  std::vector<std::string> names;
  for (const history::ReactionTotals& t : totals) {
    names.push_back(t.character);
  }
  return names;
}

// Which characters count as slow, kept in the order the history gives them (worst first).
TEST(SlowCharacters, TheMistakenTheNeverRightAndTheSlowInTheOrderGiven) {
  const std::vector<history::ReactionTotals> totals = {
      {"Ж", 4, 4, std::nullopt},  // never right
      {"Q", 2, 1, 600},           // too few answers to say
      {"H", 10, 1, 400},          // quick, but mistaken once
      {"V", 3, 0, 1001},          // right every time, slowly
      {"S", 8, 0, 1000},          // at the target: not slow
      {"E", 9, 0, 300},
  };
  EXPECT_EQ(Named(SlowCharacters(totals, 10)), (std::vector<std::string>{"Ж", "H", "V"}));
  EXPECT_EQ(Named(SlowCharacters(totals, 2)), (std::vector<std::string>{"Ж", "H"}));
  EXPECT_TRUE(SlowCharacters(totals, 0).empty());
  EXPECT_TRUE(SlowCharacters({}, 5).empty());
}

}  // namespace
}  // namespace vardoke::reaction
