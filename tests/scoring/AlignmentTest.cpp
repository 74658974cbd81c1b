// The aligner against the full-table aligner it replaced, kept here as the reference: on many
// small random texts full of ties (few distinct characters, characters that sound alike, ones
// without a code, spaces, silent ones), every way of sweeping the table gives the very same
// pairs.

#include "scoring/Alignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "render/MorseTable.h"

namespace vardoke::scoring {
namespace {

// The aligner as it was: one table of links for every cell, 64-bit costs.
namespace reference {

enum State : std::uint8_t { kPair = 0, kMissed = 1, kExtra = 2, kSkipped = 3 };

constexpr std::int64_t kCharacterCost = std::int64_t{1} << 40;
constexpr std::int64_t kRunCost = std::int64_t{1} << 20;
constexpr std::int64_t kSpaceCost = 1;
constexpr std::int64_t kInfinity = std::numeric_limits<std::int64_t>::max() / 4;

std::int64_t SkipCost(const Token& t) {
  return t.space ? kSpaceCost : kCharacterCost;
}

struct Best {
  std::int64_t cost;
  std::uint8_t from;
};
Best Cheapest(std::int64_t pair, std::int64_t missed, std::int64_t extra, std::int64_t skipped) {
  Best best{pair, kPair};
  if (missed < best.cost) {
    best = {missed, kMissed};
  }
  if (extra < best.cost) {
    best = {extra, kExtra};
  }
  if (skipped < best.cost) {
    best = {skipped, kSkipped};
  }
  return best;
}

// Whether a silent sent token takes what was typed in its place.
bool Accepts(const Token& silent, const Token& typed) {
  if (typed.space) {
    return false;
  }
  return silent.code.empty() ? typed.code.empty() && typed.shown == silent.shown
                             : typed.code == silent.code;
}

std::vector<Pair> Align(const std::vector<Token>& forwardSent,
                        const std::vector<Token>& forwardCopy) {
  const std::vector<Token> s(forwardSent.rbegin(), forwardSent.rend());
  const std::vector<Token> c(forwardCopy.rbegin(), forwardCopy.rend());
  const std::size_t n = s.size();
  const std::size_t m = c.size();
  std::vector<std::uint8_t> from((n + 1) * (m + 1));
  struct Costs {
    std::int64_t pair = kInfinity, missed = kInfinity, extra = kInfinity, skipped = kInfinity;
  };
  std::vector<Costs> previous(m + 1), current(m + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    std::fill(current.begin(), current.end(), Costs{});
    for (std::size_t j = 0; j <= m; ++j) {
      Costs& cell = current[j];
      std::uint8_t links = 0;
      if (i == 0 && j == 0) {
        cell.pair = 0;
      }
      if (i > 0 && j > 0 && s[i - 1].space == c[j - 1].space) {
        const Costs& d = previous[j - 1];
        const Best b = Cheapest(d.pair, d.missed, d.extra, d.skipped);
        const bool silent = s[i - 1].silent;
        if (b.cost < kInfinity && (!silent || Accepts(s[i - 1], c[j - 1]))) {
          const bool same = silent || s[i - 1].space || SameSound(s[i - 1], c[j - 1]);
          cell.pair = b.cost + (same ? 0 : kCharacterCost);
          links |= b.from;
        }
      }
      if (i > 0 && s[i - 1].silent) {
        const Costs& u = previous[j];
        const Best b = Cheapest(u.pair, u.missed, u.extra, u.skipped);
        if (b.cost < kInfinity) {
          cell.skipped = b.cost;
          links |= static_cast<std::uint8_t>(b.from << 6);
        }
      } else if (i > 0) {
        const Costs& u = previous[j];
        const Best b =
            Cheapest(u.pair + kRunCost, u.missed, u.extra + kRunCost, u.skipped + kRunCost);
        if (b.cost < kInfinity) {
          cell.missed = b.cost + SkipCost(s[i - 1]);
          links |= static_cast<std::uint8_t>(b.from << 2);
        }
      }
      if (j > 0) {
        const Costs& l = current[j - 1];
        const Best b =
            Cheapest(l.pair + kRunCost, l.missed + kRunCost, l.extra, l.skipped + kRunCost);
        if (b.cost < kInfinity) {
          cell.extra = b.cost + SkipCost(c[j - 1]);
          links |= static_cast<std::uint8_t>(b.from << 4);
        }
      }
      from[i * (m + 1) + j] = links;
    }
    std::swap(previous, current);
  }
  std::vector<Pair> pairs;
  std::size_t i = n;
  std::size_t j = m;
  const Costs& end = previous[m];
  std::uint8_t state = Cheapest(end.pair, end.missed, end.extra, end.skipped).from;
  while (i > 0 || j > 0) {
    const std::uint8_t links = from[i * (m + 1) + j];
    const auto next = static_cast<std::uint8_t>((links >> (2 * state)) & 3);
    if (state == kPair) {
      pairs.push_back({static_cast<std::ptrdiff_t>(--i), static_cast<std::ptrdiff_t>(--j)});
    } else if (state == kMissed || state == kSkipped) {
      pairs.push_back({static_cast<std::ptrdiff_t>(--i), -1});
    } else {
      pairs.push_back({-1, static_cast<std::ptrdiff_t>(--j)});
    }
    state = next;
  }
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

}  // namespace reference

Token Character(unsigned char cp1251, const char* shown) {
  return Token{shown, render::MorseCodeFor(cp1251), false};
}

// A random token list over few characters: 1 and 2, W and В (one code), ~ (no code) and spaces,
// spaces never two in a row, at either end only when `cleaned` is false; with `silent`, also a
// silent hyphen and a silent Ё (taken as Е) among them, and the hyphen and Е to type.
std::vector<Token> RandomTokens(std::mt19937& random, std::size_t length, bool cleaned,
                                bool silent = false) {
  const Token kinds[] = {
      Character('1', "1"),         Character('2', "2"),
      Character('W', "W"),         Character(0xC2, "В"),
      Token{"~", {}, false},       Token{" ", {}, true},
      Token{"-", {}, false, true}, Token{"Ё", render::MorseCodeFor(0xC5), false, true},
      Character(0xC5, "Е"),        Token{"-", {}, false}};
  std::uniform_int_distribution<int> pick(0, silent ? 9 : 5);
  std::vector<Token> tokens;
  while (tokens.size() < length) {
    const Token& t = kinds[pick(random)];
    if (t.space && !tokens.empty() && tokens.back().space) {
      continue;
    }
    tokens.push_back(t);
  }
  if (cleaned) {
    while (!tokens.empty() && tokens.back().space) {
      tokens.pop_back();
    }
    if (!tokens.empty() && tokens.front().space) {
      tokens.erase(tokens.begin());
    }
  }
  return tokens;
}

std::string Text(const std::vector<Token>& tokens) {
  std::string text;
  for (const Token& t : tokens) {
    text += t.shown;
  }
  return "\"" + text + "\"";
}

TEST(AlignmentTest, EveryWayOfSweepingGivesTheFullTablesPairs) {
  struct Way {
    const char* name;
    AlignLimits limits;
  };
  const Way ways[] = {
      {"whole", {}},
      {"128-bit costs", {.wideCosts = true}},
      {"links a row at a time", {.linkBytes = 0, .blockRows = 1}},
      {"links three rows at a time", {.linkBytes = 0, .blockRows = 3}},
      {"links in blocks of the chosen size", {.linkBytes = 0}},
      {"128-bit costs, links in blocks", {.linkBytes = 0, .blockRows = 2, .wideCosts = true}},
  };
  std::mt19937 random(22);
  std::uniform_int_distribution<std::size_t> length(0, 12);
  for (int trial = 0; trial < 6000; ++trial) {
    const bool cleaned = trial % 2 == 0;
    const bool silent = trial >= 4000;  // the sent text with characters that make no sound
    const std::vector<Token> sent = RandomTokens(random, length(random), cleaned, silent);
    std::vector<Token> copy = RandomTokens(random, length(random), cleaned, silent);
    for (Token& t : copy) {
      t.silent = false;  // only a sent character is silent
    }
    if (trial % 3 == 0 && !sent.empty()) {
      // A copy made from the text sent with a few slips: long equal runs, more ties.
      copy = sent;
      for (int slip = 0; slip < 2 && !copy.empty(); ++slip) {
        const std::size_t at = random() % copy.size();
        if (random() % 2 == 0) {
          copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
          copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(at), copy[at]);
        }
      }
    }
    const std::vector<Pair> expected = reference::Align(sent, copy);
    for (const Way& way : ways) {
      const std::optional<std::vector<Pair>> pairs = Align(sent, copy, {}, way.limits);
      ASSERT_TRUE(pairs.has_value());
      ASSERT_EQ(*pairs, expected) << way.name << ": " << Text(sent) << " / " << Text(copy);
    }
  }
}

// A band 64 tokens either side of the diagonal holds the path of a copy with a few slips, in
// either direction of sweep, with the links whole or in blocks.
TEST(AlignmentTest, ABandAroundTheDiagonalFindsTheSamePathForACopyWithFewSlips) {
  std::mt19937 random(61);
  std::uniform_int_distribution<std::size_t> length(150, 260);
  for (int trial = 0; trial < 300; ++trial) {
    const std::vector<Token> sent = RandomTokens(random, length(random), true);
    std::vector<Token> copy = sent;
    for (int slip = 0; slip < 4; ++slip) {
      const std::size_t at = random() % copy.size();
      if (random() % 2 == 0) {
        copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(at), copy[random() % copy.size()]);
      }
    }
    const std::vector<Pair> expected = reference::Align(sent, copy);
    for (const AlignLimits limits :
         {AlignLimits{.exactCells = 0, .bandCells = 0},
          AlignLimits{.exactCells = 0, .bandCells = 0, .linkBytes = 0, .blockRows = 7}}) {
      const std::optional<std::vector<Pair>> pairs = Align(sent, copy, {}, limits);
      ASSERT_TRUE(pairs.has_value());
      ASSERT_EQ(*pairs, expected) << Text(sent) << " / " << Text(copy);
      ASSERT_EQ(Align(copy, sent, {}, limits)->size(), reference::Align(copy, sent).size());
    }
  }
}

TEST(AlignmentTest, AStopRequestedGivesNothing) {
  std::mt19937 random(5);
  const std::vector<Token> sent = RandomTokens(random, 300, true);
  const std::vector<Token> copy = RandomTokens(random, 3000, true);
  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(Align(sent, copy, stop.get_token()).has_value());
  EXPECT_FALSE(Align(sent, copy, stop.get_token(), {.linkBytes = 0}).has_value());
  EXPECT_TRUE(Align(sent, copy, std::stop_source().get_token()).has_value());
}

}  // namespace
}  // namespace vardoke::scoring
