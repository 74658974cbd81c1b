#pragma once
// A playback engine of a window's own (the band dialog's preview, the callsign run), on the wave
// device the program has selected, beside the main window's. The device's notifications come to
// this object and go on to the engine; of what the engine asks of its view, the window is told
// when Start would be enabled and what to show as a warning or a message. The rest (status bar,
// pause button, text window) goes nowhere.

#include <QObject>
#include <functional>
#include <string>

#include "app/QtMessageWindow.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackView.h"
#include "render/ToneSynthesizer.h"

namespace vardoke::app {

class WindowPlayer : public QObject, public playback::PlaybackView {
 public:
  // What the window is told; an empty one is not called.
  struct Handlers {
    std::function<void(bool enabled)> startEnabled;
    std::function<void(const std::string& text)> warning;
    std::function<void(const std::string& text)> message;
  };
  explicit WindowPlayer(Handlers handlers) : handlers_(std::move(handlers)) {}

  playback::PlaybackEngine& Engine() { return engine_; }
  const playback::PlaybackEngine& Engine() const { return engine_; }
  render::ToneSynthesizer& Synth() { return synth_; }

  // playback::PlaybackView
  platform::HWND MessageHandle() override { return &messageWindow_; }
  void SetStatusText(const std::string&) override {}
  void SetStartEnabled(bool enabled) override;
  void SetPauseEnabled(bool) override {}
  void SetPauseCaption(const std::string&) override {}
  void ClearTextWindow() override {}
  void EchoAppend(std::string_view) override {}
  void EchoPlaceCaret(int) override {}
  void ShowWarningDialog(const std::string& text) override;
  void ShowMessage(const std::string& text) override;
  void ProcessMessages(bool waitForMore) override;
  void WaitForMessages(int milliseconds) override;

 protected:
  bool event(QEvent* event) override;

 private:
  Handlers handlers_;
  QtMessageWindow messageWindow_{*this};
  render::ToneSynthesizer synth_;
  playback::PlaybackEngine engine_{*this, synth_};
};

}  // namespace vardoke::app
