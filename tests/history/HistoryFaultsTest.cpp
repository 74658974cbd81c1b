// The history's faults, each on disk: a full disk (a small tmpfs), a lock held by another
// program in exclusive mode, a write transaction held by another program, a read-only folder,
// one damaged page and a foreign log. For each: the file is kept or salvaged, the user is told
// why, handing a test in never waits, and the test is stored once the cause is gone.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "history/History.h"
#include "history/HistoryWriter.h"
#include "support/ConfigHome.h"

namespace vardoke::history {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Kind = Notice::Kind;

// Longer than any of these waits; the window must answer well within 1.5 s throughout.
constexpr auto kPatience = 8s;
constexpr double kAnswerMs = 1500.0;

TestRecord Record(std::int64_t startedAt) {
  TestRecord r;
  r.startedAt = startedAt;
  r.testType = "digits";
  r.groupCount = 10;
  r.speedWpm = 20;
  r.sentText = "66666 12345";
  r.copyText = "68686 12345";
  r.sentCharacters = 10;
  r.correct = 8;
  r.substituted = 2;
  r.accuracyPercent = 80.0;
  for (const char* c : {"6", "1", "2", "3", "4", "5", "8", "A", "B", "C"}) {
    r.characters.push_back(CharacterCount{c, 5, 1});
  }
  return r;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The band of the tests of odd start: heard at -4.5 dB, a seed of all 64 bits.
void PutOnTheBand(TestRecord& r) {
  r.band = "snr=-4.5 filter=500";
  r.bandSeed = 0x8000000000000000ULL + static_cast<std::uint64_t>(r.startedAt);
  r.snrDb = -4.5;
  r.staircase = true;
}

// A history of `count` tests, started at 1 ... count (the odd ones heard through the band),
// folded into its file and closed.
void MakeHistory(const std::string& path, int count) {
  History::Opened opened = History::Open(path);
  ASSERT_NE(opened.history, nullptr) << opened.message;
  for (int i = 1; i <= count; ++i) {
    TestRecord r = Record(i);
    if (i % 2 == 1) {
      PutOnTheBand(r);
    }
    opened.history->Add(r);
  }
}

std::size_t StoredTests(const std::string& path) {
  History::Opened opened = History::OpenToRead(path);
  return opened.history ? opened.history->TestsSince(0).size() : 0;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool Has(const std::vector<Notice>& notices, Kind kind) {
  return std::any_of(notices.begin(), notices.end(),
                     [kind](const Notice& n) { return n.kind == kind; });
}

// A writer as the program drives it: each call timed against the window's patience.
class Trainer {
 public:
  explicit Trainer(const std::string& path) : writer_(path, {10000ms, 100ms}) {}

  // Hands in a test as a check does, waiting for the writer at most as the program does.
  void Check(std::int64_t startedAt) {
    const auto begun = Clock::now();
    writer_.Add(Record(startedAt));
    writer_.WaitSettled(250ms);
    const auto took = Clock::now() - begun;
    longest_ = std::max(longest_, took);
    Collect();
  }
  // Waits until a notice of `kind` has been said; false after kPatience.
  bool WaitFor(Kind kind) {
    for (const auto until = Clock::now() + kPatience; Clock::now() < until;) {
      if (Has(Collect(), kind)) {
        return true;
      }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  const std::vector<Notice>& Told() const { return told_; }
  std::string ToldText() const { return Describe(told_); }
  double LongestMs() const { return std::chrono::duration<double, std::milli>(longest_).count(); }
  HistoryWriter& Writer() { return writer_; }

 private:
  const std::vector<Notice>& Collect() {
    for (Notice& n : writer_.ReportsAfter(&seen_)) {
      told_.push_back(std::move(n));
    }
    return told_;
  }
  HistoryWriter writer_;
  std::uint64_t seen_ = 0;
  std::vector<Notice> told_;
  Clock::duration longest_{};
};

// Another program holding the file: a child that runs `sql` on its own connection and keeps
// it open until released.
class OtherProgram {
 public:
  OtherProgram(const std::string& path, const char* sql) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) {
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      sqlite3* db = nullptr;
      char ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK
                    ? '1'
                    : '0';
      (void)!write(ready[1], &ok, 1);
      char byte;
      (void)!read(release[0], &byte, 1);
      _exit(0);  // without a commit: what it held is rolled back
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char ok = '0';
    holding_ = read(ready[0], &ok, 1) == 1 && ok == '1';
    close(ready[0]);
  }
  ~OtherProgram() { Release(); }
  bool Holding() const { return holding_; }
  void Release() {
    if (pid_ > 0) {
      close(release_);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool holding_ = false;
};

class HistoryFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vardoke-faults-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    folder_ = dir_ / "vardoke2";
    path_ = (folder_ / "history.sqlite").string();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder_, fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
  fs::path folder_;
  std::string path_;
};

TEST_F(HistoryFaultsTest, ALockOfAnotherProgramKeepsTheFileAndTheTestIsStoredWhenItGoes) {
  const struct {
    const char* name;
    const char* sql;
  } kLocks[] = {
      {"exclusive mode", "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;"},
      {"a write transaction", "BEGIN IMMEDIATE; UPDATE tests SET copy_text = 'x' WHERE id = 1;"},
  };
  for (const auto& lock : kLocks) {
    SCOPED_TRACE(lock.name);
    fs::remove_all(folder_);
    MakeHistory(path_, 50);
    const std::vector<std::string> before = NamesIn(folder_);
    OtherProgram other(path_, lock.sql);
    ASSERT_TRUE(other.Holding());
    Clock::time_point released;
    {
      Trainer trainer(path_);
      trainer.Check(1000);
      EXPECT_TRUE(trainer.WaitFor(Kind::Busy)) << trainer.ToldText();
      EXPECT_TRUE(Has(trainer.Told(), Kind::Unsaved));
      EXPECT_NE(trainer.ToldText().find("занята другой программой"), std::string::npos);
      EXPECT_FALSE(Has(trainer.Told(), Kind::SetAside) || Has(trainer.Told(), Kind::Salvaged));
      // Checked again while held: the same test, still waiting.
      trainer.Writer().Replace(1, Record(1000));
      std::this_thread::sleep_for(300ms);
      EXPECT_EQ(trainer.Writer().Unsaved(), 1u);
      other.Release();
      released = Clock::now();
      ASSERT_TRUE(trainer.WaitFor(Kind::StoredLater)) << trainer.ToldText();
      const double afterRelease =
          std::chrono::duration<double, std::milli>(Clock::now() - released).count();
      EXPECT_LT(afterRelease, kAnswerMs);
      EXPECT_LT(trainer.LongestMs(), kAnswerMs);
      std::printf("[figures] %s: check took %.0f ms, stored %.0f ms after the lock went\n",
                  lock.name, trainer.LongestMs(), afterRelease);
    }
    EXPECT_EQ(NamesIn(folder_), before);
    EXPECT_EQ(StoredTests(path_), 51u);
  }
}

// The folder is made read-only with the history in it, as a user's data on a read-only mount.
TEST_F(HistoryFaultsTest, AReadOnlyFolderKeepsTheFileAndTheTestIsStoredWhenItIsWritable) {
  MakeHistory(path_, 50);
  const std::string before = ReadAll(path_);
  const std::string failure = test::RunWithoutRoot(dir_.string(), [&]() -> std::string {
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(folder_.c_str(), W_OK) == 0) {
      return "the folder is still writable";
    }
    std::ostringstream problems;
    {
      Trainer trainer(path_);
      trainer.Check(1000);  // Open here threw a filesystem error before
      if (!trainer.WaitFor(Kind::Unsaved) || !Has(trainer.Told(), Kind::FolderReadOnly)) {
        problems << "told: '" << trainer.ToldText() << "'; ";
      }
      if (StoredTests(path_) != 50) {
        problems << "the earlier tests cannot be read; ";
      }
      if (ReadAll(path_) != before ||
          NamesIn(folder_) != std::vector<std::string>{"history.sqlite"}) {
        problems << "the file was touched; ";
      }
      fs::permissions(folder_, fs::perms::owner_all);
      if (!trainer.WaitFor(Kind::StoredLater)) {
        problems << "not stored once writable: '" << trainer.ToldText() << "'; ";
      }
      if (trainer.LongestMs() > kAnswerMs) {
        problems << "a check took " << trainer.LongestMs() << " ms; ";
      }
      std::printf("[figures] read-only folder: check took %.0f ms, told '%s'\n",
                  trainer.LongestMs(), trainer.ToldText().c_str());
      std::fflush(stdout);
    }
    if (StoredTests(path_) != 51) {
      problems << StoredTests(path_) << " tests stored; ";
    }
    return problems.str();
  });
  EXPECT_EQ(failure, "");
}

// Gives the calling process mounts of its own: as root, or else as root of a user namespace of
// its own where the system allows one.
bool PrivateMounts() {
  if (unshare(CLONE_NEWNS) == 0) {
    return true;
  }
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    return false;
  }
  auto put = [](const char* file, const std::string& text) {
    std::ofstream out(file);
    return static_cast<bool>(out << text << std::flush);
  };
  return put("/proc/self/setgroups", "deny") &&
         put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

// Runs `body` in a child with a tmpfs of `bytes` at `at`, in a mount namespace of its own so
// that the mount goes with it. Empty when it passed, else what went wrong; nullopt when no
// tmpfs can be had here.
std::optional<std::string> WithSmallDisk(const fs::path& at, std::size_t bytes,
                                         const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) {
    return "pipe failed";
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string size = "size=" + std::to_string(bytes);
    std::string message = "\x01";  // no tmpfs
    if (PrivateMounts() && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        mount("tmpfs", at.c_str(), "tmpfs", 0, size.c_str()) == 0) {
      try {
        message = body();
      } catch (const std::exception& e) {
        message = std::string("threw: ") + e.what();
      }
    }
    (void)!write(fds[1], message.data(), message.size());
    std::fflush(stdout);
    _exit(0);
  }
  close(fds[1]);
  std::string message;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) {
    message.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (message == "\x01") {
    return std::nullopt;
  }
  if (!WIFEXITED(status)) {
    message += " (the child died)";
  }
  return message;
}

TEST_F(HistoryFaultsTest, AFullDiskKeepsTheFileAndTheTestIsStoredWhenThereIsRoom) {
  fs::create_directories(folder_);
  const std::optional<std::string> failure = WithSmallDisk(folder_, 8 << 20, [&] {
    std::ostringstream problems;
    MakeHistory(path_, 50);
    const std::string before = ReadAll(path_);
    // Everything else the disk holds.
    {
      std::ofstream filler(folder_ / "filler", std::ios::binary);
      const std::string block(4096, 'f');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
    }
    {
      Trainer trainer(path_);
      trainer.Check(1000);
      if (!trainer.WaitFor(Kind::Unsaved) || !Has(trainer.Told(), Kind::DiskFull)) {
        problems << "told: '" << trainer.ToldText() << "'; ";
      }
      if (Has(trainer.Told(), Kind::FileReadOnly) || Has(trainer.Told(), Kind::SetAside)) {
        problems << "told what is not so: '" << trainer.ToldText() << "'; ";
      }
      std::error_code ignored;
      for (const std::string& name : NamesIn(folder_)) {
        if (name.find("corrupt") != std::string::npos) {
          problems << "set aside as " << name << "; ";
        }
      }
      if (ReadAll(path_) != before || StoredTests(path_) != 50) {
        problems << "the file was changed; ";
      }
      trainer.Check(1001);  // a second test waits with the first
      fs::remove(folder_ / "filler", ignored);
      if (!trainer.WaitFor(Kind::StoredLater)) {
        problems << "not stored once there was room: '" << trainer.ToldText() << "'; ";
      }
      if (trainer.LongestMs() > kAnswerMs) {
        problems << "a check took " << trainer.LongestMs() << " ms; ";
      }
      std::printf("[figures] full disk: check took %.0f ms, told '%s'\n", trainer.LongestMs(),
                  trainer.ToldText().c_str());
    }
    if (StoredTests(path_) != 52) {
      problems << StoredTests(path_) << " tests stored; ";
    }
    return problems.str();
  });
  if (!failure) {
    GTEST_SKIP() << "no tmpfs can be mounted here: neither root nor a user namespace may make a "
                    "mount namespace";
  }
  EXPECT_EQ(*failure, "");
}

// Of a file of 400 tests, one page of the tests' table is overwritten at its start by 100
// bytes: the rest is copied into a fresh file, the damaged one kept byte for byte.
TEST_F(HistoryFaultsTest, ADamagedPageLosesOnlyTheTestsOnIt) {
  MakeHistory(path_, 400);
  std::int64_t page = 0;
  std::int64_t pageSize = 0;
  std::int64_t onPage = 0;  // the tests on that page
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* leaf = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db,
                           "SELECT pageno, pgsize, ncell FROM dbstat WHERE name = 'tests' AND "
                           "pagetype = 'leaf' ORDER BY pageno",
                           -1, &leaf, nullptr),
        SQLITE_OK);
    std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> leaves;
    while (sqlite3_step(leaf) == SQLITE_ROW) {
      leaves.emplace_back(sqlite3_column_int64(leaf, 0), sqlite3_column_int64(leaf, 1),
                          sqlite3_column_int64(leaf, 2));
    }
    sqlite3_finalize(leaf);
    sqlite3_close(db);
    ASSERT_GT(leaves.size(), 4u);
    std::tie(page, pageSize, onPage) = leaves[leaves.size() / 2];
  }
  {
    std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp((page - 1) * pageSize);
    const std::string garbage(100, '\xA5');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  const std::string damaged = ReadAll(path_);
  {
    Trainer trainer(path_);
    trainer.Check(1000);
    ASSERT_TRUE(trainer.WaitFor(Kind::Salvaged)) << trainer.ToldText();
    const Notice& salvaged =
        *std::find_if(trainer.Told().begin(), trainer.Told().end(),
                      [](const Notice& n) { return n.kind == Kind::Salvaged; });
    EXPECT_EQ(salvaged.count, 400 - onPage);
    EXPECT_EQ(ReadAll(salvaged.detail), damaged);
    EXPECT_NE(trainer.ToldText().find("повреждён"), std::string::npos);
    EXPECT_NE(trainer.ToldText().find(salvaged.detail), std::string::npos);
    EXPECT_TRUE(trainer.Writer().WaitSettled(kPatience));
    EXPECT_EQ(trainer.Writer().Unsaved(), 0u);
    EXPECT_LT(trainer.LongestMs(), kAnswerMs);
    std::printf(
        "[figures] damaged page %lld (%lld tests): %lld of 400 tests salvaged, check "
        "took %.0f ms\n",
        static_cast<long long>(page), static_cast<long long>(onPage),
        static_cast<long long>(salvaged.count), trainer.LongestMs());
    History::Opened opened = History::Open(path_);
    ASSERT_NE(opened.history, nullptr);
    EXPECT_EQ(opened.message, "");
    const std::vector<TestRecord> tests = opened.history->TestsSince(0);
    EXPECT_EQ(static_cast<std::int64_t>(tests.size()), salvaged.count + 1);
    // Each kept with all its characters, unless a page of characters was hit instead, and with
    // its band.
    std::int64_t whole = 0;
    for (const TestRecord& t : tests) {
      whole += t.characters.size() == 10 && t.copyText == "68686 12345" ? 1 : 0;
      TestRecord expected = Record(t.startedAt);
      if (t.startedAt % 2 == 1 && t.startedAt <= 400) {
        PutOnTheBand(expected);
      }
      EXPECT_EQ(std::tie(t.band, t.bandSeed, t.snrDb, t.staircase),
                std::tie(expected.band, expected.bandSeed, expected.snrDb, expected.staircase))
          << t.startedAt;
    }
    EXPECT_EQ(whole, salvaged.count + 1);
  }
}

// The leaf pages of `table` in the file: page number, page size and the rows on it.
std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> LeafPages(const std::string& path,
                                                                            const char* table) {
  std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> leaves;
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* leaf = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT pageno, pgsize, ncell FROM dbstat WHERE name = ?1 AND "
                           "pagetype = 'leaf' ORDER BY pageno",
                           -1, &leaf, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(leaf, 1, table, -1, SQLITE_STATIC);
      while (sqlite3_step(leaf) == SQLITE_ROW) {
        leaves.emplace_back(sqlite3_column_int64(leaf, 0), sqlite3_column_int64(leaf, 1),
                            sqlite3_column_int64(leaf, 2));
      }
    }
    sqlite3_finalize(leaf);
  }
  sqlite3_close(db);
  return leaves;
}

// Of a file of 400 tests of an exercise (3 items each), 60 callsign runs (10 calls each) and
// 1000 drill answers, the middle leaf page of the tests, of the runs' calls and of the answers
// is overwritten at its start: every other row of every table is copied, the items with their
// tests, and each row as it was.
TEST_F(HistoryFaultsTest, ADamagedFileKeepsTheRowsOfEveryTableOnItsUndamagedPages) {
  auto record = [](std::int64_t i) {
    TestRecord r = Record(i);
    r.testType = "qso";
    for (int k = 0; k < 3; ++k) {
      r.items.push_back(ItemResult{"name", 1 + k % 2, "IVAN" + std::to_string(i),
                                   k == 1 ? "IVEN" : "IVAN" + std::to_string(i), k != 1});
    }
    return r;
  };
  auto run = [](std::int64_t i) {
    CallsignRunRecord r;
    r.startedAt = 10000 + i;
    r.seed = 0xF000000000000000ULL + static_cast<std::uint64_t>(i);
    r.startWpm = 20;
    r.topWpm = 30;
    r.score = static_cast<int>(i) * 7;
    r.pitchHz = 600;
    if (i % 2 == 1) {  // heard through the band
      r.band = "snr=" + std::to_string(i % 20 - 5) + " filter=500";
      r.bandSeed = r.seed + 1;
      r.snrDb = i % 20 - 5;
    }
    for (int k = 0; k < 10; ++k) {
      const std::string call = "R" + std::to_string(i) + "A" + std::to_string(k);
      r.calls.push_back(CallRecord{call, k % 3 == 0 ? "R0XX" : call, 20 + k, k % 2, k % 3, k});
    }
    return r;
  };
  auto answer = [](std::int64_t i) {
    ReactionAnswer a;
    a.answeredAt = 1000000 + i;
    a.character = std::string(1, static_cast<char>('A' + i % 26));
    a.pressed = i % 5 == 0 ? "" : a.character;
    a.right = i % 5 != 0;
    if (a.right) {
      a.reactionMs = 300 + static_cast<int>(i % 200);
    }
    a.speedWpm = 25;
    if (i % 3 == 0) {  // heard through the band
      a.band = "snr=-2.5 filter=300 qrn=2:6";
      a.bandSeed = 0xF000000000000000ULL + static_cast<std::uint64_t>(i / 100);
      a.snrDb = -2.5;
    }
    return a;
  };
  for (const int testCount : {400, 0}) {
    SCOPED_TRACE(testCount);
    fs::remove_all(folder_);
    {
      History::Opened opened = History::Open(path_);
      ASSERT_NE(opened.history, nullptr) << opened.message;
      for (int i = 1; i <= testCount; ++i) {
        opened.history->Add(record(i));
      }
      for (int i = 1; i <= 60; ++i) {
        opened.history->AddCallsignRun(run(i));
      }
      for (int i = 1; i <= 1000; ++i) {
        opened.history->AddAnswer(answer(i));
      }
    }
    std::int64_t lost[3] = {};
    const char* damagedTables[3] = {"tests", "callsign_run_calls", "reactions"};
    for (int t = testCount > 0 ? 0 : 1; t < 3; ++t) {
      const auto leaves = LeafPages(path_, damagedTables[t]);
      ASSERT_GE(leaves.size(), 3u) << damagedTables[t];
      const auto [page, pageSize, onPage] = leaves[leaves.size() / 2];
      lost[t] = onPage;
      std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
      file.seekp((page - 1) * pageSize);
      const std::string garbage(100, '\xA5');
      file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    {
      History::Opened opened = History::Open(path_);
      ASSERT_NE(opened.history, nullptr) << opened.message;
      const auto salvaged = std::find_if(opened.notices.begin(), opened.notices.end(),
                                         [](const Notice& n) { return n.kind == Kind::Salvaged; });
      ASSERT_NE(salvaged, opened.notices.end()) << opened.message;
      EXPECT_EQ(salvaged->count, testCount - lost[0] + 60 + 1000 - lost[2]);
    }
    History::Opened opened = History::Open(path_);
    ASSERT_NE(opened.history, nullptr);
    EXPECT_EQ(opened.message, "");

    const std::vector<TestRecord> tests = opened.history->TestsSince(0);
    EXPECT_EQ(static_cast<std::int64_t>(tests.size()), testCount - lost[0]);
    for (const TestRecord& t : tests) {
      EXPECT_EQ(t.items, record(t.startedAt).items) << t.startedAt;
      EXPECT_EQ(t.characters.size(), 10u) << t.startedAt;
    }
    // The counts by day come from the characters kept, each once.
    const std::vector<CharacterCount> totals = opened.history->CharacterTotalsSince(0);
    EXPECT_EQ(totals.size(), tests.empty() ? 0u : 10u);
    for (const CharacterCount& c : totals) {
      EXPECT_EQ(std::tie(c.sent, c.wrong),
                std::make_tuple(5 * static_cast<int>(tests.size()), static_cast<int>(tests.size())))
          << c.character;
    }

    const std::vector<CallsignRunRecord> runs = opened.history->CallsignRunsSince(0);
    EXPECT_EQ(runs.size(), 60u);
    std::int64_t calls = 0;
    for (const CallsignRunRecord& r : runs) {
      const CallsignRunRecord expected = run(r.startedAt - 10000);
      EXPECT_EQ(
          std::tie(r.seed, r.startWpm, r.topWpm, r.score, r.pitchHz, r.band, r.bandSeed, r.snrDb),
          std::tie(expected.seed, expected.startWpm, expected.topWpm, expected.score,
                   expected.pitchHz, expected.band, expected.bandSeed, expected.snrDb))
          << r.startedAt;
      for (const CallRecord& c : r.calls) {
        const bool sent = std::any_of(expected.calls.begin(), expected.calls.end(), [&c](auto& e) {
          return std::tie(e.call, e.copied, e.speedWpm, e.repeats, e.errors, e.points) ==
                 std::tie(c.call, c.copied, c.speedWpm, c.repeats, c.errors, c.points);
        });
        EXPECT_TRUE(sent) << r.startedAt << " " << c.call;
        ++calls;
      }
    }
    EXPECT_EQ(calls, 600 - lost[1]);

    const std::vector<ReactionAnswer> answers = opened.history->AnswersSince(0);
    EXPECT_EQ(static_cast<std::int64_t>(answers.size()), 1000 - lost[2]);
    for (const ReactionAnswer& a : answers) {
      EXPECT_EQ(a, answer(a.answeredAt - 1000000)) << a.answeredAt;
    }
  }
}

// Beside a file of 400 tests, the log and index of another file: a fresh one, all in its log
// (the pair reads well but holds the other's tests), and one whose log changes some pages of
// an older file (the pair is malformed).
TEST_F(HistoryFaultsTest, AForeignLogIsSetAsideAndNeverFoldedIn) {
  const struct {
    const char* name;
    int otherTestsInFile;  // folded into the other file before its log was taken
  } kLogs[] = {{"a fresh file's log", 0}, {"a log over an older file", 60}};
  for (const auto& log : kLogs) {
    SCOPED_TRACE(log.name);
    fs::remove_all(dir_);
    MakeHistory(path_, 400);
    const std::string other = (dir_ / "other.sqlite").string();
    if (log.otherTestsInFile > 0) {
      MakeHistory(other, log.otherTestsInFile);
    }
    // The other file with changes only in its log, its log and index taken while it is open.
    std::string foreignLog;
    {
      History::Opened opened = History::Open(other);
      ASSERT_NE(opened.history, nullptr);
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr),
                SQLITE_OK);
      for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO tests (started_at, test_type, group_count, "
                               "speed_wpm, spacing, pitch_hz, sent_text, copy_text, "
                               "sent_characters, correct, substituted, missed, extra, accuracy, "
                               "effective_wpm) VALUES (5000, 'latin', 1, 1, 1, 1, 'ABCDE', "
                               "'ABCDE', 5, 5, 0, 0, 0, 100, 10)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
      }
      opened.history.reset();
      fs::copy_file(other + "-wal", path_ + "-wal");
      fs::copy_file(other + "-shm", path_ + "-shm");
      sqlite3_close(db);
      foreignLog = ReadAll(path_ + "-wal");
    }
    const std::string file = ReadAll(path_);
    {
      Trainer trainer(path_);
      trainer.Check(1000);
      ASSERT_TRUE(trainer.WaitFor(Kind::ForeignJournal)) << trainer.ToldText();
      EXPECT_FALSE(Has(trainer.Told(), Kind::SetAside) || Has(trainer.Told(), Kind::Salvaged));
      const Notice& aside =
          *std::find_if(trainer.Told().begin(), trainer.Told().end(),
                        [](const Notice& n) { return n.kind == Kind::ForeignJournal; });
      EXPECT_EQ(aside.path, path_ + "-wal");
      EXPECT_EQ(ReadAll(aside.detail), foreignLog);
      EXPECT_NE(trainer.ToldText().find(aside.detail), std::string::npos);
      EXPECT_TRUE(trainer.Writer().WaitSettled(kPatience));
      EXPECT_EQ(trainer.Writer().Unsaved(), 0u);
      EXPECT_LT(trainer.LongestMs(), kAnswerMs);
    }
    // The file's own tests and the new one; nothing of the other's.
    History::Opened opened = History::Open(path_);
    ASSERT_NE(opened.history, nullptr);
    EXPECT_EQ(opened.message, "");
    const std::vector<TestRecord> tests = opened.history->TestsSince(0);
    ASSERT_EQ(tests.size(), 401u);
    EXPECT_EQ(tests.front().startedAt, 1);
    EXPECT_EQ(tests.back().startedAt, 1000);
    EXPECT_EQ(opened.history->TestsSince(5000).size(), 0u);
  }
}

}  // namespace
}  // namespace vardoke::history
