#include "exercises/Exercise.h"

#include <utility>
#include <vector>

#include "exercises/Callsigns.h"
#include "exercises/QsoScore.h"

namespace vardoke::exercises {

std::string_view ExerciseName(ExerciseKind kind) {
  switch (kind) {
    case ExerciseKind::Words:
      return "words";
    case ExerciseKind::Callsigns:
      return "callsigns";
    case ExerciseKind::Qso:
      return "qso";
    case ExerciseKind::Exchange:
      return "exchange";
  }
  return "words";
}

std::optional<std::string> GenerateExerciseText(const ExerciseChoice& choice,
                                                const std::string& countText, bool preamble,
                                                text::RandomSource& random, std::string& TestText,
                                                std::int32_t& TextPos, text::TestTextLines& lines,
                                                Qso* qso) {
  switch (choice.kind) {
    case ExerciseKind::Words: {
      WordTestInputs words;
      words.language = choice.language;
      words.mostCommon = choice.mostCommon;
      words.wordCountText = countText;
      words.preamble = preamble;
      words.lessonCharacters = choice.lessonCharacters;
      return GenerateWordTestText(words, random, TestText, TextPos, lines);
    }
    case ExerciseKind::Callsigns:
      GenerateCallsignTestText(countText, preamble, random, TestText, TextPos, lines);
      return std::nullopt;
    case ExerciseKind::Qso:
    case ExerciseKind::Exchange:
      GenerateQsoTestText(QsoInputs{choice.language, choice.Form()}, preamble, random, TestText,
                          TextPos, lines, qso);
      return std::nullopt;
  }
  return std::nullopt;
}

std::vector<scoring::CheckedItem> ScoredItems(const ExerciseChoice& choice,
                                              std::string_view scoredText,
                                              const scoring::CopyScore& score, const Qso* contact,
                                              std::string_view copyUtf8) {
  std::vector<scoring::CheckedItem> items;
  if (!choice.HasFields()) {
    const std::string item = choice.kind == ExerciseKind::Callsigns ? "call" : "word";
    for (const scoring::ScoredGroup& g : score.groups) {
      items.push_back({item, 0, g.sent, g.received, g.errors == 0});
    }
    return items;
  }
  if (contact == nullptr) {
    return items;
  }
  // The contact as far as it was sent: its text cut there, and each field at the places it was
  // sent within it.
  Qso sent;
  sent.text = std::string(scoredText);
  for (const QsoEntry& entry : contact->fields) {
    QsoEntry heard = entry;
    std::erase_if(heard.spans, [&](const TextSpan& s) { return s.end > scoredText.size(); });
    if (!heard.spans.empty()) {
      sent.fields.push_back(std::move(heard));
    }
  }
  for (const FieldResult& f : ScoreQsoCopy(sent, copyUtf8).fields) {
    items.push_back({std::string(QsoFieldName(f.field)), f.station, f.sent, f.copied, f.right});
  }
  return items;
}

}  // namespace vardoke::exercises
