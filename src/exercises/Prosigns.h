#pragma once
// Prosigns in exercise texts. A test text sends one character per byte, so each prosign is one
// byte of the text. Where the Morse table already has a sign with the prosign's code, that
// sign is the byte (AR is "+", BT "=", SK "$", KN "#") and it sounds as it always has. A
// prosign the table lacks (BK) gets a byte that has no code in the table, and its code comes
// from the table below: only an exercise's sound asks for it (ExerciseCodeFor), so the
// table and the sound of the four test types stay as they are.
//
// People see and type a prosign as its letters in angle brackets: "<BK>". ShownText turns an
// exercise text into that form, and a copy typed that way is read back by TypedProsigns.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vardoke::exercises {

struct Prosign {
  std::string_view name;  // the letters run together: "BK"
  char byte;              // its byte in a test text (Windows-1251)
  std::string_view code;  // '.' and '-'
};

// "‡" (0x87, no code in the Morse table) stands for BK.
inline constexpr char kBreakByte = '\x87';

inline constexpr std::array<Prosign, 5> kProsigns = {{
    {"AR", '+', ".-.-."},
    {"BT", '=', "-...-"},
    {"SK", '$', "...-.-"},
    {"KN", '#', "-.--."},
    {"BK", kBreakByte, "-...-.-"},
}};

// The prosign written "<NAME>"; none for a name not in the table.
std::optional<Prosign> ProsignNamed(std::string_view name);

// The code an exercise sends for a byte: the Morse table's, or for a byte the table has none
// for, the prosign's. Empty when neither has one.
std::string_view ExerciseCodeFor(unsigned char byte);

// An exercise text (Windows-1251) with every prosign byte written "<NAME>".
std::string ShownText(std::string_view cp1251);

// A copy (UTF-8) with each prosign typed "<NAME>" (any case) replaced by what stands for it in
// the text scored against: its byte where the Morse table has a code for it, else a space (a
// sign without a table code is not scored, so neither is its copy).
std::string TypedProsigns(std::string_view copyUtf8);

// A text (UTF-8) with each "<NAME>" of a prosign replaced by its byte, as UTF-8 of
// Windows-1251; other angle brackets stay.
std::string ProsignBytes(std::string_view utf8);

}  // namespace vardoke::exercises
