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
// wanted; none in a table without rowids, read in one pass up to the first page that cannot be
// read) with `insert` (the other columns in order). Returns the rows written.
std::int64_t CopyRows(sqlite3* from, sqlite3* to, const std::string& select,
                      const std::string& insert, bool byRowid) {
  sqlite3_stmt* in = nullptr;
  sqlite3_stmt* out = nullptr;
  std::int64_t copied = 0;
  if (Sql().sqlite3_prepare_v2(from, select.c_str(), -1, &in, nullptr) == SQLITE_OK &&
      Sql().sqlite3_prepare_v2(to, insert.c_str(), -1, &out, nullptr) == SQLITE_OK) {
    constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
    const int columns = Sql().sqlite3_column_count(in);
    std::int64_t next = std::numeric_limits<std::int64_t>::min();
    int misses = 0;
    std::int64_t step = 1;
    for (;;) {
      Sql().sqlite3_reset(in);
      if (byRowid) {
        Sql().sqlite3_bind_int64(in, 1, next);
      }
      int rc = SQLITE_ROW;
      bool last = false;
      while (!last && (rc = Sql().sqlite3_step(in)) == SQLITE_ROW) {
        if (byRowid) {
          const std::int64_t rowid = Sql().sqlite3_column_int64(in, 0);
          if (rowid < next) {
            continue;  // out of order: read from a damaged page
          }
          last = rowid == kLast;
          next = last ? kLast : rowid + 1;
          misses = 0;
          step = 1;
        }
        for (int i = 1; i < columns; ++i) {
          Sql().sqlite3_bind_value(out, i, Sql().sqlite3_column_value(in, i));
        }
        // A row that breaks a constraint (read from a damaged page) is ignored, not written.
        if (Sql().sqlite3_step(out) == SQLITE_DONE && Sql().sqlite3_changes(to) > 0) {
          ++copied;
        }
        Sql().sqlite3_reset(out);
      }
      if (!byRowid || last || rc == SQLITE_DONE || !IsDamage(rc)) {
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
  Sql().sqlite3_finalize(in);
  Sql().sqlite3_finalize(out);
  return copied;
}

std::string Quoted(const std::string& name) {
  std::string quoted = "\"";
  for (const char c : name) {
    quoted += c;
    if (c == '"') {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// One table of the fresh file, as the copy sees it.
struct Table {
  std::string name;
  bool rowid = true;                // false: a table WITHOUT ROWID
  std::vector<std::string> refers;  // the tables its foreign keys point to
};

// The fresh file's own tables, each after the tables it refers to (else in the schema's order).
std::vector<Table> TablesInOrder(sqlite3* db) {
  std::vector<Table> tables;
  Statement list(db,
                 "SELECT s.name, l.wr FROM sqlite_schema s JOIN pragma_table_list l "
                 "ON l.name = s.name AND l.schema = 'main' WHERE s.type = 'table' AND "
                 "s.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY s.rowid");
  while (list.Step()) {
    tables.push_back(Table{list.Text(0), list.Int(1) == 0, {}});
  }
  for (Table& table : tables) {
    Statement keys(db, "SELECT DISTINCT \"table\" FROM pragma_foreign_key_list(?1)");
    keys.Bind(1, table.name);
    while (keys.Step()) {
      if (keys.Text(0) != table.name) {
        table.refers.push_back(keys.Text(0));
      }
    }
  }
  std::vector<Table> ordered;
  auto placed = [&ordered](const std::string& name) {
    return std::any_of(ordered.begin(), ordered.end(),
                       [&name](const Table& t) { return t.name == name; });
  };
  while (!tables.empty()) {
    auto ready = std::find_if(tables.begin(), tables.end(), [&](const Table& t) {
      return std::all_of(t.refers.begin(), t.refers.end(), [&](const std::string& r) {
        return placed(r) || std::none_of(tables.begin(), tables.end(),
                                         [&r](const Table& u) { return u.name == r; });
      });
    });
    if (ready == tables.end()) {
      ready = tables.begin();  // tables referring to each other: as they come
    }
    ordered.push_back(std::move(*ready));
    tables.erase(ready);
  }
  return ordered;
}

// The columns of `table` in `db` that can be written, in their order; none without the table
// or when the schema cannot be read.
std::vector<std::string> Columns(sqlite3* db, const std::string& table) {
  std::vector<std::string> columns;
  try {
    Statement info(db, "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
    info.Bind(1, table);
    while (info.Step()) {
      columns.push_back(info.Text(0));
    }
  } catch (const HistoryError&) {
    columns.clear();
  }
  return columns;
}

// Records the tables a trigger writes to while a statement is prepared.
int NoteTriggerWrites(void* written, int action, const char* table, const char*, const char*,
                      const char* trigger) {
  if (trigger != nullptr && table != nullptr &&
      (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE)) {
    static_cast<std::vector<std::string>*>(written)->emplace_back(table);
  }
  return SQLITE_OK;
}

// Copies, table by table, every row that can be read of each table the fresh file has, with
// the columns both files have (the fresh file's defaults for the others). Tables that its
// triggers fill as rows come into others are left to them. Returns the results copied: the rows
// of the tables that refer to no other (a test, a callsign run, a drill's answer).
std::int64_t CopyReadable(sqlite3* from, sqlite3* to) {
  struct Copy {
    std::string table;
    std::string select;
    std::string insert;
    bool rowid;
    bool result;
  };
  std::vector<Copy> copies;
  for (const Table& table : TablesInOrder(to)) {
    const std::vector<std::string> theirs = Columns(from, table.name);
    std::string names;
    std::string values;
    int n = 0;
    for (const std::string& column : Columns(to, table.name)) {
      if (std::find(theirs.begin(), theirs.end(), column) == theirs.end()) {
        continue;  // a file from before the column: the fresh file's default
      }
      names += (n > 0 ? ", " : "") + Quoted(column);
      values += (n > 0 ? ", ?" : "?") + std::to_string(n + 1);
      ++n;
    }
    if (n == 0) {
      continue;  // a file from before the table
    }
    const std::string name = Quoted(table.name);
    copies.push_back(
        Copy{table.name,
             table.rowid
                 ? "SELECT rowid, " + names + " FROM " + name + " WHERE rowid >= ?1 ORDER BY rowid"
                 : "SELECT NULL, " + names + " FROM " + name,
             "INSERT OR IGNORE INTO " + name + " (" + names + ") VALUES (" + values + ")",
             table.rowid, table.refers.empty()});
  }
  std::vector<std::string> filled;
  Sql().sqlite3_set_authorizer(to, NoteTriggerWrites, &filled);
  for (const Copy& copy : copies) {
    sqlite3_stmt* probe = nullptr;
    Sql().sqlite3_prepare_v2(to, copy.insert.c_str(), -1, &probe, nullptr);
    Sql().sqlite3_finalize(probe);
  }
  Sql().sqlite3_set_authorizer(to, nullptr, nullptr);
  std::int64_t results = 0;
  for (const Copy& copy : copies) {
    if (std::find(filled.begin(), filled.end(), copy.table) == filled.end()) {
      const std::int64_t rows = CopyRows(from, to, copy.select, copy.insert, copy.rowid);
      results += copy.result ? rows : 0;
    }
  }
  return results;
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
      salvage.results = CopyReadable(from->db, to->db);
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
  if (salvage.results > 0) {
    std::error_code error;
    fs::rename(fresh, path, error);
    if (error) {
      salvage.results = 0;  // a fresh history then, the salvaged rows stay beside it
    }
  } else {
    RemoveWithJournals(fresh);
  }
  salvage.done = true;
  return salvage;
}

}  // namespace vardoke::history
