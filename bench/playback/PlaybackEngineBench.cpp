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
  explicit StringView(playback::TestState& state) : state_(state) {}
  void Attach(playback::PlaybackEngine& engine) { engine_ = &engine; }

  void PostMessage(platform::UINT message, platform::WPARAM, platform::LPARAM lParam) override {
    queue_.push_back({message, lParam});
  }
  platform::HWND MessageHandle() override { return this; }
  void DeriveTiming() override {}
  void GenerateTestText() override {
    state_.TestText = nextText;
    state_.TextPos = 1;
  }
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
      if (message == platform::MM_WOM_OPEN) {
        engine_->MMWomOpen();
      } else if (message == platform::MM_WOM_DONE) {
        engine_->MMWomDone(lParam);
      } else if (message == platform::MM_WOM_CLOSE) {
        engine_->MMWomClose();
      }
    }
  }

  std::string nextText;
  std::string window;
  int caret = -1;

 private:
  struct Posted {
    platform::UINT message;
    platform::LPARAM lParam;
  };
  playback::TestState& state_;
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
  playback::TestState state;
  StringView view(state);
  playback::PlaybackEngine engine(view, synth, state);
  view.Attach(engine);
  if (!engine.AcquireResources()) {
    st.SkipWithError("no buffers");
    return;
  }
  engine.ClearFlags();

  view.nextText.assign(echo, ' ');
  for (int i = 0; i < kIterations + 100; ++i) {
    view.nextText += "00 ";
  }
  view.nextText += ' ';
  state.Timing.DotSamples = 1;
  engine.StartBtnClick();
  view.Pump();
  while (static_cast<std::size_t>(engine.DoneCount()) < echo) {
    device.CompleteNext();
    view.Pump();
  }
  device.ClearCalls();
  state.Timing.DotSamples = 800;  // 12 words per minute

  for (auto _ : st) {
    st.PauseTiming();
    device.CompleteNext();
    st.ResumeTiming();
    view.Pump();
  }
  benchmark::DoNotOptimize(view.window.data());
  st.counters["echo_chars"] = static_cast<double>(view.window.size());

  engine.PauseBtnClick();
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
