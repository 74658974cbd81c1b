#pragma once
// An exercise chosen in place of a test type's groups: words, call signs, a contact (QSO) or a
// contest exchange, with what it is built from. The window and vardoke2-export build the text of
// a chosen exercise here, so that one seed gives the same exercise wherever it is played.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exercises/Qso.h"
#include "exercises/Words.h"
#include "scoring/CheckedCopy.h"
#include "scoring/CopyScore.h"
#include "text/TestTextGenerator.h"

namespace vardoke::exercises {

enum class ExerciseKind : std::int32_t { Words = 0, Callsigns = 1, Qso = 2, Exchange = 3 };

struct ExerciseChoice {
  ExerciseKind kind = ExerciseKind::Words;
  Language language = Language::English;  // of words, contacts and exchanges
  std::int32_t mostCommon = 100;          // words from the most common N; 0: the whole list
  // The word course: the characters of the trainee's Koch lesson (Windows-1251); empty: none.
  std::string lessonCharacters;
  QsoKind exchange = QsoKind::ContestSerial;  // the exchange's form: serial number or zone

  // The contact's form: a ragchew for a QSO, else the exchange's.
  QsoKind Form() const { return kind == ExerciseKind::Qso ? QsoKind::Ragchew : exchange; }
  // Scored field by field.
  bool HasFields() const { return kind == ExerciseKind::Qso || kind == ExerciseKind::Exchange; }
};

// The names the command line and the history use: "words", "callsigns", "qso", "exchange".
std::string_view ExerciseName(ExerciseKind kind);

// Replaces TestText with the exercise, `countText` (the group-count control's text) giving the
// number of words or calls, and sets TextPos and `lines` as text::GenerateTestText does. The
// contact of a QSO or an exchange, its fields placed in TestText, goes to `qso` when given.
// Returns the status text (Windows-1251) of a word course whose lesson has no word, with an
// empty text.
std::optional<std::string> GenerateExerciseText(const ExerciseChoice& choice,
                                                const std::string& countText, bool preamble,
                                                text::RandomSource& random, std::string& TestText,
                                                std::int32_t& TextPos, text::TestTextLines& lines,
                                                Qso* qso = nullptr);

// The words or calls (each sent group, right when copied without an error) or the contact's
// fields of a copy scored as `score` against `scoredText`, the part of the test that was sent
// (Windows-1251, the tuning preamble in front when the test had one). A field is scored by the
// places it was sent within that part, and not at all when it was sent after it. `copyUtf8` is
// the copy as scored.
std::vector<scoring::CheckedItem> ScoredItems(const ExerciseChoice& choice,
                                              std::string_view scoredText,
                                              const scoring::CopyScore& score, const Qso* contact,
                                              std::string_view copyUtf8);

}  // namespace vardoke::exercises
