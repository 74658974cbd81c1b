// The whole trainer on the system's sound output, timed the way the trainee meets it:
//  - start_to_first_sample_ms: from a click on Start to the first samples handed to the sound
//    server, for the first Start of the process (first) and for the later ones (later);
//  - echo_after_heard_ms: how long after the last sample of a group's closing space is heard
//    the group appears in the text window (negative: shown before it was heard).
// A space's closing buffer is the one of silence only; it is heard when its MM_WOM_DONE is posted
// plus the lead the device measured for it by the server's clock.
//
// Run it under a sound server and with the window offscreen, e.g.
//   scripts/with-pulse.sh /dev/null build/bench/app/start_echo_bench --wpm 20 --starts 4
//   --echoes 4
// Each Start plays until `echoes` groups have been shown, then Pause ends it.

#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/MainForm.h"
#include "platform/PulseWaveDevice.h"
#include "platform/SystemWaveDevice.h"
#include "platform/WaveDevice.h"

namespace {

using namespace vardoke::platform;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Passes every call to the system's output and notes when each open is made and when each
// buffer comes back done, and whether that buffer held only silence.
class TimingDevice final : public WaveDevice, public MessageWindow {
 public:
  struct Done {
    Clock::time_point at;
    bool silent;
  };

  MMRESULT Open(HWAVEOUT* phwo, UINT id, const WAVEFORMATEX* pwfx, DWORD_PTR callback,
                DWORD_PTR instance, DWORD flags) override {
    {
      std::lock_guard lock(mutex_);
      target_ = reinterpret_cast<HWND>(callback);
      openedAt_ = Clock::now();
      closed_ = false;
    }
    return inner_.Open(phwo, id, pwfx, reinterpret_cast<DWORD_PTR>(static_cast<HWND>(this)),
                       instance, flags);
  }
  MMRESULT PrepareHeader(HWAVEOUT h, WAVEHDR* p, UINT c) override {
    return inner_.PrepareHeader(h, p, c);
  }
  MMRESULT Write(HWAVEOUT h, WAVEHDR* p, UINT c) override { return inner_.Write(h, p, c); }
  MMRESULT Reset(HWAVEOUT h) override { return inner_.Reset(h); }
  MMRESULT UnprepareHeader(HWAVEOUT h, WAVEHDR* p, UINT c) override {
    return inner_.UnprepareHeader(h, p, c);
  }
  MMRESULT Close(HWAVEOUT h) override { return inner_.Close(h); }
  MMRESULT GetLatency(HWAVEOUT h, DWORD* ms) override { return inner_.GetLatency(h, ms); }

  // Called on the device's thread.
  void PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    HWND target = nullptr;
    {
      std::lock_guard lock(mutex_);
      target = target_;
      if (message == MM_WOM_DONE) {
        const auto* header = reinterpret_cast<const WAVEHDR*>(lParam);
        const char* data = header->lpData;
        const bool silent =
            std::all_of(data, data + header->dwBufferLength, [](char b) { return b == 0; });
        dones_.push_back({Clock::now(), silent});
        if (silent) {
          ++spaces_;
          lastSpaceAt_ = dones_.back().at;
        }
      } else if (message == MM_WOM_CLOSE) {
        closed_ = true;
      }
    }
    target->PostMessage(message, wParam, lParam);
  }

  Clock::time_point OpenedAt() {
    std::lock_guard lock(mutex_);
    return openedAt_;
  }
  bool Closed() {
    std::lock_guard lock(mutex_);
    return closed_;
  }
  std::vector<Done> TakeDones() {
    std::lock_guard lock(mutex_);
    spaces_ = 0;
    return std::exchange(dones_, {});
  }
  // Buffers of silence done since the last TakeDones, and when the latest was.
  std::size_t SpacesDone() {
    std::lock_guard lock(mutex_);
    return spaces_;
  }
  Clock::time_point LastSpaceDoneAt() {
    std::lock_guard lock(mutex_);
    return lastSpaceAt_;
  }

 private:
  WaveDevice& inner_ = SystemOutputDevice();
  std::mutex mutex_;
  HWND target_ = nullptr;
  Clock::time_point openedAt_;
  bool closed_ = false;
  std::vector<Done> dones_;
  std::size_t spaces_ = 0;
  Clock::time_point lastSpaceAt_;
};

// Runs the event loop until `done` holds or `limit` has passed; false on the limit.
template <typename F>
bool Pump(F done, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QThread::usleep(200);
  }
  return true;
}

void Print(const char* name, std::vector<double> values) {
  if (values.empty()) {
    std::printf("%-28s no values\n", name);
    return;
  }
  std::sort(values.begin(), values.end());
  std::printf("%-28s n=%zu min %.1f median %.1f max %.1f ms\n", name, values.size(), values.front(),
              values[values.size() / 2], values.back());
}

int IntArg(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) {
      return std::atoi(argv[i + 1]);
    }
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const int wpm = IntArg(argc, argv, "--wpm", 20);
  const int spacing = IntArg(argc, argv, "--spacing", 1);
  const int starts = IntArg(argc, argv, "--starts", 4);
  const int echoes = IntArg(argc, argv, "--echoes", 4);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);

  // As the program entry does: the sound path gets ready while the window appears.
  PrepareSoundOutput();
  QApplication app(argc, argv);
  TimingDevice device;
  SelectWaveDevice(&device);
  PulseOutputDevice().RecordDoneLeads(true);

  auto* window = new vardoke::app::TMorseMain();
  window->show();
  QCoreApplication::processEvents();
  window->SpeedTrackBar->setValue(wpm);
  window->SpacingTrackBar->setValue(spacing);
  window->RxSpinEdit1->setValue(std::max(10, echoes + 2));  // groups in a test

  std::vector<Clock::time_point> shownAt;
  QObject::connect(window->TextWin, &QPlainTextEdit::textChanged,
                   [&] { shownAt.push_back(Clock::now()); });

  std::vector<double> first;
  std::vector<double> later;
  std::vector<double> echo;
  for (int run = 0; run < starts; ++run) {
    shownAt.clear();
    const auto click = Clock::now();
    window->StartBtn->click();
    // The first samples reach the server some time after the open; the device tells how long.
    double openToWrite = NAN;
    if (!Pump(
            [&] {
              openToWrite = PulseOutputDevice().LastOpenToFirstWrite();
              return device.OpenedAt() >= click && !std::isnan(openToWrite);
            },
            std::chrono::seconds(5))) {
      std::fprintf(stderr, "no sound reached the server (is a PulseAudio server running?)\n");
      return 1;
    }
    (run == 0 ? first : later).push_back(Ms(device.OpenedAt() - click) + openToWrite * 1000);

    // Each group appears some time after its closing space is heard.
    if (!Pump(
            [&] {
              return static_cast<int>(device.SpacesDone()) >= echoes && !shownAt.empty() &&
                     shownAt.back() > device.LastSpaceDoneAt() + std::chrono::milliseconds(1);
            },
            std::chrono::seconds(60))) {
      std::fprintf(stderr, "the groups were not shown\n");
      return 1;
    }
    window->PauseBtn->click();
    Pump([&] { return device.Closed(); }, std::chrono::seconds(5));
    QCoreApplication::processEvents();

    const std::vector<TimingDevice::Done> dones = device.TakeDones();
    const std::vector<double> leads = PulseOutputDevice().TakeDoneLeads();
    if (leads.size() != dones.size()) {
      std::fprintf(stderr, "%zu leads for %zu buffers done\n", leads.size(), dones.size());
      return 1;
    }
    // A window change may come in several steps: the first after a space's done is its echo.
    for (std::size_t d = 0; d < dones.size(); ++d) {
      if (!dones[d].silent || std::isnan(leads[d])) {
        continue;
      }
      const auto heard = dones[d].at + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(leads[d]));
      const auto shown = std::find_if(shownAt.begin(), shownAt.end(),
                                      [&](Clock::time_point t) { return t > dones[d].at; });
      if (shown != shownAt.end()) {
        echo.push_back(Ms(*shown - heard));
      }
    }
  }
  std::printf("%d wpm, spacing %d, %d starts\n", wpm, spacing, starts);
  Print("start_to_first_sample first", first);
  Print("start_to_first_sample later", later);
  Print("echo_after_heard", echo);
  window->FormDestroy();
  delete window;
  return 0;
}
