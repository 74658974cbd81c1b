#include "history/History.h"

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "text/Placeholders.h"

namespace vardoke::history {

namespace {

namespace fs = std::filesystem;

// Each step brings the schema from version k to k + 1.
constexpr std::array<std::string_view, kSchemaVersion> kMigrations = {
    // 0 -> 1: the tests and their per-character counts.
    "CREATE TABLE tests ("
    "  id INTEGER PRIMARY KEY,"
    "  started_at INTEGER NOT NULL,"
    "  test_type TEXT NOT NULL,"
    "  group_count INTEGER NOT NULL,"
    "  speed_wpm INTEGER NOT NULL,"
    "  spacing INTEGER NOT NULL,"
    "  pitch_hz INTEGER NOT NULL,"
    "  sent_text TEXT NOT NULL,"
    "  copy_text TEXT NOT NULL,"
    "  sent_characters INTEGER NOT NULL,"
    "  correct INTEGER NOT NULL,"
    "  substituted INTEGER NOT NULL,"
    "  missed INTEGER NOT NULL,"
    "  extra INTEGER NOT NULL,"
    "  accuracy REAL NOT NULL,"
    "  effective_wpm REAL NOT NULL);"
    "CREATE INDEX tests_by_time ON tests(started_at);"
    "CREATE TABLE test_characters ("
    "  test_id INTEGER NOT NULL REFERENCES tests(id) ON DELETE CASCADE,"
    "  character TEXT NOT NULL,"
    "  sent INTEGER NOT NULL,"
    "  wrong INTEGER NOT NULL,"
    "  PRIMARY KEY (test_id, character));",
    // 1 -> 2: the course and lesson a test belongs to, none for a free test.
    "ALTER TABLE tests ADD COLUMN course TEXT;",
};

// The database's own words for its last error; none without a connection (no memory for one).
std::string Message(sqlite3* db) {
  return db != nullptr ? sqlite3_errmsg(db) : "";
}

HistoryError DatabaseError(std::string detail) {
  return HistoryError(Notice{Notice::Kind::DatabaseError, {}, std::move(detail)});
}

// A prepared statement, finalized when it goes.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
      throw DatabaseError(Message(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  Statement& Bind(int index, double value) {
    Check(sqlite3_bind_double(stmt_, index, value));
    return *this;
  }
  Statement& Bind(int index, const std::string& value) {
    Check(sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  Statement& BindNull(int index) {
    Check(sqlite3_bind_null(stmt_, index));
    return *this;
  }
  // True while there is a row.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
      return true;
    }
    if (rc != SQLITE_DONE) {
      throw DatabaseError(Message(db_));
    }
    return false;
  }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  int Int32(int column) const { return sqlite3_column_int(stmt_, column); }
  double Real(int column) const { return sqlite3_column_double(stmt_, column); }
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::string Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    return text != nullptr
               ? std::string(reinterpret_cast<const char*>(text),
                             static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
               : std::string();
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) {
      throw DatabaseError(Message(db_));
    }
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void Exec(sqlite3* db, std::string_view sql) {
  char* error = nullptr;
  const std::string text(sql);
  if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error != nullptr ? error : Message(db);
    sqlite3_free(error);
    throw DatabaseError(std::move(message));
  }
}

// One transaction: committed by Commit, rolled back when it goes without.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) { Exec(db_, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done_) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    Exec(db_, "COMMIT");
    done_ = true;
  }

 private:
  sqlite3* db_;
  bool done_ = false;
};

int UserVersion(sqlite3* db) {
  Statement version(db, "PRAGMA user_version");
  return version.Step() ? version.Int32(0) : 0;
}

// Whether the file is a sound database: SQLite's quick check answers "ok".
bool Healthy(sqlite3* db) {
  try {
    Statement check(db, "PRAGMA quick_check");
    return check.Step() && check.Text(0) == "ok";
  } catch (const HistoryError&) {
    return false;
  }
}

std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Renames the file (and its journal files) aside; returns the new name.
std::string SetAside(const std::string& path) {
  std::string aside = path + ".corrupt-" + TimeStamp();
  for (int n = 2; fs::exists(aside); ++n) {
    aside = path + ".corrupt-" + TimeStamp() + "-" + std::to_string(n);
  }
  std::error_code ignored;
  fs::rename(path, aside);
  for (const char* suffix : {"-wal", "-shm"}) {
    if (fs::exists(path + suffix, ignored)) {
      fs::rename(path + suffix, aside + suffix, ignored);
    }
  }
  return aside;
}

sqlite3* OpenFile(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 10000);  // [ms] another instance's transaction ends well before
  sqlite3_extended_result_codes(db, 1);
  return db;
}

}  // namespace

std::string Describe(const Notice& notice, const NoticeTexts& texts) {
  const std::string* sentence = nullptr;
  switch (notice.kind) {
    case Notice::Kind::CannotCreateFolder:
      sentence = &texts.cannotCreateFolder;
      break;
    case Notice::Kind::CannotOpen:
      sentence = &texts.cannotOpen;
      break;
    case Notice::Kind::SetAside:
      sentence = &texts.setAside;
      break;
    case Notice::Kind::CannotStartAfresh:
      sentence = &texts.cannotStartAfresh;
      break;
    case Notice::Kind::NewerVersion:
      sentence = &texts.newerVersion;
      break;
    case Notice::Kind::NotSavedDatabaseError:
      sentence = &texts.notSavedDatabaseError;
      break;
    case Notice::Kind::DatabaseError:
      sentence = &texts.databaseError;
      break;
    case Notice::Kind::FolderReadOnly:
      sentence = &texts.folderReadOnly;
      break;
    case Notice::Kind::FileReadOnly:
      sentence = &texts.fileReadOnly;
      break;
  }
  const bool database = notice.kind == Notice::Kind::DatabaseError ||
                        notice.kind == Notice::Kind::NotSavedDatabaseError;
  const std::string& detail = database && notice.detail.empty() ? texts.outOfMemory : notice.detail;
  return text::FillPlaces(sentence != nullptr ? *sentence : texts.databaseError,
                          {notice.path, detail});
}

std::string Describe(const std::vector<Notice>& notices, const NoticeTexts& texts) {
  std::string described;
  for (const Notice& notice : notices) {
    if (!described.empty()) {
      described += ' ';
    }
    described += Describe(notice, texts);
  }
  return described;
}

HistoryError::HistoryError(Notice notice)
    : std::runtime_error(Describe(notice)), notice_(std::move(notice)) {}

std::string History::DefaultPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  fs::path base;
  if (data != nullptr && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home != nullptr ? home : ".") / ".local" / "share";
  }
  return (base / "vardoke2" / "history.sqlite").string();
}

History::Opened History::Open(const std::string& path) {
  Opened opened;
  std::vector<Notice>& notices = opened.notices;
  const std::string folder = fs::path(path).parent_path().string();
  auto finish = [&opened] {
    opened.message = Describe(opened.notices);
    return std::move(opened);
  };
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  if (error) {
    notices.push_back({Notice::Kind::CannotCreateFolder, folder, error.message()});
    return finish();
  }
  sqlite3* db = OpenFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (db == nullptr) {
    notices.push_back({Notice::Kind::CannotOpen, path, {}});
    return finish();
  }
  if (!Healthy(db)) {
    sqlite3_close(db);
    notices.push_back({Notice::Kind::SetAside, path, SetAside(path)});
    db = OpenFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (db == nullptr || !Healthy(db)) {
      sqlite3_close(db);
      notices.push_back({Notice::Kind::CannotStartAfresh, {}, {}});
      return finish();
    }
  }
  bool readOnly = false;
  try {
    {
      Statement wal(db, "PRAGMA journal_mode=WAL");
      readOnly = !wal.Step() || wal.Text(0) != "wal";
    }
    Exec(db, "PRAGMA foreign_keys=ON");
    const int version = UserVersion(db);
    if (version > kSchemaVersion) {
      readOnly = true;
      notices.assign({{Notice::Kind::NewerVersion, path, {}}});
    } else if (!readOnly) {
      for (int step = version; step < kSchemaVersion; ++step) {
        Transaction migration(db);
        Exec(db, kMigrations[static_cast<std::size_t>(step)]);
        Exec(db, "PRAGMA user_version=" + std::to_string(step + 1));
        migration.Commit();
      }
    }
  } catch (const HistoryError& e) {
    readOnly = true;
    Notice notice = e.notice();
    if (notice.kind == Notice::Kind::DatabaseError) {
      notice.kind = Notice::Kind::NotSavedDatabaseError;
    }
    notices.assign({notice});
  }
  if (readOnly && notices.empty()) {
    notices.push_back({Notice::Kind::FolderReadOnly, folder, {}});
  }
  opened.history.reset(new History(db, path, readOnly));
  return finish();
}

History::History(sqlite3* db, std::string path, bool readOnly)
    : db_(db), path_(std::move(path)), readOnly_(readOnly) {}

History::~History() {
  sqlite3_close(db_);
}

int History::SchemaVersion() const {
  return UserVersion(db_);
}

std::int64_t History::Add(const TestRecord& record) {
  return Write(0, record);
}

void History::Replace(std::int64_t id, const TestRecord& record) {
  Write(id, record);
}

std::int64_t History::Write(std::int64_t id, const TestRecord& r) {
  if (readOnly_) {
    throw HistoryError(Notice{Notice::Kind::FileReadOnly, path_, {}});
  }
  Transaction transaction(db_);
  if (id != 0) {
    Statement drop(db_, "DELETE FROM tests WHERE id = ?");
    drop.Bind(1, id).Step();
  }
  Statement insert(db_,
                   "INSERT INTO tests (id, started_at, test_type, group_count, speed_wpm, "
                   "spacing, pitch_hz, sent_text, copy_text, sent_characters, correct, "
                   "substituted, missed, extra, accuracy, effective_wpm, course) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (id != 0) {
    insert.Bind(1, id);
  } else {
    insert.BindNull(1);
  }
  insert.Bind(2, r.startedAt)
      .Bind(3, r.testType)
      .Bind(4, std::int64_t{r.groupCount})
      .Bind(5, std::int64_t{r.speedWpm})
      .Bind(6, std::int64_t{r.spacing})
      .Bind(7, std::int64_t{r.pitchHz})
      .Bind(8, r.sentText)
      .Bind(9, r.copyText)
      .Bind(10, std::int64_t{r.sentCharacters})
      .Bind(11, std::int64_t{r.correct})
      .Bind(12, std::int64_t{r.substituted})
      .Bind(13, std::int64_t{r.missed})
      .Bind(14, std::int64_t{r.extra})
      .Bind(15, r.accuracyPercent)
      .Bind(16, r.effectiveWpm);
  if (r.course) {
    insert.Bind(17, *r.course);
  } else {
    insert.BindNull(17);
  }
  insert.Step();
  const std::int64_t testId = id != 0 ? id : sqlite3_last_insert_rowid(db_);
  Statement character(db_,
                      "INSERT INTO test_characters (test_id, character, sent, wrong) "
                      "VALUES (?, ?, ?, ?)");
  for (const CharacterCount& c : r.characters) {
    character.Bind(1, testId)
        .Bind(2, c.character)
        .Bind(3, std::int64_t{c.sent})
        .Bind(4, std::int64_t{c.wrong});
    character.Step();
    character.Reset();
  }
  transaction.Commit();
  return testId;
}

std::vector<TestRecord> History::TestsSince(std::int64_t from) const {
  std::vector<TestRecord> records;
  Statement tests(db_,
                  "SELECT id, started_at, test_type, group_count, speed_wpm, spacing, pitch_hz, "
                  "sent_text, copy_text, sent_characters, correct, substituted, missed, extra, "
                  "accuracy, effective_wpm, course FROM tests WHERE started_at >= ? "
                  "ORDER BY started_at, id");
  tests.Bind(1, from);
  while (tests.Step()) {
    TestRecord r;
    r.id = tests.Int(0);
    r.startedAt = tests.Int(1);
    r.testType = tests.Text(2);
    r.groupCount = tests.Int32(3);
    r.speedWpm = tests.Int32(4);
    r.spacing = tests.Int32(5);
    r.pitchHz = tests.Int32(6);
    r.sentText = tests.Text(7);
    r.copyText = tests.Text(8);
    r.sentCharacters = tests.Int32(9);
    r.correct = tests.Int32(10);
    r.substituted = tests.Int32(11);
    r.missed = tests.Int32(12);
    r.extra = tests.Int32(13);
    r.accuracyPercent = tests.Real(14);
    r.effectiveWpm = tests.Real(15);
    if (!tests.IsNull(16)) {
      r.course = tests.Text(16);
    }
    records.push_back(std::move(r));
  }
  Statement characters(db_,
                       "SELECT character, sent, wrong FROM test_characters WHERE test_id = ? "
                       "ORDER BY rowid");
  for (TestRecord& r : records) {
    characters.Bind(1, r.id);
    while (characters.Step()) {
      r.characters.push_back(
          CharacterCount{characters.Text(0), characters.Int32(1), characters.Int32(2)});
    }
    characters.Reset();
  }
  return records;
}

std::vector<CharacterCount> History::CharacterTotalsSince(std::int64_t from) const {
  std::vector<CharacterCount> totals;
  Statement query(db_,
                  "SELECT c.character, SUM(c.sent), SUM(c.wrong) FROM test_characters c "
                  "JOIN tests t ON t.id = c.test_id WHERE t.started_at >= ? "
                  "GROUP BY c.character "
                  "ORDER BY CAST(SUM(c.wrong) AS REAL) / SUM(c.sent) DESC, SUM(c.sent) DESC, "
                  "c.character");
  query.Bind(1, from);
  while (query.Step()) {
    totals.push_back(CharacterCount{query.Text(0), query.Int32(1), query.Int32(2)});
  }
  return totals;
}

}  // namespace vardoke::history
