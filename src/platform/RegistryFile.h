#pragma once
// The registry file on disk: where it lives, reading it, and changing it safely.
//
// The settings file may be a symbolic link (a dotfiles repository): its links are followed to
// the file they lead to, which is read and replaced in its own folder, and the links stay. A
// link to a file not yet there creates it, as an editor would, when its folder exists.
// Reading opens the file without blocking and takes it only if it is a regular file: a FIFO,
// device, socket or folder at its place, a loop of links and a link into a folder that does not
// exist are left alone (never read, renamed or written over), every open fails with
// ERROR_BAD_FILE_TYPE, and stderr says so once. A reading is
// kept and used again for as long as the file has the same identity (device and inode), size,
// modification and change times; any change of those reads and parses it again, and so does
// every call while the file is younger than 50 ms (its times may not have moved yet).
//
// A change runs in these steps:
//  1. Create the folder if needed (mode 0700) and take an exclusive flock on registry.reg.lock,
//     waiting 5 s at most (then ERROR_LOCK_VIOLATION). The data file itself is not locked, as
//     the rename below replaces it. The lock file exists only while a change runs: its holder
//     removes it (the protocol that makes this safe is at WriteLock).
//  2. Follow the links to the file to replace (TARGET below; registry.reg without links). Read
//     and parse it again, whatever was kept, so that changes made by another process since are
//     kept; an object that is not a regular file ends the change here.
//  3. Apply the change and write the whole text to TARGET.tmp in pieces, with the old file's
//     permission bits; fsync it.
//  4. If the old file could not be parsed, rename it to TARGET.bad.
//  5. Rename the temporary file over TARGET and fsync its folder.
// A failure before step 5 removes the temporary file, so the old file stays as it was. Several
// changes made in one Update land together: after a crash at any moment the file holds all of
// them or none.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/RegistryDocument.h"
#include "platform/WinTypes.h"

namespace vardoke::platform::registry {

struct Location {
  std::string folder;  // $XDG_CONFIG_HOME/vardoke2
  std::string file;    // folder + "/registry.reg"
};

// The file's location as the environment gives it now; ERROR_PATH_NOT_FOUND without a home.
LONG Locate(Location& out);

struct Snapshot {
  Document document;
  bool exists = false;
  bool damaged = false;  // the file exists but is not a registry file; `document` is empty
};

// The file as it is now (a missing file is an empty snapshot), read again only if it changed.
LONG Load(const Location& where, std::shared_ptr<const Snapshot>& out);

// Whether a change could be written now: the file (if any) and its folder are writable.
bool MayWrite(const Location& where);

// Creates the folder (step 1 without the lock), so that rights can be checked before a write.
LONG MakeFolder(const Location& where);

// Runs the steps above. `change` edits the document and returns ERROR_SUCCESS to have it
// written, or any other code to leave the file alone and have Update return that code.
LONG Update(const std::function<LONG(Document&)>& change);

// Result code that makes Update leave the file alone and report success.
inline constexpr LONG kNoChange = -1;

void FailWriteAfter(std::int64_t bytes);

}  // namespace vardoke::platform::registry
