#pragma once
// Captures what is written to file descriptor 2 while it lives, for tests that check a library
// keeps its chatter off the user's terminal.

#include <cstdio>
#include <string>

namespace vardoke::test {

class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Puts stderr back and returns what was written to it meanwhile; later calls return "".
  std::string Finish();

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

}  // namespace vardoke::test
