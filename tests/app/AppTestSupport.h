#pragma once
// What the widget tests share: one application object, a private settings folder per test, and
// a way to answer the modal windows a handler opens.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/MainForm.h"
#include "platform/VirtualWaveDevice.h"
#include "support/ConfigHome.h"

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

// Types `path` into a file dialog's own name field, as a user does, until it holds. Qt's dialog
// lists its folder on a thread of its own and, once the listing is in, selects again the name it
// was opened with: a name chosen before that is replaced (seen in about one run in twenty, when
// an open dialog then stays open on accept).
void ChooseFile(QFileDialog* dialog, const QString& path);

// Shows the window and closes the splash that its first activation brings up; returns once the
// splash is gone. A test fails when no splash comes.
void ShowAndDismissSplash(TMorseMain& w);

// A main window playing on the virtual wave device, in a fresh settings folder.
class WindowFixture : public ConfigFixture {
 protected:
  // The settings folder, the device selected, and the window made on it.
  void SetUp() override;
  void TearDown() override;
  // For a suite that prepares something the window reads when it is made (the language, a
  // history): the settings folder and the device only; MakeWindow() makes the window later.
  void SetUpWithoutWindow();
  void MakeWindow();
  // Shown, past the splash, and the active window, so that its shortcuts are live.
  void ShowActive();
  // Completes up to `buffers` buffers on the device while a run is open or the engine plays,
  // handling the window's events after each, then once more (the closed notification).
  void Play(int buffers);
  // Plays the run until the device has closed and the window has handled the closed
  // notification; `limit` only bounds a failure.
  void PlayToTheEnd(int limit) { Play(limit); }
  std::string Status() const { return window_->StatusText().toStdString(); }

  platform::VirtualWaveDevice device_;
  std::unique_ptr<TMorseMain> window_;
};

}  // namespace vardoke::app::testing
