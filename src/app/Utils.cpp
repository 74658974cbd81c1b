#include "app/Utils.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/Registry.h"

namespace vardoke::app {
namespace {

namespace reg = vardoke::platform;

// The WindowPos record: five 32-bit little-endian fields. Top comes before left.
constexpr std::uint32_t kRecordBytes = 20;
enum Field { kState = 0, kTop = 1, kLeft = 2, kWidth = 3, kHeight = 4 };
// A height up to this counts as no placement stored; a width up to it is not applied.
constexpr std::int32_t kMinSize = 40;

using Record = std::array<reg::BYTE, kRecordBytes>;

std::uint32_t GetU32(const reg::BYTE* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

void PutU32(reg::BYTE* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    p[i] = static_cast<reg::BYTE>(v >> (8 * i));
  }
}

std::int32_t GetField(const Record& r, Field f) {
  return static_cast<std::int32_t>(GetU32(r.data() + 4 * f));
}

void SetField(Record& r, Field f, std::int32_t v) {
  PutU32(r.data() + 4 * f, static_cast<std::uint32_t>(v));
}

// Creates or opens the key and stores one value; any failure skips the write.
void WriteValue(const std::string& keyPath, const std::string& valueName, reg::DWORD type,
                const reg::BYTE* data, reg::DWORD size) {
  reg::HKEY key = nullptr;
  if (reg::RegCreateKeyExA(reg::HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr,
                           reg::REG_OPTION_NON_VOLATILE, reg::KEY_ALL_ACCESS, nullptr, &key,
                           nullptr) != reg::ERROR_SUCCESS) {
    return;
  }
  reg::RegSetValueExA(key, valueName.c_str(), 0, type, data, size);
  reg::RegCloseKey(key);
}

}  // namespace

std::int32_t ReadRegInt(const std::string& keyPath, const std::string& valueName,
                        std::int32_t defaultValue) {
  reg::HKEY key = nullptr;
  // All access, as the key is asked for: a key the user may not write yields the default.
  if (reg::RegOpenKeyExA(reg::HKEY_CURRENT_USER, keyPath.c_str(), 0, reg::KEY_ALL_ACCESS, &key) !=
      reg::ERROR_SUCCESS) {
    return defaultValue;
  }
  reg::BYTE data[4] = {};
  reg::DWORD type = 0;
  reg::DWORD size = sizeof data;
  std::int32_t result = defaultValue;
  if (reg::RegQueryValueExA(key, valueName.c_str(), nullptr, &type, data, &size) ==
          reg::ERROR_SUCCESS &&
      type == reg::REG_DWORD) {
    result = static_cast<std::int32_t>(GetU32(data));
  }
  reg::RegCloseKey(key);
  return result;
}

void WriteRegInt(const std::string& keyPath, const std::string& valueName, std::int32_t value) {
  reg::BYTE data[4];
  PutU32(data, static_cast<std::uint32_t>(value));
  WriteValue(keyPath, valueName, reg::REG_DWORD, data, sizeof data);
}

void ReadRegBinary(const std::string& keyPath, const std::string& valueName, void* buffer,
                   std::uint32_t size) {
  if (size > 0) {
    std::memset(buffer, 0, size);
  }
  reg::HKEY key = nullptr;
  if (reg::RegOpenKeyExA(reg::HKEY_CURRENT_USER, keyPath.c_str(), 0, reg::KEY_READ, &key) !=
      reg::ERROR_SUCCESS) {
    return;
  }
  // The type is not examined; a value longer than the buffer fails and leaves it zeroed.
  reg::DWORD capacity = size;
  reg::RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr, static_cast<reg::BYTE*>(buffer),
                        &capacity);
  reg::RegCloseKey(key);
}

void WriteRegBinary(const std::string& keyPath, const std::string& valueName, const void* buffer,
                    std::uint32_t size) {
  WriteValue(keyPath, valueName, reg::REG_BINARY, static_cast<const reg::BYTE*>(buffer), size);
}

std::string ReadRegString(const std::string& keyPath, const std::string& valueName) {
  reg::HKEY key = nullptr;
  if (reg::RegOpenKeyExA(reg::HKEY_CURRENT_USER, keyPath.c_str(), 0, reg::KEY_READ, &key) !=
      reg::ERROR_SUCCESS) {
    return {};
  }
  std::string result;
  reg::DWORD type = 0;
  reg::DWORD size = 0;
  if (reg::RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size) ==
          reg::ERROR_SUCCESS &&
      type == reg::REG_SZ && size > 0) {
    std::string data(size, '\0');
    if (reg::RegQueryValueExA(key, valueName.c_str(), nullptr, &type,
                              reinterpret_cast<reg::BYTE*>(data.data()),
                              &size) == reg::ERROR_SUCCESS &&
        type == reg::REG_SZ) {
      data.resize(std::min<std::size_t>(size, data.size()));
      result = data.substr(0, data.find('\0'));
    }
  }
  reg::RegCloseKey(key);
  return result;
}

void WriteRegString(const std::string& keyPath, const std::string& valueName,
                    const std::string& value) {
  const std::string data = value + '\0';
  WriteValue(keyPath, valueName, reg::REG_SZ, reinterpret_cast<const reg::BYTE*>(data.data()),
             static_cast<reg::DWORD>(data.size()));
}

void RestoreFormPlacement(const std::string& keyPath, const std::string& valueName,
                          PlacementWindow& window, bool applySize) {
  Record r{};
  ReadRegBinary(keyPath, valueName, r.data(), kRecordBytes);
  const std::int32_t height = GetField(r, kHeight);
  if (height <= kMinSize) {
    return;
  }
  window.SetTop(GetField(r, kTop));
  // A left edge beyond the desktop's right edge would put the window out of reach; one on any
  // monitor is kept, as is a negative one (a monitor to the left of the primary one).
  const std::int32_t left = GetField(r, kLeft);
  if (left < window.DesktopRight()) {
    window.SetLeft(left);
  }
  if (applySize) {
    const std::int32_t width = GetField(r, kWidth);
    if (width > kMinSize) {
      window.SetWidth(width);
    }
    window.SetHeight(height);
  }
  window.ProcessMessages();
  // Only maximized is restored: a window saved while minimized comes back normal.
  if (r[0] == static_cast<reg::BYTE>(WindowState::Maximized)) {
    window.SetState(WindowState::Maximized);
  }
}

void SaveFormPlacement(const std::string& keyPath, const std::string& valueName,
                       PlacementWindow& window) {
  Record r{};
  ReadRegBinary(keyPath, valueName, r.data(), kRecordBytes);
  // Only the lowest byte of the state is ours; the upper three are kept as read.
  const WindowState state = window.State();
  r[0] = static_cast<reg::BYTE>(state);
  // Minimized or maximized: keep the last normal bounds.
  if (state == WindowState::Normal) {
    SetField(r, kTop, window.Top());
    SetField(r, kLeft, window.Left());
    SetField(r, kWidth, window.Width());
    SetField(r, kHeight, window.Height());
  }
  WriteRegBinary(keyPath, valueName, r.data(), kRecordBytes);
}

StoreTogether::StoreTogether() {
  reg::RegBeginBatch();
}

StoreTogether::~StoreTogether() {
  Store();
}

bool StoreTogether::Store() {
  if (!open_) {
    return true;
  }
  open_ = false;
  const reg::LONG rc = reg::RegEndBatch();
  const char* why = nullptr;
  switch (rc) {
    case reg::ERROR_SUCCESS:
      return true;
    case reg::ERROR_BAD_FILE_TYPE:
      return false;  // the registry has said why, once
    case reg::ERROR_LOCK_VIOLATION:
      why = "another program kept the settings file locked for 5 seconds";
      break;
    case reg::ERROR_DISK_FULL:
      why = "the disk is full";
      break;
    case reg::ERROR_ACCESS_DENIED:
      why = "the settings file or its folder may not be written";
      break;
    case reg::ERROR_PATH_NOT_FOUND:
      why = "there is no home folder to keep them in";
      break;
    default:
      why = "the settings file could not be written";
      break;
  }
  std::fprintf(stderr, "vardoke2: the settings could not be stored: %s (error %d).\n", why,
               static_cast<int>(rc));
  std::fflush(stderr);
  return false;
}

}  // namespace vardoke::app
