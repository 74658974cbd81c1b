#include "text/Placeholders.h"

namespace vardoke::text {

std::string FillPlaces(std::string_view pattern, std::span<const std::string_view> args) {
  std::string filled;
  filled.reserve(pattern.size() + 16);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      const auto number = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (number < args.size()) {
        filled += args[number];
      }
      ++i;
    } else {
      filled += c;
    }
  }
  return filled;
}

}  // namespace vardoke::text
