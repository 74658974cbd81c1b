#include "platform/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace vardoke::platform {

void PrepareFontConfiguration() {
  static std::jthread thread;  // joined at exit
  if (thread.joinable()) {
    return;
  }
  // FcInit loads the configuration and the font caches into the library's current configuration,
  // the one Qt's font database then lists.
  thread = std::jthread([] { FcInit(); });
}

}  // namespace vardoke::platform
