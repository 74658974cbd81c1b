#include "history/HistoryWriter.h"

#include <set>
#include <utility>

namespace vardoke::history {

namespace {

// Notices of Open that say what was done to the file, as against what keeps it from being
// written now.
bool SaysWhatWasDone(Notice::Kind kind) {
  switch (kind) {
    case Notice::Kind::SetAside:
    case Notice::Kind::Salvaged:
    case Notice::Kind::ForeignJournal:
    case Notice::Kind::CannotStartAfresh:
    case Notice::Kind::NewerVersion:
      return true;
    default:
      return false;
  }
}

}  // namespace

HistoryWriter::HistoryWriter(std::string path, Options options, std::function<void()> onReport)
    : path_(std::move(path)),
      options_(options),
      onReport_(std::move(onReport)),
      thread_([this] { Run(); }) {}

HistoryWriter::~HistoryWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void HistoryWriter::Start() {
  {
    std::lock_guard lock(mutex_);
    requested_ = true;
  }
  wake_.notify_all();
}

HistoryWriter::Ticket HistoryWriter::Add(TestRecord record) {
  Ticket ticket;
  {
    std::lock_guard lock(mutex_);
    ticket = ++lastTicket_;
    jobs_.push_back(Job{ticket, std::move(record), {}, {}});
    requested_ = true;
  }
  wake_.notify_all();
  return ticket;
}

HistoryWriter::Ticket HistoryWriter::AddCallsignRun(CallsignRunRecord run) {
  Ticket ticket;
  {
    std::lock_guard lock(mutex_);
    ticket = ++lastTicket_;
    jobs_.push_back(Job{ticket, {}, {}, std::move(run)});
    requested_ = true;
  }
  wake_.notify_all();
  return ticket;
}

HistoryWriter::Ticket HistoryWriter::AddAnswer(ReactionAnswer answer) {
  Ticket ticket;
  {
    std::lock_guard lock(mutex_);
    ticket = ++lastTicket_;
    jobs_.push_back(Job{ticket, {}, std::move(answer), {}});
    requested_ = true;
  }
  wake_.notify_all();
  return ticket;
}

void HistoryWriter::Replace(Ticket ticket, TestRecord record) {
  {
    std::lock_guard lock(mutex_);
    // A queued test not being written yet is simply changed; else the change is queued.
    bool changed = false;
    for (std::size_t i = jobs_.size(); i-- > 0;) {
      if (jobs_[i].ticket == ticket) {
        if (i > 0 || !frontBusy_) {
          jobs_[i].record = std::move(record);
          changed = true;
        }
        break;
      }
    }
    if (!changed) {
      jobs_.push_back(Job{ticket, std::move(record), {}, {}});
    }
    requested_ = true;
  }
  wake_.notify_all();
}

bool HistoryWriter::WaitSettled(std::chrono::milliseconds longest) {
  std::unique_lock lock(mutex_);
  return settled_.wait_for(lock, longest, [this] { return !requested_ && !trying_; });
}

std::vector<Notice> HistoryWriter::ReportsAfter(std::uint64_t* seen) const {
  std::lock_guard lock(mutex_);
  std::vector<Notice> notices;
  for (const auto& [sequence, said] : reports_) {
    if (sequence > *seen) {
      notices.insert(notices.end(), said.begin(), said.end());
      *seen = sequence;
    }
  }
  return notices;
}

std::size_t HistoryWriter::Unsaved() const {
  std::lock_guard lock(mutex_);
  return QueuedTests();
}

std::size_t HistoryWriter::QueuedTests() const {
  std::set<Ticket> tickets;
  for (const Job& job : jobs_) {
    tickets.insert(job.ticket);
  }
  return tickets.size();
}

std::int64_t HistoryWriter::StoredId(Ticket ticket) const {
  std::lock_guard lock(mutex_);
  const auto found = ids_.find(ticket);
  return found != ids_.end() ? found->second : 0;
}

void HistoryWriter::Run() {
  std::unique_lock lock(mutex_);
  const auto due = [this] { return stopping_.load() || requested_; };
  for (;;) {
    if (failing_ && !jobs_.empty()) {
      wake_.wait_until(lock, retryAt_, due);
    } else {
      wake_.wait(lock, due);
    }
    if (stopping_) {
      break;
    }
    requested_ = false;
    trying_ = true;
    lock.unlock();
    Attempt();
    lock.lock();
    trying_ = false;
    settled_.notify_all();
  }
  // Once more for what is queued, giving up any wait for a lock at once.
  if (!jobs_.empty()) {
    trying_ = true;
    lock.unlock();
    Attempt();
    lock.lock();
  }
  requested_ = trying_ = false;
  settled_.notify_all();
}

bool HistoryWriter::Reopen() {
  history_.reset();
  History::Waiting waiting{options_.lockWait, &stopping_, [this] {
                             std::size_t queued;
                             {
                               std::lock_guard lock(mutex_);
                               queued = QueuedTests();
                             }
                             if (queued > 0) {
                               ReportUnsaved({{Notice::Kind::Busy, path_, {}}});
                             }
                           }};
  History::Opened opened = History::Open(path_, std::move(waiting));
  history_ = std::move(opened.history);
  std::vector<Notice> done;
  conditions_.clear();
  for (Notice& notice : opened.notices) {
    (SaysWhatWasDone(notice.kind) ? done : conditions_).push_back(std::move(notice));
  }
  if (!done.empty()) {
    Report(std::move(done));
  }
  if (Unsaved() == 0 && !conditions_.empty()) {
    Report(conditions_);  // with tests waiting, ReportUnsaved says it
  }
  return history_ != nullptr && !history_->ReadOnly();
}

void HistoryWriter::Attempt() {
  if ((history_ == nullptr || failing_ || history_->ReadOnly()) && !Reopen()) {
    if (history_ != nullptr && history_->NewerVersion()) {
      // Never to be written by this program: said once for each test, as a write would.
      std::size_t dropped;
      {
        std::lock_guard lock(mutex_);
        dropped = QueuedTests();
        jobs_.clear();
      }
      if (dropped > 0) {
        Report({{Notice::Kind::FileReadOnly, path_, {}}});
      }
    } else if (Unsaved() > 0) {
      ReportUnsaved(conditions_.empty() ? std::vector<Notice>{{Notice::Kind::CannotOpen, path_, {}}}
                                        : conditions_);
    }
    return;
  }
  bool repaired = false;
  for (;;) {
    Job job;
    std::int64_t id;
    {
      std::lock_guard lock(mutex_);
      if (jobs_.empty()) {
        break;
      }
      job = jobs_.front();
      const auto found = ids_.find(job.ticket);
      id = found != ids_.end() ? found->second : 0;
      frontBusy_ = true;
    }
    std::int64_t stored = id;
    try {
      if (job.run) {
        stored = history_->AddCallsignRun(*job.run);
      } else if (job.answer) {
        stored = history_->AddAnswer(*job.answer);
      } else if (id != 0) {
        history_->Replace(id, job.record);
      } else {
        stored = history_->Add(job.record);
      }
    } catch (const HistoryError& e) {
      {
        std::lock_guard lock(mutex_);
        frontBusy_ = false;
      }
      if (e.Damaged() && !repaired) {
        repaired = true;  // opening it again salvages it
        if (Reopen()) {
          continue;
        }
        ReportUnsaved(conditions_);
        return;
      }
      ReportUnsaved({e.notice()});
      return;
    }
    std::lock_guard lock(mutex_);
    jobs_.pop_front();
    frontBusy_ = false;
    ids_[job.ticket] = stored;
    if (toldUnsaved_) {
      ++writtenLate_;
    }
  }
  std::int64_t late = 0;
  {
    std::lock_guard lock(mutex_);
    failing_ = false;
    if (toldUnsaved_) {
      toldUnsaved_ = false;
      late = std::exchange(writtenLate_, 0);
    }
  }
  if (late > 0) {
    Report({{Notice::Kind::StoredLater, {}, {}, late}});
  }
}

void HistoryWriter::ReportUnsaved(std::vector<Notice> why) {
  std::size_t queued;
  {
    std::lock_guard lock(mutex_);
    failing_ = true;
    toldUnsaved_ = true;
    retryAt_ = std::chrono::steady_clock::now() + options_.retry;
    queued = QueuedTests();
  }
  why.push_back({Notice::Kind::Unsaved, {}, {}, static_cast<std::int64_t>(queued)});
  Report(std::move(why));
}

void HistoryWriter::Report(std::vector<Notice> notices) {
  {
    std::lock_guard lock(mutex_);
    if (!reports_.empty() && reports_.back().second == notices) {
      return;
    }
    const std::uint64_t sequence = reports_.empty() ? 1 : reports_.back().first + 1;
    reports_.emplace_back(sequence, std::move(notices));
  }
  if (onReport_) {
    onReport_();
  }
}

}  // namespace vardoke::history
