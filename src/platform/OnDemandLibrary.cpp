#include "platform/OnDemandLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace vardoke::platform {
namespace {

std::string LoaderError() {
  const char* text = ::dlerror();
  return text != nullptr ? std::string(text) : std::string("unknown error");
}

}  // namespace

OnDemandLibrary::OnDemandLibrary(std::string fileName, std::string package)
    : fileName_(std::move(fileName)), handle_(::dlopen(fileName_.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
  if (handle_ == nullptr) {
    throw LibraryUnavailable("The library " + fileName_ + " cannot be loaded (the package " +
                             package + " installs it): " + LoaderError() + ".");
  }
}

void* OnDemandLibrary::Address(const char* name) const {
  ::dlerror();
  void* address = ::dlsym(handle_, name);
  if (address == nullptr) {
    throw LibraryUnavailable("The library " + fileName_ + " has no function " + name + ": " +
                             LoaderError() + ".");
  }
  return address;
}

}  // namespace vardoke::platform
