// The rules of the callsign run: the speed's steps and bounds, the points and the repeat's cost,
// the errors of a copy, and a run played through from a seed.

#include "exercises/CallsignRun.h"

#include <gtest/gtest.h>

#include <set>

namespace vardoke::exercises {
namespace {

TEST(CallsignRunRules, SpeedStepsWithinItsBounds) {
  struct Case {
    std::int32_t wpm;
    bool right;
    std::int32_t next;
  };
  constexpr Case kCases[] = {
      {20, true, 22},
      {20, false, 18},
      {kRunMinWpm, false, kRunMinWpm},
      {kRunMinWpm + 1, false, kRunMinWpm},
      {kRunMaxWpm, true, kRunMaxWpm},
      {kRunMaxWpm - 1, true, kRunMaxWpm},
      {kRunMinWpm, true, kRunMinWpm + kRunStepWpm},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(NextRunSpeed(c.wpm, c.right), c.next) << c.wpm << (c.right ? " right" : " wrong");
  }
}

TEST(CallsignRunRules, PointsGrowWithSpeedAndEachRepeatHalvesThem) {
  struct Case {
    std::int32_t wpm;
    bool right;
    std::int32_t repeats;
    std::int32_t points;
  };
  constexpr Case kCases[] = {
      {20, true, 0, 20}, {30, true, 0, 30}, {20, true, 1, 10}, {25, true, 1, 12},
      {20, true, 2, 5},  {20, false, 0, 0}, {20, false, 1, 0}, {5, true, 3, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(CallPoints(c.wpm, c.right, c.repeats), c.points)
        << c.wpm << " wpm, " << c.repeats << " repeats, " << (c.right ? "right" : "wrong");
  }
}

TEST(CallsignRunRules, ErrorsAreTheEditsBetweenCopyAndCall) {
  struct Case {
    const char* call;
    const char* copy;
    std::int32_t errors;
  };
  constexpr Case kCases[] = {
      {"DL1ABC", "DL1ABC", 0},    {"DL1ABC", " dl1abc ", 0}, {"DL1ABC", "DL1ABD", 1},
      {"DL1ABC", "DL1AB", 1},     {"DL1ABC", "DDL1ABC", 1},  {"DL1ABC", "", 6},
      {"DL/G4ABC/P", "G4ABC", 5}, {"UA3AA", "UA3AA/P", 2},   {"K1AB", "1KAB", 2},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(CopyErrors(c.call, c.copy), c.errors) << c.call << " / " << c.copy;
  }
}

// Right, right, wrong, right after one repeat, then the end: the speed, the score and the top
// speed follow the rules at every call; nothing counts once the run is over.
TEST(CallsignRun, ARunFollowsTheRulesCallByCall) {
  CallsignRun run(7, 20, 4);
  ASSERT_EQ(run.CallCount(), 4);
  std::vector<std::string> calls;
  const auto answer = [&](bool right) {
    calls.push_back(run.CurrentCall());
    return run.Answer(right ? run.CurrentCall() : run.CurrentCall() + "X");
  };
  EXPECT_EQ(answer(true).points, 20);
  EXPECT_EQ(run.Wpm(), 22);
  EXPECT_EQ(answer(true).points, 22);
  EXPECT_EQ(run.Wpm(), 24);
  const CallResult wrong = answer(false);
  EXPECT_EQ(wrong.points, 0);
  EXPECT_EQ(wrong.errors, 1);
  EXPECT_EQ(wrong.wpm, 24);
  EXPECT_EQ(run.Wpm(), 22);
  run.Repeat();
  EXPECT_EQ(run.Repeats(), 1);
  const CallResult repeated = answer(true);
  EXPECT_EQ(repeated.repeats, 1);
  EXPECT_EQ(repeated.points, 11);
  EXPECT_EQ(run.Repeats(), 0);
  EXPECT_TRUE(run.Finished());
  EXPECT_EQ(run.Score(), 20 + 22 + 0 + 11);
  EXPECT_EQ(run.TopWpm(), 22);
  EXPECT_EQ(run.CallsRight(), 3);
  EXPECT_EQ(run.CurrentCall(), "");
  run.Repeat();
  run.Answer("ANY");
  EXPECT_EQ(run.Answered(), 4);
  EXPECT_EQ(run.Score(), 53);
  // The top speed is that of a call copied right, not the fastest sent.
  CallsignRun missed(7, 30, 1);
  missed.Answer("");
  EXPECT_EQ(missed.TopWpm(), 0);
}

// The same seed gives the same calls whatever is answered; another seed others. A start speed
// out of range is brought into it.
TEST(CallsignRun, TheSeedAloneChoosesTheCalls) {
  CallsignRun a(1234, 20);
  CallsignRun b(1234, 35);
  CallsignRun c(1235, 20);
  std::set<std::string> distinct;
  int differ = 0;
  for (int i = 0; i < kCallsPerRun; ++i) {
    ASSERT_FALSE(a.CurrentCall().empty());
    EXPECT_EQ(a.CurrentCall(), b.CurrentCall());
    differ += a.CurrentCall() != c.CurrentCall() ? 1 : 0;
    distinct.insert(a.CurrentCall());
    a.Answer(a.CurrentCall());
    b.Answer("");
    c.Answer("");
  }
  EXPECT_GT(differ, kCallsPerRun / 2);
  EXPECT_GT(distinct.size(), 40u);
  EXPECT_EQ(CallsignRun(1, 200).Wpm(), kRunMaxWpm);
  EXPECT_EQ(CallsignRun(1, 1).Wpm(), kRunMinWpm);
}

}  // namespace
}  // namespace vardoke::exercises
