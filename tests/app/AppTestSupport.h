#pragma once
// What the widget tests share: one application object, a private settings folder per test, and
// a way to answer the modal windows a handler opens.

#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "support/ConfigHome.h"

namespace vardoke::app {
class TMorseMain;
}

namespace vardoke::app::testing {

// The one application object of the test program (the program's own, with its error handling).
void EnsureApplication();

// A fresh, empty XDG_CONFIG_HOME for each test, so every test starts as a first run.
class ConfigFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::optional<test::ConfigHome> home_;
  std::string configHome_;
};

// While it lives, hands the first modal window that comes up to `answer`, which must close it.
// Arm it before the call that opens the window: the window's own event loop runs the check.
class ModalAnswerer {
 public:
  explicit ModalAnswerer(std::function<void(QWidget*)> answer);
  ~ModalAnswerer();
  ModalAnswerer(const ModalAnswerer&) = delete;
  ModalAnswerer& operator=(const ModalAnswerer&) = delete;
  bool Answered() const { return answered_; }

 private:
  std::function<void(QWidget*)> answer_;
  bool answered_ = false;
  QObject* timer_;
};

// Shows the window and closes the splash that its first activation brings up; returns once the
// splash is gone. A test fails when no splash comes.
void ShowAndDismissSplash(TMorseMain& w);

}  // namespace vardoke::app::testing
