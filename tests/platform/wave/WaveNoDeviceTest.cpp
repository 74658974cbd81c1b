// The PortAudio device with no sound output at all: ctest points PULSE_SERVER nowhere, which on a
// machine without sound hardware (CI) leaves PortAudio no device. On a machine with a sound card
// the open succeeds and the no-device check is skipped; the stderr check holds either way, since
// PortAudio's host APIs chatter while they start whether or not they find a device.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/PortAudioWaveDevice.h"
#include "platform/WaveOut.h"
#include "support/StderrCapture.h"
#include "support/WaveTestWindow.h"

namespace vardoke::platform {
namespace {

using namespace std::chrono_literals;

test::WaveTestWindow window;
MMRESULT result = MMSYSERR_ERROR;
HWAVEOUT handle = reinterpret_cast<HWAVEOUT>(&window);

TEST(PortAudioWithoutDevice, OpenSaysNoDriverAndThePortAudioChatterStaysOffStderr) {
  SelectWaveDevice(&PortAudioWaveDevice::Instance());
  test::StderrCapture capture;
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
  result = waveOutOpen(&handle, 0, &format, window.Callback(), 0, CALLBACK_WINDOW);
  const std::string err = capture.Finish();
  EXPECT_EQ(err, "");
  if (result == MMSYSERR_NOERROR) {
    EXPECT_EQ(waveOutClose(handle), MMSYSERR_NOERROR);
    GTEST_SKIP() << "this machine has a sound output device";
  }
  EXPECT_EQ(result, MMSYSERR_NODRIVER);
  EXPECT_EQ(handle, nullptr);
  EXPECT_FALSE(window.Take(100ms)) << "a failed open posts nothing";
}

// With no device selected (a program that forgot to select one, or a test after its own device is
// gone) the calls behave as on a system without wave output: no crash, no notification.
TEST(NoWaveDeviceSelected, OpenSaysNoDriverAndTheOtherCallsRefuseTheHandle) {
  SelectWaveDevice(nullptr);
  test::WaveTestWindow none;
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
  HWAVEOUT opened = reinterpret_cast<HWAVEOUT>(&none);
  EXPECT_EQ(waveOutOpen(&opened, 0, &format, none.Callback(), 0, CALLBACK_WINDOW),
            MMSYSERR_NODRIVER);
  EXPECT_EQ(opened, nullptr);
  WAVEHDR header{};
  EXPECT_EQ(waveOutPrepareHeader(opened, &header, sizeof header), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutWrite(opened, &header, sizeof header), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutReset(opened), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutClose(opened), MMSYSERR_INVALHANDLE);
  EXPECT_FALSE(none.Take(0ms));
}

}  // namespace
}  // namespace vardoke::platform
