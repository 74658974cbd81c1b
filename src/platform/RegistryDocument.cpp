#include "platform/RegistryDocument.h"

#include <algorithm>
#include <cstdio>

namespace vardoke::platform::registry {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kOldHeader = "REGEDIT4";
constexpr DWORD kSz = 1;
constexpr DWORD kBinary = 3;
constexpr DWORD kDword = 4;
// Hex lists are wrapped before this column, as registry exports do.
constexpr std::size_t kWrapColumn = 77;

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view Trim(std::string_view s) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && isSpace(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back()))
    s.remove_suffix(1);
  return s;
}

}  // namespace

std::string NormalizePath(std::string_view path) {
  std::string out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos)
      end = path.size();
    if (end > start) {
      if (!out.empty())
        out += '\\';
      out.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return out;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// 1 to `maxDigits` hex digits, the whole of `s`.
std::optional<DWORD> ParseHexNumber(std::string_view s, std::size_t maxDigits) {
  if (s.empty() || s.size() > maxDigits)
    return std::nullopt;
  DWORD v = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0)
      return std::nullopt;
    v = (v << 4) | static_cast<DWORD>(d);
  }
  return v;
}

// "xx,xx,..." with optional blanks around each byte and an optional trailing comma.
std::optional<std::vector<BYTE>> ParseHexList(std::string_view s) {
  std::vector<BYTE> bytes;
  s = Trim(s);
  if (s.empty())
    return bytes;
  bytes.reserve(s.size() / 3 + 1);
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t end = s.find(',', start);
    if (end == std::string_view::npos)
      end = s.size();
    const auto v = ParseHexNumber(Trim(s.substr(start, end - start)), 2);
    if (!v) {
      // Only a trailing comma may leave an empty last item.
      if (end == s.size() && Trim(s.substr(start)).empty() && start > 0)
        break;
      return std::nullopt;
    }
    bytes.push_back(static_cast<BYTE>(*v));
    start = end + 1;
  }
  return bytes;
}

// A quoted string at the front of `s`; on success `s` is left behind its closing quote.
std::optional<std::string> ParseQuoted(std::string_view& s) {
  if (s.empty() || s.front() != '"')
    return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    }
    if (c == '\\') {
      if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"'))
        return std::nullopt;
      out += s[++i];
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"')
      out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// A value line, or nothing when the line is not one this reader understands.
std::optional<Entry> ParseValue(std::string_view line) {
  Entry e;
  e.isValue = true;
  if (!line.empty() && line.front() == '@') {
    line.remove_prefix(1);
  } else {
    auto name = ParseQuoted(line);
    if (!name)
      return std::nullopt;
    e.name = std::move(*name);
  }
  line = Trim(line);
  if (line.empty() || line.front() != '=')
    return std::nullopt;
  line = Trim(line.substr(1));
  if (!line.empty() && line.front() == '"') {
    auto text = ParseQuoted(line);
    if (!text || !Trim(line).empty())
      return std::nullopt;
    e.type = kSz;
    e.data.assign(text->begin(), text->end());
    e.data.push_back(0);
    return e;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos)
    return std::nullopt;
  std::string kind(Trim(line.substr(0, colon)));
  std::transform(kind.begin(), kind.end(), kind.begin(), Lower);
  const std::string_view rest = line.substr(colon + 1);
  if (kind == "dword") {
    const auto v = ParseHexNumber(Trim(rest), 8);
    if (!v)
      return std::nullopt;
    e.type = kDword;
    for (int i = 0; i < 4; ++i)
      e.data.push_back(static_cast<BYTE>(*v >> (8 * i)));
    return e;
  }
  if (kind == "hex") {
    e.type = kBinary;
  } else if (kind.size() > 5 && kind.starts_with("hex(") && kind.back() == ')') {
    const auto t = ParseHexNumber(std::string_view(kind).substr(4, kind.size() - 5), 8);
    if (!t)
      return std::nullopt;
    e.type = *t;
  } else {
    return std::nullopt;
  }
  auto bytes = ParseHexList(rest);
  if (!bytes)
    return std::nullopt;
  e.data = std::move(*bytes);
  return e;
}

// Text that reads back as exactly these bytes of type REG_SZ: one terminating zero, no other
// zero and no line break.
bool FitsQuotedText(const std::vector<BYTE>& data) {
  if (data.empty() || data.back() != 0)
    return false;
  return std::none_of(data.begin(), data.end() - 1,
                      [](BYTE b) { return b == 0 || b == '\r' || b == '\n'; });
}

std::string FormatValue(const Entry& e) {
  std::string line = e.name.empty() ? std::string("@") : Quote(e.name);
  line += '=';
  if (e.type == kSz && FitsQuotedText(e.data)) {
    return line +
           Quote(std::string_view(reinterpret_cast<const char*>(e.data.data()), e.data.size() - 1));
  }
  char buf[32];
  if (e.type == kDword && e.data.size() == 4) {
    const DWORD v =
        DWORD{e.data[0]} | DWORD{e.data[1]} << 8 | DWORD{e.data[2]} << 16 | DWORD{e.data[3]} << 24;
    std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(v));
    return line + buf;
  }
  if (e.type == kBinary) {
    line += "hex:";
  } else {
    std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(e.type));
    line += buf;
  }
  std::string out;
  out.reserve(line.size() + e.data.size() * 3 + e.data.size() / 24 * 4);
  std::size_t lineStart = 0;
  out += line;
  for (std::size_t i = 0; i < e.data.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(e.data[i]));
    out += buf;
    if (i + 1 < e.data.size()) {
      out += ',';
      if (out.size() - lineStart >= kWrapColumn) {
        out += "\\\n  ";
        lineStart = out.size() - 2;
      }
    }
  }
  return out;
}

}  // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

const Entry* Document::FindValue(std::string_view keyPath, std::string_view name) const {
  const Entry* found = nullptr;
  for (const Section& s : sections) {
    if (!NamesEqual(s.path, keyPath))
      continue;
    // The last of several values of one name wins, as on import.
    for (const Entry& e : s.entries) {
      if (e.isValue && NamesEqual(e.name, name))
        found = &e;
    }
  }
  return found;
}

bool Document::HasKey(std::string_view keyPath) const {
  return std::any_of(sections.begin(), sections.end(), [&](const Section& s) {
    return NamesEqual(s.path, keyPath) ||
           (s.path.size() > keyPath.size() && s.path[keyPath.size()] == '\\' &&
            NamesEqual(std::string_view(s.path).substr(0, keyPath.size()), keyPath));
  });
}

Section& Document::SectionFor(std::string_view keyPath) {
  for (Section& s : sections) {
    if (NamesEqual(s.path, keyPath))
      return s;
  }
  sections.push_back(Section{std::string(keyPath), {}});
  return sections.back();
}

void Document::SetValue(std::string_view keyPath, std::string_view name, DWORD type,
                        std::vector<BYTE> data) {
  Section& section = SectionFor(keyPath);
  auto& entries = section.entries;
  const auto same = [&](const Entry& e) { return e.isValue && NamesEqual(e.name, name); };
  auto first = std::find_if(entries.begin(), entries.end(), same);
  if (first == entries.end()) {
    entries.push_back(Entry{true, std::string(name), type, std::move(data), {}});
    return;
  }
  first->type = type;
  first->data = std::move(data);
  entries.erase(std::remove_if(first + 1, entries.end(), same), entries.end());
}

std::optional<Document> Parse(std::string_view text) {
  if (text.find('\0') != std::string_view::npos)
    return std::nullopt;
  if (text.starts_with("\xEF\xBB\xBF"))
    text.remove_prefix(3);

  Document doc;
  bool sawHeader = false;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t current = kNone;  // index, as the vector may grow
  std::size_t pos = 0;
  while (pos < text.size()) {
    // One logical line: physical lines joined where one ends in a backslash.
    std::string logical;
    std::string raw;
    bool more = true;
    while (more && pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos)
        end = text.size();
      std::string_view physical = text.substr(pos, end - pos);
      pos = end + 1;
      if (!physical.empty() && physical.back() == '\r')
        physical.remove_suffix(1);
      if (!raw.empty())
        raw += '\n';
      raw.append(physical);
      std::string_view piece = Trim(physical);
      more = !piece.empty() && piece.back() == '\\';
      if (more)
        piece.remove_suffix(1);
      logical.append(piece);
    }
    const std::string_view line = Trim(logical);
    if (!sawHeader) {
      if (line.empty())
        continue;
      if (line != kHeader && line != kOldHeader)
        return std::nullopt;
      sawHeader = true;
      continue;
    }
    if (line.empty())
      continue;
    if (line.front() == '[' && line.back() == ']' && !line.starts_with("[-")) {
      const std::string path = NormalizePath(line.substr(1, line.size() - 2));
      doc.SectionFor(path);
      current = static_cast<std::size_t>(
          std::find_if(doc.sections.begin(), doc.sections.end(),
                       [&](const Section& s) { return NamesEqual(s.path, path); }) -
          doc.sections.begin());
      continue;
    }
    if (current == kNone) {
      doc.preamble.push_back(std::move(raw));
      continue;
    }
    if (auto value = ParseValue(line)) {
      doc.sections[current].entries.push_back(std::move(*value));
    } else {
      doc.sections[current].entries.push_back(Entry{false, {}, 0, {}, std::move(raw)});
    }
  }
  return doc;
}

std::string Format(const Document& document) {
  std::string out(kHeader);
  out += '\n';
  for (const std::string& line : document.preamble) {
    out += line;
    out += '\n';
  }
  for (const Section& s : document.sections) {
    out += "\n[";
    out += s.path;
    out += "]\n";
    for (const Entry& e : s.entries) {
      out += e.isValue ? FormatValue(e) : e.raw;
      out += '\n';
    }
  }
  out += '\n';
  return out;
}

}  // namespace vardoke::platform::registry
