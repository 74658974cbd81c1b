#pragma once
// Instant recognition: characters played one at a time, each answered with its key, drawn by how
// well the trainee knows them. All characters are Windows-1251 bytes.
//
// The rule:
//  1. The pool is the chosen set in its order; the drill starts with its first kStartCharacters
//     (all of it when it is smaller) and adds the next one of the pool whenever every character
//     in the drill has its last kMasteryRun answers right within the target time. The new
//     character is played next.
//  2. Each character keeps its last kWindow answers. Its weight is
//       0.25 + 4 * error rate + 3 * max(0, median right reaction / target - 0.5)
//     (the error rate over the window, a timeout counting as wrong; the ratio at most 2.5, and
//     2.5 with no right answer); a character not answered yet
//     weighs kUnseenWeight. A character is drawn with a chance in proportion to its weight, never
//     twice in a row while the drill has two or more.
//  3. A wrong answer brings the character back as the third draw from then, sooner than its
//     weight would.
//  4. Pressing d for c makes c and d a confusion pair (both in the drill) for the next
//     kPairDraws draws of either: whenever one of them is drawn, the other follows at once, so
//     that the two are heard side by side. A pair heard so and answered right twice in a row
//     lets go sooner.
//  5. What comes due by 3 or 4 goes before the weights; a pair partner before a returning
//     character.
//  6. A key pressed before the character's last element was heard (a reaction below zero) is an
//     anticipation, not a recognition. The right key so is "too early": not right, its time
//     kept out of the medians, the character not known and back as the third draw, as after a
//     wrong answer, but no pair made. Another character's key so is a wrong answer as any.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vardoke::reaction {

using std::chrono::milliseconds;

class Drill {
 public:
  static constexpr std::size_t kStartCharacters = 2;
  static constexpr std::size_t kMasteryRun = 3;
  static constexpr std::size_t kWindow = 10;
  static constexpr double kUnseenWeight = 6.0;
  static constexpr double kKnownWeight = 0.25;
  static constexpr int kPairDraws = 6;
  static constexpr std::size_t kReturnAfter = 3;  // a wrong character is the third draw after

  // `pool`: the characters in order (repeats are dropped); `target`: the reaction time within
  // which a right answer counts as known.
  Drill(std::string_view pool, milliseconds target, std::uint64_t seed);

  // The character to play now; 0 when the pool is empty.
  unsigned char Next();
  // The trainee's answer to the character Next gave last: the key's character (0 for none, the
  // timeout) and the reaction time, below zero for a key before the character was heard.
  // Returns the character added to the drill by this answer, or 0.
  unsigned char Answer(unsigned char pressed, std::optional<milliseconds> reaction);
  // Whether `reaction` is a key before the character was heard (rule 6).
  static bool Early(std::optional<milliseconds> reaction) {
    return reaction.has_value() && reaction->count() < 0;
  }

  // The characters in the drill, in the pool's order.
  const std::string& Active() const { return active_; }
  const std::string& Pool() const { return pool_; }
  milliseconds Target() const { return target_; }
  void SetTarget(milliseconds target) { target_ = target; }

  // The figures of the rule for one character of the drill.
  double Weight(unsigned char c) const;
  bool Known(unsigned char c) const;  // its last kMasteryRun answers right within the target
  // The partner the character is paired with now; 0 when none.
  unsigned char PairedWith(unsigned char c) const;

 private:
  struct Outcome {
    bool right;
    milliseconds reaction;  // of an answer given; the timeout's is the longest wait
  };
  struct Character {
    unsigned char c;
    std::deque<Outcome> last;  // the newest at the back, kWindow at most
    unsigned char partner = 0;
    int pairDraws = 0;  // draws of the pair left
    int pairRightRun = 0;
  };

  Character* Find(unsigned char c);
  const Character* Find(unsigned char c) const;
  unsigned char DrawByWeight();
  void Unpair(Character& ch);

  std::string pool_;
  std::string active_;
  std::vector<Character> characters_;  // one per active character, in the same order
  milliseconds target_;
  std::mt19937_64 random_;
  unsigned char current_ = 0;
  unsigned char previous_ = 0;
  // What comes due: a pair partner to follow at once, and returning characters with the draws
  // to wait.
  unsigned char followNext_ = 0;
  struct Return {
    unsigned char c;
    std::size_t draws;
  };
  std::vector<Return> returns_;
};

}  // namespace vardoke::reaction
