#pragma once
// A scored copy as plain lines of text (UTF-8), for the screen and for a screen reader alike:
// the errors are marked by signs, never by colour alone.
//
// In a marked copy a substituted character stands in square brackets ("12[8]45"), a missed one
// is "[_]" and an extra one stands in braces ("{7}").
//
// The words come from ReportTexts: Russian unless the caller passes its own (the window passes
// them in its interface language). Each is a whole phrase with numbered places (%1, %2...), so
// that a language may put them in its own order.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "scoring/CopyScore.h"

namespace vardoke::scoring {

struct ReportTexts {
  std::string decimalSeparator = ",";
  // %1 the group's number, %2 what was sent (or nothingSent), %3 the marked copy, %4 the number
  // of errors, %5 the errors one by one.
  std::string groupMissed = "Группа %1: %2, пропущена";
  std::string groupCorrect = "Группа %1: %2, принято %3; верно";
  std::string groupErrors = "Группа %1: %2, принято %3; ошибок: %4 (%5)";
  std::string nothingSent = "(ничего не передано)";
  // One error: %1 the character sent; for an extra one, the character copied.
  std::string missed = "%1 пропущено";
  std::string extra = "лишнее %1";
  // Sent, correct, substituted, missed, extra.
  std::string totals = "Передано знаков: %1, верно: %2, заменено: %3, пропущено: %4, лишних: %5.";
  std::string accuracy = "Точность: %1 %.";
  // In words and in characters per minute.
  std::string effectiveSpeed = "Эффективная скорость: %1 wpm, %2 зн./мин.";
  // %1 the character, %2 how often it was sent, %3 how often copied wrong, %4 as what.
  std::string mapCorrect = "%1: передано %2, ошибок нет";
  std::string mapErrors = "%1: передано %2, ошибок %3: %4";

  // Every text, for a caller that replaces them all alike.
  static constexpr std::array kAll = {
      &ReportTexts::decimalSeparator,
      &ReportTexts::groupMissed,
      &ReportTexts::groupCorrect,
      &ReportTexts::groupErrors,
      &ReportTexts::nothingSent,
      &ReportTexts::missed,
      &ReportTexts::extra,
      &ReportTexts::totals,
      &ReportTexts::accuracy,
      &ReportTexts::effectiveSpeed,
      &ReportTexts::mapCorrect,
      &ReportTexts::mapErrors,
  };
};

// The copy of one group with its errors marked.
std::string MarkedCopy(const ScoredGroup& group);

// "Группа 3: 12345, принято 12[8]45; ошибок: 1 (3→8)"; "Группа 2: 67890, пропущена".
std::string GroupLine(std::size_t number, const ScoredGroup& group,
                      const ReportTexts& texts = ReportTexts());

// Characters sent, correct, substituted, missed, extra; accuracy; effective speed.
std::vector<std::string> TotalsLines(const CopyScore& score,
                                     const ReportTexts& texts = ReportTexts());

// What one character was taken for: "6→8 ×2, 6 пропущено ×1".
std::string TakenForText(const CharacterErrors& errors, const ReportTexts& texts = ReportTexts());

// One line per character sent, worst first: "6: передано 10, ошибок 3: 6→8 ×2, 6 пропущено ×1".
std::vector<std::string> ErrorMapLines(const CopyScore& score,
                                       const ReportTexts& texts = ReportTexts());

// A number with one decimal and a decimal comma (or the separator given): "86,3".
std::string OneDecimal(double value, std::string_view separator = ",");

}  // namespace vardoke::scoring
