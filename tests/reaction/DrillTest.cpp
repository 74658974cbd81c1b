#include "reaction/Drill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace vardoke::reaction {
namespace {

using namespace std::chrono_literals;

// Answers every character right at the same speed.
void AnswerAll(Drill& drill, int draws, milliseconds reaction, std::string* played = nullptr) {
  for (int i = 0; i < draws; ++i) {
    const unsigned char c = drill.Next();
    if (played != nullptr) {
      *played += static_cast<char>(c);
    }
    drill.Answer(c, reaction);
  }
}

TEST(Drill, TheSetGrowsByOneWhenEveryCharacterIsKnownWithinTheTarget) {
  Drill drill("KMRSU", 1000ms, 1);
  EXPECT_EQ(drill.Active(), "KM");
  // Right but slower than the target: nothing is known, the set stays.
  AnswerAll(drill, 40, 1200ms);
  EXPECT_EQ(drill.Active(), "KM");
  EXPECT_FALSE(drill.Known('K'));

  drill.SetTarget(1300ms);
  std::string played;
  for (int i = 0; i < 60 && drill.Active().size() < 5; ++i) {
    const unsigned char c = drill.Next();
    played += static_cast<char>(c);
    const std::string before = drill.Active();
    const unsigned char added = drill.Answer(c, 1200ms);
    if (added != 0) {
      // Only once every character of the set before had its last three right in time.
      for (const char known : before) {
        EXPECT_TRUE(drill.Known(static_cast<unsigned char>(known))) << known;
      }
      EXPECT_EQ(drill.Active(), before + static_cast<char>(added));
      EXPECT_EQ(drill.Next(), added) << "the new character is played next";
      played += static_cast<char>(added);
      drill.Answer(added, 1200ms);
    }
  }
  EXPECT_EQ(drill.Active(), "KMRSU");
  EXPECT_EQ(drill.Pool(), "KMRSU");
  // Never the same character twice in a row.
  for (std::size_t i = 1; i < played.size(); ++i) {
    EXPECT_NE(played[i], played[i - 1]) << "draw " << i << " of " << played;
  }
}

TEST(Drill, AWrongAnswerComesBackAsTheThirdDrawAndAConfusedPairIsHeardTogether) {
  Drill drill("ABCDEFGH", 1000ms, 7);
  // Grow the set to all eight with quick right answers.
  AnswerAll(drill, 200, 300ms);
  ASSERT_EQ(drill.Active(), "ABCDEFGH");

  // A timeout: no pair, the character returns as the third draw.
  const unsigned char missed = drill.Next();
  drill.Answer(0, std::nullopt);
  const unsigned char first = drill.Next();
  drill.Answer(first, 300ms);
  const unsigned char second = drill.Next();
  drill.Answer(second, 300ms);
  EXPECT_EQ(drill.Next(), missed);
  drill.Answer(missed, 300ms);
  EXPECT_GT(drill.Weight(missed), drill.Weight(first)) << "an error weighs";

  // c answered as d: whenever one of the two is drawn now, the other follows at once.
  const unsigned char c = drill.Next();
  const unsigned char d = c == 'A' ? 'B' : 'A';
  drill.Answer(d, 300ms);
  EXPECT_EQ(drill.PairedWith(c), d);
  EXPECT_EQ(drill.PairedWith(d), c);
  std::string after;
  for (int i = 0; i < 12; ++i) {
    const unsigned char x = drill.Next();
    after += static_cast<char>(x);
    drill.Answer(x, 300ms);
  }
  const std::size_t at =
      after.find_first_of(std::string{static_cast<char>(c), static_cast<char>(d)});
  ASSERT_LT(at, 4u) << after << ": the pair comes back within the third draw";
  EXPECT_EQ(static_cast<unsigned char>(after[at + 1]),
            static_cast<unsigned char>(after[at]) == c ? d : c)
      << after;
  EXPECT_EQ(drill.PairedWith(c), 0) << "answered right side by side, the pair lets go";
}

// A key before the character's last element was heard is no reaction. The right key so is too
// early: not known however often, back as the third draw, weighed as an error and not as a quick
// answer, and no pair. Another character's key so is a wrong answer, pair and all.
TEST(Drill, AKeyBeforeTheCharacterWasHeardIsNeverAQuickAnswer) {
  Drill growing("KMR", 1000ms, 3);
  AnswerAll(growing, 40, -200ms);
  EXPECT_EQ(growing.Active(), "KM") << "anticipations never grow the set";
  EXPECT_FALSE(growing.Known('K'));
  EXPECT_GT(growing.Weight('K'), 4.0) << "weighed as errors";

  const struct {
    const char* what;
    bool rightKey;
    milliseconds reaction;
    bool known;   // its last answers right within the target still
    bool back;    // the third draw after it (when no pair goes first)
    bool paired;  // with the key's character
  } cases[] = {
      {"early, right key", true, -1ms, false, true, false},
      {"early, wrong key", false, -400ms, false, true, true},
      {"on time", true, 0ms, true, false, false},
  };
  for (const auto& c : cases) {
    Drill drill("ABCDEFGH", 1000ms, 7);
    AnswerAll(drill, 200, 300ms);
    ASSERT_EQ(drill.Active(), "ABCDEFGH");
    const unsigned char played = drill.Next();
    const unsigned char other = played == 'A' ? 'B' : 'A';
    const double before = drill.Weight(played);
    EXPECT_EQ(Drill::Early(c.reaction), c.reaction < 0ms) << c.what;
    drill.Answer(c.rightKey ? played : other, c.reaction);
    EXPECT_EQ(drill.Known(played), c.known) << c.what;
    EXPECT_EQ(drill.PairedWith(played), c.paired ? other : 0) << c.what;
    if (c.known) {
      EXPECT_LE(drill.Weight(played), before) << c.what;
    } else {
      EXPECT_GT(drill.Weight(played), before + 0.3) << c.what;
    }
    if (!c.paired) {
      std::string after;
      for (int i = 0; i < 3; ++i) {
        after += static_cast<char>(drill.Next());
        drill.Answer(static_cast<unsigned char>(after.back()), 300ms);
      }
      if (c.back) {
        EXPECT_EQ(after.back(), static_cast<char>(played)) << c.what << ": " << after;
      }
    }
  }
}

// A simulated trainee: a skill per character, some known well from the start; the better the
// skill, the fewer errors and the quicker the answer. Each answer heard with its result teaches
// a little. The characters of a confusion pair are mistaken for each other, and are learnt
// mainly when heard side by side with the other (within the last two characters); heard alone
// they teach a third as much.
class Trainee {
 public:
  Trainee(const std::string& characters, std::uint64_t seed) : random_(seed) {
    std::vector<double> skills;
    for (std::size_t i = 0; i < characters.size(); ++i) {
      skills.push_back(i % 2 == 0 ? Uniform(0.75, 0.95) : Uniform(0.0, 0.3));
    }
    std::shuffle(skills.begin(), skills.end(), random_);
    for (std::size_t i = 0; i < characters.size(); ++i) {
      skill_[static_cast<unsigned char>(characters[i])] = skills[i];
    }
    for (const auto& [a, b] : kPairs) {
      partner_[a] = b;
      partner_[b] = a;
    }
  }

  // The key pressed for `c` (0: no answer in time) and the reaction.
  std::pair<unsigned char, std::optional<milliseconds>> Answer(unsigned char c,
                                                               const std::string& choices) {
    const double k = skill_[c];
    const double reaction =
        std::exp(std::log(Median(k)) + kSigma * std::normal_distribution<double>()(random_));
    unsigned char pressed = c;
    if (Uniform(0, 1) > RightChance(k)) {
      const auto p = partner_.find(c);
      if (p != partner_.end() && choices.find(static_cast<char>(p->second)) != std::string::npos) {
        pressed = p->second;
      } else {
        pressed = static_cast<unsigned char>(
            choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random_)]);
      }
    }
    Learn(c);
    if (reaction > 3000) {
      return {0, std::nullopt};
    }
    return {pressed, milliseconds(static_cast<std::int64_t>(reaction))};
  }

  // The chance of a right answer within 1 s, as the model knows it.
  double KnownChance(unsigned char c) const {
    const double k = skill_.at(c);
    const double z = (std::log(1000.0) - std::log(Median(k))) / kSigma;
    return RightChance(k) * 0.5 * std::erfc(-z / std::sqrt(2.0));
  }

  bool AllKnown(double chance) const {
    return std::all_of(skill_.begin(), skill_.end(),
                       [&](const auto& s) { return KnownChance(s.first) >= chance; });
  }

  static constexpr std::array<std::pair<unsigned char, unsigned char>, 3> kPairs = {
      {{'S', 'H'}, {'U', 'V'}, {'D', 'B'}}};

 private:
  static constexpr double kSigma = 0.3;
  static double RightChance(double k) { return 0.55 + 0.45 * k; }
  static double Median(double k) { return 300.0 + 1500.0 * (1.0 - k); }  // [ms]

  double Uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random_);
  }

  void Learn(unsigned char c) {
    double gain = 0.05;
    const auto p = partner_.find(c);
    if (p != partner_.end()) {
      const bool sideBySide = std::find(recent_.begin(), recent_.end(), p->second) != recent_.end();
      gain = sideBySide ? 0.08 : 0.02;
    }
    skill_[c] += gain * (1.0 - skill_[c]);
    recent_[1] = recent_[0];
    recent_[0] = c;
  }

  std::mt19937_64 random_;
  std::map<unsigned char, double> skill_;
  std::map<unsigned char, unsigned char> partner_;
  std::array<unsigned char, 2> recent_{};
};

constexpr const char* kTwenty = "KMURESNAPTLWIHVDBOGF";
constexpr int kGiveUp = 200000;

int PlaysWithDrill(std::uint64_t seed) {
  Trainee trainee(kTwenty, seed);
  Drill drill(kTwenty, 1000ms, seed * 31 + 1);
  for (int plays = 1; plays <= kGiveUp; ++plays) {
    const unsigned char c = drill.Next();
    const auto [pressed, reaction] = trainee.Answer(c, drill.Active());
    drill.Answer(pressed, reaction);
    if (trainee.AllKnown(0.9)) {
      return plays;
    }
  }
  return kGiveUp;
}

int PlaysDrawnUniformly(std::uint64_t seed) {
  Trainee trainee(kTwenty, seed);
  std::mt19937_64 random(seed * 31 + 1);
  const std::string all = kTwenty;
  for (int plays = 1; plays <= kGiveUp; ++plays) {
    const unsigned char c = static_cast<unsigned char>(
        all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(random)]);
    trainee.Answer(c, all);
    if (trainee.AllKnown(0.9)) {
      return plays;
    }
  }
  return kGiveUp;
}

TEST(Drill, ASimulatedTraineeKnowsTwentyCharactersSoonerThanByUniformDrawing) {
  constexpr int kTrainees = 10;
  int drillTotal = 0;
  int uniformTotal = 0;
  for (std::uint64_t seed = 1; seed <= kTrainees; ++seed) {
    const int withDrill = PlaysWithDrill(seed);
    const int uniform = PlaysDrawnUniformly(seed);
    std::printf(
        "seed %llu: 90 %% right within 1 s on all 20 after %d characters with the drill, "
        "%d drawn uniformly\n",
        static_cast<unsigned long long>(seed), withDrill, uniform);
    EXPECT_LT(withDrill, kGiveUp) << "seed " << seed;
    EXPECT_LT(withDrill, uniform) << "seed " << seed;
    drillTotal += withDrill;
    uniformTotal += uniform;
  }
  std::printf("mean over %d trainees: %d with the drill, %d drawn uniformly\n", kTrainees,
              drillTotal / kTrainees, uniformTotal / kTrainees);
}

}  // namespace
}  // namespace vardoke::reaction
