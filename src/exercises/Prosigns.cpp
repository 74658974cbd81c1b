#include "exercises/Prosigns.h"

#include "render/MorseTable.h"
#include "text/Cp1251.h"
#include "text/TestTextGenerator.h"

namespace vardoke::exercises {
namespace {

// The prosign whose "<NAME>" starts `text` (case-insensitive), with the length it takes.
std::optional<std::pair<Prosign, std::size_t>> BracketedAt(std::string_view text) {
  if (text.empty() || text.front() != '<') {
    return std::nullopt;
  }
  const std::size_t close = text.find('>');
  if (close == std::string_view::npos || close > 4) {
    return std::nullopt;
  }
  std::string name(text.substr(1, close - 1));
  for (char& c : name) {
    c = static_cast<char>(text::UpperCase1251(static_cast<unsigned char>(c)));
  }
  if (const std::optional<Prosign> p = ProsignNamed(name)) {
    return std::pair{*p, close + 1};
  }
  return std::nullopt;
}

template <typename Replacement>
std::string ReplaceBracketed(std::string_view text, Replacement replacement) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    if (const auto found = BracketedAt(text)) {
      out += replacement(found->first);
      text.remove_prefix(found->second);
    } else {
      out += text.front();
      text.remove_prefix(1);
    }
  }
  return out;
}

}  // namespace

std::optional<Prosign> ProsignNamed(std::string_view name) {
  for (const Prosign& p : kProsigns) {
    if (p.name == name) {
      return p;
    }
  }
  return std::nullopt;
}

std::string_view ExerciseCodeFor(unsigned char byte) {
  const std::string_view code = render::MorseCodeFor(byte);
  if (!code.empty()) {
    return code;
  }
  for (const Prosign& p : kProsigns) {
    if (static_cast<unsigned char>(p.byte) == byte) {
      return p.code;
    }
  }
  return {};
}

std::string ShownText(std::string_view cp1251) {
  std::string out;
  out.reserve(cp1251.size() + 16);
  for (const char c : cp1251) {
    bool prosign = false;
    for (const Prosign& p : kProsigns) {
      if (p.byte == c) {
        out += '<';
        out += p.name;
        out += '>';
        prosign = true;
        break;
      }
    }
    if (!prosign) {
      out += c;
    }
  }
  return out;
}

std::string TypedProsigns(std::string_view copyUtf8) {
  return ReplaceBracketed(copyUtf8, [](const Prosign& p) {
    return render::MorseCodeFor(static_cast<unsigned char>(p.byte)).empty()
               ? std::string(" ")
               : text::Cp1251ToUtf8(std::string_view(&p.byte, 1));
  });
}

std::string ProsignBytes(std::string_view utf8) {
  return ReplaceBracketed(
      utf8, [](const Prosign& p) { return text::Cp1251ToUtf8(std::string_view(&p.byte, 1)); });
}

}  // namespace vardoke::exercises
