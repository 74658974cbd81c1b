#include "export/FileIdentity.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "export/ExportError.h"

namespace vardoke::exporting {

namespace {

// As many links as the system itself follows in one path before it says ELOOP.
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string DescribeError(const std::string& path, int err) {
  return path + ": " + std::strerror(err);
}

std::string FollowSymlinks(const std::string& path) {
  std::string current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      return current;
    }
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
      return current;  // changed under us; the open that follows reports what is there
    }
    const std::string to(target.data(), static_cast<std::size_t>(n));
    current = to.starts_with('/') || current.find('/') == std::string::npos
                  ? to
                  : FolderOf(current) + "/" + to;
  }
  throw ExportError(DescribeError(path, ELOOP));
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (path == "-") {
    if (::fstat(STDOUT_FILENO, &st) != 0) {
      return std::nullopt;
    }
    return FileIdentity{st.st_dev, st.st_ino, {}};
  }
  if (::stat(path.c_str(), &st) == 0) {
    return FileIdentity{st.st_dev, st.st_ino, {}};
  }
  std::string target;
  try {
    target = FollowSymlinks(path);
  } catch (const ExportError&) {
    return std::nullopt;
  }
  if (::stat(FolderOf(target).c_str(), &st) != 0) {
    return std::nullopt;
  }
  return FileIdentity{st.st_dev, st.st_ino, NameOf(target)};
}

}  // namespace vardoke::exporting
