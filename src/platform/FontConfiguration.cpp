#include "platform/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace vardoke::platform {

void PrepareFontConfiguration() {
  struct Holder {
    std::thread thread;
    ~Holder() {
      if (thread.joinable()) {
        thread.join();
      }
    }
  };
  static Holder holder;
  if (holder.thread.joinable()) {
    return;
  }
  // FcInit loads the configuration and the font caches into the library's current configuration,
  // the one Qt's font database then lists.
  holder.thread = std::thread([] { FcInit(); });
}

}  // namespace vardoke::platform
