// Speed of the band over a rendered test, as playback and the export run it: one character's
// buffer at a time, 20 wpm. "x_real_time" is seconds of sound made per second of CPU; the goal
// for everything on is 200 or more. Each preset also reports its clipped samples per million.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "channel/Band.h"
#include "channel/BandPresets.h"
#include "channel/Fist.h"
#include "render/CharacterRenderer.h"
#include "render/ToneSynthesizer.h"

namespace {

using namespace vardoke;

constexpr double kPitch = 700;
const std::string kText = "CQ DE UA3ABC PSE K  73 TU 5NN 599 QRZ? 12345 ABCDE ";

channel::BandSettings Everything() {
  channel::BandSettings b;
  b.noise = {true, 0};
  b.filter = {true, 500};
  b.fading = {true, 20, 0.5, 12};
  b.qrn = {true, 3, 6};
  b.stations = 3;
  b.station[0] = {150, 0, 25, channel::Traffic::kQso};
  b.station[1] = {-80, 6, 35, channel::Traffic::kPileUp};
  b.station[2] = {-450, -10, 14, channel::Traffic::kQso};
  b.fist = {10, channel::FistKey::kBug, 20, 40, true};
  return b;
}

// The character buffers of one pass over kText; with the fist, as RenderFistCharacter keys them.
std::vector<std::vector<std::int16_t>> Buffers(const channel::FistSettings& fist) {
  render::ToneSynthesizer synth;
  synth.AcquireSineTable();
  synth.SetVolumeLevel(8);
  synth.BuildSineTable();
  synth.SetToneFrequency(kPitch);
  const render::MorseTiming timing{render::DotSamplesAtSpeed(20), 0};
  std::vector<std::vector<std::int16_t>> buffers;
  std::vector<std::int16_t> buffer(render::kPlaybackBufferBytes / 2);
  for (std::size_t k = 0; k < kText.size(); ++k) {
    const std::int32_t bytes =
        channel::RenderFistCharacter(synth, timing, fist, channel::FistCharacterKey(1, k),
                                     buffer.data(), static_cast<unsigned char>(kText[k]));
    buffers.emplace_back(buffer.begin(), buffer.begin() + bytes / 2);
  }
  return buffers;
}

void Run(benchmark::State& state, const channel::BandSettings& settings) {
  const auto clean = Buffers(settings.fist);
  channel::Band band(settings, 2024, kPitch, channel::KeyedAmplitude(8));
  std::vector<std::int16_t> work(render::kPlaybackBufferBytes / 2);
  std::int64_t samples = 0;
  for (auto _ : state) {
    for (const auto& b : clean) {
      std::copy(b.begin(), b.end(), work.begin());
      band.Process(work.data(), b.size());
      benchmark::DoNotOptimize(work.data());
      samples += static_cast<std::int64_t>(b.size());
    }
  }
  state.SetItemsProcessed(samples);
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(samples) / channel::kSampleRateHz, benchmark::Counter::kIsRate);
  state.counters["clipped_per_million"] =
      1e6 * static_cast<double>(band.ClippedSamples()) / static_cast<double>(band.Position());
}

void BM_BandEverythingOn(benchmark::State& state) {
  Run(state, Everything());
}

// The fist's rendering, which takes RenderCharacter's place when a fist is set.
void BM_FistRendering(benchmark::State& state) {
  const channel::FistSettings fist = Everything().fist;
  std::int64_t samples = 0;
  for (auto _ : state) {
    const auto buffers = Buffers(fist);
    for (const auto& b : buffers) {
      samples += static_cast<std::int64_t>(b.size());
    }
    benchmark::DoNotOptimize(buffers.data());
  }
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(samples) / channel::kSampleRateHz, benchmark::Counter::kIsRate);
}

void BM_BandPreset(benchmark::State& state) {
  const auto& preset = channel::kBandPresets[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(std::string(preset.name));
  Run(state, preset.settings);
}

BENCHMARK(BM_BandEverythingOn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FistRendering)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandPreset)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
