#include "history/Salvage.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "history/Sqlite.h"

namespace vardoke::history {

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kLogHeaderBytes = 32;
// Rowids stepped over one at a time past a page that cannot be read, before the steps grow: a
// page of ours holds at most a few hundred rows.
constexpr int kSingleSteps = 1024;

std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// `path` + `tag` + the time, made unique among the names beside it.
std::string AsideName(const std::string& path, const char* tag) {
  std::error_code ignored;
  const std::string base = path + tag + TimeStamp();
  std::string aside = base;
  for (int n = 2; fs::exists(aside, ignored) || fs::exists(aside + "-wal", ignored); ++n) {
    aside = base + "-" + std::to_string(n);
  }
  return aside;
}

using Tests = std::vector<std::pair<std::int64_t, std::int64_t>>;  // id, start

// The tests of the connection, sorted; none when they cannot all be read.
std::optional<Tests> TestKeys(sqlite3* db) {
  try {
    Tests keys;
    Statement tests(db, "SELECT id, started_at FROM tests");
    while (tests.Step()) {
      keys.emplace_back(tests.Int(0), tests.Int(1));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
  } catch (const HistoryError&) {
    return std::nullopt;
  }
}

std::unique_ptr<Connection> FileAlone(const std::string& path) {
  return Connect(FileAloneUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, {});
}

// Copies the rows `select` reads (its first column the rowid, bound as ?1 to the least rowid
// wanted) with `insert` (the other columns in order). Returns the rows written.
std::int64_t CopyRows(sqlite3* from, sqlite3* to, const char* select, const char* insert) {
  sqlite3_stmt* in = nullptr;
  sqlite3_stmt* out = nullptr;
  std::int64_t copied = 0;
  if (sqlite3_prepare_v2(from, select, -1, &in, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(to, insert, -1, &out, nullptr) == SQLITE_OK) {
    constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
    const int columns = sqlite3_column_count(in);
    std::int64_t next = std::numeric_limits<std::int64_t>::min();
    int misses = 0;
    std::int64_t step = 1;
    for (;;) {
      sqlite3_reset(in);
      sqlite3_bind_int64(in, 1, next);
      int rc = SQLITE_ROW;
      bool last = false;
      while (!last && (rc = sqlite3_step(in)) == SQLITE_ROW) {
        const std::int64_t rowid = sqlite3_column_int64(in, 0);
        if (rowid < next) {
          continue;  // out of order: read from a damaged page
        }
        last = rowid == kLast;
        next = last ? kLast : rowid + 1;
        misses = 0;
        step = 1;
        for (int i = 1; i < columns; ++i) {
          sqlite3_bind_value(out, i, sqlite3_column_value(in, i));
        }
        if (sqlite3_step(out) == SQLITE_DONE) {
          ++copied;
        }
        sqlite3_reset(out);
      }
      if (last || rc == SQLITE_DONE || !IsDamage(rc)) {
        break;
      }
      // A page that cannot be read: seek past the rowids it may hold.
      if (next < 0 && copied == 0) {
        next = 0;  // ours start at 1
      }
      if (++misses > kSingleSteps) {
        step *= 2;
      }
      if (next > kLast - step) {
        break;
      }
      next += step;
    }
  }
  sqlite3_finalize(in);
  sqlite3_finalize(out);
  return copied;
}

// Copies every test and character that can be read; returns the tests.
std::int64_t CopyReadable(sqlite3* from, sqlite3* to) {
  static constexpr const char* kColumns =
      "id, started_at, test_type, group_count, speed_wpm, spacing, pitch_hz, sent_text, "
      "copy_text, sent_characters, correct, substituted, missed, extra, accuracy, "
      "effective_wpm";
  const std::string insert = std::string("INSERT OR IGNORE INTO tests (") + kColumns +
                             ", course, band, band_seed, snr_db, staircase) VALUES (?1, ?2, ?3, "
                             "?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
                             "?18, ?19, ?20, ?21)";
  // A file from before tests knew their course, or their band, has no such columns.
  std::int64_t tests = 0;
  for (const char* course : {"course, band, band_seed, snr_db, staircase",
                             "course, NULL, NULL, NULL, 0", "NULL, NULL, NULL, NULL, 0"}) {
    const std::string select = std::string("SELECT id, ") + kColumns + ", " + course +
                               " FROM tests WHERE id >= ?1 ORDER BY id";
    sqlite3_stmt* probe = nullptr;
    const bool known = sqlite3_prepare_v2(from, select.c_str(), -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (known) {
      tests = CopyRows(from, to, select.c_str(), insert.c_str());
      break;
    }
  }
  CopyRows(from, to,
           "SELECT rowid, test_id, character, sent, wrong FROM test_characters "
           "WHERE rowid >= ?1 ORDER BY rowid",
           "INSERT OR IGNORE INTO test_characters (test_id, character, sent, wrong) "
           "VALUES (?1, ?2, ?3, ?4)");
  // A file from before the drill's answers were kept has no such table; the copy then fails to
  // prepare and copies nothing.
  CopyRows(from, to,
           "SELECT id, id, answered_at, character, pressed, correct, reaction_ms, speed_wpm "
           "FROM reactions WHERE id >= ?1 ORDER BY id",
           "INSERT OR IGNORE INTO reactions (id, answered_at, character, pressed, correct, "
           "reaction_ms, speed_wpm) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  return tests;
}

void RemoveWithJournals(const std::string& path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    fs::remove(path + suffix, ignored);
  }
}

// Renames the file and its log and index; false when the file itself could not be moved.
bool MoveWithLog(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error) {
    return false;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ignored;
    if (fs::exists(from + suffix, ignored)) {
      fs::rename(from + suffix, to + suffix, ignored);
    }
  }
  return true;
}

}  // namespace

bool LogPresent(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path + "-wal", error);
  return !error && size > kLogHeaderBytes;
}

bool LogHidesTests(sqlite3* pair, const std::string& path) {
  const auto alone = FileAlone(path);
  if (alone == nullptr) {
    return false;
  }
  const std::optional<Tests> inFile = TestKeys(alone->db);
  if (!inFile) {
    return false;  // nothing to compare with
  }
  const std::optional<Tests> inPair = TestKeys(pair);
  return inPair && !std::includes(inPair->begin(), inPair->end(), inFile->begin(), inFile->end());
}

bool FileAloneHealthy(const std::string& path) {
  const auto alone = FileAlone(path);
  if (alone == nullptr) {
    return false;
  }
  try {
    Statement check(alone->db, "PRAGMA quick_check");
    return check.Step() && check.Text(0) == "ok" && TestKeys(alone->db).has_value();
  } catch (const HistoryError&) {
    return false;
  }
}

std::optional<Notice> SetLogAside(const std::string& path) {
  const std::string aside = AsideName(path, ".foreign-");
  std::error_code error;
  fs::rename(path + "-wal", aside + "-wal", error);
  if (error) {
    return std::nullopt;
  }
  std::error_code ignored;
  if (fs::exists(path + "-shm", ignored)) {
    fs::rename(path + "-shm", aside + "-shm", ignored);
  }
  return Notice{Notice::Kind::ForeignJournal, path + "-wal", aside + "-wal"};
}

Salvage SalvageAndSetAside(const std::string& path, const History::Waiting& waiting) {
  Salvage salvage;
  const std::string fresh = path + ".salvage";
  RemoveWithJournals(fresh);
  try {
    auto to = Connect(fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, waiting);
    if (to == nullptr) {
      return salvage;
    }
    Exec(to->db, "PRAGMA foreign_keys=ON");
    MigrateFrom(to->db, 0);
    auto from = Connect(path, SQLITE_OPEN_READONLY, waiting);
    if (from != nullptr) {
      Transaction copy(to->db);
      salvage.tests = CopyReadable(from->db, to->db);
      copy.Commit();
    }
  } catch (const HistoryError&) {
    RemoveWithJournals(fresh);
    return salvage;
  }
  salvage.aside = AsideName(path, ".corrupt-");
  if (!MoveWithLog(path, salvage.aside)) {
    RemoveWithJournals(fresh);
    return salvage;
  }
  if (salvage.tests > 0) {
    std::error_code error;
    fs::rename(fresh, path, error);
    if (error) {
      salvage.tests = 0;  // a fresh history then, the salvaged rows stay beside it
    }
  } else {
    RemoveWithJournals(fresh);
  }
  salvage.done = true;
  return salvage;
}

}  // namespace vardoke::history
