// The PortAudio device played the engine's way (two buffers queued, each refilled when its
// MM_WOM_DONE is handled) for a minute of sound. Measures:
//  - done_minus_end: when the MM_WOM_DONE of a buffer is handled on the receiving thread, minus
//    the time its last sample is played (the stream's DAC time of that sample), both on the
//    stream's clock [ms]. Negative: the notification comes before the sound has been heard,
//    which is what gives the engine the whole length of the other buffer to refill.
//  - cpu_percent: user + system CPU time of the whole process over the wall time of the run, in
//    percent of one core.
// Run it under scripts/with-pulse.sh.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/PortAudioWaveDevice.h"
#include "platform/WaveOut.h"
#include "support/WaveTestWindow.h"

namespace {

using namespace vardoke::platform;
using namespace std::chrono_literals;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

void BM_PlayAMinute(benchmark::State& state) {
  const auto bufferSamples = static_cast<std::size_t>(state.range(0));
  const std::size_t buffers = 60 * 8000 / bufferSamples;
  PortAudioWaveDevice& device = PortAudioWaveDevice::Instance();
  SelectWaveDevice(&device);

  for (auto _ : state) {
    vardoke::test::WaveTestWindow window;
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    HWAVEOUT hwo = nullptr;
    if (waveOutOpen(&hwo, 0, &format, window.Callback(), 0, CALLBACK_WINDOW) != 0) {
      state.SkipWithError("no sound device: run under scripts/with-pulse.sh");
      return;
    }
    window.Take(1s);  // MM_WOM_OPEN
    device.RecordBufferEnds(true);

    std::vector<std::int16_t> samples[2];
    WAVEHDR headers[2]{};
    for (int i = 0; i < 2; ++i) {
      samples[i].resize(bufferSamples);
      for (std::size_t n = 0; n < bufferSamples; ++n) {
        samples[i][n] = static_cast<std::int16_t>(
            8000 * std::sin(static_cast<double>(n) * 2 * M_PI * 700 / 8000) + 1);
      }
      headers[i].lpData = reinterpret_cast<char*>(samples[i].data());
      headers[i].dwBufferLength = static_cast<DWORD>(bufferSamples * 2);
      waveOutPrepareHeader(hwo, &headers[i], kWaveHeaderBytes);
    }

    const double cpuBefore = CpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    waveOutWrite(hwo, &headers[0], kWaveHeaderBytes);
    waveOutWrite(hwo, &headers[1], kWaveHeaderBytes);
    std::vector<double> handledAt;
    handledAt.reserve(buffers);
    for (std::size_t k = 0; k < buffers; ++k) {
      auto done = window.Take(2s);
      if (!done || done->message != MM_WOM_DONE) {
        state.SkipWithError("a buffer did not come back");
        break;
      }
      handledAt.push_back(device.StreamTime());
      if (k + 2 < buffers) {
        waveOutWrite(hwo, done->header(), kWaveHeaderBytes);
      }
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = CpuSeconds() - cpuBefore;

    const std::vector<double> ends = device.TakeBufferEnds();
    const double latency = device.OutputLatency();
    const auto underflows = static_cast<double>(device.Underflows());
    device.RecordBufferEnds(false);
    waveOutReset(hwo);
    waveOutUnprepareHeader(hwo, &headers[0], kWaveHeaderBytes);
    waveOutUnprepareHeader(hwo, &headers[1], kWaveHeaderBytes);
    waveOutClose(hwo);

    std::vector<double> delays;
    for (std::size_t k = 0; k < std::min(ends.size(), handledAt.size()); ++k) {
      delays.push_back((handledAt[k] - ends[k]) * 1e3);
    }
    if (delays.empty()) {
      return;
    }
    state.counters["buffers"] = static_cast<double>(delays.size());
    state.counters["done_minus_end_median_ms"] = Percentile(delays, 0.5);
    state.counters["done_minus_end_worst_ms"] = *std::max_element(delays.begin(), delays.end());
    state.counters["done_minus_end_earliest_ms"] = *std::min_element(delays.begin(), delays.end());
    state.counters["output_latency_ms"] = latency * 1e3;
    state.counters["underflows"] = underflows;
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
  }
  SelectWaveDevice(nullptr);
}

// 240 samples (30 ms): the shortest buffer the engine writes, the most notifications per second.
// 4000 samples (0.5 s): about one character at 12 words per minute.
BENCHMARK(BM_PlayAMinute)->Arg(240)->Arg(4000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
