#pragma once
// Which file a name stands for: the file at the end of its symbolic links, and an identity
// (device and inode) that two names share exactly when writing to one would write to the other,
// whatever their spelling ("out.wav", "./out.wav", a link to it, a hard link, /dev/stdout).

#include <sys/types.h>

#include <optional>
#include <string>

namespace vardoke::exporting {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  // For a file that does not exist yet: its name, and device and inode are its folder's.
  std::string newName;

  bool operator==(const FileIdentity&) const = default;
};

// The name that `path` ends at once its symbolic links are followed (the links of its last part
// only; the folders on the way are the system's to follow): the name itself when it is no link,
// or the name a dangling link points to. Throws ExportError (ELOOP) for a loop of links.
std::string FollowSymlinks(const std::string& path);

// The identity of what writing to `path` would write to; "-" is standard output. None when
// neither the file nor its folder can be looked at (the write will then fail on its own).
std::optional<FileIdentity> IdentityOf(const std::string& path);

}  // namespace vardoke::exporting
