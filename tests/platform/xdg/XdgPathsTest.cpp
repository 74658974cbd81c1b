#include "platform/XdgPaths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "support/StderrCapture.h"

namespace vardoke::platform {
namespace {

// Sets or unsets environment variables for one test and puts them back afterwards.
class Environment {
 public:
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void Set(const std::string& name, const char* value) {
    if (saved_.count(name) == 0) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value != nullptr) {
      setenv(name.c_str(), value, 1);
    } else {
      unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

std::string PasswordHome() {
  const passwd* pw = getpwuid(getuid());
  return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
}

TEST(XdgPathsTest, OneRuleForTheConfigurationAndTheDataHome) {
  const std::string passwordHome = PasswordHome();
  ASSERT_EQ(passwordHome.front(), '/') << "the tests need a user with a home folder";
  struct Case {
    const char* xdg;
    const char* home;
    std::string config;
    std::string data;
  };
  const Case cases[] = {
      {"/x/conf/", "/home/u", "/x/conf", "/x/conf"},  // absolute: taken, trailing '/' dropped
      {"relative", "/home/u", "/home/u/.config", "/home/u/.local/share"},
      {"", "/home/u/", "/home/u/.config", "/home/u/.local/share"},
      {nullptr, "/home/u", "/home/u/.config", "/home/u/.local/share"},
      // Without an absolute HOME the password database's home, never the working folder.
      {nullptr, nullptr, passwordHome + "/.config", passwordHome + "/.local/share"},
      {nullptr, "u", passwordHome + "/.config", passwordHome + "/.local/share"},
  };
  for (const Case& c : cases) {
    Environment env;
    env.Set("XDG_CONFIG_HOME", c.xdg);
    env.Set("XDG_DATA_HOME", c.xdg);
    env.Set("HOME", c.home);
    const std::string at = std::string("XDG ") + (c.xdg ? c.xdg : "(unset)") + ", HOME " +
                           (c.home ? c.home : "(unset)");
    EXPECT_EQ(XdgBase(XdgHome::Config, "-"), c.config) << at;
    EXPECT_EQ(XdgBase(XdgHome::Data, "-"), c.data) << at;
  }
}

// A user the password database does not know, with no HOME: there is no home folder.
TEST(XdgPathsTest, WithoutAnyHomeFolderItRefusesAndSaysWhyOnce) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to take a user ID the password database does not know";
  }
  constexpr uid_t kUnknown = 54321;
  ASSERT_EQ(getpwuid(kUnknown), nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    setenv("XDG_DATA_HOME", "relative", 1);
    if (setuid(kUnknown) != 0) {
      _exit(10);
    }
    test::StderrCapture capture;
    const bool refused = !XdgBase(XdgHome::Config, "the settings are not stored") &&
                         !XdgBase(XdgHome::Config, "the settings are not stored") &&
                         !XdgBase(XdgHome::Data, "the history is not kept");
    const std::string said = capture.Finish();
    const std::string expected =
        "vardoke2: no home folder: neither XDG_CONFIG_HOME nor HOME is an absolute path, and "
        "the password database has none for user 54321; the settings are not stored.\n"
        "vardoke2: no home folder: neither XDG_DATA_HOME nor HOME is an absolute path, and the "
        "password database has none for user 54321; the history is not kept.\n";
    if (said != expected) {
      std::fprintf(stderr, "said: [%s]\n", said.c_str());
    }
    _exit(!refused ? 11 : said != expected ? 12 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: setuid failed, 11: a base was given, 12: the lines";
}

}  // namespace
}  // namespace vardoke::platform
