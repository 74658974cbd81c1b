#pragma once
// The settings store: numbers and byte blocks under a per-user registry key, and the main
// window's placement as a 20-byte record. Every routine opens the key, does one thing and
// closes it; every failure is silent.

#include <cstdint>
#include <string>

namespace vardoke::app {

// The key the trainer keeps its settings under, below the current user's root.
inline constexpr const char* kSettingsKey = "Software\\Quenwick\\Vardoke";

enum class WindowState : std::uint8_t { Normal = 0, Minimized = 1, Maximized = 2 };

// The window that the placement routines act on: outer bounds in screen pixels, each settable
// on its own and applied at once.
class PlacementWindow {
 public:
  virtual ~PlacementWindow() = default;
  virtual int Top() const = 0;
  virtual int Left() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual WindowState State() const = 0;
  virtual void SetTop(int top) = 0;
  virtual void SetLeft(int left) = 0;
  virtual void SetWidth(int width) = 0;
  virtual void SetHeight(int height) = 0;
  virtual void SetState(WindowState state) = 0;
  // Handles every pending message of the application.
  virtual void ProcessMessages() = 0;
  // The right edge of the desktop, the area all monitors span: one past its last column
  // [pixels]. With one monitor, the width of its screen.
  virtual int DesktopRight() const = 0;
};

std::int32_t ReadRegInt(const std::string& keyPath, const std::string& valueName,
                        std::int32_t defaultValue);
void WriteRegInt(const std::string& keyPath, const std::string& valueName, std::int32_t value);
void ReadRegBinary(const std::string& keyPath, const std::string& valueName, void* buffer,
                   std::uint32_t size);
void WriteRegBinary(const std::string& keyPath, const std::string& valueName, const void* buffer,
                    std::uint32_t size);
// A text value (REG_SZ): its bytes up to the terminating zero; empty when the key or the value
// cannot be read or the value is not text.
std::string ReadRegString(const std::string& keyPath, const std::string& valueName);
void WriteRegString(const std::string& keyPath, const std::string& valueName,
                    const std::string& value);
void RestoreFormPlacement(const std::string& keyPath, const std::string& valueName,
                          PlacementWindow& window, bool applySize);
void SaveFormPlacement(const std::string& keyPath, const std::string& valueName,
                       PlacementWindow& window);

// While it lives, the writes of the routines above are held back; Store (or the end of its
// life) stores them together, in one replace of the settings file: after a crash at any moment
// the file holds all of them or none of them, and a settings file locked by another program
// costs one wait of at most 5 s in all. When they cannot be stored, none of them is, and stderr
// says so in one line.
class StoreTogether {
 public:
  StoreTogether();
  ~StoreTogether();
  StoreTogether(const StoreTogether&) = delete;
  StoreTogether& operator=(const StoreTogether&) = delete;
  // False when the writes could not be stored. Later calls do nothing and return true.
  bool Store();

 private:
  bool open_ = true;
};

}  // namespace vardoke::app
