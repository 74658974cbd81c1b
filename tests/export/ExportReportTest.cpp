#include "export/ExportReport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vardoke::exporting {
namespace {

using namespace std::chrono_literals;
using Time = std::chrono::steady_clock::time_point;

TEST(ExportReportTest, DurationInMinutesAndHours) {
  struct Case {
    std::int64_t samples;
    const char* text;
  };
  const Case cases[] = {
      {0, "0:00.0"},
      {400, "0:00.1"},
      {7999, "0:01.0"},
      {8000 * 61, "1:01.0"},
      {8000 * 3599 + 7200, "59:59.9"},
      {8000 * 3600, "1:00:00.0"},
      {8000LL * 100000 * 3600, "100000:00:00.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExportReport::Duration(c.samples), c.text) << c.samples;
  }
}

TEST(ExportReportTest, SummaryNamesStandardOutputAndTheAnswers) {
  EXPECT_EQ(ExportReport::Summary("a.wav", 8000 * 90, 1000, ""),
            "vardoke2-export: a.wav: 1:30.0 of sound, 1000 bytes");
  EXPECT_EQ(ExportReport::Summary("-", 8000, 3 * 1024 * 1024 + 512 * 1024, "a.txt"),
            "vardoke2-export: standard output: 0:01.0 of sound, 3.5 MiB (3670016 bytes), answers "
            "in a.txt");
}

// On a terminal, the progress line appears only once the export has taken a second, is
// written over at most ten times a second, and is taken away at the end; elsewhere nothing.
TEST(ExportReportTest, ProgressOnlyOnATerminalAndAfterASecond) {
  for (const bool terminal : {true, false}) {
    Time now{};
    std::ostringstream err;
    ExportReport report(err, terminal, [&now] { return now; });
    const std::int64_t total = 8000 * 60;
    now += 999ms;
    report.Progress(total / 4, total);
    EXPECT_EQ(err.str(), "");
    now += 1ms;
    report.Progress(total / 2, total);
    now += 50ms;
    report.Progress(total * 3 / 4, total);  // too soon after the last
    now += 50ms;
    report.Progress(total * 9 / 10, total);
    report.Finish();
    report.Finish();
    EXPECT_EQ(err.str(), terminal ? "\rvardoke2-export: 50% of 1:00.0\33[K"
                                    "\rvardoke2-export: 90% of 1:00.0\33[K\r\33[K"
                                  : "");
  }
}

}  // namespace
}  // namespace vardoke::exporting
