#include "history/History.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "history/Salvage.h"
#include "history/Sqlite.h"
#include "platform/XdgPaths.h"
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
    // 2 -> 3: the answers of the instant-recognition drill.
    "CREATE TABLE reactions ("
    "  id INTEGER PRIMARY KEY,"
    "  answered_at INTEGER NOT NULL,"
    "  character TEXT NOT NULL,"
    "  pressed TEXT NOT NULL,"
    "  correct INTEGER NOT NULL,"
    "  reaction_ms INTEGER,"
    "  speed_wpm INTEGER NOT NULL);"
    "CREATE INDEX reactions_by_time ON reactions(answered_at);",
    // 3 -> 4: callsign runs, each with its calls.
    "CREATE TABLE callsign_runs ("
    "  id INTEGER PRIMARY KEY,"
    "  started_at INTEGER NOT NULL,"
    "  seed TEXT NOT NULL,"
    "  start_wpm INTEGER NOT NULL,"
    "  top_wpm INTEGER NOT NULL,"
    "  score INTEGER NOT NULL,"
    "  pitch_hz INTEGER NOT NULL);"
    "CREATE INDEX callsign_runs_by_time ON callsign_runs(started_at);"
    "CREATE TABLE callsign_run_calls ("
    "  run_id INTEGER NOT NULL REFERENCES callsign_runs(id) ON DELETE CASCADE,"
    "  position INTEGER NOT NULL,"
    "  call TEXT NOT NULL,"
    "  copied TEXT NOT NULL,"
    "  speed_wpm INTEGER NOT NULL,"
    "  repeats INTEGER NOT NULL,"
    "  errors INTEGER NOT NULL,"
    "  points INTEGER NOT NULL,"
    "  PRIMARY KEY (run_id, position));",
    // 4 -> 5: the words, calls or fields of an exercise's test, each right or wrong.
    "CREATE TABLE IF NOT EXISTS test_items ("
    "  test_id INTEGER NOT NULL REFERENCES tests(id) ON DELETE CASCADE,"
    "  position INTEGER NOT NULL,"
    "  item TEXT NOT NULL,"
    "  station INTEGER NOT NULL,"
    "  sent TEXT NOT NULL,"
    "  copied TEXT NOT NULL,"
    "  correct INTEGER NOT NULL,"
    "  PRIMARY KEY (test_id, position));",
    // 5 -> 6: the band a test was heard through, its seed and SNR, and the adaptive run's steps.
    "ALTER TABLE tests ADD COLUMN band TEXT;"
    "ALTER TABLE tests ADD COLUMN band_seed TEXT;"
    "ALTER TABLE tests ADD COLUMN snr_db REAL;"
    "ALTER TABLE tests ADD COLUMN staircase INTEGER NOT NULL DEFAULT 0;",
    // 6 -> 7: each character's counts per day (UTC) and test type, kept by triggers, so that
    // the totals of a period read a few thousand rows rather than every test's characters.
    "CREATE TABLE IF NOT EXISTS character_days ("
    "  day INTEGER NOT NULL,"
    "  test_type TEXT NOT NULL,"
    "  character TEXT NOT NULL,"
    "  sent INTEGER NOT NULL,"
    "  wrong INTEGER NOT NULL,"
    "  PRIMARY KEY (day, test_type, character)) WITHOUT ROWID;"
    "DELETE FROM character_days;"
    "INSERT INTO character_days (day, test_type, character, sent, wrong) "
    "  SELECT t.started_at / 86400, t.test_type, c.character, SUM(c.sent), SUM(c.wrong) "
    "  FROM test_characters c JOIN tests t ON t.id = c.test_id GROUP BY 1, 2, 3;"
    "CREATE TRIGGER IF NOT EXISTS character_days_add AFTER INSERT ON test_characters BEGIN"
    "  INSERT INTO character_days (day, test_type, character, sent, wrong)"
    "    SELECT started_at / 86400, test_type, NEW.character, NEW.sent, NEW.wrong"
    "    FROM tests WHERE id = NEW.test_id"
    "  ON CONFLICT (day, test_type, character) DO UPDATE"
    "    SET sent = sent + excluded.sent, wrong = wrong + excluded.wrong;"
    "END;"
    "CREATE TRIGGER IF NOT EXISTS character_days_remove BEFORE DELETE ON tests BEGIN"
    "  UPDATE character_days SET sent = character_days.sent - c.sent,"
    "    wrong = character_days.wrong - c.wrong"
    "  FROM test_characters c WHERE c.test_id = OLD.id"
    "    AND character_days.day = OLD.started_at / 86400"
    "    AND character_days.test_type = OLD.test_type AND character_days.character = c.character;"
    "END;",
    // 7 -> 8: the band a callsign run or a drill was heard through (kRunBandColumns).
    "",
};

// The columns step 7 -> 8 adds, each only to a table that lacks it: the runs' and the answers'
// tables may have been made with them already (a file whose version was set back by hand).
struct AddedColumn {
  const char* table;
  const char* column;
  const char* type;
};
constexpr AddedColumn kRunBandColumns[] = {
    {"callsign_runs", "band", "TEXT"},   {"callsign_runs", "band_seed", "TEXT"},
    {"callsign_runs", "snr_db", "REAL"}, {"reactions", "band", "TEXT"},
    {"reactions", "band_seed", "TEXT"},  {"reactions", "snr_db", "REAL"},
};
constexpr int kRunBandStep = 7;

// SQLite's verdict on the file (with its log): SQLITE_OK when its quick check answers "ok",
// SQLITE_CORRUPT when it finds something wrong, else the code that kept it from looking.
int Check(sqlite3* db) {
  try {
    Statement check(db, "PRAGMA quick_check");
    return check.Step() && check.Text(0) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
  } catch (const HistoryError& e) {
    return e.code() != 0 ? e.code() : SQLITE_ERROR;
  }
}

constexpr int kForeignLog = -1;  // Check's verdict on a pair whose log hides the file's tests

int CheckPair(sqlite3* db, const std::string& path) {
  const int rc = Check(db);
  if (rc == SQLITE_OK && LogPresent(path) && LogHidesTests(db, path)) {
    return kForeignLog;
  }
  return rc;
}

int UserVersion(sqlite3* db) {
  Statement version(db, "PRAGMA user_version");
  return version.Step() ? version.Int32(0) : 0;
}

// A file from before the band was kept (read as it is) has no band columns.
constexpr int kBandVersion = 6;
// Nor one from before the runs and the drill kept theirs.
constexpr int kRunBandVersion = 8;

// Binds a band, its seed and SNR at `first` and the two places after it; NULL where none.
void BindBand(Statement& statement, int first, const std::optional<std::string>& band,
              const std::optional<std::uint64_t>& seed, const std::optional<double>& snrDb) {
  if (band) {
    statement.Bind(first, *band);
  } else {
    statement.BindNull(first);
  }
  // The seed as text: SQLite's integers are signed.
  if (seed) {
    statement.Bind(first + 1, std::to_string(*seed));
  } else {
    statement.BindNull(first + 1);
  }
  if (snrDb) {
    statement.Bind(first + 2, *snrDb);
  } else {
    statement.BindNull(first + 2);
  }
}

// Reads what BindBand wrote, from column `first` on.
void ReadBand(const Statement& statement, int first, std::optional<std::string>& band,
              std::optional<std::uint64_t>& seed, std::optional<double>& snrDb) {
  if (!statement.IsNull(first)) {
    band = statement.Text(first);
  }
  if (!statement.IsNull(first + 1)) {
    seed = std::strtoull(statement.Text(first + 1).c_str(), nullptr, 10);
  }
  if (!statement.IsNull(first + 2)) {
    snrDb = statement.Real(first + 2);
  }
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
    case Notice::Kind::Salvaged:
      sentence = &texts.salvaged;
      break;
    case Notice::Kind::ForeignJournal:
      sentence = &texts.foreignJournal;
      break;
    case Notice::Kind::Busy:
      sentence = &texts.busy;
      break;
    case Notice::Kind::DiskFull:
      sentence = &texts.diskFull;
      break;
    case Notice::Kind::Unsaved:
      sentence = &texts.unsaved;
      break;
    case Notice::Kind::StoredLater:
      sentence = &texts.storedLater;
      break;
  }
  const bool database = notice.kind == Notice::Kind::DatabaseError ||
                        notice.kind == Notice::Kind::NotSavedDatabaseError;
  const std::string& detail = database && notice.detail.empty() ? texts.outOfMemory : notice.detail;
  const std::string count = std::to_string(notice.count);
  return text::FillPlaces(sentence != nullptr ? *sentence : texts.databaseError,
                          {notice.path, detail, count});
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

HistoryError::HistoryError(Notice notice, int code)
    : std::runtime_error(Describe(notice)), notice_(std::move(notice)), code_(code) {}

bool HistoryError::Damaged() const {
  return IsDamage(code_);
}

void MigrateFrom(sqlite3* db, int version) {
  for (int step = version; step < kSchemaVersion; ++step) {
    Transaction migration(db);
    Exec(db, kMigrations[static_cast<std::size_t>(step)]);
    if (step == kRunBandStep) {
      for (const AddedColumn& added : kRunBandColumns) {
        Statement has(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
        has.Bind(1, std::string(added.table)).Bind(2, std::string(added.column));
        if (!has.Step()) {
          Exec(db, std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + added.column + " " +
                       added.type);
        }
      }
    }
    Exec(db, "PRAGMA user_version=" + std::to_string(step + 1));
    migration.Commit();
  }
}

std::string History::DefaultPath() {
  const auto base = platform::XdgBase(platform::XdgHome::Data, "the progress history is not kept");
  return base ? (fs::path(*base) / "vardoke2" / "history.sqlite").string() : std::string();
}

History::Opened History::Open(const std::string& path, Waiting waiting) {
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
  constexpr int kReadWrite = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int rc = SQLITE_OK;
  std::unique_ptr<Connection> c = Connect(path, kReadWrite, waiting, &rc);
  if (c != nullptr) {
    rc = CheckPair(c->db, path);
  }
  // Nothing is folded into the file before the log is known to be its own.
  if (rc == kForeignLog || (IsDamage(rc) && LogPresent(path) && FileAloneHealthy(path))) {
    c.reset();
    const std::optional<Notice> aside = SetLogAside(path);
    if (!aside) {
      notices.push_back({Notice::Kind::CannotOpen, path, {}});
      return finish();
    }
    notices.push_back(*aside);
    c = Connect(path, kReadWrite, waiting, &rc);
    if (c != nullptr) {
      rc = Check(c->db);
    }
  }
  if (IsDamage(rc)) {
    c.reset();
    const Salvage salvage = SalvageAndSetAside(path, waiting);
    if (!salvage.done) {
      notices.push_back({Notice::Kind::CannotStartAfresh, {}, {}});
      return finish();
    }
    if (salvage.results > 0) {
      notices.push_back({Notice::Kind::Salvaged, path, salvage.aside, salvage.results});
    } else {
      notices.push_back({Notice::Kind::SetAside, path, salvage.aside});
    }
    c = Connect(path, kReadWrite, waiting, &rc);
    if (c == nullptr || (rc = Check(c->db)) != SQLITE_OK) {
      notices.push_back({Notice::Kind::CannotStartAfresh, {}, {}});
      return finish();
    }
  }
  if (c == nullptr || rc != SQLITE_OK) {
    // Not damaged: the file stays as it is, read-only when it can still be read.
    Notice why = FaultNotice(rc, path, c != nullptr ? Sql().sqlite3_errmsg(c->db) : "");
    if (why.kind == Notice::Kind::DatabaseError) {
      why.kind = Notice::Kind::NotSavedDatabaseError;
    }
    c.reset();
    notices.push_back(why);
    if (why.kind != Notice::Kind::Busy) {
      opened.history = std::move(OpenToRead(path, waiting).history);
    }
    return finish();
  }
  bool readOnly = false;
  bool newer = false;
  try {
    {
      Statement wal(c->db, "PRAGMA journal_mode=WAL");
      readOnly = !wal.Step() || wal.Text(0) != "wal";
    }
    Exec(c->db, "PRAGMA foreign_keys=ON");
    const int version = UserVersion(c->db);
    if (version > kSchemaVersion) {
      readOnly = newer = true;
      notices.assign({{Notice::Kind::NewerVersion, path, {}}});
    } else if (!readOnly) {
      MigrateFrom(c->db, version);
    }
  } catch (const HistoryError& e) {
    readOnly = true;
    Notice notice = e.notice();
    if (notice.kind == Notice::Kind::DatabaseError) {
      notice.kind = Notice::Kind::NotSavedDatabaseError;
    }
    notices.push_back(notice);
  }
  if (readOnly && notices.empty()) {
    notices.push_back({Notice::Kind::FolderReadOnly, folder, {}});
  }
  // The pair is the file's own: closing may fold the log in again.
  Sql().sqlite3_db_config(c->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  opened.history.reset(new History(std::move(c), path, readOnly));
  opened.history->newerVersion_ = newer;
  return finish();
}

History::Opened History::OpenToRead(const std::string& path, Waiting waiting) {
  Opened opened;
  std::error_code error;
  if (!fs::exists(path, error)) {
    return opened;
  }
  auto readable = [](sqlite3* db) {
    try {
      UserVersion(db);
      Statement tests(db, "SELECT count(*) FROM tests");
      tests.Step();
      return SQLITE_OK;
    } catch (const HistoryError& e) {
      return e.code() != 0 ? e.code() : SQLITE_ERROR;
    }
  };
  int rc = SQLITE_OK;
  std::unique_ptr<Connection> c = Connect(path, SQLITE_OPEN_READONLY, waiting, &rc);
  if (c != nullptr) {
    rc = readable(c->db);
  }
  // A file without a log can be read alone where its index cannot be made (a folder that cannot
  // be written, a full disk).
  const int kind = rc & 0xff;
  if (rc != SQLITE_OK && !LogPresent(path) &&
      (kind == SQLITE_CANTOPEN || kind == SQLITE_READONLY || kind == SQLITE_FULL ||
       kind == SQLITE_IOERR || kind == SQLITE_PERM)) {
    c = Connect(FileAloneUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, waiting);
    if (c != nullptr && readable(c->db) == SQLITE_OK) {
      rc = SQLITE_OK;
    }
  }
  if (c == nullptr || rc != SQLITE_OK) {
    opened.notices.push_back(
        FaultNotice(rc, path, c != nullptr ? Sql().sqlite3_errmsg(c->db) : ""));
    opened.message = Describe(opened.notices);
    return opened;
  }
  opened.history.reset(new History(std::move(c), path, true));
  return opened;
}

History::History(std::unique_ptr<Connection> connection, std::string path, bool readOnly)
    : connection_(std::move(connection)),
      db_(connection_->db),
      path_(std::move(path)),
      readOnly_(readOnly) {}

History::~History() = default;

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
                   "substituted, missed, extra, accuracy, effective_wpm, course, band, "
                   "band_seed, snr_db, staircase) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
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
  if (r.band) {
    insert.Bind(18, *r.band);
  } else {
    insert.BindNull(18);
  }
  // The seed as text: SQLite's integers are signed.
  if (r.bandSeed) {
    insert.Bind(19, std::to_string(*r.bandSeed));
  } else {
    insert.BindNull(19);
  }
  if (r.snrDb) {
    insert.Bind(20, *r.snrDb);
  } else {
    insert.BindNull(20);
  }
  insert.Bind(21, std::int64_t{r.staircase ? 1 : 0});
  insert.Step();
  const std::int64_t testId = id != 0 ? id : Sql().sqlite3_last_insert_rowid(db_);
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
  if (!r.items.empty()) {
    Statement item(db_,
                   "INSERT INTO test_items (test_id, position, item, station, sent, copied, "
                   "correct) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (std::size_t k = 0; k < r.items.size(); ++k) {
      const ItemResult& i = r.items[k];
      item.Bind(1, testId)
          .Bind(2, static_cast<std::int64_t>(k))
          .Bind(3, i.item)
          .Bind(4, std::int64_t{i.station})
          .Bind(5, i.sent)
          .Bind(6, i.copied)
          .Bind(7, std::int64_t{i.right ? 1 : 0});
      item.Step();
      item.Reset();
    }
  }
  transaction.Commit();
  return testId;
}

std::int64_t History::AddCallsignRun(const CallsignRunRecord& r) {
  if (readOnly_) {
    throw HistoryError(Notice{Notice::Kind::FileReadOnly, path_, {}});
  }
  Transaction transaction(db_);
  Statement insert(db_,
                   "INSERT INTO callsign_runs (started_at, seed, start_wpm, top_wpm, score, "
                   "pitch_hz, band, band_seed, snr_db) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // The seed as text: SQLite's integers are signed.
  insert.Bind(1, r.startedAt)
      .Bind(2, std::to_string(r.seed))
      .Bind(3, std::int64_t{r.startWpm})
      .Bind(4, std::int64_t{r.topWpm})
      .Bind(5, std::int64_t{r.score})
      .Bind(6, std::int64_t{r.pitchHz});
  BindBand(insert, 7, r.band, r.bandSeed, r.snrDb);
  insert.Step();
  const std::int64_t runId = Sql().sqlite3_last_insert_rowid(db_);
  Statement call(db_,
                 "INSERT INTO callsign_run_calls (run_id, position, call, copied, speed_wpm, "
                 "repeats, errors, points) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  std::int64_t position = 0;
  for (const CallRecord& c : r.calls) {
    call.Bind(1, runId)
        .Bind(2, ++position)
        .Bind(3, c.call)
        .Bind(4, c.copied)
        .Bind(5, std::int64_t{c.speedWpm})
        .Bind(6, std::int64_t{c.repeats})
        .Bind(7, std::int64_t{c.errors})
        .Bind(8, std::int64_t{c.points});
    call.Step();
    call.Reset();
  }
  transaction.Commit();
  return runId;
}

std::vector<CallsignRunRecord> History::CallsignRunsSince(std::int64_t from) const {
  std::vector<CallsignRunRecord> runs;
  if (UserVersion(db_) < 4) {
    return runs;  // a file from before the runs, read as it is
  }
  const bool banded = UserVersion(db_) >= kRunBandVersion;
  Statement select(db_, std::string("SELECT id, started_at, seed, start_wpm, top_wpm, score, "
                                    "pitch_hz, ") +
                            (banded ? "band, band_seed, snr_db" : "NULL, NULL, NULL") +
                            " FROM callsign_runs WHERE started_at >= ? ORDER BY started_at, id");
  select.Bind(1, from);
  while (select.Step()) {
    CallsignRunRecord r;
    r.id = select.Int(0);
    r.startedAt = select.Int(1);
    r.seed = std::strtoull(select.Text(2).c_str(), nullptr, 10);
    r.startWpm = select.Int32(3);
    r.topWpm = select.Int32(4);
    r.score = select.Int32(5);
    r.pitchHz = select.Int32(6);
    ReadBand(select, 7, r.band, r.bandSeed, r.snrDb);
    runs.push_back(std::move(r));
  }
  Statement calls(db_,
                  "SELECT call, copied, speed_wpm, repeats, errors, points FROM "
                  "callsign_run_calls WHERE run_id = ? ORDER BY position");
  for (CallsignRunRecord& r : runs) {
    calls.Bind(1, r.id);
    while (calls.Step()) {
      r.calls.push_back(CallRecord{calls.Text(0), calls.Text(1), calls.Int32(2), calls.Int32(3),
                                   calls.Int32(4), calls.Int32(5)});
    }
    calls.Reset();
  }
  return runs;
}

std::vector<TestRecord> History::TestsSince(std::int64_t from) const {
  std::vector<TestRecord> records;
  const bool banded = UserVersion(db_) >= kBandVersion;
  Statement tests(db_, std::string("SELECT id, started_at, test_type, group_count, speed_wpm, "
                                   "spacing, pitch_hz, sent_text, copy_text, sent_characters, "
                                   "correct, substituted, missed, extra, accuracy, effective_wpm, "
                                   "course, ") +
                           (banded ? "band, band_seed, snr_db, staircase" : "NULL, NULL, NULL, 0") +
                           " FROM tests WHERE started_at >= ? ORDER BY started_at, id");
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
    if (!tests.IsNull(17)) {
      r.band = tests.Text(17);
    }
    if (!tests.IsNull(18)) {
      r.bandSeed = std::strtoull(tests.Text(18).c_str(), nullptr, 10);
    }
    if (!tests.IsNull(19)) {
      r.snrDb = tests.Real(19);
    }
    r.staircase = tests.Int(20) != 0;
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
  // A file of an older schema read as it is has no items.
  Statement itemsTable(db_,
                       "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'test_items'");
  if (!itemsTable.Step()) {
    return records;
  }
  Statement items(db_,
                  "SELECT item, station, sent, copied, correct FROM test_items WHERE test_id = ? "
                  "ORDER BY position");
  for (TestRecord& r : records) {
    items.Bind(1, r.id);
    while (items.Step()) {
      r.items.push_back(ItemResult{items.Text(0), items.Int32(1), items.Text(2), items.Text(3),
                                   items.Int(4) != 0});
    }
    items.Reset();
  }
  return records;
}

std::vector<CharacterCount> History::CharacterTotalsSince(std::int64_t from,
                                                          std::string_view testType) const {
  constexpr std::int64_t kDay = 86400;
  from = std::max<std::int64_t>(from, 0);
  const bool byDay = UserVersion(db_) >= 7;  // a file from before, read as it is: every test
  // The whole days of the period from their counts, the part of a day before them test by test.
  const std::int64_t firstDay = byDay ? (from + kDay - 1) / kDay : INT64_MAX / kDay;
  std::vector<CharacterCount> totals;
  Statement query(
      db_, std::string("SELECT character, SUM(sent), SUM(wrong) FROM ("
                       "SELECT c.character, c.sent, c.wrong FROM test_characters c "
                       "JOIN tests t ON t.id = c.test_id WHERE t.started_at >= ?1 "
                       "AND t.started_at < ?3 AND (?2 IS NULL OR t.test_type = ?2)") +
               (byDay ? " UNION ALL SELECT character, sent, wrong FROM character_days "
                        "WHERE day >= ?4 AND (?2 IS NULL OR test_type = ?2)"
                      : "") +
               ") GROUP BY character HAVING SUM(sent) > 0 OR SUM(wrong) > 0 "
               "ORDER BY CAST(SUM(wrong) AS REAL) / SUM(sent) DESC, SUM(sent) DESC, character");
  query.Bind(1, from).Bind(3, firstDay * kDay);
  if (byDay) {
    query.Bind(4, firstDay);
  }
  if (testType.empty()) {
    query.BindNull(2);
  } else {
    query.Bind(2, std::string(testType));
  }
  while (query.Step()) {
    totals.push_back(CharacterCount{query.Text(0), query.Int32(1), query.Int32(2)});
  }
  return totals;
}

std::vector<SnrAccuracy> History::AccuracyBySnrSince(std::int64_t from) const {
  std::vector<SnrAccuracy> groups;
  const int version = UserVersion(db_);
  if (version < kBandVersion) {
    return groups;
  }
  // Each test, call and answer with its source (0, 1, 2) and accuracy, grouped by the SNR's
  // nearest even dB, a whole odd number going to the even one above: 2 * floor(snr / 2 + 0.5),
  // the floor taken by hand, as SQLite may be built without its mathematical functions.
  const std::string step = std::to_string(kSnrGroupDb);
  std::string heard =
      "SELECT snr_db, 0 AS source, accuracy FROM tests WHERE started_at >= ?1 AND snr_db IS NOT "
      "NULL";
  if (version >= kRunBandVersion) {
    heard +=
        " UNION ALL SELECT r.snr_db, 1, CASE WHEN c.errors = 0 THEN 100.0 ELSE 0.0 END FROM "
        "callsign_run_calls c JOIN callsign_runs r ON r.id = c.run_id WHERE r.started_at >= ?1 "
        "AND r.snr_db IS NOT NULL"
        " UNION ALL SELECT snr_db, 2, CASE WHEN correct <> 0 THEN 100.0 ELSE 0.0 END FROM "
        "reactions WHERE answered_at >= ?1 * 1000 AND snr_db IS NOT NULL";
  }
  Statement query(db_, "WITH heard(snr_db, source, accuracy) AS (" + heard +
                           "), halves(half, source, accuracy) AS (SELECT snr_db / " + step +
                           ".0 + 0.5, source, accuracy FROM heard) SELECT " + step +
                           " * (CAST(half AS INTEGER) - (CAST(half AS INTEGER) > half)) AS "
                           "snr_group, source, COUNT(*), AVG(accuracy) FROM halves "
                           "GROUP BY snr_group, source ORDER BY snr_group, source");
  query.Bind(1, from);
  while (query.Step()) {
    const int snr = query.Int32(0);
    if (groups.empty() || groups.back().snrDb != snr) {
      groups.push_back(SnrAccuracy{snr});
    }
    SnrAccuracy& group = groups.back();
    const int count = query.Int32(2);
    const double accuracy = query.Real(3);
    switch (query.Int32(1)) {
      case 0:
        group.tests = count;
        group.meanAccuracyPercent = accuracy;
        break;
      case 1:
        group.calls = count;
        group.callsRightPercent = accuracy;
        break;
      default:
        group.answers = count;
        group.answersRightPercent = accuracy;
        break;
    }
  }
  return groups;
}

std::optional<int> CopyThreshold(const std::vector<SnrAccuracy>& bySnr) {
  std::optional<int> lowest;
  for (const SnrAccuracy& group : bySnr) {
    if (group.tests >= kThresholdTests && group.meanAccuracyPercent >= kThresholdAccuracy &&
        (!lowest || group.snrDb < *lowest)) {
      lowest = group.snrDb;
    }
  }
  return lowest;
}

std::vector<TestSummary> History::TestSummariesSince(std::int64_t from,
                                                     int sentStartCharacters) const {
  std::vector<TestSummary> tests;
  Statement query(db_,
                  "SELECT started_at, test_type, course, group_count, speed_wpm, "
                  "sent_characters, substituted + missed + extra, accuracy, "
                  "CASE WHEN test_type = 'file' THEN substr(sent_text, 1, ?2) END "
                  "FROM tests WHERE started_at >= ?1 ORDER BY started_at, id");
  query.Bind(1, from).Bind(2, std::int64_t{sentStartCharacters});
  while (query.Step()) {
    TestSummary t;
    t.startedAt = query.Int(0);
    t.testType = query.Text(1);
    if (!query.IsNull(2)) {
      t.course = query.Text(2);
    }
    t.groupCount = query.Int32(3);
    t.speedWpm = query.Int32(4);
    t.sentCharacters = query.Int32(5);
    t.errors = query.Int32(6);
    t.accuracyPercent = query.Real(7);
    if (!query.IsNull(8)) {
      t.sentStart = query.Text(8);
    }
    tests.push_back(std::move(t));
  }
  return tests;
}

std::vector<AccuracyPoint> AccuracyOverTime(const std::vector<TestSummary>& tests, int points) {
  std::vector<AccuracyPoint> series;
  if (tests.empty() || points < 1) {
    return series;
  }
  if (tests.size() <= static_cast<std::size_t>(points)) {
    for (const TestSummary& t : tests) {
      series.push_back(AccuracyPoint{t.startedAt, t.accuracyPercent, 1});
    }
    return series;
  }
  // A test's stretch is (startedAt - first) * points / (span + 1): below `points` up to the last.
  const std::int64_t first = tests.front().startedAt;
  const std::int64_t span = tests.back().startedAt - first + 1;
  std::int64_t stretch = -1;
  double sumAt = 0.0;
  double sumAccuracy = 0.0;
  int count = 0;
  const auto close = [&] {
    if (count > 0) {
      series.push_back(AccuracyPoint{static_cast<std::int64_t>(sumAt / count + 0.5),
                                     sumAccuracy / count, count});
    }
  };
  for (const TestSummary& t : tests) {
    const std::int64_t k = (t.startedAt - first) * points / span;
    if (k != stretch) {
      close();
      stretch = k;
      sumAt = sumAccuracy = 0.0;
      count = 0;
    }
    sumAt += static_cast<double>(t.startedAt);
    sumAccuracy += t.accuracyPercent;
    ++count;
  }
  close();
  return series;
}

}  // namespace vardoke::history

namespace vardoke::history {

std::int64_t History::AddAnswer(const ReactionAnswer& a) {
  if (readOnly_) {
    throw HistoryError(Notice{Notice::Kind::FileReadOnly, path_, {}});
  }
  Statement insert(db_,
                   "INSERT INTO reactions (answered_at, character, pressed, correct, reaction_ms, "
                   "speed_wpm, band, band_seed, snr_db) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.Bind(1, a.answeredAt)
      .Bind(2, a.character)
      .Bind(3, a.pressed)
      .Bind(4, std::int64_t{a.right ? 1 : 0});
  if (a.reactionMs) {
    insert.Bind(5, std::int64_t{*a.reactionMs});
  } else {
    insert.BindNull(5);
  }
  insert.Bind(6, std::int64_t{a.speedWpm});
  BindBand(insert, 7, a.band, a.bandSeed, a.snrDb);
  insert.Step();
  return Sql().sqlite3_last_insert_rowid(db_);
}

namespace {

// A file of an older schema read as it is (OpenToRead) has no answers yet.
bool HasAnswers(sqlite3* db) {
  Statement table(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'reactions'");
  return table.Step();
}

// Hands `row` each answer given from `from` [s since 1970] on, read as `columns`, in the order
// `order` (empty: as the file has them). None in a file without answers.
template <typename Row>
void ForEachAnswerSince(sqlite3* db, std::int64_t from, std::string_view columns,
                        std::string_view order, Row&& row) {
  if (!HasAnswers(db)) {
    return;
  }
  std::string sql = "SELECT ";
  sql.append(columns).append(" FROM reactions WHERE answered_at >= ?");
  if (!order.empty()) {
    sql.append(" ").append(order);
  }
  Statement query(db, sql);
  query.Bind(1, from * 1000);
  while (query.Step()) {
    row(query);
  }
}

// Counts the answer in `query`, whose columns 1 and 2 are its correct and reaction_ms: the
// reaction time of a right one goes to `times`. A right one with a time below zero, a key before
// the character was heard kept so by earlier versions, is no reaction and counts as wrong, as
// such a key is kept now.
void CountAnswer(const Statement& query, int& answers, int& wrong, std::vector<int>& times) {
  ++answers;
  if (query.Int(1) == 0 || (!query.IsNull(2) && query.Int(2) < 0)) {
    ++wrong;
  } else if (!query.IsNull(2)) {
    times.push_back(query.Int32(2));
  }
}

}  // namespace

std::vector<ReactionAnswer> History::AnswersSince(std::int64_t from) const {
  std::vector<ReactionAnswer> answers;
  const bool banded = UserVersion(db_) >= kRunBandVersion;
  const auto read = [&](const Statement& query) {
    ReactionAnswer a;
    a.answeredAt = query.Int(0);
    a.character = query.Text(1);
    a.pressed = query.Text(2);
    a.right = query.Int(3) != 0;
    if (!query.IsNull(4)) {
      a.reactionMs = query.Int32(4);
    }
    a.speedWpm = query.Int32(5);
    ReadBand(query, 6, a.band, a.bandSeed, a.snrDb);
    answers.push_back(std::move(a));
  };
  ForEachAnswerSince(
      db_, from,
      std::string("answered_at, character, pressed, correct, reaction_ms, speed_wpm, ") +
          (banded ? "band, band_seed, snr_db" : "NULL, NULL, NULL"),
      "ORDER BY answered_at, id", read);
  return answers;
}

namespace {

// The middle one of the sorted times, the mean of the middle two when they are even in number.
std::optional<int> Median(std::vector<int>& times) {
  if (times.empty()) {
    return std::nullopt;
  }
  std::sort(times.begin(), times.end());
  const std::size_t n = times.size();
  return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

// The local midnight that begins the day of `at` [s since 1970].
std::int64_t LocalDay(std::int64_t at) {
  const auto t = static_cast<std::time_t>(at);
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&local));
}

}  // namespace

std::vector<ReactionDay> History::ReactionDaysSince(std::int64_t from) const {
  std::vector<ReactionDay> list;
  std::vector<int> times;
  const auto close = [&] {
    if (!list.empty()) {
      list.back().medianMs = Median(times);
    }
    times.clear();
  };
  const auto read = [&](const Statement& query) {
    const std::string character = query.Text(0);
    // Whole seconds first: a negative time must not round up into the next day.
    const std::int64_t at = query.Int(3);
    const std::int64_t day = LocalDay(at >= 0 ? at / 1000 : (at - 999) / 1000);
    if (list.empty() || list.back().character != character || list.back().day != day) {
      close();
      list.push_back(ReactionDay{character, day, 0, 0, std::nullopt});
    }
    ReactionDay& d = list.back();
    CountAnswer(query, d.answers, d.wrong, times);
  };
  ForEachAnswerSince(db_, from, "character, correct, reaction_ms, answered_at",
                     "ORDER BY character, answered_at", read);
  close();
  return list;
}

std::vector<ReactionTotals> History::ReactionTotalsSince(std::int64_t from) const {
  std::map<std::string, std::pair<ReactionTotals, std::vector<int>>> by;
  ForEachAnswerSince(db_, from, "character, correct, reaction_ms", "", [&](const Statement& query) {
    auto& [totals, times] = by[query.Text(0)];
    CountAnswer(query, totals.answers, totals.wrong, times);
  });
  std::vector<ReactionTotals> list;
  for (auto& [character, entry] : by) {
    auto& [totals, times] = entry;
    totals.character = character;
    totals.medianMs = Median(times);
    list.push_back(totals);
  }
  std::stable_sort(list.begin(), list.end(), [](const ReactionTotals& a, const ReactionTotals& b) {
    if (a.ErrorRate() != b.ErrorRate()) {
      return a.ErrorRate() > b.ErrorRate();
    }
    return a.medianMs.value_or(0) > b.medianMs.value_or(0);
  });
  return list;
}

}  // namespace vardoke::history
