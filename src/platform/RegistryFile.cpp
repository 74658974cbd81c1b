#include "platform/RegistryFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/Registry.h"

namespace vardoke::platform::registry {
namespace {

// How long a write waits for another process to release the lock.
constexpr auto kLockWait = std::chrono::seconds(5);

std::atomic<std::int64_t> failWriteAfter{-1};

LONG FromErrno(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, reporting the result (a delayed write error shows up here).
  int Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return home;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr && result->pw_dir[0] == '/') {
    return result->pw_dir;
  }
  return {};
}

// mkdir -p with mode 0700 for every folder it has to create.
int MakeFolders(const std::string& path) {
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos < path.size() && path[pos] != '/')
      continue;
    const std::string part = path.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return errno;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  std::int64_t limit = failWriteAfter.exchange(-1);
  while (done < text.size()) {
    std::size_t chunk = text.size() - done;
    if (limit >= 0) {
      if (static_cast<std::uint64_t>(limit) <= done)
        return ENOSPC;
      chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(limit) - done);
    }
    const ssize_t n = ::write(fd, text.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// An exclusive flock on the lock file, held while the object lives.
class WriteLock {
 public:
  explicit WriteLock(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_.get() < 0) {
      error_ = FromErrno(errno);
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    auto pause = std::chrono::microseconds(200);
    while (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        error_ = FromErrno(errno);
        return;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        error_ = ERROR_LOCK_VIOLATION;
        return;
      }
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    error_ = ERROR_SUCCESS;
  }
  LONG error() const { return error_; }

 private:
  FileDescriptor fd_;
  LONG error_ = ERROR_REGISTRY_IO_FAILED;
};

LONG LoadWithMode(const Location& where, Snapshot& out, mode_t& mode) {
  out = Snapshot{};
  FileDescriptor fd(::open(where.file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    return (errno == ENOENT) ? ERROR_SUCCESS : FromErrno(errno);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0)
    return FromErrno(errno);
  if (!S_ISREG(st.st_mode))
    return ERROR_REGISTRY_IO_FAILED;
  mode = st.st_mode & 07777;
  std::string text;
  text.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n == 0)
      break;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return FromErrno(errno);
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  out.exists = true;
  if (auto doc = Parse(text)) {
    out.document = std::move(*doc);
  } else {
    out.damaged = true;
  }
  return ERROR_SUCCESS;
}

}  // namespace

LONG Locate(Location& out) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    const std::string home = HomeFolder();
    if (home.empty())
      return ERROR_PATH_NOT_FOUND;
    base = home + "/.config";
  }
  while (base.size() > 1 && base.back() == '/')
    base.pop_back();
  out.folder = base + "/vardoke2";
  out.file = out.folder + "/registry.reg";
  return ERROR_SUCCESS;
}

LONG Load(const Location& where, Snapshot& out) {
  mode_t mode = 0;
  return LoadWithMode(where, out, mode);
}

bool MayWrite(const Location& where) {
  if (::access(where.file.c_str(), F_OK) == 0 && ::access(where.file.c_str(), W_OK) != 0) {
    return false;
  }
  return ::access(where.folder.c_str(), W_OK | X_OK) == 0;
}

LONG Update(const std::function<LONG(Document&)>& change) {
  Location where;
  if (const LONG rc = Locate(where); rc != ERROR_SUCCESS)
    return rc;
  if (const int err = MakeFolders(where.folder); err != 0)
    return FromErrno(err);
  WriteLock lock(where.file + ".lock");
  if (lock.error() != ERROR_SUCCESS)
    return lock.error();

  Snapshot snap;
  mode_t mode = 0666;  // narrowed by the umask for a new file
  if (const LONG rc = LoadWithMode(where, snap, mode); rc != ERROR_SUCCESS)
    return rc;
  // rename() would replace a read-only file too; its permission bits say no.
  if (snap.exists && ::access(where.file.c_str(), W_OK) != 0)
    return FromErrno(errno);

  const LONG changed = change(snap.document);
  if (changed == kNoChange)
    return ERROR_SUCCESS;
  if (changed != ERROR_SUCCESS)
    return changed;
  const std::string text = Format(snap.document);

  const std::string temp = where.file + ".tmp";
  ::unlink(temp.c_str());  // left by a crash, if at all
  FileDescriptor fd(
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
  if (fd.get() < 0)
    return FromErrno(errno);
  int err = 0;
  if (snap.exists)
    ::fchmod(fd.get(), mode);  // best effort: keep the owner's choice
  if ((err = WriteAll(fd.get(), text)) == 0 && ::fsync(fd.get()) != 0)
    err = errno;
  if (fd.Close() != 0 && err == 0)
    err = errno;
  if (err == 0 && snap.damaged) {
    const std::string bad = where.file + ".bad";
    if (::rename(where.file.c_str(), bad.c_str()) != 0)
      err = errno;
  }
  if (err == 0 && ::rename(temp.c_str(), where.file.c_str()) != 0)
    err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return FromErrno(err);
  }
  FileDescriptor folder(::open(where.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0)
    ::fsync(folder.get());
  return ERROR_SUCCESS;
}

void FailWriteAfter(std::int64_t bytes) {
  failWriteAfter.store(bytes < 0 ? -1 : bytes);
}

}  // namespace vardoke::platform::registry
