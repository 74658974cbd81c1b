#include "platform/XdgPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

namespace vardoke::platform {
namespace {

bool IsAbsolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

std::optional<std::string> HomeFolder() {
  if (const char* home = std::getenv("HOME"); IsAbsolute(home)) {
    return home;
  }
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd pw{};
  passwd* result = nullptr;
  int rc = 0;
  while ((rc = getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result)) == ERANGE &&
         buf.size() < (std::size_t{1} << 20)) {
    buf.resize(buf.size() * 2);
  }
  if (rc == 0 && result != nullptr && IsAbsolute(result->pw_dir)) {
    return result->pw_dir;
  }
  return std::nullopt;
}

// Writes the line to stderr unless it was written before in this process.
void SayOnce(const std::string& line) {
  static std::mutex mutex;
  static std::set<std::string> said;
  std::lock_guard lock(mutex);
  if (said.insert(line).second) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace

std::optional<std::string> XdgBase(XdgHome which, const std::string& refused) {
  const bool config = which == XdgHome::Config;
  const char* variable = config ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME";
  std::string base;
  if (const char* value = std::getenv(variable); IsAbsolute(value)) {
    base = value;
  } else if (auto home = HomeFolder()) {
    while (!home->empty() && home->back() == '/') {
      home->pop_back();
    }
    base = *home + (config ? "/.config" : "/.local/share");
  } else {
    SayOnce("vardoke2: no home folder: neither " + std::string(variable) +
            " nor HOME is an absolute path, and the password database has none for user " +
            std::to_string(getuid()) + "; " + refused + ".\n");
    return std::nullopt;
  }
  while (base.size() > 1 && base.back() == '/') {
    base.pop_back();
  }
  return base;
}

}  // namespace vardoke::platform
