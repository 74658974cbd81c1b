#include "text/LookAlikes.h"

#include <array>

namespace vardoke::text {

namespace {

struct Pair {
  std::string_view cyrillic;  // UTF-8
  std::string_view latin;
};

// clang-format off
constexpr std::array<Pair, 11> kPairs = {{
    {"А", "A"}, {"В", "B"}, {"Е", "E"}, {"К", "K"}, {"М", "M"}, {"Н", "H"},
    {"О", "O"}, {"Р", "P"}, {"С", "C"}, {"Т", "T"}, {"Х", "X"},
}};
// clang-format on

}  // namespace

std::optional<Alphabet> LookAlikeAlphabet(std::string_view utf8) {
  for (const Pair& pair : kPairs) {
    if (utf8 == pair.cyrillic) {
      return Alphabet::Cyrillic;
    }
    if (utf8 == pair.latin) {
      return Alphabet::Latin;
    }
  }
  return std::nullopt;
}

}  // namespace vardoke::text
