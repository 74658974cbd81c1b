#include "export/ReplacingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

namespace vardoke::exporting {

namespace {

constexpr int kNameAttempts = 100;

std::string RandomPart() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string part(8, 'x');
  for (char& c : part) {
    c = kAlphabet[pick(device)];
  }
  return part;
}

// "dir/name" -> "dir/.name.RANDOM.part".
std::string TemporaryNameFor(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, nameAt) + "." + path.substr(nameAt) + "." + RandomPart() + ".part";
}

}  // namespace

std::string ReplacingFile::Describe(const std::string& path, int err) {
  return path + ": " + std::strerror(err);
}

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)) {
  if (path_.empty() || path_.back() == '/') {
    throw ExportError(Describe(path_, EISDIR));
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary_ = TemporaryNameFor(path_);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      return;
    }
    if (errno != EEXIST) {
      break;
    }
  }
  const int err = errno;
  temporary_.clear();
  throw ExportError(Describe(path_, err));
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
  if (!committed_ && !temporary_.empty()) {
    ::unlink(temporary_.c_str());
  }
}

void ReplacingFile::WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw ExportError(Describe(path_, errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void ReplacingFile::Commit() {
  if (::fsync(fd_) != 0 && errno != EINVAL) {
    throw ExportError(Describe(path_, errno));
  }
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) {
    throw ExportError(Describe(path_, errno));
  }
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    throw ExportError(Describe(path_, errno));
  }
  committed_ = true;
}

}  // namespace vardoke::exporting
