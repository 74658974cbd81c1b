#pragma once
// What vardoke2-export tells on stderr while and after it writes: a progress line, on a terminal
// only and only for an export that has taken more than a second, and a one-line summary.

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace vardoke::exporting {

class ExportReport {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // terminal: whether `err` is shown on a terminal, where a line can be written over.
  ExportReport(std::ostream& err, bool terminal, Clock clock = &std::chrono::steady_clock::now);

  // Told how far the export has come. Shows "vardoke2-export: 42% of 1:02:03.5" over the
  // previous line, a second after the start at the earliest and every tenth of a second at most.
  void Progress(std::int64_t samplesWritten, std::int64_t totalSamples);
  // Takes the progress line away, if there is one, before anything else is written.
  void Finish();

  // "vardoke2-export: OUT: 2:05.3 of sound, 1.9 MiB (2004044 bytes)", and ", answers in FILE"
  // when there are answers. OUT "-" is called standard output.
  static std::string Summary(const std::string& soundPath, std::int64_t samples, std::int64_t bytes,
                             const std::string& answersPath);
  // [h:]m:ss.t of that many samples of sound.
  static std::string Duration(std::int64_t samples);

 private:
  std::ostream& err_;
  bool terminal_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point shown_{};
  bool showing_ = false;
};

}  // namespace vardoke::exporting
