// The PortAudio device with no sound output at all: ctest points PULSE_SERVER nowhere, which on a
// machine without sound hardware (CI) leaves PortAudio no device. On a machine with a sound card
// the open succeeds and the no-device check is skipped; the stderr check holds either way, since
// PortAudio's host APIs chatter while they start whether or not they find a device.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/WaveDevice.h"
#include "platform/WaveOut.h"
#include "wave/WaveTestWindow.h"

namespace vardoke::platform {
namespace {

using namespace std::chrono_literals;

std::string StderrOf(void (*action)()) {
  std::fflush(stderr);
  std::FILE* file = std::tmpfile();
  const int saved = ::dup(2);
  ::dup2(::fileno(file), 2);
  action();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) {
    text.push_back(static_cast<char>(c));
  }
  std::fclose(file);
  return text;
}

testing::WaveTestWindow window;
MMRESULT result = MMSYSERR_ERROR;
HWAVEOUT handle = reinterpret_cast<HWAVEOUT>(&window);

TEST(PortAudioWithoutDevice, OpenSaysNoDriverAndThePortAudioChatterStaysOffStderr) {
  SelectWaveDevice(nullptr);
  const std::string err = StderrOf([] {
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    result = waveOutOpen(&handle, 0, &format, window.Callback(), 0, CALLBACK_WINDOW);
  });
  EXPECT_EQ(err, "");
  if (result == MMSYSERR_NOERROR) {
    EXPECT_EQ(waveOutClose(handle), MMSYSERR_NOERROR);
    GTEST_SKIP() << "this machine has a sound output device";
  }
  EXPECT_EQ(result, MMSYSERR_NODRIVER);
  EXPECT_EQ(handle, nullptr);
  EXPECT_FALSE(window.Take(100ms)) << "a failed open posts nothing";
}

}  // namespace
}  // namespace vardoke::platform
