#pragma once
// A private XDG_CONFIG_HOME for one test: a fresh temporary folder, removed with everything in
// it afterwards, and small helpers around the registry file kept there.

#include <functional>
#include <optional>
#include <string>

namespace vardoke::test {

class ConfigHome {
 public:
  ConfigHome();
  ~ConfigHome();
  ConfigHome(const ConfigHome&) = delete;
  ConfigHome& operator=(const ConfigHome&) = delete;

  const std::string& Root() const { return root_; }
  std::string Folder() const { return root_ + "/vardoke2"; }
  std::string File() const { return Folder() + "/registry.reg"; }

 private:
  std::string root_;
  std::optional<std::string> saved_;
};

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);
// Writes the file, creating its folder.
void WriteFile(const std::string& path, const std::string& text);

// Runs `body` in a child process that file permissions apply to: when the tests run as root,
// the child owns `folder` and everything in it as the user nobody and drops root. `body` returns
// an empty string on success, else what went wrong; so does this function.
std::string RunWithoutRoot(const std::string& folder, const std::function<std::string()>& body);

}  // namespace vardoke::test
