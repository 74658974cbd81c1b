#pragma once
// The registry file on disk: where it lives, reading it, and changing it safely.
//
// A change runs in these steps:
//  1. Create the folder if needed (mode 0700) and take an exclusive flock on registry.reg.lock,
//     waiting a few seconds at most. The data file itself is not locked, as the rename below
//     replaces it.
//  2. Read and parse the file again, so that changes made by another process since are kept.
//  3. Apply the change and write the whole text to registry.reg.tmp, with the old file's
//     permission bits; fsync it.
//  4. If the old file could not be parsed, rename it to registry.reg.bad.
//  5. Rename the temporary file over registry.reg and fsync the folder.
// A failure before step 5 removes the temporary file, so the old file stays as it was.

#include <cstdint>
#include <functional>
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

// Reads the file as it is now. A missing file is an empty snapshot.
LONG Load(const Location& where, Snapshot& out);

// Whether a change could be written now: the file (if any) and its folder are writable.
bool MayWrite(const Location& where);

// Runs the steps above. `change` edits the document and returns ERROR_SUCCESS to have it
// written, or any other code to leave the file alone and have Update return that code.
LONG Update(const std::function<LONG(Document&)>& change);

// Result code that makes Update leave the file alone and report success.
inline constexpr LONG kNoChange = -1;

void FailWriteAfter(std::int64_t bytes);

}  // namespace vardoke::platform::registry
