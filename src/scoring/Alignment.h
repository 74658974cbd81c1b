#pragma once
// The alignment of a copy with the text sent, token by token: edit distance with runs.
//
// 1. The table has a cell for each pair of prefixes of the two token lists reversed, and four
//    states per cell: the last step a pair, a run of sent tokens missed, a run of typed tokens
//    extra (Gotoh's form), a silent sent token passed over (free, and no run). Filled from the ends
//    of both texts, the path read back from its corner runs from their starts and, among equally
//    good alignments, takes the earliest match: a group typed twice has its second copy extra, not
//    its first.
// 2. A cost ranks, in this order: characters wrong; runs of missed or extra characters begun (so
//    that a skipped group is one run, not pieces gathered from its neighbours); spaces missed or
//    extra. The three are one number with a field each: 64 bits while the texts hold under 2^20
//    tokens together, 128 bits beyond, so that no sum can reach the cap that marks "no path".
// 3. The table is swept row by row along the longer text, a row spanning the shorter one. Tables
//    up to kExactCells cells are swept whole; larger ones within a band around the diagonal, wide
//    enough for a block of characters missed or extra anywhere in a realistic copy, and at most
//    about kBandCells cells.
// 4. Only two rows of costs are held at once. The path is read back from the links (the state
//    each state came from, two bits apiece), held for a block of rows at a time: the first sweep
//    keeps the costs of the last row of every block, and the read-back sweeps each block again
//    from that row. A table whose links fit in kLinkBytes keeps them all in the first sweep.
//
// The memory is thus a few rows and blocks of the band (tens of megabytes at most), never the
// table; the result is the same however the table is swept.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vardoke::scoring {

inline constexpr std::size_t kExactCells = std::size_t{1} << 25;
inline constexpr std::size_t kBandCells = std::size_t{1} << 26;
inline constexpr std::size_t kLinkBytes = std::size_t{1} << 25;

// A character of either text after cleaning: its Morse code decides equality.
//
// A sent character that makes no sound (`silent`) is neither missed when left out nor extra when
// typed in its place: it pairs, at no cost, with a typed character that sounds as its `code`
// (Ё with Е) or, without a code, with the same character typed.
struct Token {
  std::string shown;      // UTF-8
  std::string_view code;  // empty: no code (never equal to anything)
  bool space = false;
  bool silent = false;  // sent only
};

inline bool SameSound(const Token& a, const Token& b) {
  return !a.code.empty() && a.code == b.code;
}

// One aligned pair of indices into the token lists; -1 for none.
struct Pair {
  std::ptrdiff_t sent;
  std::ptrdiff_t copy;
  bool operator==(const Pair&) const = default;
};

// How the table is swept; tests shrink these to reach every way on small texts.
struct AlignLimits {
  std::size_t exactCells = kExactCells;
  std::size_t bandCells = kBandCells;
  std::size_t linkBytes = kLinkBytes;
  std::size_t blockRows = 0;  // rows per block of links when they do not fit whole; 0: chosen
  bool wideCosts = false;  // 128-bit costs even where 64 bits hold every sum
};

// The alignment from the texts' starts; nothing when `stop` is requested before it is done.
std::optional<std::vector<Pair>> Align(const std::vector<Token>& sent,
                                       const std::vector<Token>& copy, std::stop_token stop = {},
                                       const AlignLimits& limits = {});

}  // namespace vardoke::scoring
