#include "export/ExportReport.h"

#include <cstdio>
#include <utility>

#include "export/ExportCommandLine.h"

namespace vardoke::exporting {

namespace {

using namespace std::chrono_literals;

constexpr auto kQuietFor = 1s;              // an export over within this shows no progress
constexpr auto kShowEvery = 100ms;          // at most this often
constexpr std::int64_t kSampleRate = 8000;  // [samples/s]

std::string Size(std::int64_t bytes) {
  char text[64];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(bytes));
  } else {
    const char* unit = "KiB";
    double value = static_cast<double>(bytes) / 1024;
    for (const char* next : {"MiB", "GiB", "TiB"}) {
      if (value < 1024) {
        break;
      }
      value /= 1024;
      unit = next;
    }
    std::snprintf(text, sizeof text, "%.1f %s (%lld bytes)", value, unit,
                  static_cast<long long>(bytes));
  }
  return text;
}

}  // namespace

ExportReport::ExportReport(std::ostream& err, bool terminal, Clock clock)
    : err_(err), terminal_(terminal), clock_(std::move(clock)), start_(clock_()) {}

void ExportReport::Progress(std::int64_t samplesWritten, std::int64_t totalSamples) {
  if (!terminal_ || totalSamples <= 0) {
    return;
  }
  const auto now = clock_();
  if (now - start_ < kQuietFor || (showing_ && now - shown_ < kShowEvery)) {
    return;
  }
  shown_ = now;
  showing_ = true;
  err_ << '\r' << kExportProgramName << ": " << samplesWritten * 100 / totalSamples << "% of "
       << Duration(totalSamples) << "\33[K" << std::flush;
}

void ExportReport::Finish() {
  if (showing_) {
    err_ << "\r\33[K" << std::flush;
    showing_ = false;
  }
}

std::string ExportReport::Duration(std::int64_t samples) {
  const std::int64_t tenths = (samples * 10 + kSampleRate / 2) / kSampleRate;
  const std::int64_t seconds = tenths / 10;
  char text[64];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%lld",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60), static_cast<long long>(tenths % 10));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld.%lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60), static_cast<long long>(tenths % 10));
  }
  return text;
}

std::string ExportReport::Summary(const std::string& soundPath, std::int64_t samples,
                                  std::int64_t bytes, const std::string& answersPath) {
  std::string line = std::string(kExportProgramName) + ": " +
                     (soundPath == "-" ? std::string("standard output") : soundPath) + ": " +
                     Duration(samples) + " of sound, " + Size(bytes);
  if (!answersPath.empty()) {
    line += ", answers in " + (answersPath == "-" ? std::string("standard output") : answersPath);
  }
  return line;
}

}  // namespace vardoke::exporting
