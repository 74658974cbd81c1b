#pragma once
// A shared library that the loader does not load at start: opened by the first call that needs
// it, so that a program start pays only for what its first window uses. Once open it stays open
// until the process ends (the libraries opened this way keep threads and state of their own).
//
// Its functions are fetched by name into pointers of the type their header declares, so a
// call through one is checked as a direct call would be:
//
//   struct Speech {
//     OnDemandLibrary library{"libespeak-ng.so.1", "libespeak-ng1"};
//     VARDOKE_LIBRARY_FUNCTION(library, espeak_Info);
//   };
//
// A library or a function that cannot be had throws LibraryUnavailable, whose message names the
// file (and the package that installs it) or the function.

#include <stdexcept>
#include <string>

namespace vardoke::platform {

class LibraryUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OnDemandLibrary {
 public:
  // Opens `fileName` (the name the loader would look for, "libespeak-ng.so.1") with its symbols
  // visible to the libraries loaded after it; `package` is the one that installs it.
  OnDemandLibrary(std::string fileName, std::string package);
  OnDemandLibrary(const OnDemandLibrary&) = delete;
  OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

  // The function `name` of the library, as a pointer of type F*.
  template <typename F>
  F* Function(const char* name) const {
    return reinterpret_cast<F*>(Address(name));
  }

 private:
  void* Address(const char* name) const;

  std::string fileName_;
  void* handle_;
};

// A member `name` of the enclosing struct, pointing to the function `name` of `library` (a member
// declared before it).
#define VARDOKE_LIBRARY_FUNCTION(library, name) \
  decltype(&::name) name = library.Function<decltype(::name)>(#name)

}  // namespace vardoke::platform
