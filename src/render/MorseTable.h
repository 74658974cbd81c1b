#pragma once
// The Morse alphabet: the code string sent for each Windows-1251 byte from 32 to 223.

#include <array>
#include <string_view>

namespace vardoke::render {

inline constexpr unsigned kMorseFirstCode = 32;
inline constexpr unsigned kMorseLastCode = 223;

// Entry for code c at index c - 32. Symbols: '.' dot, '-' dash, ' ' (only for code 32).
// Empty for characters that have no code.
extern const std::array<std::string_view, kMorseLastCode - kMorseFirstCode + 1> MorseTable;

// The code string for `code`; empty for codes outside 32..223 and for those without a code.
std::string_view MorseCodeFor(unsigned char code);

}  // namespace vardoke::render
