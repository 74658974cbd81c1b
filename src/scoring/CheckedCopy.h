#pragma once
// A copy that has been scored: what is kept of it (in the history) and what is decided from it
// (a course lesson passed or not).

#include <string>
#include <vector>

#include "scoring/CopyScore.h"

namespace vardoke::scoring {

// One word, call or field of an exercise, right or wrong as copied. A word or call typed of
// extra characters alone, between the sent ones, is an item of its own with nothing sent.
struct CheckedItem {
  std::string item;    // "word", "call", or a field's name
  int station = 0;     // of a field: 1 or 2; else 0
  std::string sent;    // UTF-8; empty for an extra word or call
  std::string copied;  // UTF-8
  bool right = false;
};

struct CheckedCopy {
  std::string scoredText;  // Windows-1251, the part of the test that was sent, no preamble
  std::string copyUtf8;
  const CopyScore& score;
  bool firstCheckOfTest;  // false when the same test is checked again
  std::vector<CheckedItem> items = {};  // an exercise's, in the order sent; none for groups
};

}  // namespace vardoke::scoring
