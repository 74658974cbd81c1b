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
    // parec takes a moment to connect; what plays before that is not recorded.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ~SinkRecorder() { Stop(); }
  SinkRecorder(const SinkRecorder&) = delete;
  SinkRecorder& operator=(const SinkRecorder&) = delete;

  bool Started() const { return started_; }

  // Waits for the last played samples to reach the recorder, stops it and returns everything
  // recorded.
  std::vector<std::int16_t> Finish() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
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
  bool started_ = false;
};

}  // namespace vardoke::platform::testing
