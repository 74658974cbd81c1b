// Rendering speed of realistic Morse (five-character groups of letters and digits, each group
// followed by a space) through RenderCharacter, one character per buffer as playback does,
// next to a memset of the same bytes as the ceiling.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "render/CharacterRenderer.h"
#include "render/ToneSynthesizer.h"

namespace {

using vardoke::render::MorseTiming;
using vardoke::render::RenderCharacter;
using vardoke::render::ToneSynthesizer;

std::string MixedGroups(int groups) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
  std::string text;
  for (int g = 0; g < groups; ++g) {
    for (int c = 0; c < 5; ++c) {
      text += kAlphabet[pick(random)];
    }
    text += ' ';
  }
  return text;
}

const std::string& Text() {
  static const std::string text = MixedGroups(50);
  return text;
}

MorseTiming TimingAt(int wpm) {
  return MorseTiming{9600 / wpm, 0};
}

void BM_RenderCharacter(benchmark::State& state) {
  ToneSynthesizer synth;
  if (!synth.AcquireSineTable()) {
    state.SkipWithError("no sine table");
    return;
  }
  synth.SetVolumeLevel(8);
  synth.BuildSineTable();
  synth.SetToneFrequency(800);
  const MorseTiming timing = TimingAt(static_cast<int>(state.range(0)));
  std::vector<std::int16_t> buffer(vardoke::render::kPlaybackBufferBytes / 2);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const char c : Text()) {
      bytes += RenderCharacter(synth, timing, buffer.data(), static_cast<unsigned char>(c));
      benchmark::DoNotOptimize(buffer.data());
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(bytes / 2);  // samples
}

// The same byte counts, character by character, cleared with memset.
void BM_MemsetSameBytes(benchmark::State& state) {
  ToneSynthesizer synth;
  if (!synth.AcquireSineTable()) {
    state.SkipWithError("no sine table");
    return;
  }
  const MorseTiming timing = TimingAt(static_cast<int>(state.range(0)));
  std::vector<std::int16_t> buffer(vardoke::render::kPlaybackBufferBytes / 2);
  std::vector<std::size_t> sizes;
  for (const char c : Text()) {
    sizes.push_back(static_cast<std::size_t>(
        RenderCharacter(synth, timing, buffer.data(), static_cast<unsigned char>(c))));
  }
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::size_t size : sizes) {
      std::memset(buffer.data(), 0, size);
      bytes += static_cast<std::int64_t>(size);
      benchmark::DoNotOptimize(buffer.data());
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(bytes / 2);
}

// One rebuild of the sine table, as a change of the level control does: the level alternates
// between the argument and its neighbour so that every iteration really rebuilds.
void BM_BuildSineTable(benchmark::State& state) {
  ToneSynthesizer synth;
  if (!synth.AcquireSineTable()) {
    state.SkipWithError("no sine table");
    return;
  }
  const auto level = static_cast<std::int32_t>(state.range(0));
  std::int32_t next = level;
  for (auto _ : state) {
    synth.SetVolumeLevel(next);
    synth.BuildSineTable();
    benchmark::DoNotOptimize(synth.SineTable());
    next = next == level ? level - 1 : level;
  }
}

BENCHMARK(BM_BuildSineTable)->ArgName("level")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCharacter)->ArgName("wpm")->Arg(20)->Arg(80);
BENCHMARK(BM_MemsetSameBytes)->ArgName("wpm")->Arg(20)->Arg(80);

}  // namespace

BENCHMARK_MAIN();
