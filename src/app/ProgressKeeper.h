#pragma once
// Keeps each scored copy in the progress history: the test's settings as they were when it
// started, the text sent, the copy and its counts. The database is opened the first time it is
// needed, so a run that scores nothing never touches it.
//
// The history is written by its own thread (history::HistoryWriter): a check hands the test in
// and waits a moment at most, so the window answers while another program holds the file or
// the disk is full. What the writer says later (a write that failed, tests stored once it could
// be done again) comes back to the window's thread through a queued call.

#include <QObject>
#include <QString>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "history/History.h"
#include "history/HistoryWriter.h"
#include "scoring/CheckedCopy.h"
#include "session/TestSettings.h"

namespace vardoke::app {

class ProgressKeeper {
 public:
  explicit ProgressKeeper(std::string path = history::History::DefaultPath());
  ~ProgressKeeper();
  ProgressKeeper(const ProgressKeeper&) = delete;
  ProgressKeeper& operator=(const ProgressKeeper&) = delete;

  // A new test has started with these settings.
  void TestStarted(const session::TestSettings& settings);

  // Stores a scored copy (the same test checked again replaces its row). Returns a message for
  // the user when the history cannot keep it now (it is kept in memory and stored later), else
  // an empty string.
  QString Store(const scoring::CheckedCopy& checked);

  // Hands one answer of the instant-recognition drill to the writer and returns at once; what
  // the writer says about it comes through SetOnNotice.
  void StoreAnswer(history::ReactionAnswer answer);
  // Stores a finished callsign run, as Store does a test.
  QString StoreCallsignRun(history::CallsignRunRecord run);

  // The history to read, opened afresh for each call and valid until the next; null when it
  // cannot be had. `message` gets what went wrong (a damaged file salvaged, a folder that cannot
  // be written, a lock of another program), once.
  history::History* History(QString* message = nullptr);

  // Called on the window's thread with what the history has to say after a check has returned.
  void SetOnNotice(std::function<void(const QString&)> onNotice) {
    onNotice_ = std::move(onNotice);
  }

 private:
  history::HistoryWriter& Writer();
  // What the writer has said and the user has not been told yet.
  QString Untold();

  std::string path_;
  QObject context_;  // of the window's thread, for the writer's reports
  std::function<void(const QString&)> onNotice_;
  session::TestSettings settings_;
  std::int64_t startedAt_ = 0;
  history::HistoryWriter::Ticket ticket_ = 0;  // of the current test, once handed in
  std::uint64_t told_ = 0;                     // the writer's reports told so far
  std::unique_ptr<history::History> reader_;
  std::unique_ptr<history::HistoryWriter> writer_;  // last: its thread ends first
};

}  // namespace vardoke::app
