#pragma once
// Writes the scored tests into the history on a thread of its own, so that a program's window
// never waits for the disk or for another program's lock.
//
// 1. Add and Replace only queue the test and return; the thread opens the history the first
//    time it is needed (salvaging a damaged file, see History.h) and writes the queue in order.
// 2. When a write cannot be done (a full disk, a lock held by another program, a folder or file
//    that cannot be written, an I/O error), the test stays queued in memory, the file stays as
//    it is, and the writer says why and how many results wait. It opens the history afresh and
//    tries again every `retry`, and at once when another test is handed in; once everything is
//    written it says so.
// 3. A write that finds the file damaged opens it again, which salvages it, and goes on.
// 4. What the writer has to say is kept as numbered reports; `onReport` is called on the
//    writer's thread after each new one, and the program takes them with ReportsAfter on its
//    own thread. The same report is not made twice in a row.
// 5. Going away, the writer gives up any wait for a lock at once and tries each queued test
//    one last time.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "history/History.h"

namespace vardoke::history {

class HistoryWriter {
 public:
  struct Options {
    std::chrono::milliseconds lockWait{10000};  // the longest wait for another program's lock
    std::chrono::milliseconds retry{2000};      // between tries while a write cannot be done
  };
  using Ticket = std::uint64_t;  // names one test across Add and Replace

  HistoryWriter(std::string path, Options options, std::function<void()> onReport = {});
  ~HistoryWriter();
  HistoryWriter(const HistoryWriter&) = delete;
  HistoryWriter& operator=(const HistoryWriter&) = delete;

  // Opens the history now, when nothing is queued yet (to read it, say).
  void Start();
  // Queues a new test.
  Ticket Add(TestRecord record);
  // Queues a callsign run; it is written in turn with the tests, as they are.
  Ticket AddCallsignRun(CallsignRunRecord run);
  // Queues the test checked again, to take the place of the one `ticket` names.
  void Replace(Ticket ticket, TestRecord record);
  // Queues one answer of the instant-recognition drill; it waits and is told of as a test does.
  Ticket AddAnswer(ReactionAnswer answer);

  // Waits at most `longest` until every test handed in has been written or has failed once.
  // True when it came to that.
  bool WaitSettled(std::chrono::milliseconds longest);
  // The notices of the reports after `*seen`, in order; `*seen` moves to the last.
  std::vector<Notice> ReportsAfter(std::uint64_t* seen) const;
  // The tests queued and not written.
  std::size_t Unsaved() const;
  // The id the test was stored under; 0 while it is not.
  std::int64_t StoredId(Ticket ticket) const;

 private:
  struct Job {
    Ticket ticket;
    TestRecord record;
    std::optional<ReactionAnswer> answer;  // when set, the job is this answer, not a test
    std::optional<CallsignRunRecord> run;  // a run in place of a test
  };
  std::size_t QueuedTests() const;  // with the lock held
  void Run();
  void Attempt();
  bool Reopen();
  void Report(std::vector<Notice> notices);
  void ReportUnsaved(std::vector<Notice> why);

  const std::string path_;
  const Options options_;
  const std::function<void()> onReport_;
  std::atomic<bool> stopping_{false};

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable settled_;
  std::deque<Job> jobs_;
  std::map<Ticket, std::int64_t> ids_;
  Ticket lastTicket_ = 0;
  bool requested_ = false;  // something to do since the last try began
  bool trying_ = false;
  bool frontBusy_ = false;        // the first queued test is being written
  bool failing_ = false;          // the last try left tests unwritten
  bool toldUnsaved_ = false;      // since the last time everything was written
  std::int64_t writtenLate_ = 0;  // since then
  std::chrono::steady_clock::time_point retryAt_;
  std::vector<std::pair<std::uint64_t, std::vector<Notice>>> reports_;

  // The thread's own.
  std::unique_ptr<History> history_;
  std::vector<Notice> conditions_;  // what keeps the open history from being written

  std::thread thread_;  // last: started when everything else is ready
};

}  // namespace vardoke::history
