#include "scoring/ScoreReport.h"

#include <cmath>
#include <cstdio>

namespace vardoke::scoring {

std::string OneDecimal(double value) {
  const long long tenths = std::llround(value * 10.0);
  const long long whole = tenths / 10;
  const long long fraction = tenths % 10 < 0 ? -(tenths % 10) : tenths % 10;
  return std::to_string(whole) + "," + std::to_string(fraction);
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

std::string GroupLine(std::size_t number, const ScoredGroup& group) {
  std::string line = "Группа " + std::to_string(number) + ": ";
  line += group.sent.empty() ? std::string("(ничего не передано)") : group.sent;
  const bool allMissed = !group.positions.empty() && group.received.empty() &&
                         group.errors == static_cast<int>(group.positions.size());
  if (allMissed && !group.sent.empty()) {
    return line + ", пропущена";
  }
  line += ", принято " + MarkedCopy(group);
  if (group.errors == 0) {
    return line + "; верно";
  }
  line += "; ошибок: " + std::to_string(group.errors) + " (";
  bool first = true;
  for (const AlignedChar& a : group.positions) {
    std::string what;
    if (a.mark == Mark::Substituted) {
      what = a.sent + "→" + a.received;
    } else if (a.mark == Mark::Missed) {
      what = a.sent + " пропущено";
    } else if (a.mark == Mark::Extra) {
      what = "лишнее " + a.received;
    } else {
      continue;
    }
    line += (first ? "" : ", ") + what;
    first = false;
  }
  return line + ")";
}

std::vector<std::string> TotalsLines(const CopyScore& score) {
  return {
      "Передано знаков: " + std::to_string(score.sentCharacters) + ", верно: " +
          std::to_string(score.correct) + ", заменено: " + std::to_string(score.substituted) +
          ", пропущено: " + std::to_string(score.missed) +
          ", лишних: " + std::to_string(score.extra) + ".",
      "Точность: " + OneDecimal(score.AccuracyPercent()) + " %.",
      "Эффективная скорость: " + OneDecimal(score.EffectiveWpm()) + " wpm, " +
          OneDecimal(score.EffectiveCharactersPerMinute()) + " зн./мин.",
  };
}

std::string TakenForText(const CharacterErrors& errors) {
  std::string text;
  for (const TakenFor& t : errors.takenFor) {
    if (!text.empty()) {
      text += ", ";
    }
    text +=
        t.received.empty() ? errors.character + " пропущено" : errors.character + "→" + t.received;
    text += " ×" + std::to_string(t.count);
  }
  return text;
}

std::vector<std::string> ErrorMapLines(const CopyScore& score) {
  std::vector<std::string> lines;
  lines.reserve(score.errorMap.size());
  for (const CharacterErrors& e : score.errorMap) {
    std::string line = e.character + ": передано " + std::to_string(e.sent);
    if (e.wrong == 0) {
      line += ", ошибок нет";
    } else {
      line += ", ошибок " + std::to_string(e.wrong) + ": " + TakenForText(e);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace vardoke::scoring
