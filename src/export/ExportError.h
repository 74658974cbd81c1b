#pragma once
// The one error type of the export: a file could not be read, written or named as asked.

#include <stdexcept>
#include <string>

namespace vardoke::exporting {

// what() is one line for the user: the path and the reason.
class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "PATH: reason" for errno `err`, the system's own words.
std::string DescribeError(const std::string& path, int err);

}  // namespace vardoke::exporting
