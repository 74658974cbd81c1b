#pragma once
// Cyrillic and Latin capitals drawn alike (В and B, Р and P, ...): a list of characters that
// holds both alphabets names the alphabet of each such letter, or the reader cannot tell them
// apart.

#include <optional>
#include <string_view>

namespace vardoke::text {

enum class Alphabet { Cyrillic, Latin };

// The alphabet of `utf8` when it is one character that has a look-alike in the other
// alphabet; none for any other character or text.
std::optional<Alphabet> LookAlikeAlphabet(std::string_view utf8);

}  // namespace vardoke::text
