#include "app/Utils.h"

#include <sys/stat.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "support/ConfigHome.h"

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
  int screenWidth = 1024;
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
  int PrimaryScreenWidth() const override { return screenWidth; }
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
    for (int i = 0; i < 4; ++i)
      b.push_back(static_cast<reg::BYTE>(static_cast<std::uint32_t>(v) >> (8 * i)));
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
    [](const auto& info) { return std::string(info.param.label); });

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
    [](const auto& info) { return std::string(info.param.label); });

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
    [](const auto& info) { return std::string(info.param.label); });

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
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SettingsTest, ReadOnlyFileKeepsItsValuesAndIsNotWritten) {
  WriteRegInt(kSettingsKey, "Speed", 20);
  WriteRegBinary(kSettingsKey, kPos, Bytes({0, 10, 20, 500, 300}).data(), 20);
  ASSERT_EQ(chmod(home_.File().c_str(), 0444), 0);
  const std::string before = test::ReadFile(home_.File()).value();

  const std::string failure = test::RunWithoutRoot(home_.Root(), [&]() -> std::string {
    // ReadRegInt asks for all access, which a read-only file does not give.
    if (ReadRegInt(kSettingsKey, "Speed", 12) != 12)
      return "ReadRegInt did not give the default";
    if (ReadRecord() != Record{0, 10, 20, 500, 300})
      return "ReadRegBinary did not read";
    WriteRegInt(kSettingsKey, "Speed", 30);
    FakeWindow w;
    SaveFormPlacement(kSettingsKey, kPos, w);
    if (test::ReadFile(home_.File()) != before)
      return "the file was written";
    return "";
  });
  EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace vardoke::app
