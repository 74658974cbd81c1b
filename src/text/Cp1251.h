#pragma once
// Conversions between Windows-1251 bytes and UTF-8 text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vardoke::text {

// The byte that stands for a character without a Windows-1251 form when UTF-8 text is turned
// into Windows-1251: "¦" (broken bar, 0xA6). It has no Morse code, so it is sent as a gap, and
// it has a visible glyph in the text window.
inline constexpr char kUnmappableByte = '\xA6';

// Windows-1251 bytes as UTF-8. Bytes that have no character in the code page (0x98) become
// U+FFFD.
std::string Cp1251ToUtf8(std::string_view bytes);

// UTF-8 text as Windows-1251 bytes; each character without a Windows-1251 form becomes
// `unmappable`. std::nullopt when `utf8` is not valid UTF-8.
std::optional<std::string> Utf8ToCp1251(std::string_view utf8, char unmappable);

// What a run of bytes holds: whether it is well-formed UTF-8 (shortest forms, no surrogates,
// nothing above U+10FFFF) and whether it has a byte outside ASCII.
struct Utf8Scan {
  bool valid = true;
  bool nonAscii = false;
};
Utf8Scan ScanUtf8(std::string_view bytes);

// Converts well-formed UTF-8 (ScanUtf8(...).valid) to Windows-1251 in place and returns the new
// length, which is never greater than `size`.
std::size_t Utf8ToCp1251InPlace(char* data, std::size_t size, char unmappable);

}  // namespace vardoke::text
