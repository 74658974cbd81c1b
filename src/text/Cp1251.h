#pragma once
// Conversions between Windows-1251 bytes and UTF-8 text.

#include <optional>
#include <string>
#include <string_view>

namespace vardoke::text {

// Windows-1251 bytes as UTF-8. Bytes that have no character in the code page (0x98) become
// U+FFFD.
std::string Cp1251ToUtf8(std::string_view bytes);

// UTF-8 text as Windows-1251 bytes; each character without a Windows-1251 form becomes
// `unmappable`. std::nullopt when `utf8` is not valid UTF-8.
std::optional<std::string> Utf8ToCp1251(std::string_view utf8, char unmappable);

}  // namespace vardoke::text
