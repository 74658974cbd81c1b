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
//
// Built to stay fast and small however large the file:
//  1. Parsing keeps the text as it was read and makes one pass over it, noting where each
//     section's lines begin and end. Sections are held in a hash map by their path, compared
//     without regard to case, so a key named again further down joins its first section at no
//     extra cost.
//  2. A value is read from its line when it is asked for: a lookup goes through the lines of its
//     key's sections only, comparing names in place.
//  3. Changes are kept beside the text, by key and name, and merged in when the document is
//     written out: a changed value takes the place of its first line (keeping that line's
//     spelling of the name) and later lines of that name are dropped; new values and keys go at
//     the end of their key and of the file.
// Memory is the text plus about 70 bytes a section; writing out goes in pieces of 64 KiB. The
// sections are allocated together and given back at once.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WinTypes.h"

namespace vardoke::platform::registry {

struct Value {
  std::string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

class Document {
 public:
  Document();  // empty, as a file with nothing but its first line
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;

  // The document in `text`, or nothing when the text is not a registry file.
  static std::optional<Document> Parse(std::string text);

  // The value of that name in the key; the last of several lines of one name wins, as on
  // import.
  std::optional<Value> FindValue(std::string_view keyPath, std::string_view name) const;
  // Whether the key exists: a section names it or a key below it.
  bool HasKey(std::string_view keyPath) const;
  // Makes sure the key has a section (a new one goes at the end).
  void AddKey(std::string_view keyPath);
  // Sets the value, replacing any value of that name in the key (creating the key).
  void SetValue(std::string_view keyPath, std::string_view name, DWORD type,
                std::vector<BYTE> data);

  // Hands the text to `sink` in pieces; stops at the first piece that `sink` refuses (returns
  // anything but 0) and returns what it returned.
  int Format(const std::function<int(std::string_view)>& sink) const;
  std::string Format() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Components joined by single backslashes; empty components dropped.
std::string NormalizePath(std::string_view path);

// ASCII case-insensitive equality, as keys and values are compared.
bool NamesEqual(std::string_view a, std::string_view b);

}  // namespace vardoke::platform::registry
