#include "exercises/DataFile.h"

#include <optional>

#include "text/Cp1251.h"

namespace vardoke::exercises {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') {
    s.remove_prefix(1);
  }
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') {
    s.remove_suffix(1);
  }
  return s;
}

}  // namespace

std::vector<std::string> ContentLines(std::string_view utf8) {
  std::vector<std::string> lines;
  while (!utf8.empty()) {
    const std::size_t end = utf8.find('\n');
    const std::string_view line = Trim(utf8.substr(0, end));
    utf8.remove_prefix(end == std::string_view::npos ? utf8.size() : end + 1);
    if (!line.empty() && line.front() != '#') {
      lines.emplace_back(line);
    }
  }
  return lines;
}

std::map<std::string, std::vector<std::string>, std::less<>> Sections(std::string_view utf8) {
  std::map<std::string, std::vector<std::string>, std::less<>> sections;
  std::vector<std::string>* current = nullptr;
  for (std::string& line : ContentLines(utf8)) {
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      current = &sections[line.substr(1, line.size() - 2)];
    } else if (current == nullptr) {
      throw DataError("a line before the first section: " + line);
    } else {
      current->push_back(std::move(line));
    }
  }
  return sections;
}

std::string ToCp1251(std::string_view utf8, std::string_view what) {
  constexpr char kNone = '\x98';  // no character of the code page
  const std::optional<std::string> bytes = text::Utf8ToCp1251(utf8, kNone);
  if (!bytes || bytes->find(kNone) != std::string::npos) {
    throw DataError("not Windows-1251 text in " + std::string(what) + ": " + std::string(utf8));
  }
  return *bytes;
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  for (;;) {
    const std::size_t at = text.find(separator);
    pieces.emplace_back(Trim(text.substr(0, at)));
    if (at == std::string_view::npos) {
      return pieces;
    }
    text.remove_prefix(at + separator.size());
  }
}

}  // namespace vardoke::exercises
