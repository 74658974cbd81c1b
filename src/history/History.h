#pragma once
// The trainee's progress: every scored test, kept in an SQLite database.
//
// 1. One file per user, $XDG_DATA_HOME/vardoke2/history.sqlite (~/.local/share when the variable
//    is unset or not absolute).
// 2. The schema carries its version in user_version; Open migrates an older file step by step,
//    each step in its own transaction, and leaves a file of a newer version unchanged (it can
//    be read, not written).
// 3. The journal is a write-ahead log, so that a reader never blocks the writer; each test is
//    one transaction, so a crash or a full disk loses at most the test being written.
// 4. Two programs at once wait for each other's transactions (a busy wait, cut short when the
//    caller cancels it) instead of failing.
// 5. Only a file that SQLite finds malformed or not a database is damaged. What can still be
//    read from it is copied, table by table and row by row, into a fresh file, and the damaged
//    one is renamed aside with the time in its name; Open says so in its message. A full disk,
//    a lock held by another program, a folder or file that cannot be written and an I/O error
//    leave the file as it is: Open and the writes report them, and a later try can succeed.
// 6. A write-ahead log beside the file is used only when it belongs to it: when the file alone
//    reads well but not with the log, or holds tests the log would hide, the log (with its
//    index) is renamed aside before anything can fold it into the file.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace vardoke::history {

inline constexpr int kSchemaVersion = 8;

// Something the user is told about the history: what happened, and to which file.
struct Notice {
  enum class Kind {
    CannotCreateFolder,     // path: the folder; detail: the system's words
    CannotOpen,             // path: the file
    SetAside,               // path: the damaged file; detail: the name it was given
    CannotStartAfresh,      // after SetAside
    NewerVersion,           // path: the file, shown but not written
    NotSavedDatabaseError,  // detail: the database's words (none: out of memory)
    DatabaseError,          // detail: as above
    FolderReadOnly,         // path: the folder
    FileReadOnly,           // path: the file
    Salvaged,               // path: the damaged file; detail: its new name; count: results kept
    ForeignJournal,         // path: the log set aside; detail: the name it was given
    Busy,                   // path: the file, held by another program
    DiskFull,               // path: the file
    Unsaved,                // count: the results kept in memory until they can be written
    StoredLater,            // count: the results written once it could be done again
  };
  Kind kind;
  std::string path;
  std::string detail;
  std::int64_t count = 0;

  bool operator==(const Notice&) const = default;
};

// The sentences of the notices, Russian unless a program passes its own; %1 stands for the path,
// %2 for the detail, %3 for the count.
struct NoticeTexts {
  std::string cannotCreateFolder = "История приёма не сохраняется: нельзя создать папку %1 (%2).";
  std::string cannotOpen = "История приёма не сохраняется: нельзя открыть %1.";
  std::string setAside = "Файл истории %1 повреждён. Он сохранён как %2, начата новая история.";
  std::string cannotStartAfresh = "История приёма не сохраняется: нельзя создать новый файл.";
  std::string newerVersion =
      "История %1 записана более новой версией программы: она показывается, но новые "
      "результаты в неё не записываются.";
  std::string notSavedDatabaseError = "История приёма не сохраняется: Ошибка базы истории: %2";
  std::string databaseError = "Ошибка базы истории: %2";
  std::string folderReadOnly = "История приёма не сохраняется: папка %1 недоступна для записи.";
  std::string fileReadOnly = "История приёма не сохраняется: файл %1 только для чтения.";
  std::string outOfMemory = "нет памяти";  // the detail of a database error without one
  std::string salvaged =
      "Файл истории %1 повреждён. Он сохранён как %2; в новую историю перенесено результатов, "
      "которые в нём ещё читались: %3.";
  std::string foreignJournal =
      "Журнал %1 не относится к файлу истории: он отложен как %2, история открыта без него.";
  std::string busy = "История приёма %1 занята другой программой.";
  std::string diskFull = "На диске нет места для истории приёма %1.";
  std::string unsaved =
      "Не записано результатов: %3. Они хранятся в памяти и будут записаны, как только это "
      "станет возможно.";
  std::string storedLater =
      "История приёма снова записывается: записано отложенных результатов: %3.";

  // Every text, for a caller that replaces them all alike.
  static constexpr std::array kAll = {
      &NoticeTexts::cannotCreateFolder,
      &NoticeTexts::cannotOpen,
      &NoticeTexts::setAside,
      &NoticeTexts::cannotStartAfresh,
      &NoticeTexts::newerVersion,
      &NoticeTexts::notSavedDatabaseError,
      &NoticeTexts::databaseError,
      &NoticeTexts::folderReadOnly,
      &NoticeTexts::fileReadOnly,
      &NoticeTexts::outOfMemory,
      &NoticeTexts::salvaged,
      &NoticeTexts::foreignJournal,
      &NoticeTexts::busy,
      &NoticeTexts::diskFull,
      &NoticeTexts::unsaved,
      &NoticeTexts::storedLater,
  };
};

// The notice as a sentence; several, one after the other with a space between.
std::string Describe(const Notice& notice, const NoticeTexts& texts = NoticeTexts());
std::string Describe(const std::vector<Notice>& notices, const NoticeTexts& texts = NoticeTexts());

// An error of the database; what() is its notice in Russian.
class HistoryError : public std::runtime_error {
 public:
  // `code`: SQLite's extended result code, 0 for an error of our own.
  explicit HistoryError(Notice notice, int code = 0);
  const Notice& notice() const { return notice_; }
  int code() const { return code_; }
  // SQLite found the file malformed or not a database: the only errors that make it damaged.
  bool Damaged() const;

 private:
  Notice notice_;
  int code_;
};

// How often one character was sent and copied wrong in one test (or over a period).
struct CharacterCount {
  std::string character;  // UTF-8
  int sent = 0;
  int wrong = 0;
  double ErrorRate() const { return sent > 0 ? static_cast<double>(wrong) / sent : 0.0; }
};

// One word, call or field of an exercise's test, right or wrong as copied.
struct ItemResult {
  std::string item;    // "word", "call", or the field's name ("name", "qth"...)
  int station = 0;     // of a field: 1 called CQ (or ran the contest), 2 answered; else 0
  std::string sent;    // UTF-8; empty for a word or call typed of extra characters alone
  std::string copied;  // UTF-8, what was typed in its place
  bool right = false;

  bool operator==(const ItemResult&) const = default;
};

struct TestRecord {
  std::int64_t id = 0;         // given by Add
  std::int64_t startedAt = 0;  // [s] since 1970-01-01 UTC
  // "digits", "latin", "russian", "file", a course's own name, or an exercise's ("words",
  // "callsigns", "qso", "exchange")
  std::string testType;
  int groupCount = 0;
  int speedWpm = 0;
  int spacing = 0;
  int pitchHz = 0;
  std::optional<std::string> course;  // course and lesson, e.g. "koch lcwo 5"; none for a test
  std::string sentText;               // UTF-8, the part scored
  std::string copyText;               // UTF-8, as typed
  int sentCharacters = 0;
  int correct = 0;
  int substituted = 0;
  int missed = 0;
  int extra = 0;
  double accuracyPercent = 0.0;
  double effectiveWpm = 0.0;
  std::vector<CharacterCount> characters;
  std::vector<ItemResult> items;  // an exercise's words, calls or fields, in the order sent
  // The band the test was heard through (channel/BandText.h; empty: a band with every part off)
  // and the seed of its noise and fist; none for a clean test.
  std::optional<std::string> band;
  std::optional<std::uint64_t> bandSeed;
  // The band's signal-to-noise ratio in 500 Hz [dB]; none without a band or with its noise off.
  std::optional<double> snrDb;
  // The SNR was set by the adaptive run (a step of the staircase), not by the trainee.
  bool staircase = false;
};

// What was heard at one signal-to-noise ratio (CopyThreshold says how it is grouped): the scored
// tests, the callsign runs' calls and the drill's answers, each source apart.
struct SnrAccuracy {
  int snrDb = 0;  // the even whole number of dB the SNRs round to
  int tests = 0;
  double meanAccuracyPercent = 0;  // of the tests; 0 without one
  int calls = 0;
  double callsRightPercent = 0;  // the calls copied without an error; 0 without a call
  int answers = 0;
  double answersRightPercent = 0;  // the drill's right answers; 0 without an answer
  bool operator==(const SnrAccuracy&) const = default;
};

// The copy threshold: the lowest SNR at which the trainee copies at kThresholdAccuracy or
// better. The tests are grouped by their SNR rounded to the nearest even dB (-10, -8, ... +30),
// and the threshold is the lowest group of at least kThresholdTests tests whose mean accuracy is
// at least kThresholdAccuracy percent; none when no group qualifies.
inline constexpr int kSnrGroupDb = 2;
inline constexpr int kThresholdTests = 3;
inline constexpr double kThresholdAccuracy = 90;
std::optional<int> CopyThreshold(const std::vector<SnrAccuracy>& bySnr);

// One test as the statistics list it: its figures without its texts and characters.
struct TestSummary {
  std::int64_t startedAt = 0;  // [s] since 1970-01-01 UTC
  std::string testType;
  std::optional<std::string> course;
  int groupCount = 0;
  int speedWpm = 0;
  int sentCharacters = 0;
  int errors = 0;  // substituted, missed and extra
  double accuracyPercent = 0.0;
  std::string sentStart;  // UTF-8: a file test's first characters sent; empty for other tests
};

// The mean accuracy of the tests within one stretch of time.
struct AccuracyPoint {
  std::int64_t at = 0;  // [s] since 1970-01-01 UTC: the mean start of the stretch's tests
  double accuracyPercent = 0.0;
  int tests = 0;
};

// Accuracy over `tests` (oldest first) in at most `points` points: each test its own point
// while there are no more tests than that, else the span from the first test to the last cut
// into `points` equal stretches and each stretch with tests one point.
std::vector<AccuracyPoint> AccuracyOverTime(const std::vector<TestSummary>& tests, int points);

// One answer of the instant-recognition drill.
struct ReactionAnswer {
  std::int64_t answeredAt = 0;  // [ms] since 1970-01-01 UTC
  std::string character;        // UTF-8, the character played
  std::string pressed;          // UTF-8, the character of the key; empty when none came in time
  // A key before the character was heard (reaction/Drill.h, rule 6) is not right and has no
  // reaction time: the right key so is told by `pressed` equal to `character`.
  bool right = false;
  std::optional<int> reactionMs;  // from the moment the character was heard; none without a key
  int speedWpm = 0;
  // The band the drill was heard through, its seed and SNR, as a test's (TestRecord); none for
  // a clean drill. Every answer of one drill carries the drill's.
  std::optional<std::string> band = std::nullopt;
  std::optional<std::uint64_t> bandSeed = std::nullopt;
  std::optional<double> snrDb = std::nullopt;

  bool operator==(const ReactionAnswer&) const = default;
};

// One character's answers over a period.
struct ReactionTotals {
  std::string character;  // UTF-8
  int answers = 0;
  int wrong = 0;                // wrong keys and no key in time
  std::optional<int> medianMs;  // of the right answers; none without one
  double ErrorRate() const { return answers > 0 ? static_cast<double>(wrong) / answers : 0.0; }
};

// One character's answers on one local calendar day.
struct ReactionDay {
  std::string character;  // UTF-8
  std::int64_t day = 0;   // [s since 1970] the local midnight that begins the day
  int answers = 0;
  int wrong = 0;
  std::optional<int> medianMs;  // of the right answers; none without one
  double ErrorRate() const { return answers > 0 ? static_cast<double>(wrong) / answers : 0.0; }
  bool operator==(const ReactionDay&) const = default;
};

// One run of calls copied one at a time (exercises/CallsignRun.h).
struct CallRecord {
  std::string call;    // UTF-8, as sent
  std::string copied;  // UTF-8, as entered
  int speedWpm = 0;
  int repeats = 0;
  int errors = 0;
  int points = 0;
};
struct CallsignRunRecord {
  std::int64_t id = 0;         // given by AddCallsignRun
  std::int64_t startedAt = 0;  // [s] since 1970-01-01 UTC
  std::uint64_t seed = 0;
  int startWpm = 0;
  int topWpm = 0;
  int score = 0;
  int pitchHz = 0;
  // The band the run was heard through, its seed and SNR, as a test's (TestRecord); none for a
  // clean run.
  std::optional<std::string> band = std::nullopt;
  std::optional<std::uint64_t> bandSeed = std::nullopt;
  std::optional<double> snrDb = std::nullopt;
  std::vector<CallRecord> calls;  // in the order sent
};

// How long to wait for another program's lock, and how to cut the wait short.
struct LockWaiting {
  std::chrono::milliseconds longest{10000};
  const std::atomic<bool>* cancel = nullptr;  // when set, a wait gives up at once
  std::function<void()> began;                // called when a wait for a lock begins
};

class History {
 public:
  // $XDG_DATA_HOME/vardoke2/history.sqlite, or under ~/.local/share (platform/XdgPaths.h);
  // empty when there is no home folder.
  static std::string DefaultPath();

  using Waiting = LockWaiting;

  struct Opened {
    std::unique_ptr<History> history;  // null when no database could be opened
    std::vector<Notice> notices;       // for the user; none when all went well
    std::string message;               // the notices in Russian; empty when all went well
  };
  // Opens or creates the database at `path` (and its folder), migrating, salvaging or setting
  // aside an old file as described above. A file that can be read but not written right now
  // is opened read-only, with a notice saying why. Never throws.
  static Opened Open(const std::string& path, Waiting waiting = {});
  // Opens an existing file for reading only: never creates, migrates, repairs or folds a log
  // into it. Null, with a notice when something is wrong, when it cannot be read. Never throws.
  static Opened OpenToRead(const std::string& path, Waiting waiting = {});

  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // Stores one test in one transaction and returns its id. Throws HistoryError.
  std::int64_t Add(const TestRecord& record);
  // Replaces a stored test (the same test checked again), in one transaction.
  void Replace(std::int64_t id, const TestRecord& record);

  // Stores one callsign run with its calls in one transaction and returns its id. Throws
  // HistoryError.
  std::int64_t AddCallsignRun(const CallsignRunRecord& run);
  // The runs started at or after `from`, oldest first, with their calls.
  std::vector<CallsignRunRecord> CallsignRunsSince(std::int64_t from) const;

  // The tests started at or after `from` [s since 1970], oldest first, with their characters.
  std::vector<TestRecord> TestsSince(std::int64_t from) const;
  // Per character over the tests since `from`: worst error rate first (ties: more sent first).
  // With `testType`, over that type's tests only.
  std::vector<CharacterCount> CharacterTotalsSince(std::int64_t from,
                                                   std::string_view testType = {}) const;
  // The tests since `from`, oldest first, as the statistics list them; a file test with its
  // first `sentStartCharacters` characters sent.
  std::vector<TestSummary> TestSummariesSince(std::int64_t from,
                                              int sentStartCharacters = 24) const;
  // The tests, the runs' calls and the drill's answers since `from` with an SNR, grouped as
  // CopyThreshold says, the lowest SNR first. The threshold is the tests' alone: a group with
  // calls or answers and no test has none.
  std::vector<SnrAccuracy> AccuracyBySnrSince(std::int64_t from) const;

  // Stores one answer of the drill; its cost does not grow with the history.
  std::int64_t AddAnswer(const ReactionAnswer& answer);
  // The answers given at or after `from` [s since 1970], oldest first.
  std::vector<ReactionAnswer> AnswersSince(std::int64_t from) const;
  // Per character over the answers since `from`: worst error rate first, then the slower median.
  std::vector<ReactionTotals> ReactionTotalsSince(std::int64_t from) const;
  // Per character and local day over the answers since `from`: by character (byte order), each
  // character's days oldest first. How a character's reaction and errors move from day to day.
  std::vector<ReactionDay> ReactionDaysSince(std::int64_t from) const;

  int SchemaVersion() const;
  bool ReadOnly() const { return readOnly_; }
  // Read-only because the file is of a newer version: no later try can write it.
  bool NewerVersion() const { return newerVersion_; }
  const std::string& Path() const { return path_; }

  struct Connection;  // the SQLite connection with its busy wait

 private:
  History(std::unique_ptr<Connection> connection, std::string path, bool readOnly);
  std::int64_t Write(std::int64_t id, const TestRecord& record);

  std::unique_ptr<Connection> connection_;
  sqlite3* db_;
  std::string path_;
  bool readOnly_;
  bool newerVersion_ = false;
};

}  // namespace vardoke::history
