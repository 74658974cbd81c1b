#pragma once
// Keeps each scored copy in the progress history: the test's settings as they were when it
// started, the text sent, the copy and its counts. The database is opened the first time it is
// needed, so a run that scores nothing never touches it.

#include <QString>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "app/CopyCheckWindow.h"
#include "history/History.h"

namespace vardoke::app {

class ProgressKeeper {
 public:
  // The settings a test was started with.
  struct Settings {
    int testType = 0;  // the test-type index: 0 digits, 1 Latin, 2 Russian, 3 file
    int groupCount = 0;
    int speedWpm = 0;
    int spacing = 0;
    int pitchHz = 0;
    std::optional<std::string> course;  // course and lesson, when a course sent the test
  };

  explicit ProgressKeeper(std::string path = history::History::DefaultPath())
      : path_(std::move(path)) {}

  // A new test has started with these settings.
  void TestStarted(const Settings& settings);

  // Stores a scored copy (the same test checked again replaces its row). Returns a message for
  // the user when the history cannot keep it, else an empty string.
  QString Store(const CopyCheckWindow::Checked& checked);

  // The database, opened on first use; null when it cannot be had. `message` gets what went
  // wrong on opening (a damaged file set aside, a folder that cannot be written), once.
  history::History* History(QString* message = nullptr);

  // The stored name of a test type index.
  static std::string TestTypeName(int testType);

 private:
  std::string path_;
  std::unique_ptr<history::History> history_;
  bool tried_ = false;
  QString openMessage_;
  Settings settings_;
  std::int64_t startedAt_ = 0;
  std::int64_t storedId_ = 0;  // of the current test, once stored
};

}  // namespace vardoke::app
