#include "history/Sqlite.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace vardoke::history {

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kWaitStep{10};

int WaitForLock(void* data, int attempt) {
  auto* c = static_cast<Connection*>(data);
  const auto now = std::chrono::steady_clock::now();
  if (attempt == 0) {
    c->waitingSince = now;
    if (c->waiting.began) {
      c->waiting.began();
    }
  }
  if ((c->waiting.cancel != nullptr && c->waiting.cancel->load()) ||
      now - c->waitingSince >= c->waiting.longest) {
    return 0;
  }
  std::this_thread::sleep_for(kWaitStep);
  return 1;
}

bool FolderWritable(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

// Why SQLite could not be loaded at the last try; empty once it is.
std::mutex loadFailureMutex;
std::string loadFailure;

std::string LoadFailure() {
  const std::lock_guard lock(loadFailureMutex);
  return loadFailure;
}

}  // namespace

const SqliteLibrary& Sql() {
  static const SqliteLibrary library;
  return library;
}

std::unique_ptr<Connection> Connect(const std::string& name, int flags,
                                    const History::Waiting& waiting, int* rc) {
  try {
    Sql();
    const std::lock_guard lock(loadFailureMutex);
    loadFailure.clear();
  } catch (const platform::LibraryUnavailable& e) {
    // Told as a database error, in the library's own words (FaultNotice).
    const std::lock_guard lock(loadFailureMutex);
    loadFailure = e.what();
    if (rc != nullptr) {
      *rc = SQLITE_ERROR;
    }
    return nullptr;
  }
  auto c = std::make_unique<Connection>();
  c->waiting = waiting;
  const int opened = Sql().sqlite3_open_v2(name.c_str(), &c->db, flags, nullptr);
  if (rc != nullptr) {
    *rc = opened == SQLITE_OK || c->db == nullptr ? opened : Sql().sqlite3_extended_errcode(c->db);
  }
  if (opened != SQLITE_OK) {
    return nullptr;
  }
  Sql().sqlite3_extended_result_codes(c->db, 1);
  Sql().sqlite3_busy_handler(c->db, WaitForLock, c.get());
  Sql().sqlite3_db_config(c->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return c;
}

std::string FileAloneUri(const std::string& path) {
  std::string uri = "file:";
  for (const char ch : fs::absolute(path).string()) {
    switch (ch) {
      case '%':
        uri += "%25";
        break;
      case '?':
        uri += "%3F";
        break;
      case '#':
        uri += "%23";
        break;
      default:
        uri += ch;
    }
  }
  return uri + "?immutable=1";
}

bool IsDamage(int code) {
  return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

Notice FaultNotice(int code, const std::string& path, const std::string& words) {
  const std::string folder = fs::path(path).parent_path().string();
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return {Notice::Kind::Busy, path, {}};
    case SQLITE_FULL:
      return {Notice::Kind::DiskFull, path, {}};
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
      if (!FolderWritable(path)) {
        return {Notice::Kind::FolderReadOnly, folder, {}};
      }
      if ((code & 0xff) != SQLITE_CANTOPEN || access(path.c_str(), F_OK) == 0) {
        return {Notice::Kind::FileReadOnly, path, {}};
      }
      return {Notice::Kind::CannotOpen, path, {}};
    default:
      break;
  }
  return {Notice::Kind::DatabaseError, {}, words.empty() ? LoadFailure() : words};
}

HistoryError Failure(sqlite3* db) {
  if (db == nullptr) {
    return HistoryError(Notice{Notice::Kind::DatabaseError, {}, {}}, SQLITE_NOMEM);
  }
  int code = Sql().sqlite3_extended_errcode(db);
  // SQLite tells a full disk met while growing the log's index as an I/O error.
  if ((code & 0xff) == SQLITE_IOERR && Sql().sqlite3_system_errno(db) == ENOSPC) {
    code = SQLITE_FULL;
  }
  const char* file = Sql().sqlite3_db_filename(db, "main");
  return HistoryError(FaultNotice(code, file != nullptr ? file : "", Sql().sqlite3_errmsg(db)),
                      code);
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (Sql().sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK) {
    throw Failure(db);
  }
}

Statement& Statement::Bind(int index, std::int64_t value) {
  Check(Sql().sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  Check(Sql().sqlite3_bind_double(stmt_, index, value));
  return *this;
}

Statement& Statement::Bind(int index, const std::string& value) {
  Check(Sql().sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::BindNull(int index) {
  Check(Sql().sqlite3_bind_null(stmt_, index));
  return *this;
}

bool Statement::Step() {
  const int rc = Sql().sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    return true;
  }
  if (rc != SQLITE_DONE) {
    throw Failure(db_);
  }
  return false;
}

void Statement::Reset() {
  Sql().sqlite3_reset(stmt_);
  Sql().sqlite3_clear_bindings(stmt_);
}

std::string Statement::Text(int column) const {
  const auto* text = Sql().sqlite3_column_text(stmt_, column);
  return text != nullptr
             ? std::string(reinterpret_cast<const char*>(text),
                           static_cast<std::size_t>(Sql().sqlite3_column_bytes(stmt_, column)))
             : std::string();
}

void Statement::Check(int rc) {
  if (rc != SQLITE_OK) {
    throw Failure(db_);
  }
}

void Exec(sqlite3* db, std::string_view sql) {
  const std::string text(sql);
  if (Sql().sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw Failure(db);
  }
}

}  // namespace vardoke::history
