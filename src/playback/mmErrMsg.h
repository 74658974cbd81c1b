#pragma once
// English texts of the multimedia result codes.

#include <cstdint>

namespace vardoke::playback {

// Text for a multimedia result; only the low 16 bits of `code` count. Every code has a text;
// the result is static and never freed.
const char* MMErrorText(std::uint32_t code);

}  // namespace vardoke::playback
