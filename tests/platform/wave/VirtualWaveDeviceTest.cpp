// What the virtual device adds to the contract: its record of calls, its clock and its faults.

#include "platform/VirtualWaveDevice.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/WaveTestWindow.h"

namespace vardoke::platform {
namespace {

using test::WaveTestWindow;

class VirtualWaveDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { SelectWaveDevice(&device_); }
  void TearDown() override { SelectWaveDevice(nullptr); }

  MMRESULT Open() {
    return waveOutOpen(&hwo_, 0, &format_, window_.Callback(), 0, CALLBACK_WINDOW);
  }
  WAVEHDR Header(std::vector<std::int16_t>& samples) {
    WAVEHDR h{};
    h.lpData = reinterpret_cast<char*>(samples.data());
    h.dwBufferLength = static_cast<DWORD>(samples.size() * 2);
    return h;
  }
  std::vector<UINT> Messages() {
    std::vector<UINT> messages;
    while (auto m = window_.Take()) {
      messages.push_back(m->message);
    }
    return messages;
  }

  VirtualWaveDevice device_;
  WaveTestWindow window_;
  WAVEFORMATEX format_{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
  HWAVEOUT hwo_ = nullptr;
};

TEST_F(VirtualWaveDeviceTest, RecordsEveryCallWithItsHeaderLengthAndResult) {
  std::vector<std::int16_t> samples(100, 7);
  WAVEHDR h = Header(samples);
  ASSERT_EQ(Open(), MMSYSERR_NOERROR);
  EXPECT_EQ(device_.Format().nSamplesPerSec, 8000u);
  waveOutWrite(hwo_, &h, kWaveHeaderBytes);
  waveOutPrepareHeader(hwo_, &h, kWaveHeaderBytes);
  h.dwBufferLength = 60;
  waveOutWrite(hwo_, &h, kWaveHeaderBytes);
  waveOutReset(hwo_);
  waveOutUnprepareHeader(hwo_, &h, kWaveHeaderBytes);
  waveOutClose(hwo_);
  waveOutClose(hwo_);

  const std::vector<std::string> names{"open",  "write",     "prepare", "write",
                                       "reset", "unprepare", "close",   "close"};
  EXPECT_EQ(device_.CallNames(), names);
  const auto& calls = device_.Calls();
  EXPECT_EQ(calls[1].result, WAVERR_UNPREPARED);
  EXPECT_EQ(calls[2].bufferLength, 200u);
  EXPECT_EQ(calls[3].header, &h);
  EXPECT_EQ(calls[3].bufferLength, 60u);
  EXPECT_EQ(calls[6].result, MMSYSERR_NOERROR);
  EXPECT_EQ(calls[7].result, MMSYSERR_INVALHANDLE);
  device_.ClearCalls();
  EXPECT_TRUE(device_.Calls().empty());
}

TEST_F(VirtualWaveDeviceTest, FailNextOpenFailsOnceAndPostsNothing) {
  device_.FailNextOpen(MMSYSERR_ALLOCATED);
  EXPECT_EQ(Open(), MMSYSERR_ALLOCATED);
  EXPECT_EQ(hwo_, nullptr);
  EXPECT_FALSE(device_.IsOpen());
  EXPECT_TRUE(Messages().empty());
  ASSERT_EQ(Open(), MMSYSERR_NOERROR);
  EXPECT_TRUE(device_.IsOpen());
  EXPECT_EQ(Messages(), std::vector<UINT>{MM_WOM_OPEN});
  EXPECT_EQ(waveOutClose(hwo_), MMSYSERR_NOERROR);
  EXPECT_FALSE(device_.IsOpen());
}

TEST_F(VirtualWaveDeviceTest, TheClockPlaysBuffersInOrderAndSilenceWhenIdle) {
  std::vector<std::int16_t> a(300, 1), b(100, 2), empty;
  WAVEHDR ha = Header(a), hb = Header(b), he = Header(empty);
  ASSERT_EQ(Open(), MMSYSERR_NOERROR);
  Messages();
  for (WAVEHDR* h : {&ha, &he, &hb}) {
    waveOutPrepareHeader(hwo_, h, kWaveHeaderBytes);
    waveOutWrite(hwo_, h, kWaveHeaderBytes);
  }
  EXPECT_EQ(device_.AdvanceClock(299), 0);
  EXPECT_EQ(device_.Outstanding(), 3u);
  EXPECT_EQ(device_.AdvanceClock(1), 2) << "the empty buffer finishes as soon as it is reached";
  EXPECT_EQ(device_.AdvanceClock(150), 1);
  EXPECT_EQ(device_.ClockSamples(), 450u);
  EXPECT_EQ(device_.Outstanding(), 0u);
  EXPECT_EQ(device_.AdvanceClock(1000), 0);
  EXPECT_EQ(device_.ClockSamples(), 1450u);

  std::vector<std::int16_t> expected(a);
  expected.insert(expected.end(), b.begin(), b.end());
  EXPECT_EQ(device_.PlayedSamples(), expected);
  EXPECT_EQ(Messages(), (std::vector<UINT>{MM_WOM_DONE, MM_WOM_DONE, MM_WOM_DONE}));
}

TEST_F(VirtualWaveDeviceTest, ABufferCutHalfWayAddsNothingToWhatWasPlayed) {
  std::vector<std::int16_t> a(300, 1);
  WAVEHDR ha = Header(a);
  ASSERT_EQ(Open(), MMSYSERR_NOERROR);
  waveOutPrepareHeader(hwo_, &ha, kWaveHeaderBytes);
  waveOutWrite(hwo_, &ha, kWaveHeaderBytes);
  device_.AdvanceClock(200);
  waveOutReset(hwo_);
  EXPECT_TRUE(device_.PlayedSamples().empty());
  EXPECT_FALSE(device_.CompleteNext());
  EXPECT_EQ(device_.CompleteAll(), 0);
  waveOutUnprepareHeader(hwo_, &ha, kWaveHeaderBytes);
  EXPECT_EQ(waveOutClose(hwo_), MMSYSERR_NOERROR);
  EXPECT_EQ(Messages(), (std::vector<UINT>{MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_CLOSE}));
}

}  // namespace
}  // namespace vardoke::platform
