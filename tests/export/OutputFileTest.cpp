// An output as the user names it: a file replaced whole, through its links; a FIFO or a device
// written into, never replaced; the temporaries never left behind.

#include "export/OutputFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "ExportTestSupport.h"

namespace vardoke::exporting {
namespace {

using test::TempDir;

void Write(const std::string& path, const std::string& contents) {
  OutputFile file(path);
  file.WriteAll(contents.data(), contents.size());
  file.Commit();
}

std::string Failure(const std::string& path) {
  try {
    Write(path, "new");
  } catch (const ExportError& e) {
    return e.what();
  }
  return "written";
}

mode_t Type(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & S_IFMT;
}

// A link is followed to the file it names, which is replaced in its own folder; the link stays.
TEST(OutputFileTest, LinkIsFollowedAndItsFileReplaced) {
  TempDir here, there;
  test::WriteBytes(there / "real.wav", "old");
  ::chmod((there / "real.wav").c_str(), 0600);
  ASSERT_EQ(::symlink((there / "real.wav").c_str(), (here / "abs.wav").c_str()), 0);
  ASSERT_EQ(::symlink("abs.wav", (here / "rel.wav").c_str()), 0);  // a link to a link
  Write(here / "rel.wav", "new");
  EXPECT_EQ(Type(here / "rel.wav"), S_IFLNK);
  EXPECT_EQ(Type(here / "abs.wav"), S_IFLNK);
  EXPECT_EQ(test::ReadBytes(there / "real.wav"), "new");
  struct stat st {};
  ::stat((there / "real.wav").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the replaced file keeps its permissions";
  EXPECT_EQ(there.Names(), std::vector<std::string>{"real.wav"});
  EXPECT_EQ(here.Names(), (std::vector<std::string>{"abs.wav", "rel.wav"}));

  // A dangling link makes the file it names.
  ASSERT_EQ(::symlink((there / "later.wav").c_str(), (here / "dangling.wav").c_str()), 0);
  Write(here / "dangling.wav", "made");
  EXPECT_EQ(test::ReadBytes(there / "later.wav"), "made");
  EXPECT_EQ(Type(here / "dangling.wav"), S_IFLNK);

  ASSERT_EQ(::symlink("loop.b", (here / "loop.a").c_str()), 0);
  ASSERT_EQ(::symlink("loop.a", (here / "loop.b").c_str()), 0);
  EXPECT_EQ(Failure(here / "loop.a"), (here / "loop.a") + ": Too many levels of symbolic links");
}

// What is not a file is written into as a stream or refused, and stays what it was.
TEST(OutputFileTest, FifosAndDevicesAreWrittenIntoOrRefused) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  EXPECT_EQ(Failure(dir / "fifo"),
            (dir / "fifo") + ": is a FIFO that no program reads from: nothing is written");
  const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    OutputFile file(dir / "fifo");
    EXPECT_TRUE(file.IsStream());
    file.WriteAll("sound", 5);
    file.Commit();
    EXPECT_EQ(file.Size(), 5);
  }
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 5);
  EXPECT_EQ(std::string(got), "sound");
  ::close(reader);
  EXPECT_EQ(Type(dir / "fifo"), S_IFIFO);

  EXPECT_EQ(Failure("/dev/null"), "written");
  EXPECT_EQ(Type("/dev/null"), S_IFCHR);
  EXPECT_EQ(Failure("/dev/full"), "/dev/full: No space left on device");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"fifo"});
}

// A failure at the rename keeps the older file and removes the temporary one.
TEST(OutputFileTest, FailedRenameKeepsNothingNew) {
  TempDir dir;
  std::string message;
  try {
    OutputFile file(dir / "a.wav");
    file.WriteAll("new", 3);
    ASSERT_EQ(::mkdir((dir / "a.wav").c_str(), 0755), 0);  // taken meanwhile, by a folder
    test::WriteBytes(dir / "a.wav/inside", "kept");
    file.Commit();
  } catch (const ExportError& e) {
    message = e.what();
  }
  EXPECT_EQ(message, (dir / "a.wav") + ": Is a directory");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.wav"});
  EXPECT_EQ(test::ReadBytes(dir / "a.wav/inside"), "kept");
}

// Temporaries of our naming that no export holds are removed by the next export into their
// folder; one that a running export holds, and every other name, are left alone.
TEST(OutputFileTest, StaleTemporariesAreRemovedByTheNextExport) {
  TempDir dir;
  const std::vector<std::string> others = {".a.wav.ABCDEFGH.part", ".a.wav.abc.part",
                                           "a.wav.abcdefgh.part", ".a.wav.abcdefgh.txt"};
  for (const std::string& name : others) {
    test::WriteBytes(dir / name, "x");
  }
  test::WriteBytes(dir / ".killed.wav.k1ll3d00.part", "half a file");
  test::WriteBytes(dir / ".running.wav.runn1ng0.part", "being written");
  const int running = ::open((dir / ".running.wav.runn1ng0.part").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(running, LOCK_EX), 0);
  Write(dir / "new.wav", "new");
  ::close(running);
  std::vector<std::string> expected = others;
  expected.insert(expected.end(), {".running.wav.runn1ng0.part", "new.wav"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.Names(), expected);
}

// A name as long as the folder allows is written; the temporary's name is shortened to fit, at
// a character's start.
TEST(OutputFileTest, LongestNamesAreWritten) {
  TempDir dir;
  std::string name = "a";
  while (name.size() + 2 <= 255) {
    name += "ж";
  }
  ASSERT_EQ(name.size(), 255u);
  OutputFile file(dir / name);
  const std::string temporary = file.TemporaryPath().substr(dir.Path().size() + 1);
  EXPECT_LE(temporary.size(), 255u);
  EXPECT_TRUE(OutputFile::IsTemporaryName(temporary)) << temporary;
  const std::string kept = temporary.substr(1, temporary.size() - 15);
  EXPECT_EQ(name.rfind(kept, 0), 0u);
  EXPECT_EQ(kept.size() % 2, 1u) << "cut in the middle of a character";
  file.WriteAll("x", 1);
  file.Commit();
  EXPECT_EQ(dir.Names(), std::vector<std::string>{name});
}

TEST(OutputFileTest, WhatCannotBeWrittenIntoIsRefused) {
  TempDir dir;
  ::mkdir((dir / "folder").c_str(), 0755);
  EXPECT_EQ(Failure(dir / "folder"), (dir / "folder") + ": Is a directory");
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir / "socket";
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(Failure(socketPath),
            socketPath + ": is a socket, not a file: nothing is written to it");
  ::close(socket);
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const std::string terminalPath = ::ptsname(terminal);
  EXPECT_EQ(Failure(terminalPath),
            terminalPath + ": is a terminal: send the sound to a file or a program");
  ::close(terminal);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder", "socket"}));
}

}  // namespace
}  // namespace vardoke::exporting
