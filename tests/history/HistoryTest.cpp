// The progress database on disk: what is stored comes back, the schema migrates, a damaged file
// is set aside, a folder that cannot be written is reported, a killed writer loses no earlier
// test, and two programs write at once.

#include "history/History.h"

#include "support/ConfigHome.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

namespace vardoke::history {
namespace {

namespace fs = std::filesystem;

TestRecord Record(std::int64_t startedAt, int wrongSixes = 2, int characters = 3) {
  TestRecord r;
  r.startedAt = startedAt;
  r.testType = "digits";
  r.groupCount = 10;
  r.speedWpm = 20;
  r.spacing = 1;
  r.pitchHz = 700;
  r.sentText = "66666 12345";
  r.copyText = "68686 12345";
  r.sentCharacters = 10;
  r.correct = 10 - wrongSixes;
  r.substituted = wrongSixes;
  r.accuracyPercent = 10.0 * r.correct;
  r.effectiveWpm = 17.5;
  for (int i = 0; i < characters; ++i) {
    const std::string other(1, static_cast<char>('A' + i));  // never "6"
    r.characters.push_back(CharacterCount{i == 0 ? "6" : other, 5, i == 0 ? wrongSixes : 0});
  }
  return r;
}

void ExpectSame(const TestRecord& a, const TestRecord& b) {
  EXPECT_EQ(a.startedAt, b.startedAt);
  EXPECT_EQ(a.testType, b.testType);
  EXPECT_EQ(a.groupCount, b.groupCount);
  EXPECT_EQ(a.speedWpm, b.speedWpm);
  EXPECT_EQ(a.spacing, b.spacing);
  EXPECT_EQ(a.pitchHz, b.pitchHz);
  EXPECT_EQ(a.course, b.course);
  EXPECT_EQ(a.sentText, b.sentText);
  EXPECT_EQ(a.copyText, b.copyText);
  EXPECT_EQ(a.sentCharacters, b.sentCharacters);
  EXPECT_EQ(a.correct, b.correct);
  EXPECT_EQ(a.substituted, b.substituted);
  EXPECT_EQ(a.missed, b.missed);
  EXPECT_EQ(a.extra, b.extra);
  EXPECT_DOUBLE_EQ(a.accuracyPercent, b.accuracyPercent);
  EXPECT_DOUBLE_EQ(a.effectiveWpm, b.effectiveWpm);
  ASSERT_EQ(a.characters.size(), b.characters.size());
  for (std::size_t i = 0; i < a.characters.size(); ++i) {
    EXPECT_EQ(a.characters[i].character, b.characters[i].character);
    EXPECT_EQ(a.characters[i].sent, b.characters[i].sent);
    EXPECT_EQ(a.characters[i].wrong, b.characters[i].wrong);
  }
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Sql(const fs::path& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vardoke-history-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "vardoke2" / "history.sqlite").string();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }
  std::unique_ptr<History> OpenClean() {
    History::Opened opened = History::Open(path_);
    EXPECT_EQ(opened.message, "");
    EXPECT_NE(opened.history, nullptr);
    return std::move(opened.history);
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(HistoryTest, DefaultPathFollowsXdgDataHome) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string keep = saved ? saved : "";
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(History::DefaultPath(), "/data/home/vardoke2/history.sqlite");
  setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(History::DefaultPath(), "/home/u/.local/share/vardoke2/history.sqlite");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(History::DefaultPath(), "/home/u/.local/share/vardoke2/history.sqlite");
  if (saved) {
    setenv("XDG_DATA_HOME", keep.c_str(), 1);
  }
}

// Without HOME the history goes where the settings go, under the password database's home,
// never into the working folder.
TEST_F(HistoryTest, DefaultPathWithoutHomeIsUnderThePasswordDatabasesHome) {
  const char* savedData = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string keepData = savedData ? savedData : "";
  const std::string keepHome = savedHome ? savedHome : "";
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(History::DefaultPath(),
            std::string(pw->pw_dir) + "/.local/share/vardoke2/history.sqlite");
  if (savedData) {
    setenv("XDG_DATA_HOME", keepData.c_str(), 1);
  }
  if (savedHome) {
    setenv("HOME", keepHome.c_str(), 1);
  }
}

TEST_F(HistoryTest, StoredTestsComeBackAfterReopeningWithTheirCharacters) {
  TestRecord first = Record(1000, 2);
  TestRecord second = Record(2000, 4);
  second.course = "koch lcwo 5";
  second.testType = "course";
  {
    auto history = OpenClean();
    EXPECT_EQ(history->SchemaVersion(), kSchemaVersion);
    EXPECT_GT(history->Add(first), 0);
    const std::int64_t id = history->Add(second);
    // Checked again: the same row, its characters replaced.
    second.copyText = "66666 12345";
    second.characters[0].wrong = 1;
    history->Replace(id, second);
  }
  auto history = OpenClean();
  const std::vector<TestRecord> tests = history->TestsSince(0);
  ASSERT_EQ(tests.size(), 2u);
  ExpectSame(tests[0], first);
  ExpectSame(tests[1], second);
  EXPECT_EQ(history->TestsSince(1500).size(), 1u);

  const std::vector<CharacterCount> totals = history->CharacterTotalsSince(0);
  ASSERT_EQ(totals.size(), 3u);
  EXPECT_EQ(totals[0].character, "6");
  EXPECT_EQ(totals[0].sent, 10);
  EXPECT_EQ(totals[0].wrong, 3);
  EXPECT_EQ(history->CharacterTotalsSince(1500)[0].wrong, 1);
  // The journal is a write-ahead log.
  EXPECT_TRUE(fs::exists(path_ + "-wal") || ReadAll(path_).substr(18, 2) == "\x02\x02");
}

TEST_F(HistoryTest, AnOlderSchemaIsMigratedAndKeepsItsTests) {
  fs::create_directories(fs::path(path_).parent_path());
  // The first schema, before tests knew their course.
  Sql(path_,
      "CREATE TABLE tests (id INTEGER PRIMARY KEY, started_at INTEGER NOT NULL, test_type TEXT "
      "NOT NULL, group_count INTEGER NOT NULL, speed_wpm INTEGER NOT NULL, spacing INTEGER NOT "
      "NULL, pitch_hz INTEGER NOT NULL, sent_text TEXT NOT NULL, copy_text TEXT NOT NULL, "
      "sent_characters INTEGER NOT NULL, correct INTEGER NOT NULL, substituted INTEGER NOT "
      "NULL, missed INTEGER NOT NULL, extra INTEGER NOT NULL, accuracy REAL NOT NULL, "
      "effective_wpm REAL NOT NULL);"
      "CREATE INDEX tests_by_time ON tests(started_at);"
      "CREATE TABLE test_characters (test_id INTEGER NOT NULL REFERENCES tests(id) ON DELETE "
      "CASCADE, character TEXT NOT NULL, sent INTEGER NOT NULL, wrong INTEGER NOT NULL, "
      "PRIMARY KEY (test_id, character));"
      "INSERT INTO tests VALUES (1, 500, 'latin', 20, 15, 0, 800, 'ABCDE', 'ABCDF', 5, 4, 1, "
      "0, 0, 80.0, 12.0);"
      "INSERT INTO test_characters VALUES (1, 'E', 1, 1);"
      "PRAGMA user_version = 1;");
  {
    // Read as it is, the old file has no answers yet, and that is no error.
    History::Opened read = History::OpenToRead(path_);
    ASSERT_NE(read.history, nullptr);
    EXPECT_TRUE(read.history->ReactionTotalsSince(0).empty());
    EXPECT_TRUE(read.history->ReactionDaysSince(0).empty());
    EXPECT_TRUE(read.history->AnswersSince(0).empty());
  }
  auto history = OpenClean();
  EXPECT_EQ(history->SchemaVersion(), kSchemaVersion);
  std::vector<TestRecord> tests = history->TestsSince(0);
  ASSERT_EQ(tests.size(), 1u);
  EXPECT_EQ(tests[0].copyText, "ABCDF");
  EXPECT_FALSE(tests[0].course.has_value());
  ASSERT_EQ(tests[0].characters.size(), 1u);
  TestRecord lesson = Record(600);
  lesson.course = "koch 2";
  history->Add(lesson);
  tests = history->TestsSince(0);
  ASSERT_EQ(tests.size(), 2u);
  EXPECT_EQ(tests[1].course, "koch 2");
  // The drill's answers have a table of their own now.
  const ReactionAnswer answer{700'000, "E", "E", true, 350, 20};
  history->AddAnswer(answer);
  EXPECT_EQ(history->AnswersSince(0), std::vector<ReactionAnswer>{answer});
}

// Each character's answers: the error rate counts wrong keys and timeouts, the median is of the
// right answers' reaction times; the worst character comes first. Stored on disk, read back by
// a new connection, and cut by the period.
TEST_F(HistoryTest, TheDrillsAnswersGiveEachCharactersMedianReactionAndErrorRate) {
  {
    auto history = OpenClean();
    const ReactionAnswer answers[] = {
        {1'000'000, "S", "S", true, 400, 20},  {1'000'500, "S", "S", true, 700, 20},
        {1'001'000, "S", "H", false, 300, 20}, {1'001'500, "S", "S", true, 500, 20},
        {1'002'000, "Ж", "", false, {}, 20},   {1'002'500, "Ж", "Ж", true, 900, 25},
        {1'003'000, "E", "E", true, 250, 20},  {1'003'500, "E", "E", true, 300, 20},
        {5'000'000, "E", "T", false, 200, 20},
    };
    for (const ReactionAnswer& a : answers) {
      history->AddAnswer(a);
    }
  }
  auto history = OpenClean();
  const std::vector<ReactionTotals> all = history->ReactionTotalsSince(0);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].character, "Ж");
  EXPECT_EQ(all[0].answers, 2);
  EXPECT_EQ(all[0].wrong, 1);
  EXPECT_EQ(all[0].medianMs, 900);
  EXPECT_EQ(all[1].character, "E");  // 1 of 3 wrong, then S with 1 of 4
  EXPECT_EQ(all[2].character, "S");
  EXPECT_EQ(all[2].answers, 4);
  EXPECT_EQ(all[2].wrong, 1);
  EXPECT_EQ(all[2].medianMs, 500);  // of 400, 500 and 700: the wrong one's 300 does not count
  EXPECT_EQ(all[1].medianMs, 275);
  const std::vector<ReactionTotals> late = history->ReactionTotalsSince(2000);
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0].character, "E");
  EXPECT_EQ(late[0].medianMs, std::nullopt);
  ASSERT_EQ(history->AnswersSince(1002).size(), 5u);
  EXPECT_EQ(history->AnswersSince(1002)[0].pressed, "");
  EXPECT_EQ(history->AnswersSince(1002)[0].reactionMs, std::nullopt);
}

// A key before the character was heard is no reaction: kept now as not right with no time, and
// kept by earlier versions as right with a time below zero. Either counts as wrong, and neither
// time reaches a median, in the totals or by day.
TEST_F(HistoryTest, AnAnswerBeforeTheCharacterWasHeardIsLeftOutOfTheMedians) {
  auto history = OpenClean();
  const ReactionAnswer answers[] = {
      {1'000'000, "K", "K", true, -150, 20},  // as an earlier version kept it
      {1'000'500, "K", "K", false, {}, 20},   // as it is kept now
      {1'001'000, "K", "K", true, 400, 20},
      {1'001'500, "K", "K", true, 600, 20},
  };
  for (const ReactionAnswer& a : answers) {
    history->AddAnswer(a);
  }
  const std::vector<ReactionTotals> totals = history->ReactionTotalsSince(0);
  ASSERT_EQ(totals.size(), 1u);
  EXPECT_EQ(totals[0].answers, 4);
  EXPECT_EQ(totals[0].wrong, 2);
  EXPECT_EQ(totals[0].medianMs, 500);
  const std::vector<ReactionDay> days = history->ReactionDaysSince(0);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].wrong, 2);
  EXPECT_EQ(days[0].medianMs, 500);
}

// How each character moves from day to day: its answers grouped by the local calendar day (in
// the time zone of TZ, so the midnight between two answers an hour apart decides), the median of
// each day's right answers and its errors, oldest day first, characters in byte order; cut by
// the period as the totals are.
TEST_F(HistoryTest, TheDrillsAnswersGiveEachCharactersMedianAndErrorsPerLocalDay) {
  const char* oldTz = std::getenv("TZ");
  const std::string keptTz = oldTz != nullptr ? oldTz : "";
  setenv("TZ", "MSK-3", 1);  // UTC+3, no summer time
  tzset();
  constexpr std::int64_t kDay = 86400;
  constexpr std::int64_t kMidnight = 20000 * kDay - 3 * 3600;  // a local midnight, in UTC
  const auto at = [](std::int64_t s) { return s * 1000; };
  {
    auto history = OpenClean();
    const ReactionAnswer answers[] = {
        // The day before: one second before the local midnight.
        {at(kMidnight - 1), "S", "S", true, 800, 20},
        {at(kMidnight - 1800), "S", "H", false, 200, 20},
        // The day: two right answers (an even count: the mean of the middle two), a timeout.
        {at(kMidnight), "S", "S", true, 600, 20},
        {at(kMidnight + 3600), "S", "S", true, 500, 20},
        {at(kMidnight + 7200), "S", "", false, {}, 20},
        {at(kMidnight + 60), "Ж", "Ж", true, 900, 20},
        // The day after: only wrong answers, no median.
        {at(kMidnight + kDay + 10), "S", "H", false, 300, 20},
        {at(kMidnight + kDay - 1), "E", "E", true, 250, 20},
    };
    for (const ReactionAnswer& a : answers) {
      history->AddAnswer(a);
    }
  }
  auto history = OpenClean();
  const std::vector<ReactionDay> all = history->ReactionDaysSince(0);
  const std::vector<ReactionDay> expected = {
      {"E", kMidnight, 1, 0, 250}, {"S", kMidnight - kDay, 2, 1, 800},
      {"S", kMidnight, 3, 1, 550}, {"S", kMidnight + kDay, 1, 1, std::nullopt},
      {"Ж", kMidnight, 1, 0, 900},
  };
  EXPECT_EQ(all, expected);
  const std::vector<ReactionDay> late = history->ReactionDaysSince(kMidnight + 3600);
  const std::vector<ReactionDay> lateExpected = {
      {"E", kMidnight, 1, 0, 250},
      {"S", kMidnight, 2, 1, 500},
      {"S", kMidnight + kDay, 1, 1, std::nullopt},
  };
  EXPECT_EQ(late, lateExpected);
  if (oldTz != nullptr) {
    setenv("TZ", keptTz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// A run's calls come back in the order sent, the seed whole even above SQLite's signed range;
// An exercise's words or fields are kept with its test, in the order sent, and replaced with it
// when it is checked again; a file of the schema before them reads as it is (no items) and,
// opened to write, migrates keeping its tests.
TEST_F(HistoryTest, AnExercisesItemsAreStoredWithItsTest) {
  {
    auto history = OpenClean();
    history->Add(Record(100));
  }
  Sql(path_,
      "DROP TABLE test_items; ALTER TABLE tests DROP COLUMN band; ALTER TABLE tests DROP COLUMN "
      "band_seed; ALTER TABLE tests DROP COLUMN snr_db; ALTER TABLE tests DROP COLUMN staircase; "
      "PRAGMA user_version = 4;");
  {
    History::Opened old = History::OpenToRead(path_);
    ASSERT_NE(old.history, nullptr);
    EXPECT_EQ(old.history->SchemaVersion(), 4);
    ASSERT_EQ(old.history->TestsSince(0).size(), 1u);
    EXPECT_TRUE(old.history->TestsSince(0)[0].items.empty());
  }
  TestRecord qso = Record(200);
  qso.testType = "qso";
  qso.items = {{"call", 1, "DL1ABC", "DL1ABC", true},
               {"name", 2, "ИВАН", "ИВАР", false},
               {"rst", 2, "599", "599", true}};
  auto history = OpenClean();
  EXPECT_EQ(history->SchemaVersion(), kSchemaVersion);
  const std::int64_t id = history->Add(qso);
  history->Add(Record(300));
  std::vector<TestRecord> stored = history->TestsSince(0);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_TRUE(stored[0].items.empty());
  EXPECT_EQ(stored[1].testType, "qso");
  EXPECT_EQ(stored[1].items, qso.items);
  EXPECT_TRUE(stored[2].items.empty());

  qso.items[1] = {"name", 2, "ИВАН", "ИВАН", true};
  qso.items.pop_back();
  history->Replace(id, qso);
  stored = history->TestsSince(200);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].items, qso.items);
}

// a file of the schema before the runs reads as it is (no runs) and, opened to write, migrates
// keeping its tests.
TEST_F(HistoryTest, CallsignRunsAreStoredBesideTheTestsOfAnOlderFile) {
  {
    auto history = OpenClean();
    history->Add(Record(100));
  }
  // Back to the schema before the runs, as the previous version left it.
  Sql(path_,
      "DROP TABLE callsign_run_calls; DROP TABLE callsign_runs; ALTER TABLE tests DROP COLUMN "
      "band; ALTER TABLE tests DROP COLUMN band_seed; ALTER TABLE tests DROP COLUMN snr_db; "
      "ALTER TABLE tests DROP COLUMN staircase; PRAGMA user_version = 3;");
  {
    History::Opened old = History::OpenToRead(path_);
    ASSERT_NE(old.history, nullptr);
    EXPECT_EQ(old.history->SchemaVersion(), 3);
    EXPECT_EQ(old.history->TestsSince(0).size(), 1u);
    EXPECT_TRUE(old.history->CallsignRunsSince(0).empty());
  }
  CallsignRunRecord run;
  run.startedAt = 300;
  run.seed = 0xFEDCBA9876543210ULL;
  run.startWpm = 20;
  run.topWpm = 24;
  run.score = 42;
  run.pitchHz = 700;
  run.calls = {{"DL1ABC", "DL1ABC", 20, 0, 0, 20},
               {"UA3XYZ", "UA3XY", 22, 1, 1, 0},
               {"G4AAA/P", "G4AAA/P", 20, 1, 0, 10}};
  {
    auto history = OpenClean();
    EXPECT_EQ(history->SchemaVersion(), kSchemaVersion);
    EXPECT_GT(history->AddCallsignRun(run), 0);
    CallsignRunRecord later = run;
    later.startedAt = 400;
    later.calls.clear();
    history->AddCallsignRun(later);
  }
  auto history = OpenClean();
  EXPECT_EQ(history->TestsSince(0).size(), 1u);
  const std::vector<CallsignRunRecord> runs = history->CallsignRunsSince(0);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].startedAt, 300);
  EXPECT_EQ(runs[0].seed, run.seed);
  EXPECT_EQ(runs[0].startWpm, 20);
  EXPECT_EQ(runs[0].topWpm, 24);
  EXPECT_EQ(runs[0].score, 42);
  EXPECT_EQ(runs[0].pitchHz, 700);
  ASSERT_EQ(runs[0].calls.size(), 3u);
  for (std::size_t i = 0; i < run.calls.size(); ++i) {
    const CallRecord& a = runs[0].calls[i];
    const CallRecord& b = run.calls[i];
    EXPECT_EQ(std::tie(a.call, a.copied, a.speedWpm, a.repeats, a.errors, a.points),
              std::tie(b.call, b.copied, b.speedWpm, b.repeats, b.errors, b.points));
  }
  EXPECT_TRUE(runs[1].calls.empty());
  EXPECT_EQ(history->CallsignRunsSince(350).size(), 1u);
}

// A callsign run and the drill's answers heard through the band keep its line, its seed (all 64
// bits) and its SNR, as a test does; clean ones keep none. A file from before reads its runs and
// answers without a band and, migrated, takes band runs and answers.
TEST_F(HistoryTest, RunsAndDrillAnswersKeepTheirBandAndAnOlderFileMigrates) {
  CallsignRunRecord clean;
  clean.startedAt = 100;
  clean.seed = 7;
  clean.calls = {{"DL1ABC", "DL1ABC", 20, 0, 0, 20}};
  const ReactionAnswer cleanAnswer{100'000, "E", "E", true, 350, 20};
  {
    auto history = OpenClean();
    history->AddCallsignRun(clean);
    history->AddAnswer(cleanAnswer);
  }
  // Back to the schema before runs and answers kept their band.
  Sql(path_,
      "ALTER TABLE callsign_runs DROP COLUMN band; ALTER TABLE callsign_runs DROP COLUMN "
      "band_seed; ALTER TABLE callsign_runs DROP COLUMN snr_db; ALTER TABLE reactions DROP "
      "COLUMN band; ALTER TABLE reactions DROP COLUMN band_seed; ALTER TABLE reactions DROP "
      "COLUMN snr_db; PRAGMA user_version = 7;");
  {
    History::Opened old = History::OpenToRead(path_);
    ASSERT_NE(old.history, nullptr);
    ASSERT_EQ(old.history->CallsignRunsSince(0).size(), 1u);
    EXPECT_FALSE(old.history->CallsignRunsSince(0)[0].band.has_value());
    EXPECT_EQ(old.history->AnswersSince(0), std::vector<ReactionAnswer>{cleanAnswer});
  }
  CallsignRunRecord weak = clean;
  weak.startedAt = 200;
  weak.band = "snr=-3.5 filter=500 qsb=10:0.2:0";
  weak.bandSeed = 0xFEDCBA9876543210ULL;
  weak.snrDb = -3.5;
  CallsignRunRecord noiseless = clean;
  noiseless.startedAt = 300;
  noiseless.band = "filter=250";
  noiseless.bandSeed = 0;
  ReactionAnswer heard = cleanAnswer;
  heard.answeredAt = 200'000;
  heard.band = weak.band;
  heard.bandSeed = weak.bandSeed;
  heard.snrDb = 12;
  {
    auto history = OpenClean();
    EXPECT_EQ(history->SchemaVersion(), kSchemaVersion);
    history->AddCallsignRun(weak);
    history->AddCallsignRun(noiseless);
    history->AddAnswer(heard);
  }
  auto history = OpenClean();
  const std::vector<CallsignRunRecord> runs = history->CallsignRunsSince(0);
  ASSERT_EQ(runs.size(), 3u);
  const auto band = [](const CallsignRunRecord& r) {
    return std::tie(r.band, r.bandSeed, r.snrDb);
  };
  EXPECT_EQ(band(runs[0]), band(clean));
  EXPECT_EQ(band(runs[1]), band(weak));
  EXPECT_EQ(band(runs[2]), band(noiseless));
  EXPECT_EQ(runs[1].calls.size(), 1u);
  EXPECT_EQ(history->AnswersSince(0), (std::vector<ReactionAnswer>{cleanAnswer, heard}));
}

// A test heard through the band keeps the band's line, its seed (all 64 bits) and its SNR, and
// whether the adaptive run set that SNR; a clean test keeps none. The tests of a file from
// before the band came back without one, and the file takes band tests once migrated.
TEST_F(HistoryTest, BandTestsKeepTheirBandSeedAndSnrAndAnOlderFileMigrates) {
  {
    auto history = OpenClean();
    history->Add(Record(100));
  }
  Sql(path_,
      "ALTER TABLE tests DROP COLUMN band; ALTER TABLE tests DROP COLUMN band_seed;"
      "ALTER TABLE tests DROP COLUMN snr_db; ALTER TABLE tests DROP COLUMN staircase;"
      "PRAGMA user_version = 5;");
  {
    History::Opened old = History::OpenToRead(path_);
    ASSERT_NE(old.history, nullptr);
    const std::vector<TestRecord> tests = old.history->TestsSince(0);
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_FALSE(tests[0].band.has_value());
    EXPECT_TRUE(old.history->AccuracyBySnrSince(0).empty());
  }
  TestRecord weak = Record(200);
  weak.band = "snr=-3.5 filter=500 fist=10:straight:0:0:0";
  weak.bandSeed = 0xFEDCBA9876543210ULL;
  weak.snrDb = -3.5;
  weak.staircase = true;
  TestRecord noiseless = Record(300);
  noiseless.band = "filter=250";
  noiseless.bandSeed = 0;
  {
    auto history = OpenClean();
    EXPECT_EQ(history->SchemaVersion(), kSchemaVersion);
    history->Add(weak);
    const std::int64_t id = history->Add(noiseless);
    history->Replace(id, noiseless);
  }
  auto history = OpenClean();
  const std::vector<TestRecord> tests = history->TestsSince(0);
  ASSERT_EQ(tests.size(), 3u);
  EXPECT_EQ(std::tie(tests[0].band, tests[0].bandSeed, tests[0].snrDb, tests[0].staircase),
            std::make_tuple(std::optional<std::string>(), std::optional<std::uint64_t>(),
                            std::optional<double>(), false));
  ExpectSame(tests[1], weak);
  EXPECT_EQ(std::tie(tests[1].band, tests[1].bandSeed, tests[1].snrDb, tests[1].staircase),
            std::tie(weak.band, weak.bandSeed, weak.snrDb, weak.staircase));
  EXPECT_EQ(std::tie(tests[2].band, tests[2].bandSeed, tests[2].snrDb, tests[2].staircase),
            std::tie(noiseless.band, noiseless.bandSeed, noiseless.snrDb, noiseless.staircase));
  // Only the test with noise has an SNR to be grouped by.
  EXPECT_EQ(history->AccuracyBySnrSince(0), (std::vector<SnrAccuracy>{{-4, 1, 80.0}}));
}

// Accuracy against SNR and the copy threshold, from tests on disk: each SNR goes to its even dB
// (an odd one upward), the groups come lowest first, and the threshold is the lowest group of
// three or more tests at 90 % or better on average.
TEST_F(HistoryTest, AccuracyAgainstSnrGivesTheCopyThreshold) {
  struct Stored {
    double snrDb;
    double accuracy;
  };
  struct Case {
    const char* name;
    std::vector<Stored> tests;
    std::vector<SnrAccuracy> bySnr;
    std::optional<int> threshold;
  };
  const Case cases[] = {
      {"no band tests", {}, {}, std::nullopt},
      {"the staircase around +2 dB",
       {{4, 100}, {2, 95}, {0, 70}, {2, 90}, {0, 80}, {2, 85}, {4, 100}, {4, 96}, {2, 94}},
       {{0, 2, 75.0}, {2, 4, 91.0}, {4, 3, 98.0 + 2.0 / 3}},
       2},
      {"odd dB and halves go to their even dB",
       {{-1, 90}, {-0.9, 90}, {-2.9, 95}, {1, 92}, {3, 100}, {-3, 60}, {30, 100}},
       {{-2, 2, 77.5}, {0, 2, 90.0}, {2, 1, 92.0}, {4, 1, 100.0}, {30, 1, 100.0}},
       std::nullopt},
      {"exactly 90 % on average counts; two tests are too few",
       {{-10, 100}, {-10, 100}, {6, 80}, {6, 100}, {6, 90}, {10, 100}, {10, 100}, {10, 100}},
       {{-10, 2, 100.0}, {6, 3, 90.0}, {10, 3, 100.0}},
       6},
      {"a weak group below a good one",
       {{-6, 95}, {-6, 95}, {-6, 95}, {-4, 50}, {-4, 50}, {-4, 50}},
       {{-6, 3, 95.0}, {-4, 3, 50.0}},
       -6},
  };
  int startedAt = 1000;
  for (const Case& c : cases) {
    {
      auto history = OpenClean();
      history->Add(Record(startedAt - 1));  // a clean test is not counted
      for (const Stored& t : c.tests) {
        TestRecord r = Record(startedAt++);
        r.band = "snr=0";
        r.bandSeed = 1;
        r.snrDb = t.snrDb;
        r.accuracyPercent = t.accuracy;
        history->Add(r);
      }
    }
    auto history = OpenClean();
    const std::vector<SnrAccuracy> bySnr = history->AccuracyBySnrSince(0);
    ASSERT_EQ(bySnr.size(), c.bySnr.size()) << c.name;
    for (std::size_t i = 0; i < bySnr.size(); ++i) {
      EXPECT_EQ(bySnr[i].snrDb, c.bySnr[i].snrDb) << c.name;
      EXPECT_EQ(bySnr[i].tests, c.bySnr[i].tests) << c.name;
      EXPECT_NEAR(bySnr[i].meanAccuracyPercent, c.bySnr[i].meanAccuracyPercent, 1e-9) << c.name;
    }
    EXPECT_EQ(CopyThreshold(bySnr), c.threshold) << c.name;
    EXPECT_TRUE(history->AccuracyBySnrSince(startedAt).empty()) << c.name;
    history.reset();
    TearDown();  // a fresh history for the next case
    SetUp();
  }
}

// The runs' calls and the drill's answers heard through noise join the tests in the groups by
// SNR, each source counted apart: a call is right when copied without an error, an answer when
// its key was right. Clean runs and answers, runs without noise and those before the period are
// left out, and the threshold stays the tests' own. A file from before runs kept their band
// groups its tests alone.
TEST_F(HistoryTest, AccuracyAgainstSnrCountsRunCallsAndDrillAnswersApart) {
  const auto run = [](std::int64_t startedAt, std::optional<double> snrDb,
                      std::vector<int> errorsPerCall) {
    CallsignRunRecord r;
    r.startedAt = startedAt;
    r.seed = 3;
    if (snrDb) {
      r.band = "snr=0";
      r.bandSeed = 3;
      r.snrDb = snrDb;
    }
    for (const int errors : errorsPerCall) {
      r.calls.push_back({"DL1ABC", errors == 0 ? "DL1ABC" : "DL1AB", 20, 0, errors, 10});
    }
    return r;
  };
  const auto answer = [](std::int64_t answeredAtS, std::optional<double> snrDb, bool right) {
    ReactionAnswer a{answeredAtS * 1000 + 999, "E", right ? "E" : "T", right, 300, 20};
    if (snrDb) {
      a.band = "snr=0";
      a.bandSeed = 4;
      a.snrDb = snrDb;
    }
    return a;
  };
  constexpr std::int64_t from = 5000;
  {
    auto history = OpenClean();
    for (const double snr : {2.0, 2.0, 2.0, -3.0}) {
      TestRecord t = Record(from + 1, 0);  // 100 %
      t.band = "snr=0";
      t.bandSeed = 1;
      t.snrDb = snr;
      history->Add(t);
    }
    history->AddCallsignRun(run(from, 1.0, {0, 1, 0, 2}));  // +2 dB: two of four right
    history->AddCallsignRun(run(from + 2, -9.0, {0, 0}));   // -8 dB
    history->AddCallsignRun(run(from + 3, std::nullopt, {0, 0}));
    CallsignRunRecord noiseless = run(from + 4, std::nullopt, {1});
    noiseless.band = "filter=500";
    history->AddCallsignRun(noiseless);
    history->AddCallsignRun(run(from - 1, 2.0, {3, 3}));  // before the period
    for (const bool right : {true, true, false, true}) {
      history->AddAnswer(answer(from + 5, -8.0, right));
    }
    history->AddAnswer(answer(from + 5, 30.0, false));
    history->AddAnswer(answer(from + 5, std::nullopt, false));
    history->AddAnswer(answer(from - 1, 2.0, false));  // 999 ms before the period
  }
  auto history = OpenClean();
  const std::vector<SnrAccuracy> bySnr = history->AccuracyBySnrSince(from);
  const std::vector<SnrAccuracy> expected = {
      {-8, 0, 0.0, 2, 100.0, 4, 75.0},
      {-2, 1, 100.0},
      {2, 3, 100.0, 4, 50.0},
      {30, 0, 0.0, 0, 0.0, 1, 0.0},
  };
  EXPECT_EQ(bySnr, expected);
  EXPECT_EQ(CopyThreshold(bySnr), 2);  // the four right answers at -8 dB are not tests
  history.reset();

  // Back to the schema before runs and answers kept their band.
  Sql(path_,
      "ALTER TABLE callsign_runs DROP COLUMN band; ALTER TABLE callsign_runs DROP COLUMN "
      "band_seed; ALTER TABLE callsign_runs DROP COLUMN snr_db; ALTER TABLE reactions DROP "
      "COLUMN band; ALTER TABLE reactions DROP COLUMN band_seed; ALTER TABLE reactions DROP "
      "COLUMN snr_db; PRAGMA user_version = 7;");
  History::Opened old = History::OpenToRead(path_);
  ASSERT_NE(old.history, nullptr);
  EXPECT_EQ(old.history->AccuracyBySnrSince(from),
            (std::vector<SnrAccuracy>{{-2, 1, 100.0}, {2, 3, 100.0}}));
}

TEST_F(HistoryTest, AFileOfANewerVersionIsReadButNotWritten) {
  { OpenClean()->Add(Record(100)); }
  Sql(path_, "PRAGMA user_version = 99;");
  History::Opened opened = History::Open(path_);
  ASSERT_NE(opened.history, nullptr);
  EXPECT_NE(opened.message.find("более новой версией"), std::string::npos);
  ASSERT_EQ(opened.notices.size(), 1u);
  EXPECT_EQ(opened.notices[0].kind, Notice::Kind::NewerVersion);
  EXPECT_EQ(opened.notices[0].path, path_);
  EXPECT_TRUE(opened.history->ReadOnly());
  EXPECT_EQ(opened.history->TestsSince(0).size(), 1u);
  EXPECT_THROW(opened.history->Add(Record(200)), HistoryError);
  try {
    opened.history->Add(Record(200));
  } catch (const HistoryError& e) {
    EXPECT_EQ(e.notice().kind, Notice::Kind::FileReadOnly);
    EXPECT_EQ(std::string(e.what()),
              "История приёма не сохраняется: файл " + path_ + " только для чтения.");
  }
  EXPECT_EQ(opened.history->SchemaVersion(), 99);
}

TEST_F(HistoryTest, ADamagedFileIsSetAsideAndAFreshOneStarted) {
  struct Damage {
    const char* name;
    std::string bytes;
  };
  std::string truncated;
  {
    auto history = OpenClean();
    for (int i = 0; i < 50; ++i) {
      history->Add(Record(i, 1, 10));
    }
  }
  Sql(path_, "PRAGMA wal_checkpoint(TRUNCATE);");
  const std::string whole = ReadAll(path_);
  ASSERT_GT(whole.size(), 8192u);
  std::string scrambled = whole;
  for (std::size_t i = 4096; i < scrambled.size(); i += 7) {
    scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
  }
  const Damage damages[] = {
      {"not a database", std::string(3000, 'x')},
      {"pages scrambled", scrambled},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    fs::remove_all(fs::path(path_).parent_path());
    fs::create_directories(fs::path(path_).parent_path());
    std::ofstream(path_, std::ios::binary) << d.bytes;
    History::Opened opened = History::Open(path_);
    ASSERT_NE(opened.history, nullptr);
    EXPECT_NE(opened.message.find("повреждён"), std::string::npos) << opened.message;
    EXPECT_FALSE(opened.history->ReadOnly());
    EXPECT_TRUE(opened.history->TestsSince(0).empty());
    opened.history->Add(Record(7));
    // The damaged file is kept, byte for byte, under the name the message gives.
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(path_).parent_path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("history.sqlite.corrupt-") && !name.ends_with("-wal") &&
          !name.ends_with("-shm")) {
        ++aside;
        EXPECT_EQ(ReadAll(entry.path()), d.bytes);
        EXPECT_NE(opened.message.find(entry.path().string()), std::string::npos);
        ASSERT_EQ(opened.notices.size(), 1u);
        EXPECT_EQ(opened.notices[0].kind, Notice::Kind::SetAside);
        EXPECT_EQ(opened.notices[0].path, path_);
        EXPECT_EQ(opened.notices[0].detail, entry.path().string());
      }
    }
    EXPECT_EQ(aside, 1);
  }
}

TEST_F(HistoryTest, AFolderThatCannotBeCreatedIsReported) {
  // A regular file where the folder should be: nothing can be created beneath it.
  fs::create_directories(dir_);
  std::ofstream(dir_ / "vardoke2") << "a file";
  History::Opened blocked = History::Open(path_);
  EXPECT_EQ(blocked.history, nullptr);
  EXPECT_NE(blocked.message.find("не сохраняется"), std::string::npos);
  ASSERT_EQ(blocked.notices.size(), 1u);
  EXPECT_EQ(blocked.notices[0].kind, Notice::Kind::CannotCreateFolder);
  EXPECT_EQ(blocked.notices[0].path, (dir_ / "vardoke2").string());
  EXPECT_EQ(blocked.message, Describe(blocked.notices));
}

// Each notice in the sentence given for its kind, the path and the detail in their places; a
// database error without the database's words is out of memory.
TEST(HistoryNoticeTest, EachKindTakesItsOwnSentence) {
  // Appended in turn: g++ 12 at -O2 takes `"#" + std::to_string(k)` for overlapping copies
  // (-Wrestrict, a false alarm of its own).
  const auto numbered = [](std::size_t k, const char* places) {
    std::string sentence = "#";
    sentence += std::to_string(k);
    sentence += places;
    return sentence;
  };
  NoticeTexts texts;
  for (std::size_t k = 0; k < NoticeTexts::kAll.size(); ++k) {
    texts.*NoticeTexts::kAll[k] = numbered(k, " %2 <- %1");
  }
  texts.outOfMemory = "no memory";
  for (std::size_t k = 10; k < NoticeTexts::kAll.size(); ++k) {
    texts.*NoticeTexts::kAll[k] = numbered(k, " %3 %2 <- %1");
  }
  using Kind = Notice::Kind;
  const struct {
    Notice notice;
    const char* described;
  } kCases[] = {
      {{Kind::CannotCreateFolder, "/d", "gone"}, "#0 gone <- /d"},
      {{Kind::CannotOpen, "/f", ""}, "#1  <- /f"},
      {{Kind::SetAside, "/f", "/f.old"}, "#2 /f.old <- /f"},
      {{Kind::CannotStartAfresh, "", ""}, "#3  <- "},
      {{Kind::NewerVersion, "/f", ""}, "#4  <- /f"},
      {{Kind::NotSavedDatabaseError, "", "disk I/O error"}, "#5 disk I/O error <- "},
      {{Kind::DatabaseError, "", ""}, "#6 no memory <- "},
      {{Kind::FolderReadOnly, "/d", ""}, "#7  <- /d"},
      {{Kind::FileReadOnly, "/f", ""}, "#8  <- /f"},
      {{Kind::Salvaged, "/f", "/f.old", 331}, "#10 331 /f.old <- /f"},
      {{Kind::ForeignJournal, "/f-wal", "/f.x-wal"}, "#11 0 /f.x-wal <- /f-wal"},
      {{Kind::Busy, "/f", ""}, "#12 0  <- /f"},
      {{Kind::DiskFull, "/f", ""}, "#13 0  <- /f"},
      {{Kind::Unsaved, "", "", 2}, "#14 2  <- "},
      {{Kind::StoredLater, "", "", 3}, "#15 3  <- "},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Describe(c.notice, texts), c.described);
  }
  EXPECT_EQ(Describe({kCases[2].notice, kCases[3].notice}, texts), "#2 /f.old <- /f #3  <- ");
  EXPECT_EQ(Describe(Notice{Kind::DatabaseError, "", ""}), "Ошибка базы истории: нет памяти");
}

TEST_F(HistoryTest, AFolderWithoutWritePermissionIsReported) {
  // The folder holds a database from before.
  { OpenClean()->Add(Record(1)); }
  Sql(path_, "PRAGMA journal_mode=DELETE;");
  const fs::path folder = fs::path(path_).parent_path();
  const std::string failure = test::RunWithoutRoot(dir_.string(), [&]() -> std::string {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(folder.c_str(), W_OK) == 0) {
      return "the folder is still writable";
    }
    History::Opened opened = History::Open(path_);
    if (opened.message.find("не сохраняется") == std::string::npos) {
      return "no message: '" + opened.message + "'";
    }
    if (opened.history != nullptr) {
      if (opened.history->TestsSince(0).size() != 1) {
        return "the earlier test cannot be read";
      }
      try {
        opened.history->Add(Record(2));
        return "a test was stored in a read-only folder";
      } catch (const HistoryError&) {
      }
    }
    return {};
  });
  EXPECT_EQ(failure, "");
}

TEST_F(HistoryTest, AWriterKilledMidWriteLosesNoEarlierTest) {
  { OpenClean(); }
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    History::Opened opened = History::Open(path_);
    if (!opened.history) {
      _exit(2);
    }
    opened.history->Add(Record(1, 1, 40));
    for (int n = 0;; ++n) {
      if (n == 20) {
        (void)!write(ready[1], "1", 1);  // well inside the writing loop now
      }
      opened.history->Add(Record(2 + n, 1, 40));
    }
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(ready[0]);
  ASSERT_TRUE(WIFSIGNALED(status));

  History::Opened opened = History::Open(path_);
  ASSERT_NE(opened.history, nullptr);
  EXPECT_EQ(opened.message, "");
  const std::vector<TestRecord> tests = opened.history->TestsSince(0);
  ASSERT_GE(tests.size(), 21u);
  for (const TestRecord& t : tests) {
    EXPECT_EQ(t.characters.size(), 40u) << "test " << t.startedAt << " is incomplete";
  }
  EXPECT_EQ(tests[0].startedAt, 1);
}

TEST_F(HistoryTest, TwoProgramsWriteAtOnce) {
  { OpenClean(); }
  constexpr int kEach = 40;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      History::Opened opened = History::Open(path_);
      if (!opened.history) {
        _exit(2);
      }
      try {
        for (int i = 0; i < kEach; ++i) {
          opened.history->Add(Record(c * 1000 + i, 1, 20));
          (void)opened.history->CharacterTotalsSince(0);
        }
      } catch (const HistoryError&) {
        _exit(3);
      }
      _exit(0);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(OpenClean()->TestsSince(0).size(), 2u * kEach);
}

}  // namespace
}  // namespace vardoke::history

namespace vardoke::history {
namespace {

// Per character from the tests' own rows, in the order CharacterTotalsSince gives.
std::vector<CharacterCount> CountedByHand(const std::vector<TestRecord>& tests,
                                          const std::string& testType) {
  std::map<std::string, CharacterCount> by;
  for (const TestRecord& t : tests) {
    if (!testType.empty() && t.testType != testType) {
      continue;
    }
    for (const CharacterCount& c : t.characters) {
      CharacterCount& total = by[c.character];
      total.character = c.character;
      total.sent += c.sent;
      total.wrong += c.wrong;
    }
  }
  std::vector<CharacterCount> list;
  for (const auto& [character, count] : by) {
    list.push_back(count);
  }
  std::stable_sort(list.begin(), list.end(), [](const CharacterCount& a, const CharacterCount& b) {
    const std::int64_t left = std::int64_t{a.wrong} * b.sent;
    const std::int64_t right = std::int64_t{b.wrong} * a.sent;
    return left != right ? left > right : a.sent > b.sent;
  });
  return list;
}

// The totals of a period come from per-day counts kept beside the tests: whatever the period's
// start within a day, the test type, a test checked again or a file migrated with tests in it,
// they equal the sums over the tests' own characters.
TEST_F(HistoryTest, CharacterTotalsOfAnyPeriodAndTypeEqualTheTestsOwnCounts) {
  constexpr std::int64_t kDay = 86400;
  const std::int64_t day0 = 20000 * kDay;  // a UTC midnight
  fs::create_directories(fs::path(path_).parent_path());
  {
    // A file of the schema before the per-day counts, with a test in it.
    auto history = OpenClean();
    history->Add(Record(day0 + 3600, 3));
  }
  Sql(path_,
      "DROP TRIGGER character_days_add; DROP TRIGGER character_days_remove; "
      "DROP TABLE character_days; PRAGMA user_version = 6;");
  auto history = OpenClean();
  ASSERT_EQ(history->SchemaVersion(), kSchemaVersion);
  const struct {
    std::int64_t at;
    const char* type;
    int wrongSixes;
  } kTests[] = {
      {day0 + 7200, "latin", 1},           {day0 + kDay - 1, "digits", 4},
      {day0 + kDay, "digits", 0},          {day0 + kDay + 40000, "latin", 5},
      {day0 + 3 * kDay + 10, "digits", 2}, {day0 + 5 * kDay + 86000, "koch", 1},
  };
  std::int64_t replaced = 0;
  for (const auto& t : kTests) {
    TestRecord r = Record(t.at, t.wrongSixes, 4);
    r.testType = t.type;
    r.characters.push_back(CharacterCount{"Ж", 2, t.wrongSixes % 2});
    const std::int64_t id = history->Add(r);
    replaced = t.at == day0 + kDay ? id : replaced;
  }
  // Checked again: the first count is taken back, the second counted.
  TestRecord again = Record(day0 + kDay, 5, 2);
  history->Replace(replaced, again);

  const std::int64_t kFrom[] = {0,
                                day0,
                                day0 + 1,
                                day0 + 7200,
                                day0 + 7201,
                                day0 + kDay - 1,
                                day0 + kDay,
                                day0 + kDay + 1,
                                day0 + 2 * kDay,
                                day0 + 5 * kDay + 86001,
                                day0 + 9 * kDay};
  for (const std::int64_t from : kFrom) {
    for (const std::string type : {"", "digits", "latin", "koch", "file"}) {
      SCOPED_TRACE(std::to_string(from - day0) + " s from the first day, type '" + type + "'");
      const std::vector<CharacterCount> expected = CountedByHand(history->TestsSince(from), type);
      const std::vector<CharacterCount> totals = history->CharacterTotalsSince(from, type);
      ASSERT_EQ(totals.size(), expected.size());
      for (std::size_t k = 0; k < totals.size(); ++k) {
        EXPECT_EQ(totals[k].character, expected[k].character);
        EXPECT_EQ(totals[k].sent, expected[k].sent);
        EXPECT_EQ(totals[k].wrong, expected[k].wrong);
      }
    }
  }
}

// The accuracy chart's points: each test while they are few; over many, no more points than
// asked, each the mean of its stretch, and the first and last stretch at the ends of the span.
TEST(AccuracyOverTimeTest, ManyTestsBecomeTheMeansOfEqualStretches) {
  const auto tests = [](int count, std::int64_t step) {
    std::vector<TestSummary> list;
    for (int k = 0; k < count; ++k) {
      TestSummary t;
      t.startedAt = 1'000'000 + k * step;
      t.accuracyPercent = k % 2 == 0 ? 40.0 : 80.0;
      list.push_back(t);
    }
    return list;
  };
  EXPECT_TRUE(AccuracyOverTime({}, 240).empty());
  const struct {
    int tests;
    std::int64_t step;
    int points;
    std::size_t expected;  // points made
  } kCases[] = {
      {1, 60, 240, 1},         {240, 60, 240, 240},     {241, 60, 240, 240},
      {10000, 1500, 240, 240}, {100000, 300, 240, 240}, {5000, 0, 240, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.tests) + " tests");
    const std::vector<TestSummary> list = tests(c.tests, c.step);
    const std::vector<AccuracyPoint> points = AccuracyOverTime(list, c.points);
    ASSERT_EQ(points.size(), c.expected);
    int counted = 0;
    double sum = 0.0;
    for (std::size_t k = 0; k < points.size(); ++k) {
      counted += points[k].tests;
      sum += points[k].accuracyPercent * points[k].tests;
      EXPECT_GE(points[k].accuracyPercent, 40.0);
      EXPECT_LE(points[k].accuracyPercent, 80.0);
      if (k > 0) {
        EXPECT_GT(points[k].at, points[k - 1].at);
      }
    }
    EXPECT_EQ(counted, c.tests);
    EXPECT_NEAR(sum / counted, c.tests % 2 == 0 ? 60.0 : 60.0 - 20.0 / c.tests, 1e-9);
    EXPECT_LE(points.front().at - list.front().startedAt,
              (list.back().startedAt - list.front().startedAt) / c.points + 1);
    EXPECT_LE(list.back().startedAt - points.back().at,
              (list.back().startedAt - list.front().startedAt) / c.points + 1);
  }
}

}  // namespace
}  // namespace vardoke::history
