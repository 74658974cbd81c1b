#pragma once
// A scored copy as plain lines of text (UTF-8), for the screen and for a screen reader alike:
// the errors are marked by signs, never by colour alone.
//
// In a marked copy a substituted character stands in square brackets ("12[8]45"), a missed one
// is "[_]" and an extra one stands in braces ("{7}").

#include <string>
#include <vector>

#include "scoring/CopyScore.h"

namespace vardoke::scoring {

// The copy of one group with its errors marked.
std::string MarkedCopy(const ScoredGroup& group);

// "Группа 3: 12345, принято 12[8]45; ошибок: 1 (3→8)"; "Группа 2: 67890, пропущена".
std::string GroupLine(std::size_t number, const ScoredGroup& group);

// Characters sent, correct, substituted, missed, extra; accuracy; effective speed.
std::vector<std::string> TotalsLines(const CopyScore& score);

// What one character was taken for: "6→8 ×2, 6 пропущено ×1".
std::string TakenForText(const CharacterErrors& errors);

// One line per character sent, worst first: "6: передано 10, ошибок 3: 6→8 ×2, 6 пропущено ×1".
std::vector<std::string> ErrorMapLines(const CopyScore& score);

// A number with one decimal and a decimal comma: "86,3".
std::string OneDecimal(double value);

}  // namespace vardoke::scoring
