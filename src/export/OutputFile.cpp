#include "export/OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <utility>

#include "export/FileIdentity.h"

namespace vardoke::exporting {

namespace {

constexpr int kNameAttempts = 100;
constexpr std::size_t kRandomChars = 8;
constexpr std::string_view kPartSuffix = ".part";
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";

std::string RandomPart() {
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string part(kRandomChars, 'x');
  for (char& c : part) {
    c = kAlphabet[pick(device)];
  }
  return part;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// "dir/name" -> "dir/.name.RANDOM.part", with `name` cut (at a character's start, for UTF-8)
// where the whole would be longer than the folder allows a name to be.
std::string TemporaryNameFor(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  std::string name = path.substr(nameAt);
  long nameMax = ::pathconf(FolderOf(path).c_str(), _PC_NAME_MAX);
  if (nameMax <= 0) {
    nameMax = NAME_MAX;
  }
  const std::size_t extra = 2 + kRandomChars + kPartSuffix.size();
  const std::size_t room =
      static_cast<std::size_t>(nameMax) > extra ? static_cast<std::size_t>(nameMax) - extra : 1;
  if (name.size() > room) {
    std::size_t cut = room;
    while (cut > 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
      --cut;
    }
    name.resize(cut);
  }
  return path.substr(0, nameAt) + "." + name + "." + RandomPart() + std::string(kPartSuffix);
}

// The temporaries a signal handler removes: fixed slots, since a handler may neither allocate
// nor lock. A slot is kFree, kClaimed while its path is copied in, then kReady.
enum SlotState : int { kFree, kClaimed, kReady };
struct TemporarySlot {
  std::atomic<int> state{kFree};
  std::array<char, PATH_MAX> path{};
};
std::array<TemporarySlot, 8> gTemporaries;
static_assert(std::atomic<int>::is_always_lock_free);

int RegisterTemporary(const std::string& path) {
  if (path.size() >= PATH_MAX) {
    return -1;
  }
  for (std::size_t i = 0; i < gTemporaries.size(); ++i) {
    int expected = kFree;
    if (gTemporaries[i].state.compare_exchange_strong(expected, kClaimed)) {
      std::memcpy(gTemporaries[i].path.data(), path.c_str(), path.size() + 1);
      gTemporaries[i].state.store(kReady, std::memory_order_release);
      return static_cast<int>(i);
    }
  }
  return -1;  // more at once than slots: that one is removed by the next export instead
}

void UnregisterTemporary(int slot) {
  if (slot >= 0) {
    gTemporaries[static_cast<std::size_t>(slot)].state.store(kFree, std::memory_order_release);
  }
}

extern "C" void RemoveTemporariesAndDie(int signal) {
  const int savedErrno = errno;
  for (TemporarySlot& slot : gTemporaries) {
    if (slot.state.load(std::memory_order_acquire) == kReady) {
      ::unlink(slot.path.data());
    }
  }
  // SA_RESETHAND has put back the default action: the signal ends the process as it would have.
  ::raise(signal);
  errno = savedErrno;
}

// Removes the temporaries of our naming in `folder` that are ours and that no export holds
// locked: left by an export that was killed.
void RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    return;
  }
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!OutputFile::IsTemporaryName(name)) {
      continue;
    }
    struct stat named {};
    if (::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode) || named.st_uid != ::geteuid()) {
      continue;
    }
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      continue;
    }
    struct stat opened {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
      ::unlinkat(dirFd, name.c_str(), 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace

bool OutputFile::IsTemporaryName(const std::string& name) {
  const std::size_t tail = 1 + kRandomChars + kPartSuffix.size();  // ".RANDOM.part"
  if (name.size() < 2 + tail || name[0] != '.' || !name.ends_with(kPartSuffix) ||
      name[name.size() - tail] != '.') {
    return false;
  }
  const std::string_view random(name.data() + name.size() - tail + 1, kRandomChars);
  return random.find_first_not_of(std::string_view(kAlphabet, sizeof kAlphabet - 1)) ==
         std::string_view::npos;
}

void OutputFile::RemoveTemporariesOnSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndDie;
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction old {};
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
      ::sigaction(signal, &action, nullptr);
    }
  }
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (path_ == "-") {
    path_ = "standard output";
    fd_ = STDOUT_FILENO;
    ownsDescriptor_ = false;
    stream_ = true;
    if (::isatty(fd_)) {
      throw ExportError(
          "standard output is a terminal: send it to a file or a program (> FILE, "
          "| PROGRAM)");
    }
    return;
  }
  if (path_.empty() || path_.back() == '/') {
    throw ExportError(DescribeError(path_, EISDIR));
  }
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      throw ExportError(DescribeError(path_, errno));
    }
    CreateTemporary(FollowSymlinks(path_), false, 0);
    return;
  }
  switch (st.st_mode & S_IFMT) {
    case S_IFREG:
      CreateTemporary(FollowSymlinks(path_), true, st.st_mode & 07777);
      return;
    case S_IFDIR:
      throw ExportError(DescribeError(path_, EISDIR));
    case S_IFIFO:
      OpenStream("a FIFO", O_NONBLOCK);
      return;
    case S_IFCHR:
      OpenStream("a device", 0);
      return;
    case S_IFBLK:
      throw ExportError(path_ + ": is a block device (a disk): it is not written over");
    default:
      throw ExportError(path_ + ": is a socket, not a file: nothing is written to it");
  }
}

// Opens what is at the name for writing into it in order. A FIFO is opened without waiting, so
// that one that no program reads from is refused at once instead of hanging the export.
void OutputFile::OpenStream(const char* what, int flags) {
  stream_ = true;
  fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags);
  if (fd_ < 0) {
    if (errno == ENXIO) {
      throw ExportError(path_ + ": is " + what + " that no program reads from: nothing is written");
    }
    throw ExportError(DescribeError(path_, errno));
  }
  if (::isatty(fd_)) {
    ::close(std::exchange(fd_, -1));
    throw ExportError(path_ + ": is a terminal: send the sound to a file or a program");
  }
  if ((flags & O_NONBLOCK) != 0) {
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }
}

void OutputFile::CreateTemporary(const std::string& target, bool replacing, unsigned mode) {
  target_ = target;
  RemoveStaleTemporaries(FolderOf(target_));
  int err = 0;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary_ = TemporaryNameFor(target_);
    // Known to the signal handler before it exists, so that no moment leaves it unknown.
    signalSlot_ = RegisterTemporary(temporary_);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      err = errno;
      UnregisterTemporary(std::exchange(signalSlot_, -1));
      if (err == EEXIST) {
        continue;
      }
      break;
    }
    // Locked, it is no stale temporary to another export; one that took it for stale in the
    // moment before the lock has removed it, and another name is tried.
    struct stat opened {
    }, named{};
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd_, &opened) == 0 &&
        ::stat(temporary_.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
        opened.st_dev == named.st_dev) {
      if (replacing) {
        ::fchmod(fd_, mode);
      }
      return;
    }
    ::close(std::exchange(fd_, -1));
    UnregisterTemporary(std::exchange(signalSlot_, -1));
    err = EEXIST;
  }
  temporary_.clear();
  throw ExportError(DescribeError(path_, err));
}

OutputFile::~OutputFile() {
  if (fd_ >= 0 && ownsDescriptor_) {
    ::close(fd_);
  }
  if (!committed_ && !temporary_.empty()) {
    ::unlink(temporary_.c_str());
  }
  UnregisterTemporary(signalSlot_);
}

int OutputFile::TryWriteAll(const void* data, std::size_t size) noexcept {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, bytes, size);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
    if (stream_) {
      size_ += n;
    }
  }
  return 0;
}

void OutputFile::WriteAll(const void* data, std::size_t size) {
  if (const int err = TryWriteAll(data, size); err != 0) {
    throw ExportError(DescribeError(path_, err));
  }
}

void OutputFile::Commit() {
  if (stream_) {
    if (ownsDescriptor_ && ::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) {
      throw ExportError(DescribeError(path_, errno));
    }
    committed_ = true;
    return;
  }
  struct stat st {};
  if (::fstat(fd_, &st) == 0) {
    size_ = st.st_size;
  }
  if (::fsync(fd_) != 0 && errno != EINVAL) {
    throw ExportError(DescribeError(path_, errno));
  }
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) {
    throw ExportError(DescribeError(path_, errno));
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    throw ExportError(DescribeError(path_, errno));
  }
  committed_ = true;
  UnregisterTemporary(std::exchange(signalSlot_, -1));
}

}  // namespace vardoke::exporting
