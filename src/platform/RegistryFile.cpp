#include "platform/RegistryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Registry.h"
#include "platform/XdgPaths.h"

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
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  void Reset(int fd) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = fd;
  }
  // Closes now, reporting the result (a delayed write error shows up here).
  int Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// mkdir -p with mode 0700 for every folder it has to create.
int MakeFolders(const std::string& path) {
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos < path.size() && path[pos] != '/') {
      continue;
    }
    const std::string part = path.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return errno;
    }
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return errno;
  }
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// An exclusive flock on the lock file, held while the object lives; the file goes with the lock,
// so that nothing is left in the folder between writes.
//
// Removing a lock file races with the writers that have it open and wait for it: once it is gone
// they would lock a file that the next writer, creating it afresh, never sees, and two writers
// would hold "the" lock at once. So the rule is: the lock counts only on the file that the path
// names at the moment it is got. A writer that has its lock checks that the path still leads to
// the file it locked; if not (the holder before it removed it), it drops that file and tries
// again with the one there now. Only a holder removes the file, and before it lets go; a file
// left by a writer that died is locked and removed by the next one. (An flock on the folder
// itself would leave nothing at all, but it fails on NFS homes, where flock becomes a POSIX lock
// that needs a file open for writing.)
class WriteLock {
 public:
  explicit WriteLock(std::string path) : path_(std::move(path)), fd_(-1) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    auto pause = std::chrono::microseconds(200);
    for (;;) {
      fd_.Reset(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
      if (fd_.get() < 0) {
        error_ = FromErrno(errno);
        return;
      }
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
      struct stat locked {};
      struct stat named {};
      if (::fstat(fd_.get(), &locked) != 0) {
        error_ = FromErrno(errno);
        return;
      }
      if (::stat(path_.c_str(), &named) == 0 && named.st_dev == locked.st_dev &&
          named.st_ino == locked.st_ino) {
        error_ = ERROR_SUCCESS;
        return;
      }
      // Removed by the holder before us: that lock protects nothing any more.
    }
  }
  ~WriteLock() {
    if (error_ == ERROR_SUCCESS) {
      ::unlink(path_.c_str());  // while still held: see above
    }
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  LONG error() const { return error_; }

 private:
  std::string path_;
  FileDescriptor fd_;
  LONG error_ = ERROR_REGISTRY_IO_FAILED;
};

const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) {
    return "a FIFO";
  }
  if (S_ISCHR(mode)) {
    return "a character device";
  }
  if (S_ISBLK(mode)) {
    return "a block device";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  if (S_ISDIR(mode)) {
    return "a folder";
  }
  return "not a regular file";
}

// The one line on stderr about what is at the file's place when it is not a settings file; once
// for each place.
LONG RefuseObject(const Location& where, const std::string& kind) {
  static std::mutex mutex;
  static std::string said;
  std::lock_guard lock(mutex);
  if (said != where.file) {
    said = where.file;
    std::fprintf(stderr,
                 "vardoke2: %s is %s, not a settings file: it is left alone, and the settings "
                 "are neither read from it nor stored in it.\n",
                 where.file.c_str(), kind.c_str());
    std::fflush(stderr);
  }
  return ERROR_BAD_FILE_TYPE;
}

LONG RefuseNotRegular(const Location& where, mode_t mode) {
  return RefuseObject(where, KindOf(mode));
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

// The file that the settings file's symbolic links lead to, followed one link at a time (a
// relative link from the folder the link is in), so that a change replaces that file, in its own
// folder, and the links stay. Without links it is the settings file itself; the file it names
// need not exist. A loop, and a link into a folder that does not exist (an editor would not
// create it either), are refused; they are said once.
LONG FollowLinks(const Location& where, std::string& target) {
  std::string at = where.file;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      const int err = errno;
      if (err == ELOOP) {
        return RefuseObject(where, "a loop of symbolic links");
      }
      if (err != ENOENT && err != ENOTDIR) {
        return FromErrno(err);
      }
      struct stat folder {};
      if (links > 0 && (::stat(FolderOf(at).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))) {
        return RefuseObject(where,
                            "a symbolic link into a folder that does not exist (" + at + ")");
      }
      target = at;  // nothing there yet
      return ERROR_SUCCESS;
    }
    if (!S_ISLNK(st.st_mode)) {
      target = at;
      return ERROR_SUCCESS;
    }
    if (links == kMaxLinks) {
      return RefuseObject(where, "a loop of symbolic links");
    }
    std::vector<char> text(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n = 0;
    while ((n = ::readlink(at.c_str(), text.data(), text.size())) >= 0 &&
           static_cast<std::size_t>(n) == text.size()) {
      text.resize(text.size() * 2);  // grown since the lstat
    }
    if (n < 0) {
      return FromErrno(errno);
    }
    const std::string link(text.data(), static_cast<std::size_t>(n));
    at = (!link.empty() && link[0] == '/') ? link : FolderOf(at) + "/" + link;
  }
}

// What tells one state of the file from another.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  bool operator==(const Identity& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

Identity IdentityOf(const struct stat& st) {
  return Identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// Whether the file changed so lately that another change within the file system's clock tick
// could leave the same times behind (file times move in steps of up to 10 ms). Such a reading is
// not kept: the next call reads the file again.
bool ChangedLately(const struct stat& st) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const auto ns = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  constexpr std::int64_t kTick = 50'000'000;  // [ns], a margin over the coarsest tick
  return ns(st.st_mtim) > ns(now) - kTick || ns(st.st_ctim) > ns(now) - kTick;
}

// The last reading, for as long as the file stays as it was.
struct Kept {
  std::mutex mutex;
  std::string file;
  Identity identity;
  std::shared_ptr<const Snapshot> snapshot;
};

Kept& Cache() {
  static Kept kept;
  return kept;
}

void Forget() {
  Kept& kept = Cache();
  std::lock_guard lock(kept.mutex);
  kept.snapshot.reset();
  kept.file.clear();
}

// Opens the file that the settings file is or leads to (`target`), without blocking on a FIFO
// or device, and only when it is a regular file. `fd` stays closed (and the result ERROR_SUCCESS)
// when there is no file.
LONG OpenRegular(const Location& where, std::string& target, FileDescriptor& fd, struct stat& st) {
  if (const LONG rc = FollowLinks(where, target); rc != ERROR_SUCCESS) {
    return rc;
  }
  // Looked at first, so that a device is never even opened.
  if (::stat(target.c_str(), &st) != 0) {
    if (errno == ELOOP) {
      return RefuseObject(where, "a loop of symbolic links");
    }
    return (errno == ENOENT) ? ERROR_SUCCESS : FromErrno(errno);
  }
  if (!S_ISREG(st.st_mode)) {
    return RefuseNotRegular(where, st.st_mode);
  }
  fd.Reset(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    return (errno == ENOENT) ? ERROR_SUCCESS : FromErrno(errno);
  }
  // Replaced in between: what counts is what was opened.
  if (::fstat(fd.get(), &st) != 0) {
    return FromErrno(errno);
  }
  if (!S_ISREG(st.st_mode)) {
    fd.Reset(-1);
    return RefuseNotRegular(where, st.st_mode);
  }
  return ERROR_SUCCESS;
}

// Reads and parses the open file.
LONG ReadOpen(int fd, const struct stat& st, Snapshot& out) {
  std::string text;
  text.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) {
      break;
    }
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return FromErrno(errno);
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  out.exists = true;
  if (auto doc = Document::Parse(std::move(text))) {
    out.document = std::move(*doc);
  } else {
    out.damaged = true;
  }
  return ERROR_SUCCESS;
}

// Writes the pieces of one text in turn; the injected fault counts from the first piece.
class PieceWriter {
 public:
  explicit PieceWriter(int fd) : fd_(fd), limit_(failWriteAfter.exchange(-1)) {}
  int operator()(std::string_view piece) {
    std::size_t done = 0;
    while (done < piece.size()) {
      std::size_t chunk = piece.size() - done;
      if (limit_ >= 0) {
        const auto limit = static_cast<std::size_t>(limit_);
        if (limit <= written_) {
          return ENOSPC;
        }
        chunk = std::min(chunk, limit - written_);
      }
      const ssize_t n = ::write(fd_, piece.data() + done, chunk);
      if (n < 0) {
        if (errno == EINTR) {
          continue;
        }
        return errno;
      }
      done += static_cast<std::size_t>(n);
      written_ += static_cast<std::size_t>(n);
    }
    return 0;
  }

 private:
  int fd_;
  std::int64_t limit_;
  std::size_t written_ = 0;
};

}  // namespace

LONG Locate(Location& out) {
  const auto base = XdgBase(XdgHome::Config, "the settings are neither read nor stored");
  if (!base) {
    return ERROR_PATH_NOT_FOUND;
  }
  out.folder = *base + "/vardoke2";
  out.file = out.folder + "/registry.reg";
  return ERROR_SUCCESS;
}

LONG Load(const Location& where, std::shared_ptr<const Snapshot>& out) {
  out.reset();
  FileDescriptor fd(-1);
  struct stat st {};
  std::string target;
  if (const LONG rc = OpenRegular(where, target, fd, st); rc != ERROR_SUCCESS) {
    return rc;
  }
  if (fd.get() < 0) {
    out = std::make_shared<const Snapshot>();
    return ERROR_SUCCESS;
  }
  Kept& kept = Cache();
  {
    std::lock_guard lock(kept.mutex);
    if (kept.snapshot != nullptr && kept.file == where.file && kept.identity == IdentityOf(st)) {
      out = kept.snapshot;
      return ERROR_SUCCESS;
    }
    kept.snapshot.reset();  // not held twice while the new reading is made
  }
  auto snap = std::make_shared<Snapshot>();
  if (const LONG rc = ReadOpen(fd.get(), st, *snap); rc != ERROR_SUCCESS) {
    return rc;
  }
  out = snap;
  if (ChangedLately(st)) {
    return ERROR_SUCCESS;
  }
  std::lock_guard lock(kept.mutex);
  kept.file = where.file;
  kept.identity = IdentityOf(st);
  kept.snapshot = std::move(snap);
  return ERROR_SUCCESS;
}

bool MayWrite(const Location& where) {
  std::string target;
  if (FollowLinks(where, target) != ERROR_SUCCESS) {
    return false;
  }
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
    return false;
  }
  return ::access(FolderOf(target).c_str(), W_OK | X_OK) == 0;
}

LONG MakeFolder(const Location& where) {
  const int err = MakeFolders(where.folder);
  return err == 0 ? ERROR_SUCCESS : FromErrno(err);
}

LONG Update(const std::function<LONG(Document&)>& change) {
  Location where;
  if (const LONG rc = Locate(where); rc != ERROR_SUCCESS) {
    return rc;
  }
  // The folder, and the lock that keeps other writers out until the new file is in place.
  if (const LONG rc = MakeFolder(where); rc != ERROR_SUCCESS) {
    return rc;
  }
  WriteLock lock(where.file + ".lock");
  if (lock.error() != ERROR_SUCCESS) {
    return lock.error();
  }

  // The old file, read afresh under the lock. What was kept goes first, so that a large file is not
  // held twice.
  Forget();
  FileDescriptor old(-1);
  struct stat st {};
  std::string target;  // the file replaced: the settings file, or where its links lead
  if (const LONG rc = OpenRegular(where, target, old, st); rc != ERROR_SUCCESS) {
    return rc;
  }
  Snapshot snap;
  mode_t mode = 0666;  // narrowed by the umask for a new file
  if (old.get() >= 0) {
    mode = st.st_mode & 07777;
    if (const LONG rc = ReadOpen(old.get(), st, snap); rc != ERROR_SUCCESS) {
      return rc;
    }
    old.Reset(-1);
    // rename() would replace a read-only file too; its permission bits say no.
    if (::access(target.c_str(), W_OK) != 0) {
      return FromErrno(errno);
    }
  }

  const LONG changed = change(snap.document);
  if (changed == kNoChange) {
    return ERROR_SUCCESS;
  }
  if (changed != ERROR_SUCCESS) {
    return changed;
  }

  // The new file written beside it (in the same folder, so that the rename is one step) and
  // flushed to disk.
  const std::string temp = target + ".tmp";
  ::unlink(temp.c_str());  // left by a crash, if at all
  FileDescriptor fd(
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
  if (fd.get() < 0) {
    return FromErrno(errno);
  }
  if (snap.exists) {
    ::fchmod(fd.get(), mode);  // best effort: keep the owner's choice
  }
  PieceWriter writer(fd.get());
  int err = snap.document.Format(std::ref(writer));
  if (err == 0 && ::fsync(fd.get()) != 0) {
    err = errno;
  }
  if (fd.Close() != 0 && err == 0) {
    err = errno;
  }
  // A damaged old file is kept aside, not overwritten.
  if (err == 0 && snap.damaged) {
    const std::string bad = target + ".bad";
    if (::rename(target.c_str(), bad.c_str()) != 0) {
      err = errno;
    }
  }
  // The new file takes the old one's place in one step.
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) {
    err = errno;
  }
  if (err != 0) {
    ::unlink(temp.c_str());
    return FromErrno(err);
  }
  FileDescriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) {
    ::fsync(folder.get());
  }
  return ERROR_SUCCESS;
}

void FailWriteAfter(std::int64_t bytes) {
  failWriteAfter.store(bytes < 0 ? -1 : bytes);
}

}  // namespace vardoke::platform::registry
