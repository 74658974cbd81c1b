#pragma once
// What Open does with a file that is not well: a log beside it that is not its own is set
// aside, and what a damaged file still holds is copied into a fresh one.
//
// 1. A log (`-wal`) belongs to its file when the file read alone is no richer than the pair:
//    every test the file alone holds (its id and start) is in the pair too. Tests are only
//    ever added or replaced under their own id, so a log of the same file never hides one.
// 2. A pair that SQLite finds malformed while the file alone reads well has a log that is not
//    its own (or is broken): the log and its index go aside, the file is used alone.
// 3. A damaged file is read row by row through SQLite, each table of the fresh file that it
//    has in rowid order, a table after those it refers to; a table that the fresh file's
//    triggers fill is left to them. A page that cannot be read is stepped over by seeking past
//    the rowids it may hold, one at a time at first and then in growing steps (a table without
//    rowids is read up to it). What is read goes into a fresh file beside it, which
//    takes its place once complete; the damaged file keeps its bytes under a name with the
//    time in it.

#include <cstdint>
#include <optional>
#include <string>

#include "history/History.h"

namespace vardoke::history {

// A log with at least one frame beside the file.
bool LogPresent(const std::string& path);
// The pair open on `pair` hides tests that the file alone holds (1.).
bool LogHidesTests(sqlite3* pair, const std::string& path);
// The file read alone passes SQLite's check.
bool FileAloneHealthy(const std::string& path);
// Renames the log and its index aside; the notice says to what, none when it could not be done.
std::optional<Notice> SetLogAside(const std::string& path);

struct Salvage {
  bool done = false;  // the damaged file is aside and a file with what was read in its place
  std::string aside;  // the damaged file's new name
  // The results that were read and kept (tests, callsign runs, drill answers); none: no file is
  // in its place.
  std::int64_t results = 0;
};
// Copies what can be read (3.) and sets the damaged file aside. Never throws.
Salvage SalvageAndSetAside(const std::string& path, const History::Waiting& waiting);

}  // namespace vardoke::history
