#pragma once
// A PlaybackView that records what the engine shows and queues the device's notifications in a
// plain deque. ProcessMessages hands the queued notifications to the engine; when asked to wait
// with nothing queued, it lets the virtual device finish its oldest buffer, which stands in for
// time passing. A wait with nothing that could ever arrive fails the test instead of hanging.

#include <chrono>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/VirtualWaveDevice.h"
#include "platform/WaveOut.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackView.h"

namespace vardoke::playback::test_support {

class FakePlaybackView : public PlaybackView, public platform::MessageWindow {
 public:
  struct Posted {
    platform::UINT message;
    platform::LPARAM lParam;
  };

  explicit FakePlaybackView(platform::VirtualWaveDevice& device) : device_(device) {}

  void Attach(PlaybackEngine& engine) { engine_ = &engine; }

  // MessageWindow
  void PostMessage(platform::UINT message, platform::WPARAM, platform::LPARAM lParam) override {
    queue.push_back(Posted{message, lParam});
  }

  // PlaybackView
  platform::HWND MessageHandle() override { return this; }
  void SetStatusText(const std::string& text) override { status = text; }
  void SetStartEnabled(bool enabled) override { startEnabled = enabled; }
  void SetPauseEnabled(bool enabled) override { pauseEnabled = enabled; }
  void SetPauseCaption(const std::string& caption) override { pauseCaption = caption; }
  void ClearTextWindow() override {
    shown.clear();
    caret = -1;
    echoLog.push_back("clear");
  }
  void EchoAppend(std::string_view cp1251) override {
    if (echoFailures > 0) {
      --echoFailures;
      throw std::runtime_error("text window full");
    }
    shown.append(cp1251);
    caret = static_cast<int>(shown.size()) - 1;
    echoLog.push_back("+" + std::string(cp1251));
  }
  void EchoPlaceCaret(int index) override {
    if (echoFailures > 0) {
      --echoFailures;
      throw std::runtime_error("text window full");
    }
    caret = index;
    echoLog.push_back("^" + std::to_string(index));
  }
  void SetEchoDelay(int milliseconds) override { echoDelays.push_back(milliseconds); }
  void ShowWarningDialog(const std::string& text) override { dialogs.push_back(text); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ProcessMessages(bool waitForMore) override {
    if (waitForMore) {
      ++waitPasses;
      if (duringWait) {
        // A handler that runs a nested loop of its own; like a real pass that handled an event,
        // this pass then returns.
        auto hook = std::move(duringWait);
        duringWait = nullptr;
        hook();
        return;
      }
      if (queue.empty() && !device_.CompleteNext()) {
        throw std::runtime_error("waiting for a notification that can never come");
      }
    }
    Pump();
  }

  // A bounded wait: with nothing queued and nothing the device could finish, the time passes
  // (for real: tests keep the bound short) and the pass returns empty-handed.
  void WaitForMessages(int milliseconds) override {
    if (!duringWait && queue.empty() && device_.Outstanding() == 0) {
      ++waitPasses;
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
      return;
    }
    ProcessMessages(true);
  }

  // Hands every queued notification, and those posted meanwhile, to the engine.
  void Pump() {
    while (DeliverOne()) {
    }
  }
  bool DeliverOne() {
    if (queue.empty()) {
      return false;
    }
    const Posted p = queue.front();
    queue.pop_front();
    engine_->OnWaveMessage(p.message, p.lParam);
    return true;
  }

  // How the window behaves.
  int echoFailures = 0;  // the next n echo calls throw
  std::function<void()> duringWait;

  // What the engine showed.
  std::string status;
  bool startEnabled = true;
  bool pauseEnabled = false;
  std::string pauseCaption = "&Пауза";
  std::string shown;  // the text window
  int caret = -1;
  std::vector<int> echoDelays;       // every SetEchoDelay, in order
  std::vector<std::string> echoLog;  // "clear", "+bytes" appended, "^index" caret placed
  std::vector<std::string> dialogs;
  std::vector<std::string> messages;
  int waitPasses = 0;
  std::deque<Posted> queue;

 private:
  platform::VirtualWaveDevice& device_;
  PlaybackEngine* engine_ = nullptr;
};

}  // namespace vardoke::playback::test_support
