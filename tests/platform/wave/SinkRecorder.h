#pragma once
// Records what the private PulseAudio server's null sink "cap" plays (scripts/with-pulse.sh),
// by running parec on its monitor for as long as the recorder lives.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vardoke::platform::testing {

class SinkRecorder {
 public:
  explicit SinkRecorder(std::string path) : path_(std::move(path)) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const char* argv[] = {"parec",          "-d",          "cap.monitor",  "--raw",
                          "--format=s16le", "--rate=8000", "--channels=1", "--latency-msec=20",
                          nullptr};
    started_ =
        posix_spawnp(&pid_, "parec", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // parec takes a moment to connect, and what plays before that is not recorded: its stream
    // must be on the server and its first samples in the file.
    ready_ = started_ && WaitFor([this] {
               return Listed("pactl list source-outputs 2>/dev/null",
                             "application.process.id = \"" + std::to_string(pid_) + "\"") &&
                      FileSize() > 0;
             });
  }
  ~SinkRecorder() { Stop(); }
  SinkRecorder(const SinkRecorder&) = delete;
  SinkRecorder& operator=(const SinkRecorder&) = delete;

  // Whether parec runs and records.
  bool Started() const { return ready_; }

  // Waits for the last played samples to reach the recorder, stops it and returns everything
  // recorded. Once no stream plays into the server, everything played is in the monitor, which
  // hands it over in order: 100 ms more in the file (1600 bytes) and it is all recorded.
  std::vector<std::int16_t> Finish() {
    WaitFor([] { return !Listed("pactl list short sink-inputs 2>/dev/null", ""); });
    const std::uintmax_t now = FileSize();
    WaitFor([&] { return FileSize() >= now + 1600; });
    Stop();
    std::ifstream in(path_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                             (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return samples;
  }

 private:
  // Polls `done` until it holds, for 20 s at the most.
  template <typename Done>
  static bool WaitFor(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // Whether the output of `command` holds `text` (any output at all for an empty `text`).
  static bool Listed(const std::string& command, const std::string& text) {
    FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) {
      return false;
    }
    std::string all;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) {
      all.append(buf, n);
    }
    ::pclose(out);
    return text.empty() ? !all.empty() : all.find(text) != std::string::npos;
  }

  std::uintmax_t FileSize() const {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path_, ec);
    return ec ? 0 : size;
  }

  void Stop() {
    if (started_) {
      ::kill(pid_, SIGINT);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      started_ = false;
    }
  }

  std::string path_;
  pid_t pid_ = 0;
  bool started_ = false;  // parec runs
  bool ready_ = false;
};

}  // namespace vardoke::platform::testing
