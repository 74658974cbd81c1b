// The time the engine takes for one done notification (echo, render, write) once the text sent
// so far is 3,000 or 1,000,000 characters long. The text window is a std::string, so what is
// measured is the engine's own share; the device is the virtual one, whose bookkeeping runs with
// the clock stopped.
//
// The text is `echo` spaces, sent at one sample per unit to reach the wanted length quickly,
// then groups "00 " at 12 words per minute: every third notification echoes a group, and every
// refill renders a "0" (the longest character) or a space.

#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "platform/VirtualWaveDevice.h"
#include "platform/WaveDevice.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackView.h"
#include "playback/TestState.h"
#include "render/ToneSynthesizer.h"

namespace {

using namespace vardoke;

class StringView : public playback::PlaybackView, public platform::MessageWindow {
 public:
  void Attach(playback::PlaybackEngine& engine) { engine_ = &engine; }

  void PostMessage(platform::UINT message, platform::WPARAM, platform::LPARAM lParam) override {
    queue_.push_back({message, lParam});
  }
  platform::HWND MessageHandle() override { return this; }
  void SetStatusText(const std::string&) override {}
  void SetStartEnabled(bool) override {}
  void SetPauseEnabled(bool) override {}
  void SetPauseCaption(const std::string&) override {}
  void ClearTextWindow() override { window.clear(); }
  void EchoAppend(std::string_view cp1251) override {
    window.append(cp1251);
    caret = static_cast<int>(window.size()) - 1;
  }
  void EchoPlaceCaret(int index) override { caret = index; }
  void ShowWarningDialog(const std::string&) override {}
  void ShowMessage(const std::string&) override {}
  void ProcessMessages(bool) override { Pump(); }

  void Pump() {
    while (!queue_.empty()) {
      const auto [message, lParam] = queue_.front();
      queue_.pop_front();
      engine_->OnWaveMessage(message, lParam);
    }
  }

  std::string window;
  int caret = -1;

 private:
  struct Posted {
    platform::UINT message;
    platform::LPARAM lParam;
  };
  playback::PlaybackEngine* engine_ = nullptr;
  std::deque<Posted> queue_;
};

constexpr int kIterations = 3000;

void BM_DoneNotification(benchmark::State& st) {
  const auto echo = static_cast<std::size_t>(st.range(0));
  platform::VirtualWaveDevice device;
  platform::SelectWaveDevice(&device);
  render::ToneSynthesizer synth;
  if (!synth.AcquireSineTable()) {
    st.SkipWithError("no sine table");
    return;
  }
  synth.SetToneFrequency(800);
  synth.SetVolumeLevel(8);
  synth.BuildSineTable();
  StringView view;
  playback::PlaybackEngine engine(view, synth);
  view.Attach(engine);
  if (!engine.AcquireResources()) {
    st.SkipWithError("no buffers");
    return;
  }
  engine.ClearFlags();

  std::string text(echo, ' ');
  for (int i = 0; i < kIterations + 100; ++i) {
    text += "00 ";
  }
  text += ' ';
  engine.SetTiming(render::MorseTiming{1, 0});
  engine.Start(std::move(text), 1);
  view.Pump();
  while (static_cast<std::size_t>(engine.DoneCount()) < echo) {
    device.CompleteNext();
    view.Pump();
  }
  device.ClearCalls();
  engine.SetTiming(render::MorseTiming{800, 0});  // 12 words per minute

  for (auto _ : st) {
    st.PauseTiming();
    device.CompleteNext();
    st.ResumeTiming();
    view.Pump();
  }
  benchmark::DoNotOptimize(view.window.data());
  st.counters["echo_chars"] = static_cast<double>(view.window.size());

  engine.PauseOrContinue();
  while (device.CompleteNext()) {
    view.Pump();
  }
  engine.ReleaseResources();
  platform::SelectWaveDevice(nullptr);
}

BENCHMARK(BM_DoneNotification)
    ->Arg(3000)
    ->Arg(1000000)
    ->Iterations(kIterations)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
