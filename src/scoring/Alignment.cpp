#include "scoring/Alignment.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vardoke::scoring {

namespace {

__extension__ typedef __int128 Wide;

// A token as the table sees it: 0 for a character without a code, 1 for a space, else its code
// in base 4 behind a leading 1 (codes have far fewer than 31 symbols).
constexpr std::uint64_t kNoCode = 0;
constexpr std::uint64_t kSpace = 1;

std::uint64_t KeyOf(const Token& t) {
  if (t.space) {
    return kSpace;
  }
  if (t.code.empty()) {
    return kNoCode;
  }
  std::uint64_t key = 1;
  for (const char symbol : t.code) {
    key = key * 4 + (symbol == '.' ? 1u : symbol == '-' ? 2u : 3u);
  }
  return key;
}

// The three fields of a cost (see the header) and the cap that marks a state no path reaches.
template <typename Cost>
struct Ranks;
template <>
struct Ranks<std::int64_t> {
  static constexpr std::int64_t kCharacter = std::int64_t{1} << 40;
  static constexpr std::int64_t kRun = std::int64_t{1} << 20;
  static constexpr std::int64_t kInfinity = std::numeric_limits<std::int64_t>::max() / 4;
};
template <>
struct Ranks<Wide> {
  static constexpr Wide kCharacter = Wide{1} << 80;
  static constexpr Wide kRun = Wide{1} << 40;
  static constexpr Wide kInfinity = Wide{1} << 120;
};
constexpr std::size_t kMaxNarrowTokens = std::size_t{1} << 20;

// The three states of a cell: a pair of characters, a run of sent characters missed, a run of
// typed characters extra.
enum State : std::uint8_t { kPair = 0, kMissed = 1, kExtra = 2 };

template <typename Cost>
struct Costs {
  Cost pair, missed, extra;
};

template <typename Cost>
struct Best {
  Cost cost;
  std::uint8_t from;
};

// The cheapest of three costs with the state it came from, the earlier state on a tie.
template <typename Cost>
Best<Cost> Cheapest(Cost pair, Cost missed, Cost extra) {
  Best<Cost> best{pair, kPair};
  if (missed < best.cost) {
    best = {missed, kMissed};
  }
  if (extra < best.cost) {
    best = {extra, kExtra};
  }
  return best;
}

// The table swept along its rows: `outer` is the token list along the rows (the longer text),
// `inner` the one across them. Row r covers the inner positions Range(r).
template <typename Cost, bool kOuterIsSent>
class Table {
 public:
  Table(const std::vector<std::uint64_t>& outer, const std::vector<std::uint64_t>& inner,
        std::size_t half)
      : outer_(outer), inner_(inner), rows_(outer.size()), columns_(inner.size()), half_(half) {}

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
  // 0), and its links into `links` (from its first column) when given. The columns just outside
  // the row's range are left holding no path, so that the next row reads no stale costs.
  void Fill(std::size_t r, const Costs<Cost>* previous, Costs<Cost>* current,
            std::uint8_t* links) const {
    using R = Ranks<Cost>;
    constexpr Costs<Cost> kNone{R::kInfinity, R::kInfinity, R::kInfinity};
    const auto [lo, hi] = Range(r);
    if (lo > 0) {
      current[lo - 1] = kNone;
    }
    current[hi + 1] = kNone;
    const std::uint64_t along = r > 0 ? outer_[r - 1] : kNoCode;
    for (std::size_t q = lo; q <= hi; ++q) {
      Costs<Cost> cell = kNone;
      std::uint8_t link = 0;
      const std::uint64_t across = q > 0 ? inner_[q - 1] : kNoCode;
      const std::uint64_t sent = kOuterIsSent ? along : across;
      const std::uint64_t typed = kOuterIsSent ? across : along;
      if (r == 0 && q == 0) {
        cell.pair = 0;
      }
      if (r > 0 && q > 0 && (sent == kSpace) == (typed == kSpace)) {
        const Costs<Cost>& d = previous[q - 1];
        const Best<Cost> b = Cheapest(d.pair, d.missed, d.extra);
        if (b.cost < R::kInfinity) {
          const bool same = sent == kSpace || (sent != kNoCode && sent == typed);
          cell.pair = b.cost + (same ? Cost{0} : R::kCharacter);
          link |= b.from;
        }
      }
      // A sent token missed steps along the sent text, a typed one extra along the copy: one of
      // them comes from the row before, the other from the column before.
      const Costs<Cost>* up = nullptr;
      const Costs<Cost>* left = nullptr;
      if (r > 0) {
        (kOuterIsSent ? up : left) = &previous[q];
      }
      if (q > 0) {
        (kOuterIsSent ? left : up) = &current[q - 1];
      }
      if (up != nullptr) {
        const Best<Cost> b = Cheapest(up->pair + R::kRun, up->missed, up->extra + R::kRun);
        if (b.cost < R::kInfinity) {
          cell.missed = b.cost + (sent == kSpace ? Cost{1} : R::kCharacter);
          link |= static_cast<std::uint8_t>(b.from << 2);
        }
      }
      if (left != nullptr) {
        const Best<Cost> b = Cheapest(left->pair + R::kRun, left->missed + R::kRun, left->extra);
        if (b.cost < R::kInfinity) {
          cell.extra = b.cost + (typed == kSpace ? Cost{1} : R::kCharacter);
          link |= static_cast<std::uint8_t>(b.from << 4);
        }
      }
      current[q] = cell;
      if (links != nullptr) {
        links[q - lo] = link;
      }
    }
  }

 private:
  const std::vector<std::uint64_t>& outer_;
  const std::vector<std::uint64_t>& inner_;
  std::size_t rows_;
  std::size_t columns_;
  std::size_t half_;
};

// Sweeps the table and reads the path back from its corner; the pairs in reversed indices, from
// the texts' starts.
template <typename Cost, bool kOuterIsSent>
std::optional<std::vector<Pair>> Sweep(const std::vector<std::uint64_t>& outer,
                                       const std::vector<std::uint64_t>& inner, std::size_t half,
                                       std::size_t linkBytes, const std::stop_token& stop) {
  const Table<Cost, kOuterIsSent> table(outer, inner, half);
  const std::size_t rows = table.Rows();
  const std::size_t width = table.Width();
  std::vector<Costs<Cost>> a(table.Columns() + 2), b(table.Columns() + 2);
  Costs<Cost>* previous = a.data();
  Costs<Cost>* current = b.data();

  // Rows per block of links: all of them when they fit, else about the square root of the rows
  // times a row's bytes, which makes the kept rows and one block of links about equal.
  const bool whole = (rows + 1) * width <= linkBytes;
  const std::size_t block =
      whole ? rows + 1
            : std::max<std::size_t>(1, static_cast<std::size_t>(std::sqrt(
                                           static_cast<double>(rows + 1) * sizeof(Costs<Cost>))));
  std::vector<std::uint8_t> links(std::min(rows + 1, block) * width);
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
    table.Fill(r, r > 0 ? previous : nullptr, current, whole ? &links[r * width] : nullptr);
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
  std::uint8_t state = Cheapest(end.pair, end.missed, end.extra).from;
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
                                    Ranks<Cost>::kInfinity};
        if (lo > 0) {
          previous[lo - 1] = kNone;
        }
        previous[hi + 1] = kNone;
      }
      for (std::size_t row = first; row <= r; ++row) {
        if (stop.stop_requested()) {
          return std::nullopt;
        }
        table.Fill(row, row > 0 ? previous : nullptr, current, &links[(row - first) * width]);
        std::swap(previous, current);
      }
      heldBlock = blockOfRow;
    }
    const std::uint8_t link = links[(r - heldBlock * block) * width + (q - table.Range(r).first)];
    const auto next = static_cast<std::uint8_t>((link >> (2 * state)) & 3);
    // In the texts' terms: a pair steps along both, a missed token along the sent text, an extra
    // one along the copy.
    const bool alongRows = state == kPair || (state == kMissed) == kOuterIsSent;
    const bool acrossRows = state == kPair || !alongRows;
    if (alongRows) {
      --r;
    }
    if (acrossRows) {
      --q;
    }
    const auto sentAt = static_cast<std::ptrdiff_t>(kOuterIsSent ? r : q);
    const auto copyAt = static_cast<std::ptrdiff_t>(kOuterIsSent ? q : r);
    pairs.push_back({state == kExtra ? -1 : sentAt, state == kMissed ? -1 : copyAt});
    state = next;
  }
  return pairs;
}

template <typename Cost>
std::optional<std::vector<Pair>> SweepEitherWay(const std::vector<std::uint64_t>& sent,
                                                const std::vector<std::uint64_t>& copy,
                                                std::size_t half, std::size_t linkBytes,
                                                const std::stop_token& stop) {
  if (sent.size() >= copy.size()) {
    return Sweep<Cost, true>(sent, copy, half, linkBytes, stop);
  }
  return Sweep<Cost, false>(copy, sent, half, linkBytes, stop);
}

}  // namespace

std::optional<std::vector<Pair>> Align(const std::vector<Token>& sent,
                                       const std::vector<Token>& copy, std::stop_token stop,
                                       const AlignLimits& limits) {
  // The texts reversed (see the header).
  std::vector<std::uint64_t> s(sent.size()), c(copy.size());
  std::transform(sent.rbegin(), sent.rend(), s.begin(), KeyOf);
  std::transform(copy.rbegin(), copy.rend(), c.begin(), KeyOf);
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

  const bool wide = limits.wideCosts || n + m >= kMaxNarrowTokens;
  std::optional<std::vector<Pair>> pairs =
      wide ? SweepEitherWay<Wide>(s, c, half, limits.linkBytes, stop)
           : SweepEitherWay<std::int64_t>(s, c, half, limits.linkBytes, stop);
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
