#include "scoring/CopyScore.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <optional>

#include "render/MorseTable.h"
#include "text/Cp1251.h"
#include "text/TestTextGenerator.h"

namespace vardoke::scoring {

namespace {

// A character of either text after cleaning: its Morse code decides equality.
struct Token {
  std::string shown;      // UTF-8
  std::string_view code;  // empty: no code (never equal to anything)
  bool space = false;
};

constexpr unsigned char kCapitalYo = 168;  // "Ё": no code of its own; sounds as "Е"
constexpr unsigned char kCapitalYe = 197;  // "Е"

bool SameSound(const Token& a, const Token& b) {
  return !a.code.empty() && a.code == b.code;
}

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
      continue;  // sounds as a bare gap: nothing to copy
    }
    tokens.push_back(Token{text::Cp1251ToUtf8(std::string_view(&c, 1)), code, false});
  }
  TrimTrailingSpace(tokens);
  return tokens;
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

// The three states of the alignment: a pair of characters, a run of sent characters missed, a
// run of typed characters extra.
enum State : std::uint8_t { kPair = 0, kMissed = 1, kExtra = 2 };

// Costs, as one number ranked in this order: characters wrong; runs of missed or extra
// characters begun (so that a skipped group is one run, not pieces gathered from its
// neighbours); spaces missed or extra.
constexpr std::int64_t kCharacterCost = std::int64_t{1} << 40;
constexpr std::int64_t kRunCost = std::int64_t{1} << 20;
constexpr std::int64_t kSpaceCost = 1;
constexpr std::int64_t kInfinity = std::numeric_limits<std::int64_t>::max() / 4;

std::int64_t SkipCost(const Token& t) {
  return t.space ? kSpaceCost : kCharacterCost;
}

// One aligned pair of indices into the token lists; -1 for none.
struct Pair {
  std::ptrdiff_t sent;
  std::ptrdiff_t copy;
};

// The cheapest of three costs with the state it came from, the earlier state on a tie.
struct Best {
  std::int64_t cost;
  std::uint8_t from;
};
Best Cheapest(std::int64_t pair, std::int64_t missed, std::int64_t extra) {
  Best best{pair, kPair};
  if (missed < best.cost) {
    best = {missed, kMissed};
  }
  if (extra < best.cost) {
    best = {extra, kExtra};
  }
  return best;
}

// Edit-distance alignment with runs (Gotoh's three-state form) within a band of columns around
// the diagonal (all columns when the table is small enough). The table is filled from the ends
// of both texts, so that the path read back from its corner runs from their starts and, among
// equally good alignments, takes the earliest match: a group typed twice has its second copy
// extra, not its first.
std::vector<Pair> Align(const std::vector<Token>& forwardSent,
                        const std::vector<Token>& forwardCopy) {
  const std::vector<Token> s(forwardSent.rbegin(), forwardSent.rend());
  const std::vector<Token> c(forwardCopy.rbegin(), forwardCopy.rend());
  const std::size_t n = s.size();
  const std::size_t m = c.size();
  std::size_t half = m + 1;
  if ((n + 1) * (m + 1) > kExactCells) {
    const std::size_t lengthGap = n > m ? n - m : m - n;
    half = std::max<std::size_t>(kExactCells / (n + 1) / 2, lengthGap + 64);
  }
  // Row i covers columns [lo[i], hi[i]].
  std::vector<std::size_t> lo(n + 1), hi(n + 1), offset(n + 2, 0);
  for (std::size_t i = 0; i <= n; ++i) {
    const std::size_t centre = n == 0 ? 0 : i * m / n;
    lo[i] = centre > half ? centre - half : 0;
    hi[i] = std::min(m, centre + half);
    offset[i + 1] = offset[i] + (hi[i] - lo[i] + 1);
  }
  // For each cell, the state each of its three states came from, two bits apiece.
  std::vector<std::uint8_t> from(offset[n + 1]);
  struct Costs {
    std::int64_t pair = kInfinity, missed = kInfinity, extra = kInfinity;
  };
  std::vector<Costs> previous(m + 1), current(m + 1);

  for (std::size_t i = 0; i <= n; ++i) {
    std::fill(current.begin() + static_cast<std::ptrdiff_t>(lo[i]),
              current.begin() + static_cast<std::ptrdiff_t>(hi[i]) + 1, Costs{});
    for (std::size_t j = lo[i]; j <= hi[i]; ++j) {
      Costs& cell = current[j];
      std::uint8_t links = 0;
      if (i == 0 && j == 0) {
        cell.pair = 0;
      }
      if (i > 0 && j > 0 && j - 1 >= lo[i - 1] && j - 1 <= hi[i - 1] &&
          s[i - 1].space == c[j - 1].space) {
        const Costs& d = previous[j - 1];
        const Best b = Cheapest(d.pair, d.missed, d.extra);
        if (b.cost < kInfinity) {
          const bool same = s[i - 1].space || SameSound(s[i - 1], c[j - 1]);
          cell.pair = b.cost + (same ? 0 : kCharacterCost);
          links |= b.from;
        }
      }
      if (i > 0 && j >= lo[i - 1] && j <= hi[i - 1]) {
        const Costs& u = previous[j];
        const Best b = Cheapest(u.pair + kRunCost, u.missed, u.extra + kRunCost);
        if (b.cost < kInfinity) {
          cell.missed = b.cost + SkipCost(s[i - 1]);
          links |= static_cast<std::uint8_t>(b.from << 2);
        }
      }
      if (j > lo[i]) {
        const Costs& l = current[j - 1];
        const Best b = Cheapest(l.pair + kRunCost, l.missed + kRunCost, l.extra);
        if (b.cost < kInfinity) {
          cell.extra = b.cost + SkipCost(c[j - 1]);
          links |= static_cast<std::uint8_t>(b.from << 4);
        }
      }
      from[offset[i] + (j - lo[i])] = links;
    }
    std::swap(previous, current);
  }

  std::vector<Pair> pairs;
  pairs.reserve(n + m);
  std::size_t i = n;
  std::size_t j = m;
  const Costs& end = previous[m];
  std::uint8_t state = Cheapest(end.pair, end.missed, end.extra).from;
  while (i > 0 || j > 0) {
    const std::uint8_t links = from[offset[i] + (j - lo[i])];
    const auto next = static_cast<std::uint8_t>((links >> (2 * state)) & 3);
    if (state == kPair) {
      pairs.push_back({static_cast<std::ptrdiff_t>(--i), static_cast<std::ptrdiff_t>(--j)});
    } else if (state == kMissed) {
      pairs.push_back({static_cast<std::ptrdiff_t>(--i), -1});
    } else {
      pairs.push_back({-1, static_cast<std::ptrdiff_t>(--j)});
    }
    state = next;
  }
  // Back to forward indices; the path already runs from the texts' starts.
  for (Pair& p : pairs) {
    if (p.sent >= 0) {
      p.sent = static_cast<std::ptrdiff_t>(n) - 1 - p.sent;
    }
    if (p.copy >= 0) {
      p.copy = static_cast<std::ptrdiff_t>(m) - 1 - p.copy;
    }
  }
  return pairs;
}

// Whether a token pair has the same outcome with either of two sent tokens, so that a pair may
// move from one to the other without changing the count of errors.
bool SameToken(const Token& a, const Token& b) {
  return a.space == b.space && a.code == b.code && !a.code.empty() == !b.code.empty();
}

// Equally good alignments can place a run of missed (or extra) characters across a group
// boundary, taking a character of the skipped group for one of its neighbour that sounds the
// same. Slides each such run back, one pair at a time, while it starts inside a group and the
// pair before it can move to the run's last character: the count of errors stays, the skipped
// group comes out whole.
void SlideRunsToGroups(std::vector<Pair>& pairs, const std::vector<Token>& s,
                       const std::vector<Token>& c) {
  const auto insideGroup = [](const std::vector<Token>& t, std::ptrdiff_t at) {
    return at > 0 && !t[static_cast<std::size_t>(at)].space &&
           !t[static_cast<std::size_t>(at - 1)].space;
  };
  for (int side = 0; side < 2; ++side) {
    const bool missed = side == 0;
    const std::vector<Token>& t = missed ? s : c;
    const auto index = [missed](const Pair& p) { return missed ? p.sent : p.copy; };
    const auto inRun = [missed](const Pair& p) {
      return missed ? (p.sent >= 0 && p.copy < 0) : (p.copy >= 0 && p.sent < 0);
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
             insideGroup(t, index(pairs[start]))) {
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

CopyScore ScoreCopy(std::string_view sentCp1251, std::string_view copyUtf8,
                    const render::MorseTiming& timing) {
  const std::string_view sent = ScoredPart(sentCp1251);
  const std::vector<Token> s = SentTokens(sent);
  const std::vector<Token> c = CopyTokens(copyUtf8);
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
    score.groups.back().sent += s[k].shown;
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
  std::vector<Pair> pairs = Align(s, c);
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
