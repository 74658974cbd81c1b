#pragma once
// A copy that has been scored: what is kept of it (in the history) and what is decided from it
// (a course lesson passed or not).

#include <string>

#include "scoring/CopyScore.h"

namespace vardoke::scoring {

struct CheckedCopy {
  std::string scoredText;  // Windows-1251, the part of the test that was sent, no preamble
  std::string copyUtf8;
  const CopyScore& score;
  bool firstCheckOfTest;  // false when the same test is checked again
};

}  // namespace vardoke::scoring
