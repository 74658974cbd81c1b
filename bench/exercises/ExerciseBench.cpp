// Scoring one copy of a contact through the copy window's path: the characters, then the
// fields (which score the contact's text once more). The goal is a check that answers at once:
// well under 10 ms for a whole ragchew, the longest exercise text.

#include <benchmark/benchmark.h>

#include <string>

#include "exercises/Exercise.h"
#include "exercises/Prosigns.h"
#include "scoring/CopyScore.h"
#include "text/Cp1251.h"

namespace {

void ContactCheck(benchmark::State& state, vardoke::exercises::ExerciseKind kind) {
  using namespace vardoke;
  exercises::ExerciseChoice choice;
  choice.kind = kind;
  text::RandomSource random(42);
  std::string sent;
  std::int32_t textPos = 0;
  text::TestTextLines lines;
  exercises::Qso contact;
  exercises::GenerateExerciseText(choice, "10", false, random, sent, textPos, lines, &contact);
  // The copy: the text as shown, its third character wrong.
  std::string shown = exercises::ShownText(sent);
  shown[2] = shown[2] == 'E' ? 'T' : 'E';
  const std::string copy = exercises::TypedProsigns(text::Cp1251ToUtf8(shown));
  for (auto _ : state) {
    const scoring::CopyScore score = scoring::ScoreCopy(sent, copy);
    benchmark::DoNotOptimize(exercises::ScoredItems(choice, sent, score, &contact, copy));
  }
  state.counters["characters"] = static_cast<double>(sent.size());
}

BENCHMARK_CAPTURE(ContactCheck, Qso, vardoke::exercises::ExerciseKind::Qso)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ContactCheck, Exchange, vardoke::exercises::ExerciseKind::Exchange)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
