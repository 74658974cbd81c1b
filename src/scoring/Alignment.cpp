#include "scoring/Alignment.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vardoke::scoring {

namespace {

__extension__ typedef __int128 Wide;

// A token as the table sees it: 0 for a character without a code, 1 for a space, else its code
// in base 4 behind a leading 1 (codes have far fewer than 31 symbols). A typed character without
// a code is kUncoded with its bytes, which only a silent sent token of the same character
// accepts; a silent sent token is kSilent with the key of what it accepts.
constexpr std::uint64_t kNoCode = 0;
constexpr std::uint64_t kSpace = 1;
constexpr std::uint64_t kUncoded = std::uint64_t{1} << 40;
constexpr std::uint64_t kSilent = std::uint64_t{1} << 41;

std::uint64_t CodeKey(std::string_view code) {
  std::uint64_t key = 1;
  for (const char symbol : code) {
    key = key * 4 + (symbol == '.' ? 1u : symbol == '-' ? 2u : 3u);
  }
  return key;
}

std::uint64_t UncodedKey(std::string_view shown) {
  std::uint64_t key = kUncoded;
  for (std::size_t i = 0; i < std::min<std::size_t>(shown.size(), 4); ++i) {
    key |= std::uint64_t{static_cast<unsigned char>(shown[i])} << (8 * i);
  }
  return key;
}

std::uint64_t SentKey(const Token& t) {
  if (t.space) {
    return kSpace;
  }
  if (t.silent) {
    return kSilent | (t.code.empty() ? UncodedKey(t.shown) : CodeKey(t.code));
  }
  return t.code.empty() ? kNoCode : CodeKey(t.code);
}

std::uint64_t TypedKey(const Token& t) {
  if (t.space) {
    return kSpace;
  }
  return t.code.empty() ? UncodedKey(t.shown) : CodeKey(t.code);
}

// The cap that marks a state no path reaches.
template <typename Cost>
struct Ranks;
template <>
struct Ranks<std::int64_t> {
  static constexpr std::int64_t kInfinity = std::int64_t{1} << 61;
};
template <>
struct Ranks<Wide> {
  static constexpr Wide kInfinity = Wide{1} << 120;
};

// The weights of a wrong character and of a run begun; a space missed or extra weighs 1.
template <typename Cost>
struct Weights {
  Cost character;
  Cost run;
};

// The four states of a cell: a pair of characters, a run of sent characters missed, a run of
// typed characters extra, a silent sent character passed over.
enum State : std::uint8_t { kPair = 0, kMissed = 1, kExtra = 2, kSkipped = 3 };

template <typename Cost>
struct Costs {
  Cost pair, missed, extra, skipped;
};

template <typename Cost>
struct Best {
  Cost cost;
  std::uint8_t from;
};

// The cheapest of four costs with the state it came from, the earlier state on a tie.
template <typename Cost>
Best<Cost> Cheapest(Cost pair, Cost missed, Cost extra, Cost skipped) {
  Best<Cost> best{pair, kPair};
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

// The table swept along its rows: `outer` is the token list along the rows (the longer text),
// `inner` the one across them. Row r covers the inner positions Range(r).
template <typename Cost, bool kOuterIsSent>
class Table {
 public:
  Table(const std::vector<std::uint64_t>& outer, const std::vector<std::uint64_t>& inner,
        std::size_t half, Weights<Cost> weights)
      : outer_(outer),
        inner_(inner),
        rows_(outer.size()),
        columns_(inner.size()),
        half_(half),
        kCharacter(weights.character),
        kRun(weights.run) {}

  std::size_t Rows() const { return rows_; }
  std::size_t Columns() const { return columns_; }
  std::size_t Width() const { return std::min(columns_, 2 * half_) + 1; }

  std::pair<std::size_t, std::size_t> Range(std::size_t r) const {
    if (half_ >= columns_) {
      return {0, columns_};
    }
    // The centre moves by at most one column per row: the longer text runs along the rows.
    const auto centre = static_cast<std::size_t>(static_cast<unsigned __int128>(r) * columns_ /
                                                 std::max<std::size_t>(rows_, 1));
    return {centre > half_ ? centre - half_ : 0, std::min(columns_, centre + half_)};
  }

  // Fills row r into `current` (indexed by column) from row r - 1 in `previous` (none for row
  // 0), and its links into `links` (from its first column). The columns just outside the row's
  // range are left holding no path, so that the next row reads no stale costs.
  //
  // A state no path reaches holds kInfinity or more: it is never the cheapest where a path
  // arrives, so its links are never read, and no sum of steps takes it past the type's range.
  void Fill(std::size_t r, const Costs<Cost>* previous, Costs<Cost>* current,
            std::uint8_t* links) const {
    using R = Ranks<Cost>;
    constexpr Costs<Cost> kNone{R::kInfinity, R::kInfinity, R::kInfinity, R::kInfinity};
    const auto [lo, hi] = Range(r);
    if (lo > 0) {
      current[lo - 1] = kNone;
    }
    current[hi + 1] = kNone;
    std::size_t q = lo;
    if (r == 0) {
      // The first row: steps across the rows only, along the shorter text.
      current[0] = {0, R::kInfinity, R::kInfinity, R::kInfinity};
      links[0] = 0;
      for (q = 1; q <= hi; ++q) {
        Costs<Cost> cell = kNone;
        std::uint8_t link = 0;
        if constexpr (kOuterIsSent) {
          StepCopy(current[q - 1], inner_[q - 1], cell, link);
        } else {
          StepSent(current[q - 1], inner_[q - 1], cell, link);
        }
        current[q] = cell;
        links[q] = link;
      }
      return;
    }
    const std::uint64_t along = outer_[r - 1];
    Costs<Cost> before = kNone;  // current[q - 1]
    if (q == 0) {
      // The first column: only a step along the rows.
      Costs<Cost> cell = kNone;
      std::uint8_t link = 0;
      if constexpr (kOuterIsSent) {
        StepSent(previous[0], along, cell, link);
      } else {
        StepCopy(previous[0], along, cell, link);
      }
      current[0] = cell;
      links[0] = link;
      before = cell;
      q = 1;
    }
    Costs<Cost> diagonal = previous[q - 1];
    const bool alongSpace = along == kSpace;
    for (; q <= hi; ++q) {
      const Costs<Cost> above = previous[q];
      const std::uint64_t across = inner_[q - 1];
      const std::uint64_t sent = kOuterIsSent ? along : across;
      const std::uint64_t typed = kOuterIsSent ? across : along;
      Costs<Cost> cell;
      const Best<Cost> d =
          Cheapest(diagonal.pair, diagonal.missed, diagonal.extra, diagonal.skipped);
      if (alongSpace != (across == kSpace)) {
        cell.pair = R::kInfinity;
      } else if ((sent & kSilent) != 0) {
        cell.pair = (sent & ~kSilent) == typed ? d.cost : R::kInfinity;
      } else {
        const bool same = sent == kSpace || (sent != kNoCode && sent == typed);
        cell.pair = d.cost + (same ? Cost{0} : kCharacter);
      }
      // A sent token missed steps along the sent text, a typed one extra along the copy: one of
      // them comes from the row before, the other from the column before.
      std::uint8_t link = d.from;
      StepSent(kOuterIsSent ? above : before, sent, cell, link);
      StepCopy(kOuterIsSent ? before : above, typed, cell, link);
      current[q] = cell;
      links[q - lo] = link;
      diagonal = above;
      before = cell;
    }
  }

 private:
  Cost Skip(std::uint64_t key) const { return key == kSpace ? Cost{1} : kCharacter; }

  // A step along the sent text from `from` over `sent`: a silent token is passed over, any other
  // missed. Sets the state reached in `cell` and its link.
  void StepSent(const Costs<Cost>& from, std::uint64_t sent, Costs<Cost>& cell,
                std::uint8_t& link) const {
    if ((sent & kSilent) != 0) {
      const Best<Cost> b = Cheapest(from.pair, from.missed, from.extra, from.skipped);
      cell.missed = Ranks<Cost>::kInfinity;
      cell.skipped = b.cost;
      link |= static_cast<std::uint8_t>(b.from << 6);
      return;
    }
    const Best<Cost> b =
        Cheapest(from.pair + kRun, from.missed, from.extra + kRun, from.skipped + kRun);
    cell.missed = b.cost + Skip(sent);
    cell.skipped = Ranks<Cost>::kInfinity;
    link |= static_cast<std::uint8_t>(b.from << 2);
  }

  // A step along the copy from `from` over `typed`: an extra token.
  void StepCopy(const Costs<Cost>& from, std::uint64_t typed, Costs<Cost>& cell,
                std::uint8_t& link) const {
    const Best<Cost> b =
        Cheapest(from.pair + kRun, from.missed + kRun, from.extra, from.skipped + kRun);
    cell.extra = b.cost + Skip(typed);
    link |= static_cast<std::uint8_t>(b.from << 4);
  }

  const std::vector<std::uint64_t>& outer_;
  const std::vector<std::uint64_t>& inner_;
  std::size_t rows_;
  std::size_t columns_;
  std::size_t half_;
  const Cost kCharacter;
  const Cost kRun;
};

// Sweeps the table and reads the path back from its corner; the pairs in reversed indices, from
// the texts' starts.
template <typename Cost, bool kOuterIsSent>
std::optional<std::vector<Pair>> Sweep(const std::vector<std::uint64_t>& outer,
                                       const std::vector<std::uint64_t>& inner, std::size_t half,
                                       Weights<Cost> weights, const AlignLimits& limits,
                                       const std::stop_token& stop) {
  const Table<Cost, kOuterIsSent> table(outer, inner, half, weights);
  const std::size_t rows = table.Rows();
  const std::size_t width = table.Width();
  std::vector<Costs<Cost>> a(table.Columns() + 2), b(table.Columns() + 2);
  Costs<Cost>* previous = a.data();
  Costs<Cost>* current = b.data();

  // Rows per block of links: all of them when they fit, else about the square root of the rows
  // times a row's bytes, which makes the kept rows and one block of links about equal.
  const bool whole = (rows + 1) * width <= limits.linkBytes;
  const std::size_t block =
      whole ? rows + 1
      : limits.blockRows > 0
          ? limits.blockRows
          : std::max<std::size_t>(1, static_cast<std::size_t>(std::sqrt(
                                         static_cast<double>(rows + 1) * sizeof(Costs<Cost>))));
  std::vector<std::uint8_t> links(std::min(rows + 1, block) * width);
  std::vector<std::uint8_t> scratch(whole ? 0 : width);  // the links of the first sweep's rows
  // The last row of each block, for the next block to start from.
  std::vector<Costs<Cost>> kept;
  if (!whole) {
    kept.reserve((rows + 1) / block * width);
  }
  const auto keptAt = [width](std::size_t nextBlock) { return (nextBlock - 1) * width; };

  for (std::size_t r = 0; r <= rows; ++r) {
    if (stop.stop_requested()) {
      return std::nullopt;
    }
    table.Fill(r, previous, current, whole ? &links[r * width] : scratch.data());
    if (!whole && (r + 1) % block == 0 && r < rows) {
      const auto [lo, hi] = table.Range(r);
      kept.resize(keptAt((r + 1) / block) + width);
      std::copy(current + lo, current + hi + 1,
                kept.begin() + static_cast<std::ptrdiff_t>(keptAt((r + 1) / block)));
    }
    std::swap(previous, current);
  }

  std::size_t r = rows;
  std::size_t q = table.Columns();
  const Costs<Cost>& end = previous[q];
  std::uint8_t state = Cheapest(end.pair, end.missed, end.extra, end.skipped).from;
  std::size_t heldBlock = whole ? 0 : std::numeric_limits<std::size_t>::max();
  std::vector<Pair> pairs;
  pairs.reserve(rows + table.Columns());
  while (r > 0 || q > 0) {
    const std::size_t blockOfRow = r / block;
    if (blockOfRow != heldBlock) {
      // The links of the block, swept again from the block before's last row up to row r.
      const std::size_t first = blockOfRow * block;
      if (first > 0) {
        const auto [lo, hi] = table.Range(first - 1);
        std::copy(kept.begin() + static_cast<std::ptrdiff_t>(keptAt(blockOfRow)),
                  kept.begin() + static_cast<std::ptrdiff_t>(keptAt(blockOfRow) + hi - lo + 1),
                  previous + lo);
        constexpr Costs<Cost> kNone{Ranks<Cost>::kInfinity, Ranks<Cost>::kInfinity,
                                    Ranks<Cost>::kInfinity, Ranks<Cost>::kInfinity};
        if (lo > 0) {
          previous[lo - 1] = kNone;
        }
        previous[hi + 1] = kNone;
      }
      for (std::size_t row = first; row <= r; ++row) {
        if (stop.stop_requested()) {
          return std::nullopt;
        }
        table.Fill(row, previous, current, &links[(row - first) * width]);
        std::swap(previous, current);
      }
      heldBlock = blockOfRow;
    }
    const std::uint8_t link = links[(r - heldBlock * block) * width + (q - table.Range(r).first)];
    const auto next = static_cast<std::uint8_t>((link >> (2 * state)) & 3);
    // In the texts' terms: a pair steps along both, a missed or passed-over token along the sent
    // text, an extra one along the copy.
    const bool alongSent = state != kExtra;
    const bool alongCopy = state == kPair || state == kExtra;
    if (kOuterIsSent ? alongSent : alongCopy) {
      --r;
    }
    if (kOuterIsSent ? alongCopy : alongSent) {
      --q;
    }
    const auto sentAt = static_cast<std::ptrdiff_t>(kOuterIsSent ? r : q);
    const auto copyAt = static_cast<std::ptrdiff_t>(kOuterIsSent ? q : r);
    pairs.push_back({alongSent ? sentAt : -1, alongCopy ? copyAt : -1});
    state = next;
  }
  return pairs;
}

template <typename Cost>
std::optional<std::vector<Pair>> SweepEitherWay(const std::vector<std::uint64_t>& sent,
                                                const std::vector<std::uint64_t>& copy,
                                                std::size_t half, Weights<Cost> weights,
                                                const AlignLimits& limits,
                                                const std::stop_token& stop) {
  if (sent.size() >= copy.size()) {
    return Sweep<Cost, true>(sent, copy, half, weights, limits, stop);
  }
  return Sweep<Cost, false>(copy, sent, half, weights, limits, stop);
}

}  // namespace

std::optional<std::vector<Pair>> Align(const std::vector<Token>& sent,
                                       const std::vector<Token>& copy, std::stop_token stop,
                                       const AlignLimits& limits) {
  // The texts reversed (see the header).
  std::vector<std::uint64_t> s(sent.size()), c(copy.size());
  std::transform(sent.rbegin(), sent.rend(), s.begin(), SentKey);
  std::transform(copy.rbegin(), copy.rend(), c.begin(), TypedKey);
  const std::size_t n = s.size();
  const std::size_t m = c.size();
  const std::size_t longer = std::max(n, m);
  const std::size_t shorter = std::min(n, m);

  // The band's half width across the rows: the whole table when it is small; else what the
  // cells allowed for an exact table give, widened to follow the texts' difference in length
  // (a block missed or extra anywhere moves the path that far off the diagonal) within the
  // band's own allowance.
  std::size_t half = shorter;
  if ((n + 1) * (m + 1) > limits.exactCells) {
    const std::size_t exactHalf = limits.exactCells / (longer + 1) / 2;
    const auto offDiagonal =
        static_cast<std::size_t>(static_cast<unsigned __int128>(shorter) * (longer - shorter) /
                                 std::max<std::size_t>(longer, 1));
    const std::size_t allowance = std::max<std::size_t>(64, limits.bandCells / (longer + 1) / 2);
    half = std::min(shorter, std::max(exactHalf, std::min(offDiagonal + 64, allowance)));
  }

  // The weights: a run outweighs every space a path can skip, a character every run and space.
  // A path can be rearranged, without more errors, runs or spaces, to have at most two runs
  // between two pairs (the missed ones, then the extra ones, or the other way), and one more for
  // each silent token that splits a run of missed ones; paths so arranged are the cheapest in
  // every cell, and hold at most 2 * shorter + 2 + silent runs, one more where a run is being
  // begun.
  const auto spaces = static_cast<std::size_t>(std::count(s.begin(), s.end(), kSpace) +
                                               std::count(c.begin(), c.end(), kSpace));
  const auto silent = static_cast<std::size_t>(
      std::count_if(sent.begin(), sent.end(), [](const Token& t) { return t.silent; }));
  const auto run = static_cast<unsigned __int128>(spaces) + 1;
  const auto character = run * (2 * static_cast<unsigned __int128>(shorter) + 4 + silent);
  const bool wide =
      limits.wideCosts || (static_cast<unsigned __int128>(n + m) + 1) * character > (Wide{1} << 60);
  std::optional<std::vector<Pair>> pairs =
      wide ? SweepEitherWay<Wide>(s, c, half, {Wide{1} << 80, Wide{1} << 40}, limits, stop)
           : SweepEitherWay<std::int64_t>(
                 s, c, half, {static_cast<std::int64_t>(character), static_cast<std::int64_t>(run)},
                 limits, stop);
  if (!pairs) {
    return std::nullopt;
  }
  // Back to forward indices; the path already runs from the texts' starts.
  for (Pair& p : *pairs) {
    if (p.sent >= 0) {
      p.sent = static_cast<std::ptrdiff_t>(n) - 1 - p.sent;
    }
    if (p.copy >= 0) {
      p.copy = static_cast<std::ptrdiff_t>(m) - 1 - p.copy;
    }
  }
  return pairs;
}

}  // namespace vardoke::scoring
