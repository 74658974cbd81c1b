#include "support/StderrCapture.h"

#include <unistd.h>

namespace vardoke::test {

StderrCapture::StderrCapture() {
  std::fflush(stderr);
  file_ = std::tmpfile();
  saved_ = ::dup(2);
  ::dup2(::fileno(file_), 2);
}

StderrCapture::~StderrCapture() {
  Finish();
}

std::string StderrCapture::Finish() {
  if (file_ == nullptr) {
    return {};
  }
  std::fflush(stderr);
  ::dup2(saved_, 2);
  ::close(saved_);
  std::string text;
  std::rewind(file_);
  for (int c; (c = std::fgetc(file_)) != EOF;) {
    text.push_back(static_cast<char>(c));
  }
  std::fclose(file_);
  file_ = nullptr;
  return text;
}

}  // namespace vardoke::test
