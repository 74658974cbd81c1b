#include "reaction/SlowCharacters.h"

namespace vardoke::reaction {

std::vector<history::ReactionTotals> SlowCharacters(
    const std::vector<history::ReactionTotals>& totals, std::size_t count) {
  std::vector<history::ReactionTotals> slow;
  for (const history::ReactionTotals& t : totals) {
    if (slow.size() >= count) {
      break;
    }
    if (t.answers < kMinimumAnswers) {
      continue;
    }
    if (t.wrong > 0 || !t.medianMs || *t.medianMs > kSlowReaction.count()) {
      slow.push_back(t);
    }
  }
  return slow;
}

}  // namespace vardoke::reaction
