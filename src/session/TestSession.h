#pragma once
// One test from its Start to its last echo: the session takes the test's settings at Start,
// builds its text, plays it through the playback engine it owns, and tells its subscribers when
// the test starts (new or continued), echoes, stops and ends. What follows a test (the copy
// check, the history, the course, the export) reads the settings it kept, never the controls.
//
// The session stands between the engine and the window: it is the engine's view, passes every
// call on to the window's, and reads the test's course from the calls that open and close runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channel/TestBand.h"
#include "exercises/Qso.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackView.h"
#include "session/TestSettings.h"
#include "text/TestTextGenerator.h"

namespace vardoke::session {

class TestSession : private playback::PlaybackView {
 public:
  // What a subscriber is told; any of them may be empty.
  struct Subscriber {
    std::function<void(bool newTest)> started;            // a run has begun: a new test or Continue
    std::function<void(std::string_view cp1251)> echoed;  // the text window shows this more
    std::function<void()> stopped;                        // a run has ended with characters left
    std::function<void()> finished;                       // the test has been sent to its end
  };

  TestSession(playback::PlaybackView& view, render::ToneSynthesizer& synth);
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;

  // Told in the order subscribed.
  void Subscribe(Subscriber subscriber);

  // Start: false, and the view has said why, when no test can be played.
  bool ReadyToStart() { return engine_.ReadyToStart(); }
  // Builds the text of a new test from `settings` and plays it; the settings are kept for it.
  // A text that cannot be read (text::InOutError) leaves the test before as it was.
  void Start(const TestSettings& settings, text::RandomSource& random);
  // Pause while a run is in progress, else Continue.
  void PauseOrContinue() { engine_.PauseOrContinue(); }
  // Before the window closes: the run stopped and the device closed.
  void StopForClose() { engine_.StopForClose(); }

  // The settings of the current test, as they stood at its Start.
  const TestSettings& Settings() const { return settings_; }
  const playback::TestState& Test() const { return engine_.Test(); }
  // The band of the current test, with its seed; null for a clean test. It lasts as long as
  // the test.
  const channel::TestBand* Band() const { return band_.get(); }
  // Where the lines of the current test's text lie.
  const text::TestTextLines& Lines() const { return lines_; }
  // The contact of the current test, a QSO or exchange exercise, with its fields; null for any
  // other test.
  const exercises::Qso* Contact() const { return contact_ ? &*contact_ : nullptr; }
  // A run is under way: from the Start or Continue that opened it until it has closed.
  bool Running() const { return running_; }

  playback::PlaybackEngine& Engine() { return engine_; }
  const playback::PlaybackEngine& Engine() const { return engine_; }

 private:
  // playback::PlaybackView, passed on to the window's.
  platform::HWND MessageHandle() override { return view_.MessageHandle(); }
  void SetStatusText(const std::string& text) override { view_.SetStatusText(text); }
  void SetStartEnabled(bool enabled) override;
  void SetPauseEnabled(bool enabled) override { view_.SetPauseEnabled(enabled); }
  void SetPauseCaption(const std::string& caption) override { view_.SetPauseCaption(caption); }
  void ClearTextWindow() override { view_.ClearTextWindow(); }
  void EchoAppend(std::string_view cp1251) override;
  void EchoPlaceCaret(int index) override { view_.EchoPlaceCaret(index); }
  void SetEchoDelay(int milliseconds) override { view_.SetEchoDelay(milliseconds); }
  void ShowWarningDialog(const std::string& text) override { view_.ShowWarningDialog(text); }
  void ShowMessage(const std::string& text) override { view_.ShowMessage(text); }
  void ProcessMessages(bool waitForMore) override { view_.ProcessMessages(waitForMore); }
  void WaitForMessages(int milliseconds) override { view_.WaitForMessages(milliseconds); }

  playback::PlaybackView& view_;
  std::vector<Subscriber> subscribers_;
  TestSettings settings_;
  text::TestTextLines lines_;
  std::optional<exercises::Qso> contact_;
  std::unique_ptr<channel::TestBand> band_;
  bool running_ = false;
  playback::PlaybackEngine engine_;  // last: its view, this session, is whole before it
};

}  // namespace vardoke::session
