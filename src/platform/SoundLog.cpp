#include "platform/SoundLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace vardoke::platform::SoundLog {

namespace {

const char* LogPath() {
  static const char* const path = [] {
    const char* p = std::getenv("VARDOKE_SOUND_LOG");
    return p != nullptr && *p != '\0' ? p : nullptr;
  }();
  return path;
}

std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

void RouteLibraryMessages() {
  static std::once_flag once;
  std::call_once(once, [] {
    // PulseAudio's client library logs to stderr unless told otherwise; it reads its target
    // from the environment when it first logs.
    const char* path = LogPath();
    const std::string target = path != nullptr ? std::string("file:") + path + ".pulse" : "null";
    ::setenv("PULSE_LOG_TARGET", target.c_str(), 0);
  });
}

void Write(const char* format, ...) {
  const char* path = LogPath();
  if (path == nullptr) {
    return;
  }
  std::lock_guard lock(LogMutex());
  std::FILE* file = std::fopen(path, "a");
  if (file == nullptr) {
    return;
  }
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  std::fputc('\n', file);
  std::fclose(file);
}

}  // namespace vardoke::platform::SoundLog
