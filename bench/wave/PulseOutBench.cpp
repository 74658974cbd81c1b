// The PulseAudio device played the engine's way: rendered Morse of five-letter groups, one
// character per buffer, two buffers queued, each refilled as soon as its MM_WOM_DONE is taken.
// Measures, at the speed given (words per minute):
//  - lead_*_ms: how long before its last sample is heard each buffer was reported done, by the
//    server's clock (at least 50 buffers).
//  - pause_to_silence_*_ms: a pause asked for at a random moment of a character: time from the
//    request to the moment the last tone sample before the cut is heard (the sounding character
//    finishes; nothing of the one queued behind it sounds).
//  - open_to_first_write_ms: from waveOutOpen to the first sample handed to the server, for the
//    first open of the process (first) and for the later ones (later).
//  - longest_call_ms: the longest time any waveOut* call took on the calling thread.
//  - cpu_percent: user + system CPU time of the whole process over the wall time of the run.
// Run it under scripts/with-pulse.sh, e.g.
//   scripts/with-pulse.sh /dev/null build/bench/wave/pulse_out_bench

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/PulseWaveDevice.h"
#include "platform/WaveOut.h"
#include "render/CharacterRenderer.h"
#include "render/ToneSynthesizer.h"
#include "support/WaveTestWindow.h"

namespace {

using namespace vardoke::platform;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

std::string Groups(int groups) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> letter('A', 'Z');
  std::string text;
  for (int g = 0; g < groups; ++g) {
    for (int c = 0; c < 5; ++c) {
      text += static_cast<char>(letter(random));
    }
    text += ' ';
  }
  return text;
}

// Times every wave call made through it.
struct TimedCalls {
  double longest = 0;
  template <typename F>
  MMRESULT operator()(F&& call) {
    const auto before = Clock::now();
    const MMRESULT r = call();
    longest = std::max(longest, std::chrono::duration<double>(Clock::now() - before).count());
    return r;
  }
};

struct Player {
  vardoke::render::ToneSynthesizer synth;
  vardoke::render::MorseTiming timing;
  std::vector<std::int16_t> samples[2];
  WAVEHDR headers[2]{};
  vardoke::test::WaveTestWindow window;
  TimedCalls timed;
  HWAVEOUT hwo = nullptr;

  explicit Player(int wpm) : timing{9600 / wpm, 0} {
    synth.AcquireSineTable();
    synth.SetVolumeLevel(8);
    synth.BuildSineTable();
    synth.SetToneFrequency(800);
    for (auto& s : samples) {
      s.resize(vardoke::render::kPlaybackBufferBytes / 2);
    }
  }

  bool Open() {
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    if (timed([&] {
          return waveOutOpen(&hwo, 0, &format, window.Callback(), 0, CALLBACK_WINDOW);
        }) != MMSYSERR_NOERROR) {
      return false;
    }
    window.Take(1s);  // MM_WOM_OPEN
    for (int i = 0; i < 2; ++i) {
      headers[i] = WAVEHDR{};
      headers[i].lpData = reinterpret_cast<char*>(samples[i].data());
      headers[i].dwBufferLength = vardoke::render::kPlaybackBufferBytes;
      timed([&] { return waveOutPrepareHeader(hwo, &headers[i], kWaveHeaderBytes); });
    }
    return true;
  }

  // Renders character c into header i and writes it; returns the trailing silence [s].
  double Write(int i, char c) {
    const auto bytes = vardoke::render::RenderCharacter(synth, timing, samples[i].data(),
                                                        static_cast<unsigned char>(c));
    headers[i].dwBufferLength = static_cast<DWORD>(bytes);
    timed([&] { return waveOutWrite(hwo, &headers[i], kWaveHeaderBytes); });
    std::size_t n = static_cast<std::size_t>(bytes / 2);
    std::size_t silent = 0;
    while (silent < n && samples[i][n - 1 - silent] == 0) {
      ++silent;
    }
    return static_cast<double>(silent) / 8000.0;
  }

  void ResetAndClose() {
    timed([&] { return waveOutReset(hwo); });
    for (WAVEHDR& h : headers) {
      timed([&] { return waveOutUnprepareHeader(hwo, &h, kWaveHeaderBytes); });
    }
    timed([&] { return waveOutClose(hwo); });
    // The returned buffers and the close.
    for (;;) {
      auto m = window.Take(2s);
      if (!m || m->message == MM_WOM_CLOSE) {
        break;
      }
    }
  }
};

void BM_PlayGroups(benchmark::State& state) {
  const int wpm = static_cast<int>(state.range(0));
  PulseOutput& device = PulseOutputDevice();
  SelectWaveDevice(&device);
  device.WaitForServer(3s);
  const std::string text = Groups(wpm >= 60 ? 40 : 12);  // at least 50 buffers either way
  std::mt19937 random(11);

  for (auto _ : state) {
    Player player(wpm);
    std::vector<double> leads;
    std::vector<double> pauses;
    std::vector<double> firstWrites;
    const double cpuBefore = CpuSeconds();
    const auto wallBefore = Clock::now();
    bool failed = false;
    // One run through the text, then five runs paused at a random point of a character.
    for (int run = 0; run < 6 && !failed; ++run) {
      if (!player.Open()) {
        state.SkipWithError("no sound server: run under scripts/with-pulse.sh");
        return;
      }
      device.RecordDoneLeads(true);
      std::size_t next = 0;
      double silence[2] = {player.Write(0, text[next++]), player.Write(1, text[next++])};
      const std::size_t pauseAt = run == 0 ? text.size() : 3 + random() % 20;
      Clock::time_point pausedAt{};
      for (std::size_t k = 0;; ++k) {
        auto done = player.window.Take(2s);
        if (!done || done->message != MM_WOM_DONE) {
          state.SkipWithError("a buffer did not come back");
          failed = true;
          break;
        }
        const int i = done->header() == &player.headers[0] ? 0 : 1;
        if (k == pauseAt) {
          // The pause came part-way through this character; it is done now.
          const std::vector<double> l = device.TakeDoneLeads();
          const double lead = l.empty() ? 0 : l.back();
          const double heardEnd = lead - silence[i];  // [s] from now, of the last tone sample
          const auto silentAt = done->postedAt + std::chrono::duration<double>(heardEnd);
          pauses.push_back(std::chrono::duration<double>(silentAt - pausedAt).count());
          leads.insert(leads.end(), l.begin(), l.end() - (l.empty() ? 0 : 1));
          break;
        }
        if (k + 1 == pauseAt) {
          // Ask for the pause at a random moment of the character now sounding.
          std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
          pausedAt = Clock::now();
        }
        if (next >= text.size()) {
          break;
        }
        silence[i] = player.Write(i, text[next++]);
      }
      const std::vector<double> l = device.TakeDoneLeads();
      for (double v : l) {
        if (v == v) {
          leads.push_back(v);
        }
      }
      device.RecordDoneLeads(false);
      player.ResetAndClose();
      const double firstWrite = device.LastOpenToFirstWrite();
      firstWrites.push_back(firstWrite);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    const double cpu = CpuSeconds() - cpuBefore;
    state.counters["buffers"] = static_cast<double>(leads.size());
    state.counters["lead_min_ms"] = Percentile(leads, 0) * 1e3;
    state.counters["lead_median_ms"] = Percentile(leads, 0.5) * 1e3;
    state.counters["lead_max_ms"] = Percentile(leads, 1) * 1e3;
    state.counters["pause_to_silence_median_ms"] = Percentile(pauses, 0.5) * 1e3;
    state.counters["pause_to_silence_max_ms"] = Percentile(pauses, 1) * 1e3;
    if (!firstWrites.empty()) {
      state.counters["open_to_first_write_first_ms"] = firstWrites.front() * 1e3;
      firstWrites.erase(firstWrites.begin());
      state.counters["open_to_first_write_later_ms"] = Percentile(firstWrites, 0.5) * 1e3;
    }
    state.counters["longest_call_ms"] = player.timed.longest * 1e3;
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
  }
  SelectWaveDevice(nullptr);
}

BENCHMARK(BM_PlayGroups)->ArgName("wpm")->Arg(20)->Arg(80)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
