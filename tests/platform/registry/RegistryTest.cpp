#include "platform/Registry.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ConfigHome.h"
#include "support/StderrCapture.h"

namespace vardoke::platform {
namespace {

using Bytes = std::vector<BYTE>;
using test::ReadFile;
using test::WriteFile;

constexpr const char* kKey = "Software\\Quenwick\\Vardoke";

Bytes Text(const std::string& s, bool terminated = true) {
  Bytes b(s.begin(), s.end());
  if (terminated) {
    b.push_back(0);
  }
  return b;
}

// Creates the key and stores one value.
LONG Set(const char* key, const char* name, DWORD type, const Bytes& data) {
  HKEY h = nullptr;
  LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &h, nullptr);
  if (rc != ERROR_SUCCESS) {
    return rc;
  }
  rc = RegSetValueExA(h, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
  RegCloseKey(h);
  return rc;
}

LONG SetDword(const char* key, const char* name, DWORD v) {
  return Set(key, name, REG_DWORD,
             {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
              static_cast<BYTE>(v >> 24)});
}

struct Read {
  LONG rc = ERROR_SUCCESS;
  DWORD type = 0;
  Bytes data;
};

Read Query(const char* key, const char* name, REGSAM access = KEY_READ) {
  Read r;
  HKEY h = nullptr;
  r.rc = RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, access, &h);
  if (r.rc != ERROR_SUCCESS) {
    return r;
  }
  DWORD size = 0;
  r.rc = RegQueryValueExA(h, name, nullptr, &r.type, nullptr, &size);
  if (r.rc == ERROR_SUCCESS) {
    r.data.resize(size);
    r.rc = RegQueryValueExA(h, name, nullptr, &r.type, r.data.data(), &size);
  }
  RegCloseKey(h);
  return r;
}

class RegistryTest : public ::testing::Test {
 protected:
  void TearDown() override { FailRegistryWriteAfter(-1); }
  test::ConfigHome home_;
};

struct RoundTripCase {
  const char* label;
  DWORD type;
  Bytes data;
  std::string line;  // how the value appears in the file
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.label;
}

class RegistryRoundTrip : public RegistryTest,
                          public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RegistryRoundTrip, ReadsBackExactlyWhatWasStored) {
  const RoundTripCase& c = GetParam();
  ASSERT_EQ(Set(kKey, "Value", c.type, c.data), ERROR_SUCCESS);
  // A second write makes the stand-in parse and rewrite the first value.
  ASSERT_EQ(SetDword(kKey, "Other", 1), ERROR_SUCCESS);

  const Read r = Query(kKey, "Value");
  ASSERT_EQ(r.rc, ERROR_SUCCESS);
  EXPECT_EQ(r.type, c.type);
  EXPECT_EQ(r.data, c.data);
  EXPECT_NE(ReadFile(home_.File()).value_or("").find("\n" + c.line + "\n"), std::string::npos)
      << *ReadFile(home_.File());
}

Bytes Large() {
  Bytes b(100000);
  for (std::size_t i = 0; i < b.size(); ++i) {
    b[i] = static_cast<BYTE>(i * 7 + i / 256);
  }
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    EveryType, RegistryRoundTrip,
    ::testing::Values(
        RoundTripCase{"Dword", REG_DWORD, {0x0c, 0, 0, 0}, "\"Value\"=dword:0000000c"},
        RoundTripCase{"DwordHighBit", REG_DWORD, {1, 2, 3, 0x84}, "\"Value\"=dword:84030201"},
        RoundTripCase{"DwordOfTwoBytes", REG_DWORD, {1, 2}, "\"Value\"=hex(4):01,02"},
        RoundTripCase{"EmptyBinary", REG_BINARY, {}, "\"Value\"=hex:"},
        RoundTripCase{"Binary", REG_BINARY, {0, 0xff, 0x10}, "\"Value\"=hex:00,ff,10"},
        RoundTripCase{"LargeBinary", REG_BINARY, Large(),
                      "\"Value\"=hex:00,07,0e,15,1c,23,2a,31,"
                      "38,3f,46,4d,54,5b,62,69,70,77,7e,85,"
                      "8c,93,\\"},
        RoundTripCase{"TextWithEscapes", REG_SZ, Text("C:\\dir \"q\" \xc0"),
                      "\"Value\"=\"C:\\\\dir \\\"q\\\" \xc0\""},
        RoundTripCase{"EmptyText", REG_SZ, Text(""), "\"Value\"=\"\""},
        RoundTripCase{"TextWithoutZero", REG_SZ, Text("ab", false), "\"Value\"=hex(1):61,62"},
        RoundTripCase{"TextWithLineBreak", REG_SZ, Text("a\nb"), "\"Value\"=hex(1):61,0a,62,00"},
        RoundTripCase{"Qword",
                      REG_QWORD,
                      {1, 2, 3, 4, 5, 6, 7, 8},
                      "\"Value\"=hex(b):01,02,03,04,05,06,07,08"},
        RoundTripCase{"NoType", REG_NONE, {}, "\"Value\"=hex(0):"}),
    [](const auto& tc) { return std::string(tc.param.label); });

TEST_F(RegistryTest, ReadsHandWrittenFileAndKeepsWhatItDoesNotUnderstand) {
  WriteFile(home_.File(),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "; written by hand\r\n"
            "[HKEY_CURRENT_USER\\Software\\Quenwick\\Vardoke]\r\n"
            "\"Speed\"=dword:00000014\r\n"
            "\"WindowPos\"=hex:02,00,00,00,\\\r\n"
            "  0a,00,00,00\r\n"
            "\"Future\"=hex(b):zz\r\n"
            "a note\r\n"
            "@=\"default\"\r\n");

  EXPECT_EQ(Query("software\\QUENWICK\\vardoke", "SPEED").data, (Bytes{0x14, 0, 0, 0}));
  EXPECT_EQ(Query(kKey, "windowpos").data, (Bytes{2, 0, 0, 0, 10, 0, 0, 0}));
  EXPECT_EQ(Query(kKey, "").data, Text("default"));
  EXPECT_EQ(Query(kKey, "Future").rc, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Query("Software", "x").rc, ERROR_FILE_NOT_FOUND) << "the key along the path exists";

  ASSERT_EQ(SetDword("SOFTWARE\\quenwick\\VARDOKE", "speed", 15), ERROR_SUCCESS);
  const std::string after = ReadFile(home_.File()).value();
  for (const char* kept : {"; written by hand\n", "\n\"Future\"=hex(b):zz\n", "\na note\n",
                           "\n\"Speed\"=dword:0000000f\n", "\n@=\"default\"\n"}) {
    EXPECT_NE(after.find(kept), std::string::npos) << kept << " in\n" << after;
  }
  EXPECT_EQ(after.find("speed"), std::string::npos) << "the stored spelling is kept";
  EXPECT_EQ(after.find('['), after.rfind('[')) << "one section for the key";
}

TEST_F(RegistryTest, CreatesKeysAlongThePath) {
  HKEY h = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A\\B\\C", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(ReadFile(home_.File())) << "reading creates nothing";

  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "A\\B\\C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &h, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);

  for (const char* path : {"A", "a\\b", "A\\B\\C"}) {
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &h), ERROR_SUCCESS) << path;
    RegCloseKey(h);
  }
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "a\\B\\c", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &h, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(h);
  EXPECT_NE(ReadFile(home_.File()).value().find("\n[HKEY_CURRENT_USER\\A\\B]\n"),
            std::string::npos);
}

TEST_F(RegistryTest, QueryReportsSizesAndLeavesSmallBufferAlone) {
  ASSERT_EQ(Set(kKey, "Eight", REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8}), ERROR_SUCCESS);
  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &h), ERROR_SUCCESS);

  BYTE buf[4] = {0xaa, 0xaa, 0xaa, 0xaa};
  DWORD size = sizeof buf;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExA(h, "Eight", nullptr, &type, buf, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{0xaa, 0xaa, 0xaa, 0xaa}));

  size = 0;
  EXPECT_EQ(RegQueryValueExA(h, "Eight", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(RegQueryValueExA(h, "Nine", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegSetValueExA(h, "Nine", 0, REG_DWORD, buf, 4), ERROR_ACCESS_DENIED)
      << "a key opened for reading";
  RegCloseKey(h);
}

TEST_F(RegistryTest, ReadOnlyFileGivesReadAccessOnly) {
  ASSERT_EQ(SetDword(kKey, "Speed", 20), ERROR_SUCCESS);
  const std::string before = ReadFile(home_.File()).value();
  ASSERT_EQ(chmod(home_.File().c_str(), 0444), 0);

  const std::string failure = test::RunWithoutRoot(home_.Root(), [&]() -> std::string {
    if (Query(kKey, "Speed").data != Bytes{20, 0, 0, 0}) {
      return "KEY_READ cannot read";
    }
    if (Query(kKey, "Speed", KEY_ALL_ACCESS).rc != ERROR_ACCESS_DENIED) {
      return "all access";
    }
    HKEY h = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                        nullptr) != ERROR_ACCESS_DENIED) {
      return "create of an existing key with all access";
    }
    if (SetDword("Software\\Other", "X", 1) != ERROR_ACCESS_DENIED) {
      return "new key";
    }
    if (ReadFile(home_.File()) != before) {
      return "file changed";
    }
    if (chmod(home_.File().c_str(), 0200) != 0) {
      return "chmod";
    }
    if (Query(kKey, "Speed").rc != ERROR_ACCESS_DENIED) {
      return "unreadable file";
    }
    return "";
  });
  EXPECT_EQ(failure, "");
}

struct DamagedCase {
  const char* label;
  std::string text;
};

void PrintTo(const DamagedCase& c, std::ostream* os) {
  *os << c.label;
}

class RegistryDamagedFile : public RegistryTest,
                            public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(RegistryDamagedFile, ReadsAsEmptyAndIsKeptAsBad) {
  const std::string damaged = GetParam().text;
  WriteFile(home_.File(), damaged);
  HKEY h = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);

  ASSERT_EQ(SetDword(kKey, "Speed", 20), ERROR_SUCCESS);
  EXPECT_EQ(ReadFile(home_.File() + ".bad"), damaged);
  EXPECT_EQ(Query(kKey, "Speed").data, (Bytes{20, 0, 0, 0}));
  ASSERT_EQ(SetDword(kKey, "Pitch", 8), ERROR_SUCCESS);
  EXPECT_EQ(ReadFile(home_.File() + ".bad"), damaged) << "kept by the first write only";
  EXPECT_EQ(Query(kKey, "Speed").data, (Bytes{20, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, RegistryDamagedFile,
    ::testing::Values(DamagedCase{"Garbage", "\x01\x02garbage\n"},
                      DamagedCase{"NoFirstLine", "[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:1\n"},
                      DamagedCase{"Utf16", std::string("\xff\xfeW\0i\0n\0", 8)}),
    [](const auto& tc) { return std::string(tc.param.label); });

TEST_F(RegistryTest, FailedWriteLeavesOldFileWhole) {
  ASSERT_EQ(SetDword(kKey, "Speed", 20), ERROR_SUCCESS);
  const std::string before = ReadFile(home_.File()).value();
  for (std::int64_t after :
       {std::int64_t{0}, std::int64_t{10}, static_cast<std::int64_t>(before.size())}) {
    FailRegistryWriteAfter(after);
    EXPECT_EQ(SetDword(kKey, "Pitch", 8), ERROR_DISK_FULL) << after;
    EXPECT_EQ(ReadFile(home_.File()), before) << after;
    EXPECT_FALSE(ReadFile(home_.File() + ".tmp")) << after;
  }
  EXPECT_EQ(SetDword(kKey, "Pitch", 8), ERROR_SUCCESS) << "the fault hits one write only";
  EXPECT_EQ(Query(kKey, "Pitch").data, (Bytes{8, 0, 0, 0}));
}

TEST_F(RegistryTest, FailedWriteOverDamagedFileKeepsIt) {
  WriteFile(home_.File(), "garbage");
  FailRegistryWriteAfter(5);
  EXPECT_EQ(SetDword(kKey, "Speed", 20), ERROR_DISK_FULL);
  EXPECT_EQ(ReadFile(home_.File()), "garbage");
  EXPECT_FALSE(ReadFile(home_.File() + ".bad"));
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceKeepEachOthersValues) {
  constexpr int kWrites = 100;
  ASSERT_EQ(SetDword(kKey, "Start", 0), ERROR_SUCCESS);
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  const auto writeAll = [&](const char* prefix) {
    char ready;
    if (read(go[0], &ready, 1) != 1) {
      return 1;
    }
    int failures = 0;
    for (int i = 0; i < kWrites; ++i) {
      const std::string name = prefix + std::to_string(i);
      failures += SetDword(kKey, name.c_str(), static_cast<DWORD>(i)) != ERROR_SUCCESS;
    }
    return failures;
  };
  if (pid == 0) {
    _exit(writeAll("Child") == 0 ? 0 : 1);
  }
  ASSERT_EQ(write(go[1], "xx", 2), 2);  // both start together
  const int parentFailures = writeAll("Parent");
  int status = 0;
  waitpid(pid, &status, 0);
  close(go[0]);
  close(go[1]);
  EXPECT_EQ(parentFailures, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  for (const char* prefix : {"Child", "Parent"}) {
    for (int i = 0; i < kWrites; ++i) {
      const std::string name = prefix + std::to_string(i);
      EXPECT_EQ(Query(kKey, name.c_str()).data, (Bytes{static_cast<BYTE>(i), 0, 0, 0})) << name;
    }
  }
  EXPECT_FALSE(ReadFile(home_.File() + ".bad"));
  EXPECT_FALSE(std::filesystem::exists(home_.File() + ".lock")) << "the last writer removes it";
}

TEST_F(RegistryTest, AStaleLockFileIsTakenAndRemoved) {
  // Left by a writer that was killed while it held the lock: the lock went with the process.
  WriteFile(home_.File() + ".lock", "");
  ASSERT_EQ(SetDword(kKey, "Speed", 20), ERROR_SUCCESS);
  EXPECT_EQ(Query(kKey, "Speed").data, (Bytes{20, 0, 0, 0}));
  EXPECT_FALSE(std::filesystem::exists(home_.File() + ".lock"));
}

TEST_F(RegistryTest, ABatchStoresEverythingInOneWriteAtItsEnd) {
  ASSERT_EQ(SetDword(kKey, "Speed", 12), ERROR_SUCCESS);
  const std::string before = ReadFile(home_.File()).value();

  RegBeginBatch();
  DWORD disposition = 0;
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "New\\Key", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &h, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(h);
  EXPECT_EQ(SetDword(kKey, "Speed", 20), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(kKey, "Pitch", 9), ERROR_SUCCESS);
  RegBeginBatch();  // nested: only the outermost end stores
  EXPECT_EQ(SetDword("new\\key", "Inner", 1), ERROR_SUCCESS);
  EXPECT_EQ(RegEndBatch(), ERROR_SUCCESS);

  EXPECT_EQ(ReadFile(home_.File()), before) << "nothing reaches the file before the end";
  EXPECT_EQ(Query(kKey, "Speed").data, (Bytes{20, 0, 0, 0})) << "the process sees its changes";
  EXPECT_EQ(Query("New", "x").rc, ERROR_FILE_NOT_FOUND) << "the key along the path is there";
  EXPECT_EQ(Query("NEW\\KEY", "inner").data, (Bytes{1, 0, 0, 0}));

  EXPECT_EQ(RegEndBatch(), ERROR_SUCCESS);
  const std::string after = ReadFile(home_.File()).value();
  for (const char* line : {"\n[HKEY_CURRENT_USER\\New]\n", "\n[HKEY_CURRENT_USER\\New\\Key]\n",
                           "\n\"Speed\"=dword:00000014\n", "\n\"Pitch\"=dword:00000009\n",
                           "\n\"Inner\"=dword:00000001\n"}) {
    EXPECT_NE(after.find(line), std::string::npos) << line << " in\n" << after;
  }
  EXPECT_EQ(RegEndBatch(), ERROR_SUCCESS) << "no batch open";
}

TEST_F(RegistryTest, ABatchThatCannotBeStoredStoresNothing) {
  ASSERT_EQ(SetDword(kKey, "Speed", 12), ERROR_SUCCESS);
  const std::string before = ReadFile(home_.File()).value();
  RegBeginBatch();
  EXPECT_EQ(SetDword(kKey, "Speed", 20), ERROR_SUCCESS);
  EXPECT_EQ(SetDword("Other", "Pitch", 9), ERROR_SUCCESS);
  FailRegistryWriteAfter(static_cast<std::int64_t>(before.size()));
  EXPECT_EQ(RegEndBatch(), ERROR_DISK_FULL);
  EXPECT_EQ(ReadFile(home_.File()), before);
  EXPECT_EQ(Query(kKey, "Speed").data, (Bytes{12, 0, 0, 0})) << "the batch is dropped";
  EXPECT_EQ(Query("Other", "Pitch").rc, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, AFileChangedByAnotherProgramIsReadAgain) {
  // Same size every time, written in place or replaced, at once after the last reading: the
  // reader must not take a kept reading for the file.
  const auto text = [](char digit) {
    return std::string("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\") + kKey +
           "]\n\"Speed\"=dword:0000000" + digit + "\n";
  };
  for (char digit = '1'; digit <= '9'; ++digit) {
    if (digit % 2 == 0) {
      WriteFile(home_.File(), text(digit));
    } else {
      WriteFile(home_.File() + ".new", text(digit));
      std::filesystem::rename(home_.File() + ".new", home_.File());
    }
    EXPECT_EQ(Query(kKey, "Speed").data, (Bytes{static_cast<BYTE>(digit - '0'), 0, 0, 0})) << digit;
  }
}

struct LinkCase {
  const char* label;
  // Makes the settings file a symbolic link and returns the path of the file it leads to.
  std::function<std::string(const std::string& settingsFile, const std::string& root)> make;
  const char* before;  // the target's text, or null for none
};

void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << c.label;
}

class RegistryLinkedFile : public RegistryTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(RegistryLinkedFile, IsWrittenWhereTheLinkLeadsAndTheLinkStays) {
  const LinkCase& c = GetParam();
  const std::string pitchLine = "\"Pitch\"=dword:00000009";
  const std::string valid =
      std::string("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\") + kKey + "]\n" +
      pitchLine + "\n";
  std::filesystem::create_directories(home_.Folder());
  const std::string target = c.make(home_.File(), home_.Root());
  if (c.before != nullptr) {
    WriteFile(target, std::string(c.before) == "valid" ? valid : c.before);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  }
  const std::string link = std::filesystem::read_symlink(home_.File());

  ASSERT_EQ(SetDword(kKey, "Speed", 20), ERROR_SUCCESS);

  ASSERT_TRUE(std::filesystem::is_symlink(home_.File())) << "the link is kept";
  EXPECT_EQ(std::filesystem::read_symlink(home_.File()), link);
  const std::string after = ReadFile(target).value_or("");
  EXPECT_NE(after.find("\"Speed\"=dword:00000014\n"), std::string::npos) << after;
  EXPECT_EQ(Query(kKey, "Speed").data, (Bytes{20, 0, 0, 0}));
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  if (c.before != nullptr) {
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the target's mode is kept";
  }
  if (c.before != nullptr && std::string(c.before) == "valid") {
    EXPECT_NE(after.find(pitchLine), std::string::npos) << "its values are kept";
  }
  if (c.before != nullptr && std::string(c.before) != "valid") {
    EXPECT_EQ(ReadFile(target + ".bad"), c.before) << "a damaged target is kept beside it";
  }
  for (const std::string& left : {target + ".tmp", target + ".lock", home_.File() + ".tmp",
                                  home_.File() + ".lock", home_.File() + ".bad"}) {
    EXPECT_FALSE(std::filesystem::exists(left)) << left;
  }
}

INSTANTIATE_TEST_SUITE_P(
    SymbolicLinks, RegistryLinkedFile,
    ::testing::Values(LinkCase{"RelativeIntoDotfiles",
                               [](const std::string& file, const std::string& root) {
                                 std::filesystem::create_directories(root + "/dotfiles");
                                 std::filesystem::create_symlink("../dotfiles/vardoke2.reg", file);
                                 return root + "/dotfiles/vardoke2.reg";
                               },
                               "valid"},
                      LinkCase{"ChainOfAbsoluteAndRelativeLinks",
                               [](const std::string& file, const std::string& root) {
                                 std::filesystem::create_directories(root + "/links");
                                 std::filesystem::create_directories(root + "/dotfiles/sub");
                                 std::filesystem::create_symlink(root + "/links/first.reg", file);
                                 std::filesystem::create_symlink("../dotfiles/sub/vardoke2.reg",
                                                                 root + "/links/first.reg");
                                 return root + "/dotfiles/sub/vardoke2.reg";
                               },
                               "valid"},
                      LinkCase{"DanglingIntoAnExistingFolder",
                               [](const std::string& file, const std::string& root) {
                                 std::filesystem::create_directories(root + "/dotfiles");
                                 std::filesystem::create_symlink("../dotfiles/new.reg", file);
                                 return root + "/dotfiles/new.reg";
                               },
                               nullptr},
                      LinkCase{"ToADamagedFile",
                               [](const std::string& file, const std::string& root) {
                                 std::filesystem::create_directories(root + "/dotfiles");
                                 std::filesystem::create_symlink(root + "/dotfiles/vardoke2.reg",
                                                                 file);
                                 return root + "/dotfiles/vardoke2.reg";
                               },
                               "garbage"}),
    [](const auto& tc) { return std::string(tc.param.label); });

struct OddObjectCase {
  const char* label;
  const char* kind;  // as stderr names it
  std::function<void(const std::string& path)> make;
};

void PrintTo(const OddObjectCase& c, std::ostream* os) {
  *os << c.label;
}

class RegistryOddObject : public RegistryTest,
                          public ::testing::WithParamInterface<OddObjectCase> {};

TEST_P(RegistryOddObject, IsLeftAloneWithoutBlockingAndSaidOnce) {
  const OddObjectCase& c = GetParam();
  std::filesystem::create_directories(home_.Folder());
  c.make(home_.File());
  struct stat before {};
  ASSERT_EQ(lstat(home_.File().c_str(), &before), 0);
  alarm(60);  // a read that blocks ends the test instead of hanging it

  test::StderrCapture err;
  HKEY h = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &h), ERROR_BAD_FILE_TYPE);
  EXPECT_EQ(Query(kKey, "Speed").rc, ERROR_BAD_FILE_TYPE);
  EXPECT_EQ(SetDword(kKey, "Speed", 20), ERROR_BAD_FILE_TYPE);
  RegBeginBatch();
  EXPECT_EQ(SetDword(kKey, "Speed", 20), ERROR_BAD_FILE_TYPE);
  EXPECT_EQ(RegEndBatch(), ERROR_SUCCESS);
  const std::string said = err.Finish();
  alarm(0);

  struct stat after {};
  ASSERT_EQ(lstat(home_.File().c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_FALSE(std::filesystem::exists(home_.File() + ".bad"));
  EXPECT_FALSE(std::filesystem::exists(home_.File() + ".tmp"));
  EXPECT_FALSE(std::filesystem::exists(home_.File() + ".lock"));
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find(home_.File() + " is " + c.kind), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    NotARegularFile, RegistryOddObject,
    ::testing::Values(
        OddObjectCase{"Fifo", "a FIFO",
                      [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        OddObjectCase{
            "Device", "a character device",
            [](const std::string& path) { ASSERT_EQ(symlink("/dev/null", path.c_str()), 0); }},
        OddObjectCase{
            "Socket", "a socket",
            [](const std::string& path) {
              sockaddr_un address{};
              address.sun_family = AF_UNIX;
              ASSERT_LT(path.size(), sizeof address.sun_path);
              std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
              const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
              ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
              close(fd);
            }},
        OddObjectCase{"Folder", "a folder",
                      [](const std::string& path) {
                        std::filesystem::create_directory(path);
                        WriteFile(path + "/inside", "kept");
                      }},
        OddObjectCase{"SymlinkLoop", "a loop of symbolic links",
                      [](const std::string& path) {
                        ASSERT_EQ(symlink("other.reg", path.c_str()), 0);
                        const std::string other = path.substr(0, path.rfind('/')) + "/other.reg";
                        ASSERT_EQ(symlink("registry.reg", other.c_str()), 0);
                      }},
        OddObjectCase{"SymlinkIntoNoFolder", "a symbolic link into a folder that does not exist",
                      [](const std::string& path) {
                        ASSERT_EQ(symlink("../nowhere/registry.reg", path.c_str()), 0);
                      }}),
    [](const auto& tc) { return std::string(tc.param.label); });

}  // namespace
}  // namespace vardoke::platform
