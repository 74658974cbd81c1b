#include "scoring/CopyScore.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>

#include "render/MorseTable.h"
#include "scoring/Alignment.h"
#include "text/Cp1251.h"
#include "text/TestTextGenerator.h"

namespace vardoke::scoring {

namespace {

constexpr unsigned char kCapitalYo = 168;  // "Ё": no code of its own; sounds as "Е"
constexpr unsigned char kCapitalYe = 197;  // "Е"

void PushSpace(std::vector<Token>& tokens) {
  if (!tokens.empty() && !tokens.back().space) {
    tokens.push_back(Token{" ", {}, true});
  }
}

void TrimTrailingSpace(std::vector<Token>& tokens) {
  if (!tokens.empty() && tokens.back().space) {
    tokens.pop_back();
  }
}

std::vector<Token> SentTokens(std::string_view sent) {
  std::vector<Token> tokens;
  tokens.reserve(sent.size());
  for (const char c : sent) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 32) {
      PushSpace(tokens);
      continue;
    }
    const std::string_view code = render::MorseCodeFor(byte);
    if (code.empty()) {
      // Sounds as a bare gap: nothing to copy, but accepted where it is copied anyway, Ё as the
      // Е it is written for.
      const std::string_view accepts = byte == kCapitalYo ? render::MorseCodeFor(kCapitalYe) : "";
      tokens.push_back(Token{text::Cp1251ToUtf8(std::string_view(&c, 1)), accepts, false, true});
      continue;
    }
    tokens.push_back(Token{text::Cp1251ToUtf8(std::string_view(&c, 1)), code, false});
  }
  TrimTrailingSpace(tokens);
  // A group of silent characters alone sounds as nothing: it is no group.
  std::vector<Token> kept;
  kept.reserve(tokens.size());
  for (std::size_t k = 0; k < tokens.size();) {
    std::size_t end = k;
    bool sounded = false;
    while (end < tokens.size() && !tokens[end].space) {
      sounded = sounded || !tokens[end].silent;
      ++end;
    }
    if (end == k) {
      PushSpace(kept);
      ++k;
      continue;
    }
    if (sounded) {
      kept.insert(kept.end(), tokens.begin() + static_cast<std::ptrdiff_t>(k),
                  tokens.begin() + static_cast<std::ptrdiff_t>(end));
    }
    k = end;
  }
  TrimTrailingSpace(kept);
  if (!kept.empty() && kept.front().space) {
    kept.erase(kept.begin());
  }
  return kept;
}

// The length of the UTF-8 sequence that starts with `lead`; 1 for a stray byte.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) {
    return 4;
  }
  if (lead >= 0xE0) {
    return lead < 0xF0 ? 3 : 1;
  }
  return lead >= 0xC0 ? 2 : 1;
}

std::vector<Token> CopyTokens(std::string_view copy) {
  std::vector<Token> tokens;
  tokens.reserve(copy.size());
  for (std::size_t i = 0; i < copy.size();) {
    const std::size_t length =
        std::min(SequenceLength(static_cast<unsigned char>(copy[i])), copy.size() - i);
    const std::string_view sequence = copy.substr(i, length);
    i += length;
    if (sequence.size() == 1 && static_cast<unsigned char>(sequence[0]) <= 32) {
      PushSpace(tokens);
      continue;
    }
    if (sequence == "\u00A0") {  // a no-break space
      PushSpace(tokens);
      continue;
    }
    const std::optional<std::string> byte = text::Utf8ToCp1251(sequence, '\x98');
    if (!byte || byte->size() != 1) {
      tokens.push_back(Token{std::string(sequence), {}, false});
      continue;
    }
    unsigned char upper = text::UpperCase1251(static_cast<unsigned char>((*byte)[0]));
    const std::string shown = text::Cp1251ToUtf8(std::string(1, static_cast<char>(upper)));
    if (upper == kCapitalYo) {
      upper = kCapitalYe;
    }
    tokens.push_back(
        Token{upper == 0x98 ? std::string(sequence) : shown, render::MorseCodeFor(upper), false});
  }
  TrimTrailingSpace(tokens);
  return tokens;
}

// A copy of the tuning sequence in front of the copy, as a trainee writes it down: the leading
// groups made of V's alone (or Ж, which sounds the same), six V's at most. Nothing when the
// sent text was sent without the sequence, or when its own first group is V's alone.
std::size_t PreambleCopyLength(const std::vector<Token>& s, const std::vector<Token>& c,
                               bool preambleSent) {
  const std::string_view v = render::MorseCodeFor('V');
  const auto onlyVs = [v](const std::vector<Token>& t, std::size_t from) {
    std::size_t k = from;
    while (k < t.size() && !t[k].space && t[k].code == v) {
      ++k;
    }
    return (k > from && (k == t.size() || t[k].space)) ? k - from : 0;
  };
  if (!preambleSent || onlyVs(s, 0) > 0) {
    return 0;
  }
  std::size_t length = 0;
  std::size_t vs = 0;
  for (std::size_t group = onlyVs(c, length); group > 0 && vs + group <= 6;
       group = onlyVs(c, length)) {
    vs += group;
    length += group;
    if (length < c.size()) {
      ++length;  // the space after it
    }
  }
  return length;
}

// Whether a token pair has the same outcome with either of two sent tokens, so that a pair may
// move from one to the other without changing the count of errors.
bool SameToken(const Token& a, const Token& b) {
  return a.space == b.space && a.silent == b.silent && a.code == b.code &&
         !a.code.empty() == !b.code.empty() && (!a.silent || a.shown == b.shown);
}

// Equally good alignments can place a run of missed (or extra) characters across a group
// boundary, taking a character of the skipped group for one of its neighbour that sounds the
// same ("AS I IF" copied "AS IF": " I" missed, IF copied as F). Slides each such run back, one
// pair at a time, while it starts or ends inside a group and the pair before it can move to the
// run's last character: the count of errors stays, the skipped group comes out whole.
void SlideRunsToGroups(std::vector<Pair>& pairs, const std::vector<Token>& s,
                       const std::vector<Token>& c) {
  // Whether the tokens at `at` and before it are of one group.
  const auto insideGroup = [](const std::vector<Token>& t, std::ptrdiff_t at) {
    return at > 0 && static_cast<std::size_t>(at) < t.size() &&
           !t[static_cast<std::size_t>(at)].space && !t[static_cast<std::size_t>(at - 1)].space;
  };
  for (int side = 0; side < 2; ++side) {
    const bool missed = side == 0;
    const std::vector<Token>& t = missed ? s : c;
    const auto index = [missed](const Pair& p) { return missed ? p.sent : p.copy; };
    const auto inRun = [missed, &s](const Pair& p) {
      return missed ? (p.sent >= 0 && p.copy < 0 && !s[static_cast<std::size_t>(p.sent)].silent)
                    : (p.copy >= 0 && p.sent < 0);
    };
    for (std::size_t k = 1; k < pairs.size(); ++k) {
      if (!inRun(pairs[k]) || inRun(pairs[k - 1])) {
        continue;
      }
      std::size_t end = k;
      while (end < pairs.size() && inRun(pairs[end])) {
        ++end;
      }
      std::size_t start = k;
      while (start > 0 && pairs[start - 1].sent >= 0 && pairs[start - 1].copy >= 0 &&
             (insideGroup(t, index(pairs[start])) || insideGroup(t, index(pairs[end - 1]) + 1))) {
        Pair& before = pairs[start - 1];
        Pair& last = pairs[end - 1];
        const Token& from = t[static_cast<std::size_t>(index(before))];
        const Token& to = t[static_cast<std::size_t>(index(last))];
        if (!SameToken(from, to)) {
          break;
        }
        // The pair moves to the run's last token; the token it left begins the run.
        if (missed) {
          last.copy = before.copy;
          before.copy = -1;
        } else {
          last.sent = before.sent;
          before.sent = -1;
        }
        --start;
        --end;
      }
      k = end;
    }
  }
}

}  // namespace

double CopyScore::AccuracyPercent() const {
  const int base = sentCharacters + extra;
  return base > 0 ? 100.0 * correct / base : 100.0;
}

double CopyScore::EffectiveCharactersPerMinute() const {
  return soundSamples > 0 ? correct * 8000.0 * 60.0 / static_cast<double>(soundSamples) : 0.0;
}

std::string_view ScoredPart(std::string_view testText) {
  if (testText.starts_with(text::kPreamble)) {
    testText.remove_prefix(text::kPreamble.size());
  }
  return testText;
}

std::string SentPart(std::string_view testText, std::size_t queued, std::int32_t textPos) {
  std::size_t sent = std::min(queued, testText.size());
  if (textPos > 0 && static_cast<std::size_t>(textPos) > testText.size()) {
    sent = testText.size();
  }
  const std::size_t from = testText.starts_with(text::kPreamble) ? text::kPreamble.size() : 0;
  return sent > from ? std::string(testText.substr(from, sent - from)) : std::string();
}

CopyScore ScoreCopy(std::string_view sentCp1251, std::string_view copyUtf8,
                    const render::MorseTiming& timing) {
  // Never stopped: there is always a score.
  return *ScoreCopy(sentCp1251, copyUtf8, timing, std::stop_token());
}

bool ScoresAtOnce(std::string_view sentCp1251, std::string_view copyUtf8) {
  // The bytes bound the characters; this many cells take a few milliseconds.
  constexpr std::size_t kQuickCells = std::size_t{1} << 24;
  return (sentCp1251.size() + 1) * (copyUtf8.size() + 1) <= kQuickCells;
}

std::optional<CopyScore> ScoreCopy(std::string_view sentCp1251, std::string_view copyUtf8,
                                   const render::MorseTiming& timing, std::stop_token stop) {
  const std::string_view sent = ScoredPart(sentCp1251);
  const std::vector<Token> s = SentTokens(sent);
  std::vector<Token> c = CopyTokens(copyUtf8);
  c.erase(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(
                                     PreambleCopyLength(s, c, sent.size() != sentCp1251.size())));
  CopyScore score;
  for (const char ch : sent) {
    score.soundSamples += render::CharacterSamples(timing, static_cast<unsigned char>(ch));
  }

  // The sent groups, and the group of each sent token.
  std::vector<std::size_t> groupOf(s.size(), 0);
  for (std::size_t k = 0; k < s.size(); ++k) {
    if (s[k].space) {
      continue;
    }
    if (k == 0 || s[k - 1].space) {
      score.groups.emplace_back();
    }
    groupOf[k] = score.groups.size() - 1;
    if (!s[k].silent) {
      score.groups.back().sent += s[k].shown;  // what was sounded
    }
  }
  if (score.groups.empty() && !c.empty()) {
    score.groups.emplace_back();  // a copy of nothing: all of it is extra
  }

  struct Tally {
    std::size_t order;
    int sent = 0;
    int wrong = 0;
    std::map<std::string, int> takenFor;
  };
  std::map<std::string, Tally> tallies;

  // Where the copy's characters go between groups: into the group of the last sent character,
  // or, once a sent space has gone by, into the next group.
  std::size_t target = 0;
  bool pastSpace = false;
  const auto typedInto = [&](std::size_t group, const Token& typed, const std::string& sentShown,
                             Mark mark) {
    ScoredGroup& g = score.groups[group];
    if (typed.space && (g.received.empty() || g.received.back() == ' ')) {
      return;
    }
    g.received += typed.shown;
    g.positions.push_back(AlignedChar{sentShown, typed.shown, mark});
  };
  std::optional<std::vector<Pair>> aligned = Align(s, c, stop);
  if (!aligned) {
    return std::nullopt;
  }
  std::vector<Pair>& pairs = *aligned;
  SlideRunsToGroups(pairs, s, c);
  for (const Pair& p : pairs) {
    if (p.sent >= 0 && s[static_cast<std::size_t>(p.sent)].space) {
      pastSpace = true;
      if (p.copy >= 0 && !score.groups.empty()) {
        typedInto(target, c[static_cast<std::size_t>(p.copy)], " ", Mark::Correct);
      }
      continue;
    }
    if (p.sent < 0) {
      const Token& typed = c[static_cast<std::size_t>(p.copy)];
      if (pastSpace && target + 1 < score.groups.size()) {
        ++target;
        pastSpace = false;
      }
      if (typed.space) {
        typedInto(target, typed, " ", Mark::Correct);
        continue;
      }
      ++score.extra;
      ++score.groups[target].errors;
      typedInto(target, typed, {}, Mark::Extra);
      continue;
    }
    const Token& sentToken = s[static_cast<std::size_t>(p.sent)];
    target = groupOf[static_cast<std::size_t>(p.sent)];
    pastSpace = false;
    ScoredGroup& g = score.groups[target];
    if (sentToken.silent) {
      // Not sounded: neither counted nor missed; what was typed in its place stands.
      if (p.copy >= 0) {
        const Token& typed = c[static_cast<std::size_t>(p.copy)];
        g.received += typed.shown;
        g.positions.push_back(AlignedChar{sentToken.shown, typed.shown, Mark::Correct});
      }
      continue;
    }
    ++score.sentCharacters;
    auto [it, inserted] = tallies.try_emplace(sentToken.shown);
    if (inserted) {
      it->second.order = tallies.size();
    }
    Tally& tally = it->second;
    ++tally.sent;
    if (p.copy < 0) {
      ++score.missed;
      ++g.errors;
      ++tally.wrong;
      ++tally.takenFor[std::string()];
      g.positions.push_back(AlignedChar{sentToken.shown, {}, Mark::Missed});
      continue;
    }
    const Token& typed = c[static_cast<std::size_t>(p.copy)];
    const bool right = SameSound(sentToken, typed);
    if (right) {
      ++score.correct;
    } else {
      ++score.substituted;
      ++g.errors;
      ++tally.wrong;
      ++tally.takenFor[typed.shown];
    }
    g.received += typed.shown;
    g.positions.push_back(
        AlignedChar{sentToken.shown, typed.shown, right ? Mark::Correct : Mark::Substituted});
  }
  for (ScoredGroup& g : score.groups) {
    while (!g.received.empty() && g.received.back() == ' ') {
      g.received.pop_back();
      const auto space = std::find_if(g.positions.rbegin(), g.positions.rend(),
                                      [](const AlignedChar& a) { return a.received == " "; });
      g.positions.erase(std::next(space).base());
    }
  }

  for (auto& [character, tally] : tallies) {
    CharacterErrors errors{character, tally.sent, tally.wrong, {}};
    for (const auto& [received, count] : tally.takenFor) {
      errors.takenFor.push_back(TakenFor{received, count});
    }
    // Most frequent first; among equals the substitutions, then the misses.
    std::stable_sort(errors.takenFor.begin(), errors.takenFor.end(),
                     [](const TakenFor& a, const TakenFor& b) {
                       if (a.count != b.count) {
                         return a.count > b.count;
                       }
                       return !a.received.empty() && b.received.empty();
                     });
    score.errorMap.push_back(std::move(errors));
  }
  std::sort(score.errorMap.begin(), score.errorMap.end(),
            [&tallies](const CharacterErrors& a, const CharacterErrors& b) {
              // a.wrong / a.sent > b.wrong / b.sent, in whole numbers
              const std::int64_t left = std::int64_t{a.wrong} * b.sent;
              const std::int64_t right = std::int64_t{b.wrong} * a.sent;
              if (left != right) {
                return left > right;
              }
              if (a.wrong != b.wrong) {
                return a.wrong > b.wrong;
              }
              return tallies.at(a.character).order < tallies.at(b.character).order;
            });
  return score;
}

}  // namespace vardoke::scoring
