#pragma once
// Which character a key press answers, whatever keyboard layout is active. A trainee drilling
// Latin letters with the Russian layout on presses the key marked Q and gets "Й": the answer is
// the character typed when the drill has it, else the character of the other layout on the same
// key (the Russian ЙЦУКЕН and the US QWERTY layouts), when the drill has that one.

#include <string_view>

namespace vardoke::reaction {

// `typed`: the character the key gave (a Unicode code point, any case); `drill`: the drill's
// characters, Windows-1251. Returns the Windows-1251 character answered, upper case: the typed one
// or its twin on the other layout when only that one is in the drill, the typed one when neither
// is (a wrong answer). 0 for a key that answers nothing (no character, a control character,
// the space, or one Windows-1251 cannot write).
unsigned char AnswerForKey(char32_t typed, std::string_view drill);

// The character on the same key of the other layout (the Russian ЙЦУКЕН and the US QWERTY),
// upper case, for a letter of either alphabet in any case: U'L' for U'д', U'Д' for U'l'. 0 for
// any other character.
char32_t LetterKeyTwin(char32_t letter);

}  // namespace vardoke::reaction
