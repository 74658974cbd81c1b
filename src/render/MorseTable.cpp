#include "render/MorseTable.h"

#include <cstddef>
#include <utility>

namespace vardoke::render {
namespace {

struct Entry {
  unsigned char code;
  std::string_view morse;
};

// Every code that has a Morse code; all others between 32 and 223 stay empty.
constexpr Entry kEntries[] = {
    // Space and signs
    {32, " "},
    {33, ".-..."},
    {35, "-.--."},
    {36, "...-.-"},
    {37, "...-."},
    {38, "-.-.-"},
    {42, "...-.-"},
    {43, ".-.-."},
    {44, "--..--"},
    {46, ".-.-.-"},
    {47, "-..-."},
    {61, "-...-"},
    {63, "..--.."},
    {64, ".-.-"},
    // Digits
    {48, "-----"},
    {49, ".----"},
    {50, "..---"},
    {51, "...--"},
    {52, "....-"},
    {53, "....."},
    {54, "-...."},
    {55, "--..."},
    {56, "---.."},
    {57, "----."},
    // Latin capitals
    {65, ".-"},
    {66, "-..."},
    {67, "-.-."},
    {68, "-.."},
    {69, "."},
    {70, "..-."},
    {71, "--."},
    {72, "...."},
    {73, ".."},
    {74, ".---"},
    {75, "-.-"},
    {76, ".-.."},
    {77, "--"},
    {78, "-."},
    {79, "---"},
    {80, ".--."},
    {81, "--.-"},
    {82, ".-."},
    {83, "..."},
    {84, "-"},
    {85, "..-"},
    {86, "...-"},
    {87, ".--"},
    {88, "-..-"},
    {89, "-.--"},
    {90, "--.."},
    // Cyrillic capitals (Windows-1251 192..223)
    {192, ".-"},
    {193, "-..."},
    {194, ".--"},
    {195, "--."},
    {196, "-.."},
    {197, "."},
    {198, "...-"},
    {199, "--.."},
    {200, ".."},
    {201, ".---"},
    {202, "-.-"},
    {203, ".-.."},
    {204, "--"},
    {205, "-."},
    {206, "---"},
    {207, ".--."},
    {208, ".-."},
    {209, "..."},
    {210, "-"},
    {211, "..-"},
    {212, "..-."},
    {213, "...."},
    {214, "-.-."},
    {215, "---."},
    {216, "----"},
    {217, "--.-"},
    {218, "-..-"},
    {219, "-.--"},
    {220, "-..-"},
    {221, "..-.."},
    {222, "..--"},
    {223, ".-.-"},
};

constexpr std::array<std::string_view, kMorseLastCode - kMorseFirstCode + 1> BuildTable() {
  std::array<std::string_view, kMorseLastCode - kMorseFirstCode + 1> table{};
  for (const Entry& e : kEntries) {
    table[e.code - kMorseFirstCode] = e.morse;
  }
  return table;
}

}  // namespace

constexpr std::array<std::string_view, kMorseLastCode - kMorseFirstCode + 1> MorseTable =
    BuildTable();

std::string_view MorseCodeFor(unsigned char code) {
  if (code < kMorseFirstCode || code > kMorseLastCode) {
    return {};
  }
  return MorseTable[code - kMorseFirstCode];
}

}  // namespace vardoke::render
