#pragma once
// The sets a drill can be drawn from, Windows-1251 in their order.

#include <string>
#include <string_view>

namespace vardoke::reaction {

// The characters of a random test type (text/TestTextGenerator.h): the digits, the Latin
// letters or the Russian letters as that test draws them (without "Ъ"); empty for another type.
std::string TestTypeCharacters(int testType);

// A list the trainee typed (Windows-1251): upper-cased, with the space, characters without a
// Morse code and repeats dropped, the rest in the order typed.
std::string TypedCharacters(std::string_view cp1251);

}  // namespace vardoke::reaction
