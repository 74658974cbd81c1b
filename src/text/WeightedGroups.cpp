#include "text/WeightedGroups.h"

namespace vardoke::text {

namespace {

// The set a test type's groups draw from; null for a type without groups.
const TestTypeInfo* GroupsOf(int testType) {
  const TestTypeInfo* type = FindTestType(testType);
  return type != nullptr && type->Groups() ? type : nullptr;
}

}  // namespace

std::string WeakCharactersOfTest(int testType, std::string_view weak) {
  const TestTypeInfo* range = GroupsOf(testType);
  std::string chosen;
  if (range == nullptr) {
    return chosen;
  }
  for (const char c : weak) {
    const auto byte = static_cast<unsigned char>(c);
    // "Ъ" is never sent in the Russian test: "Ь" stands for it.
    if (byte >= range->lo && byte <= range->hi && byte != 218 &&
        chosen.find(c) == std::string::npos) {
      chosen += c;
    }
  }
  return chosen;
}

void GenerateWeightedGroups(int testType, std::int32_t groupCount, std::string_view weak,
                            bool preamble, RandomSource& random, std::string& TestText,
                            std::int32_t& TextPos) {
  TestText.clear();
  const TestTypeInfo* range = GroupsOf(testType);
  if (range == nullptr || groupCount <= 0) {
    return;
  }
  const std::string chosen = WeakCharactersOfTest(testType, weak);
  for (std::int32_t g = 0; g < groupCount; ++g) {
    for (int i = 0; i < 5; ++i) {
      if (!chosen.empty() && random.RandomIndex(2) == 0) {
        TestText += chosen[static_cast<std::size_t>(
            random.RandomIndex(static_cast<std::int32_t>(chosen.size())))];
      } else {
        TestText += static_cast<char>(random.RandomChar(range->lo, range->hi));
      }
    }
    TestText += ' ';
  }
  CompleteTestText(preamble, TestText, TextPos);
}

}  // namespace vardoke::text
