#pragma once
// A file that replaces `path` only once it has been written completely.
//
//  1. The constructor creates a new, empty file beside `path` (same folder, a hidden name with a
//     random part, O_EXCL, the usual permissions under the umask) and keeps it open.
//  2. The caller writes through Descriptor().
//  3. Commit() flushes the file to disk, closes it and renames it to `path`, which replaces an
//     older file of that name in one step.
//  4. Without a Commit (an error, a cancel), the destructor closes and removes the temporary
//     file: a failure never leaves a half file under `path`, nor a stray one beside it.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace vardoke::exporting {

// A file could not be written. what() is one line for the user: the path and the reason.
class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ReplacingFile {
 public:
  // Throws ExportError when the temporary file cannot be created (no such folder, no
  // permission, a read-only file system...).
  explicit ReplacingFile(std::string path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Open for writing until Commit; a writer on it (libsndfile) must not close it.
  int Descriptor() const { return fd_; }
  const std::string& Path() const { return path_; }
  const std::string& TemporaryPath() const { return temporary_; }

  // Writes all of data; throws ExportError on failure.
  void WriteAll(const char* data, std::size_t size);

  // Steps 3 and 4 above; throws ExportError (and removes the temporary file) when the data
  // cannot be flushed or the rename fails.
  void Commit();

  // "PATH: reason" for errno `err`.
  static std::string Describe(const std::string& path, int err);

 private:
  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace vardoke::exporting
