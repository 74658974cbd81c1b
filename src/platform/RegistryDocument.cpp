#include "platform/RegistryDocument.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory_resource>
#include <unordered_map>

#include "platform/Registry.h"

namespace vardoke::platform::registry {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kOldHeader = "REGEDIT4";
// Hex lists are wrapped before this column, as registry exports do.
constexpr std::size_t kWrapColumn = 77;

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view Trim(std::string_view s) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && isSpace(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && isSpace(s.back())) {
    s.remove_suffix(1);
  }
  return s;
}

}  // namespace

std::string NormalizePath(std::string_view path) {
  std::string out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    if (end > start) {
      if (!out.empty()) {
        out += '\\';
      }
      out.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return out;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  c = Lower(c);
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// 1 to `maxDigits` hex digits, the whole of `s`.
std::optional<DWORD> ParseHexNumber(std::string_view s, std::size_t maxDigits) {
  if (s.empty() || s.size() > maxDigits) {
    return std::nullopt;
  }
  DWORD v = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0) {
      return std::nullopt;
    }
    v = (v << 4) | static_cast<DWORD>(d);
  }
  return v;
}

// "xx,xx,..." with optional blanks around each byte and an optional trailing comma.
std::optional<std::vector<BYTE>> ParseHexList(std::string_view s) {
  std::vector<BYTE> bytes;
  s = Trim(s);
  if (s.empty()) {
    return bytes;
  }
  bytes.reserve(s.size() / 3 + 1);
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t end = s.find(',', start);
    if (end == std::string_view::npos) {
      end = s.size();
    }
    const auto v = ParseHexNumber(Trim(s.substr(start, end - start)), 2);
    if (!v) {
      // Only a trailing comma may leave an empty last item.
      if (end == s.size() && Trim(s.substr(start)).empty() && start > 0) {
        break;
      }
      return std::nullopt;
    }
    bytes.push_back(static_cast<BYTE>(*v));
    start = end + 1;
  }
  return bytes;
}

// A quoted string at the front of `s`; on success `s` is left behind its closing quote.
std::optional<std::string> ParseQuoted(std::string_view& s) {
  if (s.empty() || s.front() != '"') {
    return std::nullopt;
  }
  std::string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    }
    if (c == '\\') {
      if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) {
        return std::nullopt;
      }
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
    if (c == '\\' || c == '"') {
      out += '\\';
    }
    out += c;
  }
  out += '"';
  return out;
}

// A value line, or nothing when the line is not one this reader understands.
std::optional<Value> ParseValue(std::string_view line) {
  Value e;
  if (!line.empty() && line.front() == '@') {
    line.remove_prefix(1);
  } else {
    auto name = ParseQuoted(line);
    if (!name) {
      return std::nullopt;
    }
    e.name = std::move(*name);
  }
  line = Trim(line);
  if (line.empty() || line.front() != '=') {
    return std::nullopt;
  }
  line = Trim(line.substr(1));
  if (!line.empty() && line.front() == '"') {
    auto text = ParseQuoted(line);
    if (!text || !Trim(line).empty()) {
      return std::nullopt;
    }
    e.type = REG_SZ;
    e.data.assign(text->begin(), text->end());
    e.data.push_back(0);
    return e;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) {
    return std::nullopt;
  }
  std::string kind(Trim(line.substr(0, colon)));
  std::transform(kind.begin(), kind.end(), kind.begin(), Lower);
  const std::string_view rest = line.substr(colon + 1);
  if (kind == "dword") {
    const auto v = ParseHexNumber(Trim(rest), 8);
    if (!v) {
      return std::nullopt;
    }
    e.type = REG_DWORD;
    for (int i = 0; i < 4; ++i) {
      e.data.push_back(static_cast<BYTE>(*v >> (8 * i)));
    }
    return e;
  }
  if (kind == "hex") {
    e.type = REG_BINARY;
  } else if (kind.size() > 5 && kind.starts_with("hex(") && kind.back() == ')') {
    const auto t = ParseHexNumber(std::string_view(kind).substr(4, kind.size() - 5), 8);
    if (!t) {
      return std::nullopt;
    }
    e.type = *t;
  } else {
    return std::nullopt;
  }
  auto bytes = ParseHexList(rest);
  if (!bytes) {
    return std::nullopt;
  }
  e.data = std::move(*bytes);
  return e;
}

// Whether the line starts with the name `name` ("quoted" or @ for the empty name), compared in
// place. A line that passes may still not be a value; ParseValue decides.
bool NameIs(std::string_view line, std::string_view name) {
  if (line.empty()) {
    return false;
  }
  if (line.front() == '@') {
    return name.empty();
  }
  if (line.front() != '"') {
    return false;
  }
  std::size_t n = 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      return n == name.size();
    }
    if (c == '\\') {
      if (++i >= line.size()) {
        return false;
      }
      c = line[i];
    }
    if (n >= name.size() || Lower(c) != Lower(name[n])) {
      return false;
    }
    ++n;
  }
  return false;
}

// Text that reads back as exactly these bytes of type REG_SZ: one terminating zero, no other
// zero and no line break.
bool FitsQuotedText(const std::vector<BYTE>& data) {
  if (data.empty() || data.back() != 0) {
    return false;
  }
  return std::none_of(data.begin(), data.end() - 1,
                      [](BYTE b) { return b == 0 || b == '\r' || b == '\n'; });
}

void AppendValue(std::string& out, std::string_view name, DWORD type,
                 const std::vector<BYTE>& data) {
  out += name.empty() ? std::string("@") : Quote(name);
  out += '=';
  if (type == REG_SZ && FitsQuotedText(data)) {
    out += Quote(std::string_view(reinterpret_cast<const char*>(data.data()), data.size() - 1));
    return;
  }
  char buf[32];
  if (type == REG_DWORD && data.size() == 4) {
    const DWORD v =
        DWORD{data[0]} | DWORD{data[1]} << 8 | DWORD{data[2]} << 16 | DWORD{data[3]} << 24;
    std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(v));
    out += buf;
    return;
  }
  if (type == REG_BINARY) {
    out += "hex:";
  } else {
    std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(type));
    out += buf;
  }
  // The wrap column counts from the start of the value's first line.
  std::size_t lineStart = out.rfind('\n');
  lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < data.size(); ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
    if (i + 1 < data.size()) {
      out += ',';
      if (out.size() - lineStart >= kWrapColumn) {
        out += "\\\n  ";
        lineStart = out.size() - 2;
      }
    }
  }
}

// The line as it was read: its physical lines with one CR each taken off their ends.
void AppendRaw(std::string& out, std::string_view raw) {
  for (;;) {
    const std::size_t end = raw.find('\n');
    std::string_view physical = raw.substr(0, end);
    if (!physical.empty() && physical.back() == '\r') {
      physical.remove_suffix(1);
    }
    out.append(physical);
    if (end == std::string_view::npos) {
      return;
    }
    out += '\n';
    raw.remove_prefix(end + 1);
  }
}

// One logical line: physical lines joined where one ends in a backslash. `text` is trimmed
// and points into the source, or into `joined` when lines were joined.
struct LogicalLine {
  std::string_view text;
  std::size_t begin = 0;  // first byte in the source
  std::size_t end = 0;    // the '\n' that ends it, or the end of the source
};

// The line at `pos` in `source`, moving `pos` behind it; false at the end.
bool NextLine(std::string_view source, std::size_t& pos, LogicalLine& line, std::string& joined) {
  if (pos >= source.size()) {
    return false;
  }
  line.begin = pos;
  bool first = true;
  bool more = true;
  while (more && pos < source.size()) {
    const void* nl = std::memchr(source.data() + pos, '\n', source.size() - pos);
    const std::size_t end =
        nl == nullptr ? source.size()
                      : static_cast<std::size_t>(static_cast<const char*>(nl) - source.data());
    std::string_view physical = source.substr(pos, end - pos);
    pos = end + 1;
    line.end = end;
    if (!physical.empty() && physical.back() == '\r') {
      physical.remove_suffix(1);
    }
    std::string_view piece = Trim(physical);
    more = !piece.empty() && piece.back() == '\\';
    if (first && !more) {
      line.text = piece;  // the common case: nothing to join, nothing to copy
      return true;
    }
    if (first) {
      joined.clear();
    }
    first = false;
    if (more) {
      piece.remove_suffix(1);
    }
    joined.append(piece);
  }
  line.text = Trim(joined);
  return true;
}

// Whether the line is a REG_DWORD written exactly as AppendValue writes it, so that it can be
// copied as it is: "name" (escaped as Quote does) or @, then =dword: and eight lower-case hex
// digits.
bool IsWrittenDword(std::string_view line) {
  std::size_t i = 0;
  if (line.starts_with('@')) {
    i = 1;
  } else {
    if (!line.starts_with('"')) {
      return false;
    }
    for (i = 1; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\') {
        if (i + 1 >= line.size() || (line[i + 1] != '\\' && line[i + 1] != '"')) {
          return false;
        }
        ++i;
      }
    }
    if (i >= line.size()) {
      return false;
    }
    ++i;
  }
  constexpr std::string_view kDwordPrefix = "=dword:";
  const std::string_view rest = line.substr(i);
  if (rest.size() != kDwordPrefix.size() + 8 || !rest.starts_with(kDwordPrefix)) {
    return false;
  }
  return std::all_of(rest.begin() + kDwordPrefix.size(), rest.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool IsSectionLine(std::string_view line) {
  return line.size() >= 2 && line.front() == '[' && line.back() == ']' && !line.starts_with("[-");
}

// Whether `path` names a key below `key`.
bool IsBelow(std::string_view path, std::string_view key) {
  return path.size() > key.size() && path[key.size()] == '\\' &&
         NamesEqual(path.substr(0, key.size()), key);
}

}  // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

namespace {

// A run of lines in the text: [begin, end).
struct Lines {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// The standard hash of the lower-cased path, taken a piece at a time so that no copy of the path
// is ever allocated.
struct PathHash {
  std::size_t operator()(std::string_view path) const {
    constexpr std::size_t kPiece = 128;
    char lowered[kPiece];
    std::size_t hash = path.size();
    for (std::size_t at = 0; at < path.size(); at += kPiece) {
      const std::size_t n = std::min(kPiece, path.size() - at);
      std::transform(path.begin() + static_cast<std::ptrdiff_t>(at),
                     path.begin() + static_cast<std::ptrdiff_t>(at + n), lowered, Lower);
      hash = hash * 31 + std::hash<std::string_view>{}(std::string_view(lowered, n));
    }
    return hash;
  }
};

struct PathEqual {
  bool operator()(std::string_view a, std::string_view b) const { return NamesEqual(a, b); }
};

}  // namespace

struct Document::State {
  // A section by its path (a view of the text, or of owned), holding the lines under its first
  // header. Elements stay where they are when the map grows, so they are referred to by address.
  using Sections = std::pmr::unordered_map<std::string_view, Lines, PathHash, PathEqual>;
  using Section = Sections::value_type;
  struct Change {
    const Section* section = nullptr;
    Value value;
  };

  const Section* Find(std::string_view keyPath) const {
    const auto found = sections.find(keyPath);
    return found == sections.end() ? nullptr : &*found;
  }

  // A new section at the end for a path that has none; the path is copied.
  Section* Add(std::string_view keyPath) {
    Section* section = &*sections.try_emplace(owned.emplace_back(keyPath)).first;
    order.push_back(section);
    return section;
  }

  const Change* ChangeFor(const Section* section, std::string_view name) const {
    for (const Change& change : changes) {
      if (change.section == section && NamesEqual(change.value.name, name)) {
        return &change;
      }
    }
    return nullptr;
  }

  // Calls `line` with every non-empty logical line of the section and the offsets of its first
  // byte and of its end in the text.
  void ForEachLine(
      const Section& section,
      const std::function<void(std::string_view, std::size_t, std::size_t)>& line) const {
    LogicalLine logical;
    std::string joined;
    const auto run = [&](const Lines& lines) {
      const std::string_view body = std::string_view(source).substr(0, lines.end);
      std::size_t pos = lines.begin;
      while (NextLine(body, pos, logical, joined)) {
        if (!logical.text.empty()) {
          line(logical.text, logical.begin, logical.end);
        }
      }
    };
    run(section.second);
    if (const auto found = more.find(&section); found != more.end()) {
      for (const Lines& lines : found->second) {
        run(lines);
      }
    }
  }

  std::string source;
  std::deque<std::string> owned;    // paths of keys that are not spelled that way in source
  std::uint64_t preambleBegin = 0;  // lines between the first line and the first key
  std::uint64_t preambleEnd = 0;
  // The sections' nodes, taken in large blocks and given back all at once.
  std::pmr::monotonic_buffer_resource arena;
  Sections sections{&arena};
  std::vector<const Section*> order;  // the sections as they are written out
  // The lines under later headers of a key named again, in the order they stand.
  std::unordered_map<const Section*, std::vector<Lines>> more;
  std::vector<Change> changes;
};

Document::Document() : state_(std::make_unique<State>()) {}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

std::optional<Document> Document::Parse(std::string text) {
  Document doc;
  State& state = *doc.state_;
  state.source = std::move(text);
  const std::string_view source = state.source;
  if (std::memchr(source.data(), '\0', source.size()) != nullptr) {
    return std::nullopt;
  }
  std::size_t pos = source.starts_with("\xEF\xBB\xBF") ? 3 : 0;

  // No more sections than opening brackets: room for them all at once (and for a few that the
  // program adds), so that the map and the list never grow while a large file is parsed.
  const auto brackets = static_cast<std::size_t>(std::count(source.begin(), source.end(), '['));
  state.sections.max_load_factor(0.5f);
  state.sections.reserve(brackets + 16);
  state.order.reserve(brackets);

  bool sawHeader = false;
  bool inSection = false;
  Lines* current = nullptr;  // the lines under the last header
  LogicalLine line;
  std::string joined;
  while (NextLine(source, pos, line, joined)) {
    if (!sawHeader) {
      if (line.text.empty()) {
        continue;
      }
      if (line.text != kHeader && line.text != kOldHeader) {
        return std::nullopt;
      }
      sawHeader = true;
      state.preambleBegin = state.preambleEnd = std::min(pos, source.size());
      continue;
    }
    if (!IsSectionLine(line.text)) {
      continue;
    }
    if (!inSection) {
      state.preambleEnd = line.begin;
      inSection = true;
    }
    if (current != nullptr) {
      current->end = line.begin;
    }
    const std::string_view inner = line.text.substr(1, line.text.size() - 2);
    // Most paths are spelled normally already and need no copy.
    std::string normalized;
    const bool normal = !inner.empty() && inner.front() != '\\' && inner.back() != '\\' &&
                        inner.find("\\\\") == std::string_view::npos;
    if (!normal) {
      normalized = NormalizePath(inner);
    }
    const std::string_view path = normal ? inner : std::string_view(normalized);
    const std::size_t bodyBegin = std::min(pos, source.size());
    // Spelled as it stands in the text (not joined from several lines), the path is not copied.
    const bool inSource = normal && inner.data() >= source.data() &&
                          inner.data() + inner.size() <= source.data() + source.size();
    State::Section* section = nullptr;
    bool added = false;
    if (inSource) {
      const auto emplaced = state.sections.try_emplace(path);
      section = &*emplaced.first;
      added = emplaced.second;
      if (added) {
        state.order.push_back(section);
      }
    } else if (const auto found = state.sections.find(path); found != state.sections.end()) {
      section = &*found;
    } else {
      section = state.Add(path);
      added = true;
    }
    current = added ? &section->second : &state.more[section].emplace_back();
    current->begin = current->end = bodyBegin;
  }
  if (!inSection) {
    state.preambleEnd = source.size();
  }
  if (current != nullptr) {
    current->end = source.size();
  }
  if (!sawHeader) {
    state.preambleBegin = state.preambleEnd = 0;
  }
  return doc;
}

std::optional<Value> Document::FindValue(std::string_view keyPath, std::string_view name) const {
  const State::Section* section = state_->Find(keyPath);
  if (section == nullptr) {
    return std::nullopt;
  }
  if (const State::Change* change = state_->ChangeFor(section, name)) {
    return change->value;
  }
  std::optional<Value> found;
  state_->ForEachLine(*section, [&](std::string_view line, std::size_t, std::size_t) {
    if (!NameIs(line, name)) {
      return;
    }
    if (auto value = ParseValue(line)) {
      found = std::move(value);
    }
  });
  return found;
}

bool Document::HasKey(std::string_view keyPath) const {
  if (state_->Find(keyPath) != nullptr) {
    return true;
  }
  return std::any_of(state_->order.begin(), state_->order.end(),
                     [&](const State::Section* s) { return IsBelow(s->first, keyPath); });
}

void Document::AddKey(std::string_view keyPath) {
  if (state_->Find(keyPath) == nullptr) {
    state_->Add(keyPath);
  }
}

void Document::SetValue(std::string_view keyPath, std::string_view name, DWORD type,
                        std::vector<BYTE> data) {
  const State::Section* section = state_->Find(keyPath);
  if (section == nullptr) {
    section = state_->Add(keyPath);
  }
  for (State::Change& change : state_->changes) {
    if (change.section == section && NamesEqual(change.value.name, name)) {
      change.value.type = type;
      change.value.data = std::move(data);
      return;
    }
  }
  state_->changes.push_back(
      State::Change{section, Value{std::string(name), type, std::move(data)}});
}

int Document::Format(const std::function<int(std::string_view)>& sink) const {
  constexpr std::size_t kPiece = 64 * 1024;
  std::string out;
  out.reserve(2 * kPiece);
  const State& state = *state_;
  const std::string_view source = state.source;
  const auto& changes = state.changes;
  int err = 0;
  const auto flush = [&](bool always) {
    if (err == 0 && (always || out.size() >= kPiece)) {
      err = sink(out);
      out.clear();
    }
    return err == 0;
  };

  out += kHeader;
  out += '\n';
  {
    const std::string_view preamble = source.substr(0, state.preambleEnd);
    std::size_t pos = state.preambleBegin;
    LogicalLine line;
    std::string joined;
    while (NextLine(preamble, pos, line, joined)) {
      if (line.text.empty()) {
        continue;
      }
      AppendRaw(out, preamble.substr(line.begin, line.end - line.begin));
      out += '\n';
      if (!flush(false)) {
        return err;
      }
    }
  }
  std::vector<bool> placed(changes.size());
  for (const State::Section* s : state.order) {
    out += "\n[";
    out += s->first;
    out += "]\n";
    state.ForEachLine(*s, [&](std::string_view text, std::size_t begin, std::size_t end) {
      if (err != 0) {
        return;
      }
      // Most lines are copied as they stand; only a line of a changed name needs more.
      const bool asRead = text.data() == source.data() + begin && text.size() == end - begin;
      if (asRead && IsWrittenDword(text) &&
          std::none_of(changes.begin(), changes.end(), [&](const State::Change& c) {
            return c.section == s && NameIs(text, c.value.name);
          })) {
        out.append(text);
        out += '\n';
        flush(false);
        return;
      }
      auto value = ParseValue(text);
      if (!value) {
        AppendRaw(out, source.substr(begin, end - begin));
      } else if (const State::Change* change = state.ChangeFor(s, value->name)) {
        // A changed value takes its first line's place and spelling; later lines go.
        const auto index = static_cast<std::size_t>(change - changes.data());
        if (placed[index]) {
          return;
        }
        placed[index] = true;
        AppendValue(out, value->name, change->value.type, change->value.data);
      } else {
        AppendValue(out, value->name, value->type, value->data);
      }
      out += '\n';
      flush(false);
    });
    for (std::size_t c = 0; c < changes.size(); ++c) {
      if (changes[c].section == s && !placed[c]) {
        AppendValue(out, changes[c].value.name, changes[c].value.type, changes[c].value.data);
        out += '\n';
      }
    }
    if (!flush(false)) {
      return err;
    }
  }
  out += '\n';
  flush(true);
  return err;
}

std::string Document::Format() const {
  std::string text;
  Format([&](std::string_view piece) {
    text.append(piece);
    return 0;
  });
  return text;
}

}  // namespace vardoke::platform::registry
