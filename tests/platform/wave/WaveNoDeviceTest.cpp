// The sound devices with no sound output at all: ctest points PULSE_SERVER nowhere, which on a
// machine without sound hardware (CI) leaves PortAudio no device and the PulseAudio device no
// server. On a machine with a sound card the PortAudio opens succeed and their no-device checks
// are skipped; the stderr checks hold either way, since PortAudio's host APIs chatter while they
// start whether or not they find a device.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/PortAudioWaveDevice.h"
#include "platform/PulseWaveDevice.h"
#include "platform/SystemWaveDevice.h"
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

// With no server to reach, the PulseAudio device's open still returns at once; the handle then
// fails: whatever was written comes back, further writes are refused, and the close completes.
// After that the system's output knows that no server listens and opens PortAudio instead.
TEST(PulseWithoutServer, TheHandleFailsWithoutHangingAndTheNextOpenFallsBackToPortAudio) {
  SelectWaveDevice(&PulseOutputDevice());
  std::int16_t samples[800] = {};
  WAVEHDR headers[2] = {};
  test::StderrCapture capture;
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
  ASSERT_EQ(waveOutOpen(&handle, 0, &format, window.Callback(), 0, CALLBACK_WINDOW),
            MMSYSERR_NOERROR);
  auto opened = window.Take(1000ms);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->message, MM_WOM_OPEN);
  int accepted = 0;
  for (WAVEHDR& h : headers) {
    h.lpData = reinterpret_cast<char*>(samples);
    h.dwBufferLength = sizeof samples;
    const MMRESULT prepared = waveOutPrepareHeader(handle, &h, kWaveHeaderBytes);
    const MMRESULT written =
        prepared == MMSYSERR_NOERROR ? waveOutWrite(handle, &h, kWaveHeaderBytes) : prepared;
    if (written == MMSYSERR_NOERROR) {
      ++accepted;
    } else {
      EXPECT_EQ(written, MMSYSERR_NODRIVER);
    }
  }
  for (int i = 0; i < accepted; ++i) {
    auto done = window.Take(5000ms);
    ASSERT_TRUE(done) << "a buffer written before the failure did not come back";
    EXPECT_EQ(done->message, MM_WOM_DONE);
  }
  headers[0].dwFlags |= WHDR_PREPARED;
  EXPECT_EQ(waveOutWrite(handle, &headers[0], kWaveHeaderBytes), MMSYSERR_NODRIVER);
  EXPECT_EQ(waveOutReset(handle), MMSYSERR_NOERROR);
  for (WAVEHDR& h : headers) {
    EXPECT_EQ(waveOutUnprepareHeader(handle, &h, kWaveHeaderBytes), MMSYSERR_NOERROR);
  }
  EXPECT_EQ(waveOutClose(handle), MMSYSERR_NOERROR);
  auto closed = window.Take(1000ms);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->message, MM_WOM_CLOSE);
  EXPECT_EQ(PulseOutputDevice().ServerState(), PulseOutput::Server::Unreachable);

  SelectWaveDevice(&SystemOutputDevice());
  result = waveOutOpen(&handle, 0, &format, window.Callback(), 0, CALLBACK_WINDOW);
  EXPECT_EQ(capture.Finish(), "");
  if (result == MMSYSERR_NOERROR) {
    EXPECT_EQ(waveOutClose(handle), MMSYSERR_NOERROR);
    GTEST_SKIP() << "this machine has a sound output device";
  }
  EXPECT_EQ(result, MMSYSERR_NODRIVER) << "PortAudio, finding no device, says so at once";
  EXPECT_FALSE(window.Take(100ms));
}

}  // namespace
}  // namespace vardoke::platform
