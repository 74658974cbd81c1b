// Scoring one copy of a random-group test: the goal is well under a millisecond per group, so a
// 500-group test (the largest the group count allows) is scored in under half a second.
//
// And the largest copy the copy window takes, 100 times the test's length, against a 500-group
// test: within 1 s and 100 MB. Its peak_MB is the process's peak resident memory, so run it
// alone to read it: scoring_bench --benchmark_filter=LongCopy

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <random>
#include <string>

#include "scoring/CopyScore.h"

namespace {

// A test of `groups` digit groups and a copy with a skipped group and a wrong digit in every
// tenth group.
void MakeTest(int groups, std::string& sent, std::string& copy) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> digit(0, 9);
  sent.clear();
  copy.clear();
  for (int g = 0; g < groups; ++g) {
    std::string group;
    for (int i = 0; i < 5; ++i) {
      group += static_cast<char>('0' + digit(random));
    }
    sent += group + ' ';
    if (g == groups / 3) {
      continue;
    }
    if (g % 10 == 5) {
      group[2] = group[2] == '9' ? '0' : static_cast<char>(group[2] + 1);
    }
    copy += group + ' ';
  }
  sent += ' ';
}

void BM_ScoreCopy(benchmark::State& state) {
  std::string sent, copy;
  MakeTest(static_cast<int>(state.range(0)), sent, copy);
  for (auto _ : state) {
    benchmark::DoNotOptimize(vardoke::scoring::ScoreCopy(sent, copy));
  }
  state.counters["us_per_group"] = benchmark::Counter(
      static_cast<double>(state.range(0)) * 1e-6,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScoreCopy)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// The copy of a 500-group test, then random digit groups up to `times` the test's length: a
// paste of something else entirely, whose digits match the test's anywhere.
void BM_ScoreLongCopy(benchmark::State& state) {
  std::string sent, copy;
  MakeTest(500, sent, copy);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> digit(0, 9);
  const auto length = static_cast<std::size_t>(state.range(0)) * sent.size();
  while (copy.size() + 6 <= length) {
    for (int i = 0; i < 5; ++i) {
      copy += static_cast<char>('0' + digit(random));
    }
    copy += ' ';
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(vardoke::scoring::ScoreCopy(sent, copy));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["copy_chars"] = static_cast<double>(copy.size());
}
BENCHMARK(BM_ScoreLongCopy)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
