// Export speed of a whole test: a 500-group digits test at the first-run settings (12 wpm) and a
// 1 MB English text file at 80 wpm (at 12 wpm its sound would fill a 16 GB WAV). For each, in
// the same run and in wall-clock time:
//   Render: the renderer's own rate, the whole test rendered chunk by chunk into nothing;
//   Write:  the file write alone, as many samples in the same chunks through libsndfile into a
//           WAV file in a temporary folder, fsync and rename included;
//   Export: the whole export as a user runs it.
// Counters: samples per second, and that rate over real time (8000 samples per second).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "export/AudioFileFormat.h"
#include "export/AudioFileWriter.h"
#include "export/TestExport.h"
#include "text/TestTextGenerator.h"

namespace {

namespace fs = std::filesystem;
using vardoke::exporting::AudioFileFormat;
using vardoke::exporting::SoundSettings;

constexpr double kSampleRate = 8000;  // [samples/s]

struct Workload {
  std::string text;
  SoundSettings settings;
};

fs::path TempFolder() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "vardoke-export-bench-XXXXXX").string();
    return fs::path(::mkdtemp(pattern.data()) != nullptr ? pattern : "");
  }();
  return dir;
}

// The test text as the trainer builds it: random groups, or the file read by its rules.
std::string BuildText(const vardoke::text::TestTextInputs& in) {
  vardoke::text::RandomSource random(1);
  std::string text;
  std::int32_t pos = 0;
  vardoke::text::GenerateTestText(in, random, text, pos);
  return text;
}

const Workload& Groups500() {
  static const Workload w = [] {
    vardoke::text::TestTextInputs in;
    in.groupCountText = "500";
    return Workload{BuildText(in), SoundSettings{{800, 0}, 800, 8}};
  }();
  return w;
}

const Workload& TextFile1MB() {
  static const Workload w = [] {
    static const char* kWords[] = {"the",  "quick",  "brown", "fox",  "jumps", "over",
                                   "lazy", "dog",    "morse", "code", "radio", "amateur",
                                   "73",   "signal", "tone",  "cq",   "de",    "paris",
                                   "copy", "599",    "qth",   "name", "rig",   "antenna"};
    std::string bytes;
    std::uint32_t lcg = 12345;
    std::size_t line = 0;
    while (bytes.size() < (1u << 20)) {
      lcg = lcg * 1664525u + 1013904223u;
      const char* word = kWords[(lcg >> 8) % std::size(kWords)];
      bytes += word;
      line += std::char_traits<char>::length(word) + 1;
      bytes += line > 60 ? "\r\n" : " ";
      line = line > 60 ? 0 : line;
    }
    const fs::path path = TempFolder() / "text.txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    vardoke::text::TestTextInputs in;
    in.testType = vardoke::text::kTextFile;
    in.testFileName = path.string();
    return Workload{BuildText(in), SoundSettings{{120, 0}, 800, 8}};
  }();
  return w;
}

void Report(benchmark::State& state, std::int64_t samples) {
  state.SetItemsProcessed(samples);
  state.counters["samples/s"] =
      benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(samples) / kSampleRate, benchmark::Counter::kIsRate);
}

void Render(benchmark::State& state, const Workload& w) {
  std::int64_t samples = 0;
  for (auto _ : state) {
    vardoke::exporting::RenderTestSound(w.text, w.settings,
                                        [&](const std::int16_t* s, std::size_t n) {
                                          benchmark::DoNotOptimize(s);
                                          samples += static_cast<std::int64_t>(n);
                                          return true;
                                        });
  }
  Report(state, samples);
}

void WriteWav(benchmark::State& state, const Workload& w) {
  const std::string path = (TempFolder() / "out.wav").string();
  const std::int64_t total = vardoke::exporting::TestSoundSamples(w.text, w.settings);
  std::vector<std::int16_t> chunk;
  vardoke::exporting::RenderTestSound(w.text, w.settings,
                                      [&](const std::int16_t* s, std::size_t n) {
                                        chunk.assign(s, s + n);
                                        return false;
                                      });
  std::int64_t samples = 0;
  for (auto _ : state) {
    vardoke::exporting::AudioFileWriter writer(path, AudioFileFormat::kWav, total);
    for (std::int64_t left = total; left > 0;) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, std::ssize(chunk)));
      writer.Write(chunk.data(), n);
      left -= static_cast<std::int64_t>(n);
    }
    writer.Commit();
    samples += total;
  }
  fs::remove(path);
  Report(state, samples);
}

void ExportWav(benchmark::State& state, const Workload& w) {
  const std::string path = (TempFolder() / "out.wav").string();
  std::int64_t samples = 0;
  for (auto _ : state) {
    if (!vardoke::exporting::ExportTestSound(w.text, w.settings, path, AudioFileFormat::kWav)) {
      state.SkipWithError("export failed");
    }
    samples += vardoke::exporting::TestSoundSamples(w.text, w.settings);
  }
  fs::remove(path);
  Report(state, samples);
}

void BM_Render500Groups(benchmark::State& state) {
  Render(state, Groups500());
}
void BM_Write500Groups(benchmark::State& state) {
  WriteWav(state, Groups500());
}
void BM_ExportWav500Groups(benchmark::State& state) {
  ExportWav(state, Groups500());
}
void BM_Render1MBText(benchmark::State& state) {
  Render(state, TextFile1MB());
}
void BM_Write1MBText(benchmark::State& state) {
  WriteWav(state, TextFile1MB());
}
void BM_ExportWav1MBText(benchmark::State& state) {
  ExportWav(state, TextFile1MB());
}

BENCHMARK(BM_Render500Groups)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Write500Groups)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportWav500Groups)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Render1MBText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Write1MBText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ExportWav1MBText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(TempFolder(), ec);
  return 0;
}
