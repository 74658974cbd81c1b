#include "app/Utils.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "support/ConfigHome.h"
#include "support/StderrCapture.h"

namespace vardoke::app {
namespace {

namespace reg = vardoke::platform;
using Log = std::vector<std::string>;
using Record = std::array<std::int32_t, 5>;  // state, top, left, width, height
constexpr const char* kPos = "WindowPos";

// Records every change made to it, in order.
class FakeWindow : public PlacementWindow {
 public:
  int top = 100, left = 200, width = 300, height = 400;
  WindowState state = WindowState::Normal;
  int desktopRight = 1024;
  Log log;

  int Top() const override { return top; }
  int Left() const override { return left; }
  int Width() const override { return width; }
  int Height() const override { return height; }
  WindowState State() const override { return state; }
  void SetTop(int v) override { log.push_back("top=" + std::to_string(top = v)); }
  void SetLeft(int v) override { log.push_back("left=" + std::to_string(left = v)); }
  void SetWidth(int v) override { log.push_back("width=" + std::to_string(width = v)); }
  void SetHeight(int v) override { log.push_back("height=" + std::to_string(height = v)); }
  void SetState(WindowState s) override {
    state = s;
    log.push_back("state=" + std::to_string(static_cast<int>(s)));
  }
  void ProcessMessages() override { log.push_back("process"); }
  int DesktopRight() const override { return desktopRight; }
};

void StoreRaw(const char* name, reg::DWORD type, const std::vector<reg::BYTE>& data) {
  reg::HKEY h = nullptr;
  ASSERT_EQ(reg::RegCreateKeyExA(reg::HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0,
                                 reg::KEY_ALL_ACCESS, nullptr, &h, nullptr),
            reg::ERROR_SUCCESS);
  ASSERT_EQ(
      reg::RegSetValueExA(h, name, 0, type, data.data(), static_cast<reg::DWORD>(data.size())),
      reg::ERROR_SUCCESS);
  reg::RegCloseKey(h);
}

std::vector<reg::BYTE> Bytes(const Record& r) {
  std::vector<reg::BYTE> b;
  for (std::int32_t v : r) {
    for (int i = 0; i < 4; ++i) {
      b.push_back(static_cast<reg::BYTE>(static_cast<std::uint32_t>(v) >> (8 * i)));
    }
  }
  return b;
}

Record ReadRecord() {
  std::array<reg::BYTE, 20> b{};
  ReadRegBinary(kSettingsKey, kPos, b.data(), 20);
  Record r{};
  std::memcpy(r.data(), b.data(), 20);  // the test machine is little-endian
  return r;
}

class SettingsTest : public ::testing::Test {
 protected:
  test::ConfigHome home_;
};

TEST_F(SettingsTest, FirstRunYieldsDefaultsAndSavesCurrentBounds) {
  const std::pair<const char*, std::int32_t> defaults[] = {
      {"Speed", 12}, {"Spacing", 0}, {"Test", 0}, {"Pitch", 8}, {"Volume", 0}};
  for (const auto& [name, value] : defaults) {
    EXPECT_EQ(ReadRegInt(kSettingsKey, name, value), value) << name;
  }
  FakeWindow w;
  RestoreFormPlacement(kSettingsKey, kPos, w, false);
  EXPECT_EQ(w.log, Log{});
  EXPECT_FALSE(test::ReadFile(home_.File())) << "reading creates nothing";

  SaveFormPlacement(kSettingsKey, kPos, w);
  EXPECT_EQ(ReadRecord(), (Record{0, 100, 200, 300, 400}));
  WriteRegInt(kSettingsKey, "Speed", -7);
  EXPECT_EQ(ReadRegInt(kSettingsKey, "Speed", 12), -7);
}

struct StoredInt {
  const char* label;
  reg::DWORD type;
  std::vector<reg::BYTE> data;
  std::int32_t expected;  // ReadRegInt with the default 12
};
void PrintTo(const StoredInt& c, std::ostream* os) {
  *os << c.label;
}

class ReadRegIntTest : public SettingsTest, public ::testing::WithParamInterface<StoredInt> {};

TEST_P(ReadRegIntTest, TakesOnlyDwordValues) {
  StoreRaw("Speed", GetParam().type, GetParam().data);
  EXPECT_EQ(ReadRegInt(kSettingsKey, "Speed", 12), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, ReadRegIntTest,
    ::testing::Values(StoredInt{"Text20", reg::REG_SZ, {'2', '0', 0}, 12},
                      StoredInt{"Dword200", reg::REG_DWORD, {200, 0, 0, 0}, 200},
                      StoredInt{"DwordNegative", reg::REG_DWORD, {0xfe, 0xff, 0xff, 0xff}, -2},
                      StoredInt{"BinaryOfFourBytes", reg::REG_BINARY, {20, 0, 0, 0}, 12},
                      StoredInt{
                          "DwordOfEightBytes", reg::REG_DWORD, {20, 0, 0, 0, 0, 0, 0, 0}, 12}),
    [](const auto& tc) { return std::string(tc.param.label); });

struct StoredBlock {
  const char* label;
  reg::DWORD type;
  std::vector<reg::BYTE> data;
  std::vector<reg::BYTE> expected;  // what a 4-byte ReadRegBinary finds
};
void PrintTo(const StoredBlock& c, std::ostream* os) {
  *os << c.label;
}

class ReadRegBinaryTest : public SettingsTest, public ::testing::WithParamInterface<StoredBlock> {};

TEST_P(ReadRegBinaryTest, ZeroesWhatTheValueDoesNotFill) {
  StoreRaw("Block", GetParam().type, GetParam().data);
  std::vector<reg::BYTE> buf(4, 0xaa);
  ReadRegBinary(kSettingsKey, "Block", buf.data(), 4);
  EXPECT_EQ(buf, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, ReadRegBinaryTest,
    ::testing::Values(StoredBlock{"Exact", reg::REG_BINARY, {1, 2, 3, 4}, {1, 2, 3, 4}},
                      StoredBlock{"Shorter", reg::REG_BINARY, {1, 2}, {1, 2, 0, 0}},
                      StoredBlock{"Longer", reg::REG_BINARY, {1, 2, 3, 4, 5}, {0, 0, 0, 0}},
                      StoredBlock{"AnyType", reg::REG_SZ, {'a', 0}, {'a', 0, 0, 0}},
                      StoredBlock{"Empty", reg::REG_BINARY, {}, {0, 0, 0, 0}}),
    [](const auto& tc) { return std::string(tc.param.label); });

// Text comes back as written, through the settings file, whatever bytes a path holds; a value of
// another type, or none, reads as no text.
TEST_F(SettingsTest, TextValuesComeBackAsWritten) {
  const std::string texts[] = {"/home/u/Тексты/a b.txt", "/q/\"x\"\\y", "/two\nlines\r.txt", ""};
  for (const std::string& text : texts) {
    WriteRegString(kSettingsKey, "Text", text);
    EXPECT_EQ(ReadRegString(kSettingsKey, "Text"), text);
  }
  EXPECT_EQ(ReadRegString(kSettingsKey, "Absent"), "");
  StoreRaw("Number", reg::REG_DWORD, {'a', 'b', 'c', 0});
  EXPECT_EQ(ReadRegString(kSettingsKey, "Number"), "");
  StoreRaw("Unended", reg::REG_SZ, {'a', 'b'});
  EXPECT_EQ(ReadRegString(kSettingsKey, "Unended"), "ab");
}

TEST_F(SettingsTest, ReadRegBinaryOfAbsentValueIsZero) {
  std::vector<reg::BYTE> buf(4, 0xaa);
  ReadRegBinary(kSettingsKey, "Block", buf.data(), 4);
  EXPECT_EQ(buf, std::vector<reg::BYTE>(4, 0));
}

struct RestoreCase {
  const char* label;
  std::vector<reg::BYTE> stored;
  bool applySize;
  Log expected;  // screen 1024 pixels wide
};
void PrintTo(const RestoreCase& c, std::ostream* os) {
  *os << c.label;
}

class RestoreTest : public SettingsTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, AppliesWhatTheRulesAllow) {
  StoreRaw(kPos, reg::REG_BINARY, GetParam().stored);
  FakeWindow w;
  RestoreFormPlacement(kSettingsKey, kPos, w, GetParam().applySize);
  EXPECT_EQ(w.log, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Records, RestoreTest,
    ::testing::Values(
        RestoreCase{"Height40", Bytes({0, 10, 20, 500, 40}), true, {}},
        RestoreCase{
            "Height41", Bytes({0, 10, 20, 500, 41}), false, {"top=10", "left=20", "process"}},
        RestoreCase{
            "LeftAtScreenWidth", Bytes({0, 10, 1024, 500, 300}), false, {"top=10", "process"}},
        RestoreCase{"LeftOneBelow",
                    Bytes({0, 10, 1023, 500, 300}),
                    false,
                    {"top=10", "left=1023", "process"}},
        RestoreCase{"LeftNegative",
                    Bytes({0, -5, -50, 500, 300}),
                    false,
                    {"top=-5", "left=-50", "process"}},
        RestoreCase{"Maximized",
                    Bytes({2, 10, 20, 500, 300}),
                    false,
                    {"top=10", "left=20", "process", "state=2"}},
        RestoreCase{"MaximizedWithUpperBytes",
                    Bytes({0x7f000102, 10, 20, 500, 300}),
                    false,
                    {"top=10", "left=20", "process", "state=2"}},
        RestoreCase{"UpperBytesAreNotTheState",
                    Bytes({0x0201, 10, 20, 500, 300}),
                    false,
                    {"top=10", "left=20", "process"}},
        RestoreCase{"MinimizedComesBackNormal",
                    Bytes({1, 10, 20, 500, 300}),
                    false,
                    {"top=10", "left=20", "process"}},
        RestoreCase{"Size",
                    Bytes({0, 10, 20, 500, 300}),
                    true,
                    {"top=10", "left=20", "width=500", "height=300", "process"}},
        RestoreCase{"NarrowWidthNotApplied",
                    Bytes({0, 10, 20, 40, 300}),
                    true,
                    {"top=10", "left=20", "height=300", "process"}},
        RestoreCase{"EightBytes", {2, 0, 0, 0, 10, 0, 0, 0}, false, {}},
        RestoreCase{"LongerThanRecord", std::vector<reg::BYTE>(24, 0x7f), false, {}}),
    [](const auto& tc) { return std::string(tc.param.label); });

struct SaveCase {
  const char* label;
  WindowState state;
  Record saved;
  Log restored;
};
void PrintTo(const SaveCase& c, std::ostream* os) {
  *os << c.label;
}

class SaveTest : public SettingsTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveTest, KeepsTheLastNormalBounds) {
  StoreRaw(kPos, reg::REG_BINARY, Bytes({0x01020300, 1, 2, 300, 400}));
  FakeWindow w;
  w.top = 50, w.left = 60, w.width = 700, w.height = 800, w.state = GetParam().state;
  SaveFormPlacement(kSettingsKey, kPos, w);
  EXPECT_EQ(ReadRecord(), GetParam().saved);

  FakeWindow next;
  RestoreFormPlacement(kSettingsKey, kPos, next, false);
  EXPECT_EQ(next.log, GetParam().restored);
}

INSTANTIATE_TEST_SUITE_P(States, SaveTest,
                         ::testing::Values(SaveCase{"Normal",
                                                    WindowState::Normal,
                                                    {0x01020300, 50, 60, 700, 800},
                                                    {"top=50", "left=60", "process"}},
                                           SaveCase{"Maximized",
                                                    WindowState::Maximized,
                                                    {0x01020302, 1, 2, 300, 400},
                                                    {"top=1", "left=2", "process", "state=2"}},
                                           SaveCase{"Minimized",
                                                    WindowState::Minimized,
                                                    {0x01020301, 1, 2, 300, 400},
                                                    {"top=1", "left=2", "process"}}),
                         [](const auto& tc) { return std::string(tc.param.label); });

TEST_F(SettingsTest, ReadOnlyFileKeepsItsValuesAndIsNotWritten) {
  WriteRegInt(kSettingsKey, "Speed", 20);
  WriteRegBinary(kSettingsKey, kPos, Bytes({0, 10, 20, 500, 300}).data(), 20);
  ASSERT_EQ(chmod(home_.File().c_str(), 0444), 0);
  const std::string before = test::ReadFile(home_.File()).value();

  const std::string failure = test::RunWithoutRoot(home_.Root(), [&]() -> std::string {
    // ReadRegInt asks for all access, which a read-only file does not give.
    if (ReadRegInt(kSettingsKey, "Speed", 12) != 12) {
      return "ReadRegInt did not give the default";
    }
    if (ReadRecord() != Record{0, 10, 20, 500, 300}) {
      return "ReadRegBinary did not read";
    }
    WriteRegInt(kSettingsKey, "Speed", 30);
    FakeWindow w;
    SaveFormPlacement(kSettingsKey, kPos, w);
    if (test::ReadFile(home_.File()) != before) {
      return "the file was written";
    }
    return "";
  });
  EXPECT_EQ(failure, "");
}

constexpr const char* kNumbers[] = {"Speed", "Spacing", "Test", "Pitch", "Volume"};

// What the main window's close stores, every value `v`: the placement and the five numbers,
// together.
void Close(std::int32_t v) {
  FakeWindow window;
  window.top = v;
  window.left = v;
  StoreTogether together;
  SaveFormPlacement(kSettingsKey, kPos, window);
  for (const char* name : kNumbers) {
    WriteRegInt(kSettingsKey, name, v);
  }
}

// The six values as stored: the placement's top and left, then the five numbers.
std::vector<std::int32_t> Stored() {
  const Record r = ReadRecord();
  std::vector<std::int32_t> values = {r[1], r[2]};
  for (const char* name : kNumbers) {
    values.push_back(ReadRegInt(kSettingsKey, name, -1));
  }
  return values;
}

// A close in a child process, told to begin through a pipe; returns its pid.
pid_t StartClose(std::int32_t v, int& readyFd) {
  int ready[2];
  if (pipe(ready) != 0) {
    return -1;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    if (write(ready[1], "r", 1) != 1) {
      _exit(2);
    }
    Close(v);
    _exit(0);
  }
  close(ready[1]);
  readyFd = ready[0];
  return pid;
}

struct KillCase {
  const char* label;
  std::size_t padBytes;  // another key's value, to make the file larger
  int runs;
};

void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.label;
}

class KillDuringTheClose : public SettingsTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KillDuringTheClose, LeavesAllOldOrAllNewValues) {
  const KillCase& c = GetParam();
  if (c.padBytes > 0) {
    reg::HKEY h = nullptr;
    ASSERT_EQ(reg::RegCreateKeyExA(reg::HKEY_CURRENT_USER, "Software\\Pad", 0, nullptr, 0,
                                   reg::KEY_ALL_ACCESS, nullptr, &h, nullptr),
              reg::ERROR_SUCCESS);
    const std::vector<reg::BYTE> pad(c.padBytes / 3, 0x5a);  // "5a," each
    reg::RegSetValueExA(h, "Pad", 0, reg::REG_BINARY, pad.data(),
                        static_cast<reg::DWORD>(pad.size()));
    reg::RegCloseKey(h);
  }
  Close(1);
  ASSERT_EQ(Stored(), std::vector<std::int32_t>(7, 1));

  // How long a close takes here, from the child's start signal to its end: the kills fall
  // anywhere in that stretch and a little beyond.
  using Clock = std::chrono::steady_clock;
  Clock::duration longest{};
  for (std::int32_t v = 2; v <= 4; ++v) {
    int ready = -1;
    const pid_t pid = StartClose(v, ready);
    ASSERT_GT(pid, 0);
    char r;
    ASSERT_EQ(read(ready, &r, 1), 1);
    const auto start = Clock::now();
    int status = 0;
    waitpid(pid, &status, 0);
    longest = std::max(longest, Clock::now() - start);
    close(ready);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ASSERT_EQ(Stored(), std::vector<std::int32_t>(7, 4));

  std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<long> delayUs(
      0, std::chrono::duration_cast<std::chrono::microseconds>(longest).count() * 6 / 5);
  std::int32_t current = 4;
  int kept = 0;
  int replaced = 0;
  for (int run = 0; run < c.runs; ++run) {
    const std::int32_t next = 100 + run;
    int ready = -1;
    const pid_t pid = StartClose(next, ready);
    ASSERT_GT(pid, 0);
    char r;
    ASSERT_EQ(read(ready, &r, 1), 1);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(ready);

    const std::vector<std::int32_t> values = Stored();
    if (values == std::vector<std::int32_t>(7, next)) {
      current = next;
      ++replaced;
    } else {
      ASSERT_EQ(values, std::vector<std::int32_t>(7, current))
          << "run " << run << ": a mix of the values before and after the close";
      ++kept;
    }
    ASSERT_FALSE(std::filesystem::exists(home_.File() + ".bad")) << run;
  }
  std::cout << c.runs << " kills: " << kept << " left the old values, " << replaced
            << " the new ones\n";
}

INSTANTIATE_TEST_SUITE_P(FileSizes, KillDuringTheClose,
                         ::testing::Values(KillCase{"SmallFile", 0, 150},
                                           KillCase{"OneMegabyteFile", 1 << 20, 60}),
                         [](const auto& tc) { return std::string(tc.param.label); });

TEST_F(SettingsTest, ALockKeptByAnotherProgramCostsTheCloseOneWaitAndIsReported) {
  Close(1);
  const std::string before = test::ReadFile(home_.File()).value();
  const int lock = open((home_.File() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);

  test::StderrCapture err;
  const auto start = std::chrono::steady_clock::now();
  Close(2);
  const auto took = std::chrono::steady_clock::now() - start;
  const std::string said = err.Finish();
  close(lock);

  EXPECT_EQ(test::ReadFile(home_.File()), before);
  EXPECT_LT(took, std::chrono::seconds(15)) << "one wait for the whole close, not one a value";
  EXPECT_EQ(said,
            "vardoke2: the settings could not be stored: another program kept the settings file "
            "locked for 5 seconds (error 33).\n");
  std::cout << "the close gave up after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
}

}  // namespace
}  // namespace vardoke::app
