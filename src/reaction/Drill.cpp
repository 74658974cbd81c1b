#include "reaction/Drill.h"

#include <algorithm>

namespace vardoke::reaction {

namespace {

// The reaction a timeout stands for when a median is taken: slower than any answer.
constexpr milliseconds kNoAnswer{60000};
// The slowness term's ratio of the median to the target goes no higher.
constexpr double kSlowestRatio = 2.5;

}  // namespace

Drill::Drill(std::string_view pool, milliseconds target, std::uint64_t seed)
    : target_(target), random_(seed) {
  for (const char c : pool) {
    if (c != '\0' && pool_.find(c) == std::string::npos) {
      pool_ += c;
    }
  }
  const std::size_t start = std::min(kStartCharacters, pool_.size());
  for (std::size_t i = 0; i < start; ++i) {
    active_ += pool_[i];
    characters_.push_back(Character{static_cast<unsigned char>(pool_[i]), {}});
  }
}

Drill::Character* Drill::Find(unsigned char c) {
  for (Character& ch : characters_) {
    if (ch.c == c) {
      return &ch;
    }
  }
  return nullptr;
}

const Drill::Character* Drill::Find(unsigned char c) const {
  return const_cast<Drill*>(this)->Find(c);
}

double Drill::Weight(unsigned char c) const {
  const Character* ch = Find(c);
  if (ch == nullptr) {
    return 0.0;
  }
  if (ch->last.empty()) {
    return kUnseenWeight;
  }
  std::vector<milliseconds> right;
  std::size_t wrong = 0;
  for (const Outcome& o : ch->last) {
    if (o.right) {
      right.push_back(o.reaction);
    } else {
      ++wrong;
    }
  }
  const double errorRate = static_cast<double>(wrong) / static_cast<double>(ch->last.size());
  double ratio = kSlowestRatio;
  if (!right.empty()) {
    std::sort(right.begin(), right.end());
    const std::size_t n = right.size();
    const double median =
        n % 2 == 1 ? static_cast<double>(right[n / 2].count())
                   : static_cast<double>(right[n / 2 - 1].count() + right[n / 2].count()) / 2.0;
    ratio = std::min(kSlowestRatio, median / static_cast<double>(std::max<std::int64_t>(
                                                 1, static_cast<std::int64_t>(target_.count()))));
  }
  return kKnownWeight + 4.0 * errorRate + 3.0 * std::max(0.0, ratio - 0.5);
}

bool Drill::Known(unsigned char c) const {
  const Character* ch = Find(c);
  if (ch == nullptr || ch->last.size() < kMasteryRun) {
    return false;
  }
  return std::all_of(ch->last.end() - static_cast<std::ptrdiff_t>(kMasteryRun), ch->last.end(),
                     [this](const Outcome& o) { return o.right && o.reaction <= target_; });
}

unsigned char Drill::PairedWith(unsigned char c) const {
  const Character* ch = Find(c);
  return ch != nullptr && ch->pairDraws > 0 ? ch->partner : 0;
}

void Drill::Unpair(Character& ch) {
  if (Character* other = ch.partner != 0 ? Find(ch.partner) : nullptr;
      other != nullptr && other->partner == ch.c) {
    other->partner = 0;
    other->pairDraws = 0;
    other->pairRightRun = 0;
  }
  ch.partner = 0;
  ch.pairDraws = 0;
  ch.pairRightRun = 0;
}

unsigned char Drill::DrawByWeight() {
  const bool avoidRepeat = characters_.size() >= 2;
  double total = 0.0;
  for (const Character& ch : characters_) {
    if (!(avoidRepeat && ch.c == previous_)) {
      total += Weight(ch.c);
    }
  }
  double at = std::uniform_real_distribution<double>(0.0, total)(random_);
  unsigned char last = 0;
  for (const Character& ch : characters_) {
    if (avoidRepeat && ch.c == previous_) {
      continue;
    }
    last = ch.c;
    at -= Weight(ch.c);
    if (at < 0.0) {
      return ch.c;
    }
  }
  return last;
}

unsigned char Drill::Next() {
  if (characters_.empty()) {
    return 0;
  }
  for (Return& r : returns_) {
    if (r.draws > 0) {
      --r.draws;
    }
  }
  unsigned char c = 0;
  bool followed = false;
  if (followNext_ != 0 && Find(followNext_) != nullptr) {
    c = followNext_;
    followed = true;
  } else {
    const auto due = std::find_if(returns_.begin(), returns_.end(), [this](const Return& r) {
      return r.draws == 0 && (r.c != previous_ || characters_.size() < 2);
    });
    if (due != returns_.end()) {
      c = due->c;
      returns_.erase(due);
    } else {
      c = DrawByWeight();
    }
  }
  followNext_ = 0;
  if (Character* ch = Find(c); ch != nullptr && ch->pairDraws > 0) {
    Character* partner = Find(ch->partner);
    --ch->pairDraws;
    if (partner != nullptr) {
      partner->pairDraws = ch->pairDraws;
    }
    if (!followed && partner != nullptr) {
      followNext_ = partner->c;
    } else if (ch->pairDraws <= 0) {
      Unpair(*ch);
    }
  }
  std::erase_if(returns_, [c](const Return& r) { return r.c == c && r.draws == 0; });
  previous_ = current_ = c;
  return c;
}

unsigned char Drill::Answer(unsigned char pressed, std::optional<milliseconds> reaction) {
  Character* ch = Find(current_);
  if (ch == nullptr) {
    return 0;
  }
  const bool early = Early(reaction);
  const bool right = pressed == current_ && reaction.has_value() && !early;
  ch->last.push_back(Outcome{right, early ? kNoAnswer : reaction.value_or(kNoAnswer)});
  if (ch->last.size() > kWindow) {
    ch->last.pop_front();
  }
  if (!right) {
    ch->pairRightRun = 0;
    if (std::none_of(returns_.begin(), returns_.end(),
                     [this](const Return& r) { return r.c == current_; })) {
      returns_.push_back(Return{current_, kReturnAfter});
    }
    Character* other = pressed != current_ ? Find(pressed) : nullptr;
    if (other != nullptr) {
      if (ch->partner != other->c) {
        Unpair(*ch);
        Unpair(*other);
      }
      ch->partner = other->c;
      other->partner = ch->c;
      ch->pairDraws = other->pairDraws = kPairDraws;
      other->pairRightRun = 0;
    }
  } else if (ch->pairDraws > 0) {
    ++ch->pairRightRun;
    const Character* other = Find(ch->partner);
    if (other != nullptr && ch->pairRightRun >= 2 && other->pairRightRun >= 2) {
      Unpair(*ch);
    }
  }

  if (active_.size() < pool_.size() &&
      std::all_of(characters_.begin(), characters_.end(),
                  [this](const Character& known) { return Known(known.c); })) {
    const auto added = static_cast<unsigned char>(pool_[active_.size()]);
    active_ += static_cast<char>(added);
    characters_.push_back(Character{added, {}});
    if (followNext_ == 0) {
      followNext_ = added;
    } else {
      returns_.push_back(Return{added, 1});
    }
    return added;
  }
  return 0;
}

}  // namespace vardoke::reaction
