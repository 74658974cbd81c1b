#include "scoring/ScoreReport.h"

#include <cmath>

#include "text/Placeholders.h"

namespace vardoke::scoring {

namespace {

using text::FillPlaces;

std::string Substituted(const std::string& sent, const std::string& received) {
  return sent + "→" + received;
}

}  // namespace

std::string OneDecimal(double value, std::string_view separator) {
  const long long tenths = std::llround(value * 10.0);
  const long long whole = tenths / 10;
  const long long fraction = tenths % 10 < 0 ? -(tenths % 10) : tenths % 10;
  return std::to_string(whole) + std::string(separator) + std::to_string(fraction);
}

std::string MarkedCopy(const ScoredGroup& group) {
  std::string marked;
  for (const AlignedChar& a : group.positions) {
    switch (a.mark) {
      case Mark::Correct:
        marked += a.received;
        break;
      case Mark::Substituted:
        marked += "[" + a.received + "]";
        break;
      case Mark::Missed:
        marked += "[_]";
        break;
      case Mark::Extra:
        marked += "{" + a.received + "}";
        break;
    }
  }
  return marked;
}

std::string GroupLine(std::size_t number, const ScoredGroup& group, const ReportTexts& texts) {
  const std::string n = std::to_string(number);
  const std::string& sent = group.sent.empty() ? texts.nothingSent : group.sent;
  const bool allMissed = !group.positions.empty() && group.received.empty() &&
                         group.errors == static_cast<int>(group.positions.size());
  if (allMissed && !group.sent.empty()) {
    return FillPlaces(texts.groupMissed, {n, sent});
  }
  const std::string marked = MarkedCopy(group);
  if (group.errors == 0) {
    return FillPlaces(texts.groupCorrect, {n, sent, marked});
  }
  std::string errors;
  bool first = true;
  for (const AlignedChar& a : group.positions) {
    std::string what;
    if (a.mark == Mark::Substituted) {
      what = Substituted(a.sent, a.received);
    } else if (a.mark == Mark::Missed) {
      what = FillPlaces(texts.missed, {a.sent});
    } else if (a.mark == Mark::Extra) {
      what = FillPlaces(texts.extra, {a.received});
    } else {
      continue;
    }
    errors += (first ? "" : ", ") + what;
    first = false;
  }
  return FillPlaces(texts.groupErrors, {n, sent, marked, std::to_string(group.errors), errors});
}

std::vector<std::string> TotalsLines(const CopyScore& score, const ReportTexts& texts) {
  const std::string_view comma = texts.decimalSeparator;
  return {
      FillPlaces(texts.totals, {std::to_string(score.sentCharacters), std::to_string(score.correct),
                                std::to_string(score.substituted), std::to_string(score.missed),
                                std::to_string(score.extra)}),
      FillPlaces(texts.accuracy, {OneDecimal(score.AccuracyPercent(), comma)}),
      FillPlaces(texts.effectiveSpeed, {OneDecimal(score.EffectiveWpm(), comma),
                                        OneDecimal(score.EffectiveCharactersPerMinute(), comma)}),
  };
}

std::string TakenForText(const CharacterErrors& errors, const ReportTexts& texts) {
  std::string text;
  for (const TakenFor& t : errors.takenFor) {
    if (!text.empty()) {
      text += ", ";
    }
    text += t.received.empty() ? FillPlaces(texts.missed, {errors.character})
                               : Substituted(errors.character, t.received);
    text += " ×" + std::to_string(t.count);
  }
  return text;
}

std::vector<std::string> ErrorMapLines(const CopyScore& score, const ReportTexts& texts) {
  std::vector<std::string> lines;
  lines.reserve(score.errorMap.size());
  for (const CharacterErrors& e : score.errorMap) {
    const std::string sent = std::to_string(e.sent);
    lines.push_back(e.wrong == 0
                        ? FillPlaces(texts.mapCorrect, {e.character, sent})
                        : FillPlaces(texts.mapErrors, {e.character, sent, std::to_string(e.wrong),
                                                       TakenForText(e, texts)}));
  }
  return lines;
}

}  // namespace vardoke::scoring
