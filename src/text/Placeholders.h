#pragma once
// Texts with numbered places: "%1 of %2" filled with its words, so that a sentence keeps its
// order in every language it is written in.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace vardoke::text {

// `pattern` with each %1 ... %9 replaced by the argument of that number (none past the last:
// empty). What is filled in is never read for places again, and a '%' not followed by a digit
// stays as it is.
std::string FillPlaces(std::string_view pattern, std::span<const std::string_view> args);
inline std::string FillPlaces(std::string_view pattern,
                              std::initializer_list<std::string_view> args) {
  return FillPlaces(pattern, std::span<const std::string_view>(args.begin(), args.size()));
}

}  // namespace vardoke::text
