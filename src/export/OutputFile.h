#pragma once
// What the user named as an output, open for writing. A file is replaced only once it has been
// written completely; anything that is not a file is written into or refused, never replaced.
//
//  1. The constructor looks at the name before anything is written. "-" is standard output; a
//     FIFO or a character device is written into as a stream (a FIFO only while a program reads
//     it); a symbolic link is followed to the file it names. A folder, a block device, a socket,
//     a terminal and a loop of links are refused.
//  2. A file (a new one or a regular file) is written under a temporary name in the folder of the
//     file itself, ".NAME.RANDOM.part" (NAME shortened when the whole would be too long), created
//     with O_EXCL and locked (flock) for as long as it is written, with the permissions of the
//     file it replaces (the usual ones under the umask for a new file). Temporaries of that
//     naming in the folder that no export holds locked, left by one that was killed, are removed
//     first.
//  3. The caller writes through WriteAll (a writer may also use Descriptor(), never closing it).
//  4. Commit: a file is flushed to disk (fsync), closed and renamed to its name, which replaces
//     the older file in one step; a stream is closed (standard output is left open).
//  5. Without a Commit (an error, a cancel), the destructor closes and removes the temporary
//     file; a program that calls RemoveTemporariesOnSignals has them removed when it is
//     interrupted, terminated, hung up on or loses its reader (SIGINT, SIGTERM, SIGHUP, SIGPIPE)
//     too.
// Every failure throws ExportError with the system's reason; an older file is then kept.

#include <cstddef>
#include <cstdint>
#include <string>

#include "export/ExportError.h"

namespace vardoke::exporting {

class OutputFile {
 public:
  // Steps 1 and 2.
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Written in order, without going back: standard output, a FIFO or a device.
  bool IsStream() const { return stream_; }
  int Descriptor() const { return fd_; }
  // As the user named it, for messages ("standard output" for "-").
  const std::string& Path() const { return path_; }
  // The file's temporary name until Commit; empty for a stream.
  const std::string& TemporaryPath() const { return temporary_; }

  // Writes all of data at the descriptor's offset; throws ExportError on failure.
  void WriteAll(const void* data, std::size_t size);
  // As WriteAll, but returns the errno of a failure instead (0 on success).
  int TryWriteAll(const void* data, std::size_t size) noexcept;
  // Step 4; throws ExportError (and removes the temporary file) when the data cannot be flushed
  // or the rename fails.
  void Commit();
  // The bytes that went out: the size of the file, or what was written into the stream.
  std::int64_t Size() const { return size_; }

  // Step 5 for the whole process: installs the signal handlers. For programs, not libraries.
  static void RemoveTemporariesOnSignals();
  // Whether `name` (a file name without a folder) is of the temporaries' naming.
  static bool IsTemporaryName(const std::string& name);

 private:
  void OpenStream(const char* what, int flags);
  void CreateTemporary(const std::string& target, bool replacing, unsigned mode);

  std::string path_;
  std::string target_;     // the file renamed over at Commit
  std::string temporary_;  // its temporary name
  int fd_ = -1;
  int signalSlot_ = -1;
  bool stream_ = false;
  bool ownsDescriptor_ = true;
  bool committed_ = false;
  std::int64_t size_ = 0;
};

}  // namespace vardoke::exporting
