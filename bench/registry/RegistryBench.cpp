// Cost of reading the settings from a large registry file: the reads a start makes (the
// placement and the five numbers) after the file changed, so that it is read and parsed again,
// and the peak memory of a process that does them; the close that stores six values together
// into such a file. Two generated files of about 50 MB: one of key sections, one of values in
// the trainer's own key.
//
//   build/bench/registry/registry_bench
//   build/bench/registry/registry_bench --generate sections|values MEGABYTES FILE
// The second form only writes a file (for bench/registry/time_to_window.sh).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/Utils.h"
#include "platform/Registry.h"

namespace {

using vardoke::app::kSettingsKey;

constexpr const char* kOurValues =
    "\"Speed\"=dword:00000014\n"
    "\"Spacing\"=dword:00000001\n"
    "\"Test\"=dword:00000002\n"
    "\"Pitch\"=dword:00000009\n"
    "\"Volume\"=dword:00000003\n"
    "\"WindowPos\"=hex:00,00,00,00,64,00,00,00,c8,00,00,00,20,02,00,00,77,01,00,00\n";

// About `bytes` of sections of one junk value each, or of values in the trainer's key; the
// trainer's own values come last, so that a reader has to get through everything before them.
std::string Generate(const std::string& kind, std::size_t bytes) {
  std::string text = "Windows Registry Editor Version 5.00\n\n";
  text.reserve(bytes + 4096);
  char line[128];
  if (kind == "sections") {
    for (unsigned i = 0; text.size() < bytes; ++i) {
      std::snprintf(line, sizeof line, "[HKEY_CURRENT_USER\\Software\\Junk\\Key%08u]\n", i);
      text += line;
    }
    text += "\n[HKEY_CURRENT_USER\\Software\\Quenwick\\Vardoke]\n";
  } else {
    text += "[HKEY_CURRENT_USER\\Software\\Quenwick\\Vardoke]\n";
    for (unsigned i = 0; text.size() < bytes; ++i) {
      std::snprintf(line, sizeof line, "\"Junk%08u\"=dword:%08x\n", i, i);
      text += line;
    }
  }
  text += kOurValues;
  return text;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A private settings folder holding one generated file for as long as the benchmark runs.
struct GeneratedHome {
  explicit GeneratedHome(const std::string& kind) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vardoke-bench-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
      std::abort();
    }
    root = pattern;
    file = root + "/vardoke2/registry.reg";
    WriteFile(file, Generate(kind, 50u << 20));
    setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  }
  ~GeneratedHome() { std::filesystem::remove_all(root); }
  // A new modification time, as another process's write would leave.
  void Touch() {
    ++stamp;
    const timespec times[2] = {{1700000000 + stamp, 0}, {1700000000 + stamp, 0}};
    utimensat(AT_FDCWD, file.c_str(), times, 0);
  }
  std::string root;
  std::string file;
  long stamp = 0;
};

// What a start reads.
void StartReads() {
  std::uint8_t record[20];
  vardoke::app::ReadRegBinary(kSettingsKey, "WindowPos", record, sizeof record);
  std::int32_t sum = 0;
  for (const char* name : {"Speed", "Spacing", "Test", "Pitch", "Volume"}) {
    sum += vardoke::app::ReadRegInt(kSettingsKey, name, 0);
  }
  benchmark::DoNotOptimize(sum);
  if (sum != 20 + 1 + 2 + 9 + 3) {
    std::abort();
  }
}

void BM_StartReadsAfterAChange(benchmark::State& state, const char* kind) {
  GeneratedHome home(kind);
  for (auto _ : state) {
    state.PauseTiming();
    home.Touch();
    // A file changed within the last 50 ms is read at every call; a start comes later.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    state.ResumeTiming();
    StartReads();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(home.file)));
}

// The close: the placement and the five numbers stored together, one rewrite of the file.
void BM_CloseWrites(benchmark::State& state, const char* kind) {
  GeneratedHome home(kind);
  std::int32_t speed = 5;
  StartReads();  // as at the start
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the last close is older
    state.ResumeTiming();
    vardoke::app::StoreTogether together;
    std::uint8_t record[20] = {};
    vardoke::app::ReadRegBinary(kSettingsKey, "WindowPos", record, sizeof record);
    record[4] = static_cast<std::uint8_t>(speed);
    vardoke::app::WriteRegBinary(kSettingsKey, "WindowPos", record, sizeof record);
    for (const char* name : {"Speed", "Spacing", "Test", "Pitch", "Volume"}) {
      vardoke::app::WriteRegInt(kSettingsKey, name, speed);
    }
    if (!together.Store()) {
      std::abort();
    }
    ++speed;
  }
}

// Peak resident memory of a fresh process (this program again) that makes a start's reads,
// against one that makes none.
void BM_StartReadsPeakMemory(benchmark::State& state, const char* kind) {
  GeneratedHome home(kind);
  // The child reports its own high-water mark: the rusage of a forked child would count the
  // pages it shared with this process before its exec.
  std::string self(4096, '\0');
  self.resize(static_cast<std::size_t>(readlink("/proc/self/exe", self.data(), self.size())));
  const auto childPeakKiB = [&self](const char* mode) {
    FILE* child = popen((self + " " + mode).c_str(), "r");
    double kib = 0;
    if (child == nullptr || std::fscanf(child, "%lf", &kib) != 1 || pclose(child) != 0) {
      std::abort();
    }
    return kib;
  };
  double peak = 0;
  double idle = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    peak = childPeakKiB("--start-reads");
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    idle = childPeakKiB("--idle");
  }
  state.counters["peak_MiB"] = peak / 1024;
  state.counters["added_MiB"] = (peak - idle) / 1024;
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(home.file)) / 1048576;
}

BENCHMARK_CAPTURE(BM_StartReadsAfterAChange, sections, "sections")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_StartReadsAfterAChange, values, "values")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_CloseWrites, sections, "sections")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_CloseWrites, values, "values")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StartReadsPeakMemory, sections, "sections")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_StartReadsPeakMemory, values, "values")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--generate") == 0) {
    WriteFile(argv[4], Generate(argv[2], static_cast<std::size_t>(std::atol(argv[3])) << 20));
    return 0;
  }
  if (argc == 2 &&
      (std::strcmp(argv[1], "--start-reads") == 0 || std::strcmp(argv[1], "--idle") == 0)) {
    if (std::strcmp(argv[1], "--start-reads") == 0) {
      StartReads();
    }
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("VmHWM:")) {
        std::printf("%s\n", line.substr(6).c_str());
      }
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
