#include "support/ConfigHome.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace vardoke::test {
namespace fs = std::filesystem;

ConfigHome::ConfigHome() {
  std::string pattern = (fs::temp_directory_path() / "vardoke-config-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  root_ = buf.data();
  if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
    saved_ = old;
  }
  setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
}

ConfigHome::~ConfigHome() {
  if (saved_) {
    setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  std::error_code ec;
  fs::permissions(Folder(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root_, ec);
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string RunWithoutRoot(const std::string& folder, const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) {
    return "pipe failed";
  }
  const pid_t pid = fork();
  if (pid < 0) {
    return "fork failed";
  }
  if (pid == 0) {
    close(fds[0]);
    std::string message;
    if (geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      std::error_code ec;
      lchown(folder.c_str(), kNobody, kNobody);
      for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
        lchown(e.path().c_str(), kNobody, kNobody);
      }
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
        message = "could not drop root";
      }
    }
    if (message.empty()) {
      message = body();
    }
    if (!message.empty() && write(fds[1], message.data(), message.size()) < 0) {
      _exit(2);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string message;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) {
    message.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    message += " (child did not exit cleanly)";
  }
  return message;
}

}  // namespace vardoke::test
