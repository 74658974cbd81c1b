#include "exercises/Exercise.h"

#include <algorithm>
#include <iterator>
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

namespace {

// A sent group's word or call, and each word typed of extra characters alone in its place, in
// the order typed. The copy's characters between two sent groups go to one of them, an extra
// word typed between two words among them: it is a word of its own, not an error of the word it
// stands beside, which is right when its own characters are.
void AddGroupItems(const std::string& item, const scoring::ScoredGroup& g,
                   std::vector<scoring::CheckedItem>& items) {
  using scoring::Mark;
  std::string own;  // what was typed for the group's own characters
  bool right = true;
  std::size_t ownAt = items.size();
  bool ownPlaced = false;
  for (auto word = g.positions.begin(); word != g.positions.end();) {
    const auto end = std::find_if(word, g.positions.end(),
                                  [](const scoring::AlignedChar& a) { return a.received == " "; });
    if (word == end) {
      word = std::next(end);
      continue;
    }
    const bool extraWord =
        std::all_of(word, end, [](const scoring::AlignedChar& a) { return a.mark == Mark::Extra; });
    std::string typed;
    for (auto a = word; a != end; ++a) {
      typed += a->received;
    }
    if (extraWord) {
      items.push_back({item, 0, std::string(), typed, false});
    } else {
      if (!ownPlaced) {
        ownAt = items.size();
        ownPlaced = true;
      } else {
        own += ' ';  // a space typed within the group's own characters: no error
      }
      own += typed;
      right = right && std::none_of(word, end, [](const scoring::AlignedChar& a) {
                return a.mark != Mark::Correct;
              });
    }
    word = end == g.positions.end() ? end : std::next(end);
  }
  if (!g.sent.empty() || ownPlaced || g.positions.empty()) {
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(ownAt), {item, 0, g.sent, own, right});
  }
}

}  // namespace

std::vector<scoring::CheckedItem> ScoredItems(const ExerciseChoice& choice,
                                              std::string_view scoredText,
                                              const scoring::CopyScore& score, const Qso* contact,
                                              std::string_view copyUtf8) {
  std::vector<scoring::CheckedItem> items;
  if (!choice.HasFields()) {
    const std::string item = choice.kind == ExerciseKind::Callsigns ? "call" : "word";
    for (const scoring::ScoredGroup& g : score.groups) {
      AddGroupItems(item, g, items);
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
