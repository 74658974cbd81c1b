#include "render/MorseTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vardoke::render {
namespace {

// The alphabet as the trainer must send it, written out independently of the library.
const std::map<unsigned, std::string> kExpected = {
    {32, " "},      {33, ".-..."},  {35, "-.--."},  {36, "...-.-"}, {37, "...-."}, {38, "-.-.-"},
    {42, "...-.-"}, {43, ".-.-."},  {44, "--..--"}, {46, ".-.-.-"}, {47, "-..-."}, {61, "-...-"},
    {63, "..--.."}, {64, ".-.-"},   {48, "-----"},  {49, ".----"},  {50, "..---"}, {51, "...--"},
    {52, "....-"},  {53, "....."},  {54, "-...."},  {55, "--..."},  {56, "---.."}, {57, "----."},
    {'A', ".-"},    {'B', "-..."},  {'C', "-.-."},  {'D', "-.."},   {'E', "."},    {'F', "..-."},
    {'G', "--."},   {'H', "...."},  {'I', ".."},    {'J', ".---"},  {'K', "-.-"},  {'L', ".-.."},
    {'M', "--"},    {'N', "-."},    {'O', "---"},   {'P', ".--."},  {'Q', "--.-"}, {'R', ".-."},
    {'S', "..."},   {'T', "-"},     {'U', "..-"},   {'V', "...-"},  {'W', ".--"},  {'X', "-..-"},
    {'Y', "-.--"},  {'Z', "--.."},  {192, ".-"},    {193, "-..."},  {194, ".--"},  {195, "--."},
    {196, "-.."},   {197, "."},     {198, "...-"},  {199, "--.."},  {200, ".."},   {201, ".---"},
    {202, "-.-"},   {203, ".-.."},  {204, "--"},    {205, "-."},    {206, "---"},  {207, ".--."},
    {208, ".-."},   {209, "..."},   {210, "-"},     {211, "..-"},   {212, "..-."}, {213, "...."},
    {214, "-.-."},  {215, "---."},  {216, "----"},  {217, "--.-"},  {218, "-..-"}, {219, "-.--"},
    {220, "-..-"},  {221, "..-.."}, {222, "..--"},  {223, ".-.-"},
};

TEST(MorseTableTest, EveryCodeMatchesTheAlphabet) {
  ASSERT_EQ(kExpected.size(), 82u);
  int nonEmpty = 0;
  for (unsigned code = 0; code <= 255; ++code) {
    const auto it = kExpected.find(code);
    const std::string expected = it == kExpected.end() ? "" : it->second;
    EXPECT_EQ(MorseCodeFor(static_cast<unsigned char>(code)), expected) << "code " << code;
    if (code >= kMorseFirstCode && code <= kMorseLastCode) {
      EXPECT_EQ(MorseTable[code - kMorseFirstCode], expected) << "code " << code;
      nonEmpty += MorseTable[code - kMorseFirstCode].empty() ? 0 : 1;
    }
  }
  EXPECT_EQ(nonEmpty, 82);
}

TEST(MorseTableTest, SharedCodeStringsAreIdentical) {
  const std::vector<std::vector<unsigned>> groups = {
      {'$', '*'}, {'@', 223}, {'X', 218, 220}, {'A', 192},
      {'W', 194}, {'V', 198}, {'Q', 217},      {'Y', 219},
  };
  for (const auto& group : groups) {
    for (unsigned code : group) {
      EXPECT_EQ(MorseCodeFor(static_cast<unsigned char>(code)),
                MorseCodeFor(static_cast<unsigned char>(group.front())))
          << "code " << code;
    }
  }
}

}  // namespace
}  // namespace vardoke::render
