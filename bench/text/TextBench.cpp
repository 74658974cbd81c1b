// Building the test text: random groups, and text files of 25 to 100 MB (ASCII and UTF-8
// Russian), generated in a temporary folder at the start and deleted at the end. The files are
// in the page cache when they are read. Counters: MB/s, and the peak resident memory of one
// run over the file's size.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "text/TestTextGenerator.h"

namespace {

namespace fs = std::filesystem;
using vardoke::text::GenerateTestText;
using vardoke::text::RandomSource;
using vardoke::text::TestTextInputs;

fs::path g_dir;

// Resident and peak resident memory of this process in bytes, from /proc/self/status.
std::int64_t StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) {
      return std::stoll(line.substr(key.size()));
    }
  }
  return -1;
}

// Starts a new peak: the peak resident size falls back to the current one.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// A text of lower-case words, punctuation and CR LF line ends of about `bytes` bytes.
std::string MakeFile(const std::string& name, std::size_t bytes, bool russian) {
  const fs::path path = g_dir / name;
  if (fs::exists(path)) {
    return path.string();
  }
  static const char* kLatin[] = {"the",   "quick", "brown", "fox",   "jumps",   "over",   "lazy",
                                 "dog",   "morse", "code",  "radio", "amateur", "signal", "tone",
                                 "speed", "group", "test",  "copy",  "receive", "send"};
  static const char* kRussian[] = {"съешь", "же",     "ещё",   "этих",   "мягких", "французских",
                                   "булок", "да",     "выпей", "чаю",    "радио",  "связь",
                                   "приём", "сигнал", "тон",   "группа", "ключ",   "эфир"};
  static const char* kSigns[] = {",", ".", "!", "?", " --", "!!", ":", "  ", "//", ";"};
  std::ofstream out(path, std::ios::binary);
  std::string chunk;
  std::uint32_t lcg = 12345;
  auto next = [&lcg](std::uint32_t n) {
    lcg = lcg * 1664525u + 1013904223u;
    return (lcg >> 8) % n;
  };
  std::size_t written = 0;
  std::size_t lineLength = 0;
  while (written < bytes) {
    chunk.clear();
    while (chunk.size() < (1u << 20)) {
      chunk += russian ? kRussian[next(std::size(kRussian))] : kLatin[next(std::size(kLatin))];
      if (next(6) == 0) {
        chunk += kSigns[next(std::size(kSigns))];
      }
      lineLength += 8;
      if (lineLength > 70) {
        chunk += "\r\n";
        lineLength = 0;
      } else {
        chunk += ' ';
      }
    }
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    written += chunk.size();
  }
  return path.string();
}

void BM_RandomGroups(benchmark::State& state) {
  RandomSource random(1);
  TestTextInputs in;
  in.testType = static_cast<int>(state.range(0));
  in.groupCountText = "500";
  in.preamble = true;
  std::string text;
  std::int32_t pos = 0;
  for (auto _ : state) {
    GenerateTestText(in, random, text, pos);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_RandomGroups)->Arg(0)->Arg(1)->Arg(2)->ArgName("type");

void FileBenchmark(benchmark::State& state, bool russian) {
  const auto megabytes = static_cast<std::size_t>(state.range(0));
  const std::string path = MakeFile((russian ? "ru-" : "en-") + std::to_string(megabytes) + ".txt",
                                    megabytes << 20, russian);
  const auto size = static_cast<std::int64_t>(fs::file_size(path));
  TestTextInputs in;
  in.testType = vardoke::text::kTextFile;
  in.testFileName = path;
  in.preamble = true;
  RandomSource random(1);
  std::int32_t pos = 0;
  std::int64_t peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string text;
    ResetPeak();
    const std::int64_t before = StatusKiB("VmRSS");
    state.ResumeTiming();
    GenerateTestText(in, random, text, pos);
    benchmark::DoNotOptimize(text.data());
    state.PauseTiming();
    peak = std::max(peak, (StatusKiB("VmHWM") - before) * 1024);
    if (text.empty()) {
      state.SkipWithError("no text");
    }
    text = std::string();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * size);
  state.SetComplexityN(size);
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_per_file"] = static_cast<double>(peak) / static_cast<double>(size);
}

void BM_AsciiFile(benchmark::State& state) {
  FileBenchmark(state, false);
}
BENCHMARK(BM_AsciiFile)
    ->ArgName("MB")
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_Utf8RussianFile(benchmark::State& state) {
  FileBenchmark(state, true);
}
BENCHMARK(BM_Utf8RussianFile)
    ->ArgName("MB")
    ->Arg(25)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  std::string pattern = (fs::temp_directory_path() / "vardoke-textbench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  g_dir = pattern;
  // Large blocks always come from the system and go back to it when freed, so that one run's
  // peak does not hide in memory left over from the run before.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  return 0;
}
