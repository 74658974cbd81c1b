#pragma once
// The history's own thin layer over SQLite: a connection with its busy wait, prepared
// statements and transactions that throw HistoryError, and what an error code means for the
// user. Used by History and its salvage only.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "history/History.h"
#include "platform/OnDemandLibrary.h"

namespace vardoke::history {

// SQLite, opened by the history's first connection rather than by the loader at every start.
struct SqliteLibrary {
  platform::OnDemandLibrary library{"libsqlite3.so.0", "libsqlite3-0"};
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_bind_double);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_bind_int64);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_bind_null);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_bind_text);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_bind_value);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_busy_handler);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_changes);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_clear_bindings);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_close);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_column_bytes);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_column_count);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_column_double);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_column_int);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_column_int64);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_column_text);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_column_type);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_column_value);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_db_config);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_db_filename);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_errmsg);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_exec);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_extended_errcode);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_extended_result_codes);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_finalize);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_last_insert_rowid);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_open_v2);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_prepare_v2);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_reset);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_set_authorizer);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_step);
  VARDOKE_LIBRARY_FUNCTION(library, sqlite3_system_errno);
};

// The library. Throws platform::LibraryUnavailable while it cannot be had, which only Connect
// meets: every other call is made on a connection it opened.
const SqliteLibrary& Sql();

// One connection. The busy wait sleeps in small steps, so that a lock given up is noticed within
// a few milliseconds and a cancelled wait ends as soon.
struct History::Connection {
  Connection() = default;
  ~Connection() { Sql().sqlite3_close(db); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* db = nullptr;
  Waiting waiting;
  std::chrono::steady_clock::time_point waitingSince;
};

using Connection = History::Connection;

// Opens `name` (a path, or a URI with SQLITE_OPEN_URI) with extended result codes and the busy
// wait, and with folding the log into the file on close turned off until the caller has checked
// the pair. Null when SQLite cannot even start; `rc` gets its code.
std::unique_ptr<Connection> Connect(const std::string& name, int flags,
                                    const History::Waiting& waiting, int* rc = nullptr);
// A read-only URI of the file alone: SQLite reads neither its log nor its locks.
std::string FileAloneUri(const std::string& path);

// The notice for the error `code` on the file at `path`; `words` are SQLite's own.
Notice FaultNotice(int code, const std::string& path, const std::string& words);
HistoryError Failure(sqlite3* db);
bool IsDamage(int code);

// A prepared statement, finalized when it goes.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement() { Sql().sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, double value);
  Statement& Bind(int index, const std::string& value);
  Statement& BindNull(int index);
  // True while there is a row.
  bool Step();
  void Reset();
  std::int64_t Int(int column) const { return Sql().sqlite3_column_int64(stmt_, column); }
  int Int32(int column) const { return Sql().sqlite3_column_int(stmt_, column); }
  double Real(int column) const { return Sql().sqlite3_column_double(stmt_, column); }
  bool IsNull(int column) const { return Sql().sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::string Text(int column) const;

 private:
  void Check(int rc);
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void Exec(sqlite3* db, std::string_view sql);

// Brings the schema from `version` to the current one, each step in its own transaction.
void MigrateFrom(sqlite3* db, int version);

// One transaction: committed by Commit, rolled back when it goes without.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) { Exec(db_, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done_) {
      Sql().sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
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

}  // namespace vardoke::history
