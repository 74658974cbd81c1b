#pragma once
// A random-group test weighted toward the characters the trainee copies worst. The groups stay
// what the chosen test makes, five characters of its set each; every character is drawn from
// the weak ones with probability one half, else from the whole set as the plain test draws it.

#include <cstdint>
#include <string>
#include <string_view>

#include "text/TestTextGenerator.h"

namespace vardoke::text {

// The weak characters (Windows-1251) that belong to the set of `testType`, in order, each once.
std::string WeakCharactersOfTest(int testType, std::string_view weak);

// Replaces TestText with `groupCount` groups of the test type's set, weighted toward `weak`, in
// the form of every test text (CompleteTestText); a test type without groups, a group count of
// 0 or less, or no weak character of the set gives what the plain test would: nothing for the
// first two, the plain groups for the third.
void GenerateWeightedGroups(int testType, std::int32_t groupCount, std::string_view weak,
                            bool preamble, RandomSource& random, std::string& TestText,
                            std::int32_t& TextPos);

}  // namespace vardoke::text
