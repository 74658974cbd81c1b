#pragma once
// The text of a test from its settings: an exercise, a course lesson's groups, groups weighted
// toward weak characters, or the test type's own text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exercises/Qso.h"
#include "session/TestSettings.h"
#include "text/TestTextGenerator.h"

namespace vardoke::session {

// Replaces testText, and sets textPos to 1 when it is not empty; `lines` tells where its lines
// lie. Returns the status text (Windows-1251) when the status bar must change. Throws
// text::InOutError when the file cannot be read. The contact of a QSO or exchange exercise goes
// to `qso` when given (left as it was for any other test).
std::optional<std::string> BuildTestText(const TestSettings& settings, text::RandomSource& random,
                                         std::string& testText, std::int32_t& textPos,
                                         text::TestTextLines& lines, exercises::Qso* qso = nullptr);

// The lines of a text of groups only: its groups make one line, between the tuning preamble
// (when the text starts with it) and the closing separators.
text::TestTextLines OneLineOf(std::string_view testText);

}  // namespace vardoke::session
