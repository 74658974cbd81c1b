#pragma once
// Marks of the start's phases, read by bench/app/time_to_window.sh. Only the bench's own build of
// the program (bench/app/vardoke2_phases) and its empty window define VARDOKE_STARTUP_PHASES:
// there each mark appends its name and the milliseconds since the exec to the file named by
// VARDOKE_PHASE_LOG, the exec's moment being the one bench/app/first_paint hands over in
// VARDOKE_EXEC_NS (nanoseconds on the monotonic clock). In the program itself a mark is nothing.

#ifdef VARDOKE_STARTUP_PHASES

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace vardoke::app {

inline void MarkStartupPhase(const char* name) {
  static std::FILE* const log = [] {
    const char* path = std::getenv("VARDOKE_PHASE_LOG");
    return path != nullptr ? std::fopen(path, "a") : nullptr;
  }();
  static const long long execNs = [] {
    const char* ns = std::getenv("VARDOKE_EXEC_NS");
    return ns != nullptr ? std::atoll(ns) : 0LL;
  }();
  if (log == nullptr) {
    return;
  }
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long ns = static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
  std::fprintf(log, "%s %.3f\n", name, static_cast<double>(ns - execNs) / 1e6);
  std::fflush(log);
}

}  // namespace vardoke::app

#define VARDOKE_PHASE(name) ::vardoke::app::MarkStartupPhase(name)

#else

#define VARDOKE_PHASE(name) static_cast<void>(0)

#endif
