#pragma once
// The callsign run: calls heard one at a time, each copied and entered before the next.
//
// 1. A run is kCallsPerRun calls drawn from the built-in prefix table by one seed before the
//    first is sent, so the same seed gives the same calls whatever the trainee answers.
// 2. The first call goes at the run's start speed. After a call copied right the next goes a
//    step faster, after one copied wrong a step slower, within kRunMinWpm .. kRunMaxWpm.
// 3. A call copied right earns as many points as its speed in words per minute; every repeat of
//    it asked for halves that (rounded down). A call copied wrong earns none.
// 4. The copy is compared with the call without regard to case or the spaces around it; its
//    errors are the characters to change, add or drop to make the call (edit distance).
// 5. The run's score is the sum of its points; its top speed that of the fastest call copied
//    right (0 when none was).
//
// Texts are Windows-1251 bytes (calls are ASCII).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exercises/Callsigns.h"

namespace vardoke::exercises {

inline constexpr std::int32_t kCallsPerRun = 50;
inline constexpr std::int32_t kRunMinWpm = 5;
inline constexpr std::int32_t kRunMaxWpm = 80;
inline constexpr std::int32_t kRunStepWpm = 2;

// The speed of the call after one at `wpm` copied right or wrong.
std::int32_t NextRunSpeed(std::int32_t wpm, bool right);
// The points of a call at `wpm` copied right or wrong after `repeats` repeats.
std::int32_t CallPoints(std::int32_t wpm, bool right, std::int32_t repeats);
// The characters to change, add or drop to turn `copy` into `call`, case aside.
std::int32_t CopyErrors(std::string_view call, std::string_view copy);
// The copy as it is compared: upper case, without the spaces around it.
std::string NormalizedCopy(std::string_view copy);

struct CallResult {
  std::string call;    // as sent
  std::string copied;  // as entered, normalized
  std::int32_t wpm = 0;
  std::int32_t repeats = 0;
  std::int32_t errors = 0;
  std::int32_t points = 0;
  bool Right() const { return errors == 0; }
};

class CallsignRun {
 public:
  CallsignRun(std::uint64_t seed, std::int32_t startWpm, std::int32_t calls = kCallsPerRun);

  std::uint64_t Seed() const { return seed_; }
  std::int32_t StartWpm() const { return startWpm_; }
  std::int32_t CallCount() const { return static_cast<std::int32_t>(calls_.size()); }
  // Every call has been answered.
  bool Finished() const { return results_.size() == calls_.size(); }
  // The call to send now (0-based index Answered()); empty once finished.
  const std::string& CurrentCall() const;
  // Its speed.
  std::int32_t Wpm() const { return wpm_; }
  // The current call was asked for again.
  void Repeat();
  std::int32_t Repeats() const { return repeats_; }
  // The copy of the current call: scored, the speed stepped and the next call up. Ignored once
  // finished.
  const CallResult& Answer(std::string_view copy);

  std::int32_t Answered() const { return static_cast<std::int32_t>(results_.size()); }
  const std::vector<CallResult>& Results() const { return results_; }
  std::int32_t Score() const { return score_; }
  std::int32_t TopWpm() const { return topWpm_; }
  std::int32_t CallsRight() const;

 private:
  std::uint64_t seed_;
  std::int32_t startWpm_;
  std::vector<std::string> calls_;
  std::vector<CallResult> results_;
  std::int32_t wpm_;
  std::int32_t repeats_ = 0;
  std::int32_t score_ = 0;
  std::int32_t topWpm_ = 0;
};

}  // namespace vardoke::exercises
