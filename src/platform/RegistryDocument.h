#pragma once
// The registry file's contents in memory: its sections (one per key) with their values, plus
// every line the reader did not understand, so that rewriting the file loses nothing.
//
// Text form, as a registry export:
//   Windows Registry Editor Version 5.00      first line (REGEDIT4 is accepted too)
//   [HKEY_CURRENT_USER\Software\Key]          a key; its values follow
//   "Name"=dword:0000000c                     REG_DWORD of 4 bytes
//   "Name"=hex:01,02,...                      REG_BINARY
//   "Name"=hex(N):01,02,...                   any other type N (hexadecimal), or odd sizes
//   "Name"="text"                             REG_SZ, with \\ and \" escapes; the data is the
//                                             text plus one terminating zero byte
//   @=...                                     the key's default value (empty name)
// A line ending in '\' continues on the next one (long hex lists); CR LF line ends are read.
// Bytes are kept as they are: names and texts are not recoded.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WinTypes.h"

namespace vardoke::platform::registry {

struct Entry {
  bool isValue = false;  // false: a line kept as it was read (in `raw`)
  std::string name;
  DWORD type = 0;
  std::vector<BYTE> data;
  std::string raw;
};

struct Section {
  std::string path;  // full key path, components joined by '\', e.g. HKEY_CURRENT_USER\Software
  std::vector<Entry> entries;
};

struct Document {
  std::vector<std::string> preamble;  // lines between the first line and the first key
  std::vector<Section> sections;

  // The value of that name in the key, or null.
  const Entry* FindValue(std::string_view keyPath, std::string_view name) const;
  // Whether the key exists: a section names it or a key below it.
  bool HasKey(std::string_view keyPath) const;
  // The key's section, created at the end when there is none.
  Section& SectionFor(std::string_view keyPath);
  // Sets the value, replacing any value of that name in the key (creating the key).
  void SetValue(std::string_view keyPath, std::string_view name, DWORD type,
                std::vector<BYTE> data);
};

// Components joined by single backslashes; empty components dropped.
std::string NormalizePath(std::string_view path);

// ASCII case-insensitive equality, as keys and values are compared.
bool NamesEqual(std::string_view a, std::string_view b);

// The document in `text`, or nothing when the text is not a registry file.
std::optional<Document> Parse(std::string_view text);
std::string Format(const Document& document);

}  // namespace vardoke::platform::registry
