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
// clang-format off
constexpr Entry kEntries[] = {
    // Space and signs
    {' ', " "}, {'!', ".-..."}, {'#', "-.--."}, {'$', "...-.-"}, {'%', "...-."}, {'&', "-.-.-"},
    {'*', "...-.-"}, {'+', ".-.-."}, {',', "--..--"}, {'.', ".-.-.-"}, {'/', "-..-."}, {'=', "-...-"},
    {'?', "..--.."}, {'@', ".-.-"},
    // Digits
    {'0', "-----"}, {'1', ".----"}, {'2', "..---"}, {'3', "...--"}, {'4', "....-"}, {'5', "....."},
    {'6', "-...."}, {'7', "--..."}, {'8', "---.."}, {'9', "----."},
    // Latin capitals
    {'A', ".-"}, {'B', "-..."}, {'C', "-.-."}, {'D', "-.."}, {'E', "."}, {'F', "..-."},
    {'G', "--."}, {'H', "...."}, {'I', ".."}, {'J', ".---"}, {'K', "-.-"}, {'L', ".-.."},
    {'M', "--"}, {'N', "-."}, {'O', "---"}, {'P', ".--."}, {'Q', "--.-"}, {'R', ".-."},
    {'S', "..."}, {'T', "-"}, {'U', "..-"}, {'V', "...-"}, {'W', ".--"}, {'X', "-..-"},
    {'Y', "-.--"}, {'Z', "--.."},
    // Cyrillic capitals, Windows-1251 0xC0..0xDF
    {0xC0, ".-"}, {0xC1, "-..."}, {0xC2, ".--"}, {0xC3, "--."},  // А Б В Г
    {0xC4, "-.."}, {0xC5, "."}, {0xC6, "...-"}, {0xC7, "--.."},  // Д Е Ж З
    {0xC8, ".."}, {0xC9, ".---"}, {0xCA, "-.-"}, {0xCB, ".-.."},  // И Й К Л
    {0xCC, "--"}, {0xCD, "-."}, {0xCE, "---"}, {0xCF, ".--."},  // М Н О П
    {0xD0, ".-."}, {0xD1, "..."}, {0xD2, "-"}, {0xD3, "..-"},  // Р С Т У
    {0xD4, "..-."}, {0xD5, "...."}, {0xD6, "-.-."}, {0xD7, "---."},  // Ф Х Ц Ч
    {0xD8, "----"}, {0xD9, "--.-"}, {0xDA, "-..-"}, {0xDB, "-.--"},  // Ш Щ Ъ Ы
    {0xDC, "-..-"}, {0xDD, "..-.."}, {0xDE, "..--"}, {0xDF, ".-.-"},  // Ь Э Ю Я
};
// clang-format on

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
