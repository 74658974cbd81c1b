// The contract of WaveOut.h, checked through the waveOut* calls against every device: the virtual
// one always, the PulseAudio and PortAudio ones when VARDOKE_REAL_SOUND=1 (ctest runs them under
// scripts/with-pulse.sh, whose null sink "cap" records what is played).

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/PortAudioWaveDevice.h"
#include "platform/PulseWaveDevice.h"
#include "platform/VirtualWaveDevice.h"
#include "platform/WaveDevice.h"
#include "platform/WaveOut.h"
#include "platform/wave/SinkRecorder.h"
#include "support/StderrCapture.h"
#include "support/WaveTestWindow.h"

namespace vardoke::platform {
namespace {

using namespace std::chrono_literals;
using test::PostedMessage;
using test::StderrCapture;
using test::WaveTestWindow;
using testing::SinkRecorder;
using Clock = std::chrono::steady_clock;

enum class Device { Virtual, Pulse, PortAudio };

const char* NameOf(Device device) {
  switch (device) {
    case Device::Virtual:
      return "Virtual";
    case Device::Pulse:
      return "Pulse";
    case Device::PortAudio:
      return "PortAudio";
  }
  return "?";
}

void PrintTo(Device device, std::ostream* os) {
  *os << NameOf(device);
}

std::vector<Device> DevicesToTest() {
  std::vector<Device> devices{Device::Virtual};
  const char* real = std::getenv("VARDOKE_REAL_SOUND");
  if (real != nullptr && std::string(real) == "1") {
    devices.push_back(Device::Pulse);
    devices.push_back(Device::PortAudio);
  }
  return devices;
}

// A file of this process's own in the temporary folder, which other test runs share.
std::string PrivatePath(const char* name) {
  return ::testing::TempDir() + name + "." + std::to_string(::getpid()) + ".raw";
}

WAVEFORMATEX ProgramFormat() {
  return WAVEFORMATEX{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
}

// Nonzero samples that never repeat within a run, so a dropped, inserted or changed sample shows
// and the start of a run can be found in a recording.
std::vector<std::int16_t> Pattern(std::size_t count, std::uint32_t seed) {
  std::vector<std::int16_t> samples(count);
  std::uint32_t x = seed;
  for (auto& s : samples) {
    x = x * 1664525u + 1013904223u;
    s = static_cast<std::int16_t>((x >> 16) % 30000 + 1);
    if ((x & 1) != 0) {
      s = static_cast<std::int16_t>(-s);
    }
  }
  return samples;
}

struct Buffer {
  std::vector<std::int16_t> samples;
  WAVEHDR header{};

  void Fill(std::vector<std::int16_t> data) {
    samples = std::move(data);
    header.lpData = reinterpret_cast<char*>(samples.data());
    header.dwBufferLength = static_cast<DWORD>(samples.size() * 2);
  }
};

class WaveContract : public ::testing::TestWithParam<Device> {
 protected:
  bool Real() const { return GetParam() != Device::Virtual; }
  bool Pulse() const { return GetParam() == Device::Pulse; }

  void SetUp() override {
    switch (GetParam()) {
      case Device::Virtual:
        SelectWaveDevice(&virtual_);
        break;
      case Device::Pulse:
        SelectWaveDevice(&PulseOutputDevice());
        break;
      case Device::PortAudio:
        SelectWaveDevice(&PortAudioWaveDevice::Instance());
        break;
    }
  }

  void TearDown() override {
    if (hwo_ != nullptr) {  // a failed test left the device open
      waveOutReset(hwo_);
      for (Buffer& b : buffers_) {
        waveOutUnprepareHeader(hwo_, &b.header, kWaveHeaderBytes);
      }
      waveOutClose(hwo_);
    }
    SelectWaveDevice(nullptr);
  }

  MMRESULT Open(HWAVEOUT* phwo) {
    const WAVEFORMATEX format = ProgramFormat();
    return waveOutOpen(phwo, 0, &format, window_.Callback(), 0, CALLBACK_WINDOW);
  }

  // Opens hwo_ and takes its MM_WOM_OPEN.
  void OpenAndTakeOpen() {
    ASSERT_EQ(Open(&hwo_), MMSYSERR_NOERROR);
    auto opened = window_.Take(0ms);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->message, MM_WOM_OPEN);
  }

  void CloseAndTakeClose() {
    ASSERT_EQ(waveOutClose(hwo_), MMSYSERR_NOERROR);
    hwo_ = nullptr;
    auto closed = Next();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->message, MM_WOM_CLOSE);
    EXPECT_TRUE(Quiet());
  }

  Buffer& NewBuffer(std::size_t samples, std::uint32_t seed) {
    Buffer& b = buffers_.emplace_back();
    b.Fill(Pattern(samples, seed));
    return b;
  }

  MMRESULT Prepare(Buffer& b) { return waveOutPrepareHeader(hwo_, &b.header, kWaveHeaderBytes); }
  MMRESULT Write(Buffer& b) { return waveOutWrite(hwo_, &b.header, kWaveHeaderBytes); }
  MMRESULT Unprepare(Buffer& b) {
    return waveOutUnprepareHeader(hwo_, &b.header, kWaveHeaderBytes);
  }

  // The next notification. The real device plays in real time; the virtual one plays its oldest
  // buffer to the end when nothing is pending.
  std::optional<PostedMessage> Next() {
    if (!Real() && window_.Pending() == 0) {
      virtual_.CompleteNext();
    }
    return window_.Take(Real() ? 3000ms : 0ms);
  }

  // True when nothing more is posted.
  bool Quiet() { return !window_.Take(Real() ? 150ms : 0ms); }

  VirtualWaveDevice virtual_;
  WaveTestWindow window_;
  HWAVEOUT hwo_ = nullptr;
  std::deque<Buffer> buffers_;
};

TEST_P(WaveContract, OpenPostsOneOpenCloseOneCloseAndTheHandleDiesQuietly) {
  StderrCapture err;
  ASSERT_EQ(Open(&hwo_), MMSYSERR_NOERROR);
  ASSERT_NE(hwo_, nullptr);
  auto opened = window_.Take(0ms);  // posted by the time the open returns
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->message, MM_WOM_OPEN);
  EXPECT_EQ(opened->wParam, reinterpret_cast<WPARAM>(hwo_));
  EXPECT_TRUE(Quiet());

  const HWAVEOUT dead = hwo_;
  CloseAndTakeClose();
  EXPECT_EQ(err.Finish(), "") << "nothing may reach the user's stderr";

  // A new open gets a new handle; the old one stays dead while the new one lives.
  ASSERT_EQ(Open(&hwo_), MMSYSERR_NOERROR);
  ASSERT_NE(hwo_, dead);
  ASSERT_TRUE(window_.Take(0ms));
  Buffer& b = NewBuffer(240, 1);
  b.header.dwFlags = WHDR_PREPARED;
  EXPECT_EQ(waveOutPrepareHeader(dead, &b.header, kWaveHeaderBytes), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutWrite(dead, &b.header, kWaveHeaderBytes), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutUnprepareHeader(dead, &b.header, kWaveHeaderBytes), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutReset(dead), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutClose(dead), MMSYSERR_INVALHANDLE);
  DWORD latency = 12345;
  EXPECT_EQ(waveOutGetLatency(dead, &latency), MMSYSERR_INVALHANDLE);
  ASSERT_EQ(waveOutGetLatency(hwo_, &latency), MMSYSERR_NOERROR);
  EXPECT_LT(latency, 1000u) << "a live handle's latency is a plausible figure";
  EXPECT_EQ(b.header.dwFlags, WHDR_PREPARED) << "a dead handle touches no header";
  CloseAndTakeClose();
  EXPECT_EQ(waveOutClose(dead), MMSYSERR_INVALHANDLE);
}

// What the sound server lists as playing streams (pactl's short list), one a line.
std::string ServerStreams() {
  std::string list;
  if (std::FILE* pipe = ::popen("pactl list short sink-inputs 2>/dev/null", "r")) {
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
      list += chunk;
    }
    ::pclose(pipe);
  }
  return list;
}

// A handle closed at once, before the server has even made its stream (or while it still
// could be making it), leaves nothing on the server once it is closed: no stream that nothing
// ever plays or ends. The same with the stream made and given a buffer.
TEST_P(WaveContract, AClosedHandleLeavesNoStreamOnTheServer) {
  // (The virtual device has no server: for it, the open and close cycles alone.)
  const auto noStreamWithin = [this](std::chrono::milliseconds limit) {
    const auto giveUp = Clock::now() + limit;
    while (Real() && !ServerStreams().empty() && Clock::now() < giveUp) {
      std::this_thread::sleep_for(20ms);
    }
    return Real() ? ServerStreams() : std::string();
  };
  ASSERT_EQ(noStreamWithin(3000ms), "") << "another stream is on the server";
  for (int i = 0; i < 3; ++i) {
    OpenAndTakeOpen();
    CloseAndTakeClose();
  }
  EXPECT_EQ(noStreamWithin(3000ms), "") << "a handle closed at once left its stream";

  OpenAndTakeOpen();
  Buffer& b = NewBuffer(400, 5);
  ASSERT_EQ(Prepare(b), MMSYSERR_NOERROR);
  ASSERT_EQ(Write(b), MMSYSERR_NOERROR);
  auto done = Next();
  ASSERT_TRUE(done);
  ASSERT_EQ(done->message, MM_WOM_DONE);
  ASSERT_EQ(Unprepare(b), MMSYSERR_NOERROR);
  CloseAndTakeClose();
  EXPECT_EQ(noStreamWithin(3000ms), "") << "a handle that played left its stream";
}

TEST_P(WaveContract, EveryBufferComesBackOnceInTheOrderWritten) {
  OpenAndTakeOpen();
  std::vector<Buffer*> written;
  for (std::uint32_t i = 0; i < 3; ++i) {
    Buffer& b = NewBuffer(800 + i, 10 + i);
    ASSERT_EQ(Prepare(b), MMSYSERR_NOERROR);
    EXPECT_EQ(b.header.dwFlags, WHDR_PREPARED);
    ASSERT_EQ(Write(b), MMSYSERR_NOERROR);
    EXPECT_EQ(b.header.dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
    written.push_back(&b);
  }
  EXPECT_EQ(Write(*written[0]), WAVERR_STILLPLAYING) << "a queued header cannot be queued again";
  EXPECT_EQ(Unprepare(*written[0]), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutClose(hwo_), WAVERR_STILLPLAYING);

  for (Buffer* b : written) {
    auto done = Next();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->message, MM_WOM_DONE);
    EXPECT_EQ(done->wParam, reinterpret_cast<WPARAM>(hwo_));
    EXPECT_EQ(done->header(), &b->header);
    EXPECT_EQ(b->header.dwFlags, WHDR_PREPARED | WHDR_DONE);
  }
  EXPECT_TRUE(Quiet());
  for (Buffer* b : written) {
    EXPECT_EQ(Unprepare(*b), MMSYSERR_NOERROR);
    EXPECT_EQ(b->header.dwFlags, WHDR_DONE);
  }
  CloseAndTakeClose();
}

// Each buffer played to its end tells when its last sample is heard, on the steady clock: the
// moments lie as far apart as the buffers are long (they play back to back) and after the done
// notification, which comes a little ahead. A buffer cut by a reset has no such moment.
TEST_P(WaveContract, APlayedBufferTellsWhenItsLastSampleIsHeard) {
  OpenAndTakeOpen();
  Buffer& probe = NewBuffer(240, 40);
  ASSERT_EQ(Prepare(probe), MMSYSERR_NOERROR);
  std::int64_t heard = 0;
  if (GetParam() == Device::PortAudio) {
    EXPECT_EQ(waveOutGetHeardTime(hwo_, &probe.header, &heard), MMSYSERR_NOTSUPPORTED);
    ASSERT_EQ(Unprepare(probe), MMSYSERR_NOERROR);
    CloseAndTakeClose();
    return;
  }
  constexpr std::int64_t kOrigin = 5'000'000'000;
  virtual_.SetClockOrigin(kOrigin);
  EXPECT_EQ(waveOutGetHeardTime(hwo_, &probe.header, &heard), MMSYSERR_INVALPARAM)
      << "never written";

  const std::size_t lengths[] = {800, 1200, 400, 2000, 800, 560};
  Buffer* pair[2] = {&probe, &NewBuffer(0, 0)};
  ASSERT_EQ(Prepare(*pair[1]), MMSYSERR_NOERROR);
  std::vector<std::int16_t> samples[2];
  std::size_t next = 0;
  auto writeNext = [&](int slot) {
    samples[slot] = Pattern(lengths[next], 50 + static_cast<std::uint32_t>(next));
    pair[slot]->header.lpData = reinterpret_cast<char*>(samples[slot].data());
    pair[slot]->header.dwBufferLength = static_cast<DWORD>(lengths[next] * 2);
    ++next;
    return Write(*pair[slot]);
  };
  ASSERT_EQ(writeNext(0), MMSYSERR_NOERROR);
  ASSERT_EQ(writeNext(1), MMSYSERR_NOERROR);
  std::vector<std::int64_t> moments;
  std::uint64_t end = 0;
  for (std::size_t k = 0; k < std::size(lengths); ++k) {
    auto done = Next();
    ASSERT_TRUE(done);
    ASSERT_EQ(done->message, MM_WOM_DONE);
    const int slot = static_cast<int>(k % 2);
    ASSERT_EQ(done->header(), &pair[slot]->header);
    ASSERT_EQ(waveOutGetHeardTime(hwo_, done->header(), &heard), MMSYSERR_NOERROR);
    end += lengths[k];
    const std::int64_t posted =
        std::chrono::duration_cast<std::chrono::nanoseconds>(done->postedAt.time_since_epoch())
            .count();
    if (Real()) {
      EXPECT_GE(heard, posted - 1'000'000) << "buffer " << k << " heard before it was done";
      EXPECT_LE(heard, posted + 60'000'000) << "buffer " << k;
    } else {
      EXPECT_EQ(heard, kOrigin + static_cast<std::int64_t>(end) * 125000);
    }
    moments.push_back(heard);
    if (next < std::size(lengths)) {
      ASSERT_EQ(writeNext(slot), MMSYSERR_NOERROR);
    }
  }
  double worst = 0;
  for (std::size_t k = 1; k < moments.size(); ++k) {
    const double apart = static_cast<double>(moments[k] - moments[k - 1]) / 1e6;
    const double length = static_cast<double>(lengths[k]) / 8.0;  // [ms]
    worst = std::max(worst, std::abs(apart - length));
    EXPECT_NEAR(apart, length, Real() ? 3.0 : 0.0) << "buffer " << k;
  }
  if (Real()) {
    std::printf("heard moments agree with the buffer lengths within %.2f ms\n", worst);
  }

  // A buffer cut by a reset was never heard to its end.
  samples[0] = Pattern(8000, 60);
  pair[0]->header.lpData = reinterpret_cast<char*>(samples[0].data());
  pair[0]->header.dwBufferLength = 16000;
  ASSERT_EQ(Write(*pair[0]), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutReset(hwo_), MMSYSERR_NOERROR);
  auto cut = window_.Take(Real() ? 3000ms : 0ms);
  ASSERT_TRUE(cut);
  EXPECT_EQ(waveOutGetHeardTime(hwo_, &pair[0]->header, &heard), MMSYSERR_INVALPARAM);
  const HWAVEOUT dead = hwo_;
  ASSERT_EQ(Unprepare(*pair[0]), MMSYSERR_NOERROR);
  ASSERT_EQ(Unprepare(*pair[1]), MMSYSERR_NOERROR);
  CloseAndTakeClose();
  EXPECT_EQ(waveOutGetHeardTime(dead, &pair[1]->header, &heard), MMSYSERR_INVALHANDLE);
}

TEST_P(WaveContract, ResetReturnsEveryOutstandingBufferAtOnceAndBeforeTheClose) {
  OpenAndTakeOpen();
  std::vector<Buffer*> written;
  for (std::uint32_t i = 0; i < 3; ++i) {
    Buffer& b = NewBuffer(8000, 20 + i);  // a second each
    ASSERT_EQ(Prepare(b), MMSYSERR_NOERROR);
    ASSERT_EQ(Write(b), MMSYSERR_NOERROR);
    written.push_back(&b);
  }
  const auto before = Clock::now();
  ASSERT_EQ(waveOutReset(hwo_), MMSYSERR_NOERROR);
  for (Buffer* b : written) {
    EXPECT_EQ(b->header.dwFlags, WHDR_PREPARED | WHDR_DONE) << "returned when the reset returns";
    EXPECT_EQ(Unprepare(*b), MMSYSERR_NOERROR);
  }
  ASSERT_EQ(waveOutClose(hwo_), MMSYSERR_NOERROR);
  hwo_ = nullptr;
  for (Buffer* b : written) {
    auto done = window_.Take(Real() ? 3000ms : 0ms);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->message, MM_WOM_DONE);
    EXPECT_EQ(done->header(), &b->header);
  }
  auto closed = window_.Take(Real() ? 3000ms : 0ms);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->message, MM_WOM_CLOSE);
  EXPECT_LT(Clock::now() - before, 500ms) << "the reset must not let the buffers play out";
  EXPECT_TRUE(Quiet());
  if (!Real()) {
    EXPECT_TRUE(virtual_.PlayedSamples().empty()) << "cut buffers are not played";
  }
}

TEST_P(WaveContract, TheDeviceGoesOnPlayingAfterAReset) {
  OpenAndTakeOpen();
  Buffer& cut = NewBuffer(8000, 30);
  Buffer& next = NewBuffer(400, 31);
  ASSERT_EQ(Prepare(cut), MMSYSERR_NOERROR);
  ASSERT_EQ(Prepare(next), MMSYSERR_NOERROR);
  ASSERT_EQ(Write(cut), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutReset(hwo_), MMSYSERR_NOERROR);
  ASSERT_EQ(Write(next), MMSYSERR_NOERROR);
  for (Buffer* b : {&cut, &next}) {
    auto done = Next();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->message, MM_WOM_DONE);
    EXPECT_EQ(done->header(), &b->header);
  }
  if (!Real()) {
    EXPECT_EQ(virtual_.PlayedSamples(), next.samples);
  }
  EXPECT_EQ(Unprepare(cut), MMSYSERR_NOERROR);
  EXPECT_EQ(Unprepare(next), MMSYSERR_NOERROR);
  CloseAndTakeClose();
}

// The engine's pause: when the sounding buffer is done, the one queued behind it is cut and the
// device closed. The sounding one, which ends in silence like every rendered character, plays to
// its end; of the cut one, which the sound system may already have begun to receive, no more
// than a few milliseconds may sound.
TEST_P(WaveContract, AResetAtADoneCutsTheBufferBehindWithoutAFragment) {
  std::unique_ptr<SinkRecorder> recorder;
  if (Real()) {
    recorder = std::make_unique<SinkRecorder>(PrivatePath("wave_contract_cut"));
    ASSERT_TRUE(recorder->Started()) << "parec did not start";
  }
  OpenAndTakeOpen();
  Buffer& sounding = NewBuffer(1250, 50);  // ends part-way into a callback
  std::fill(sounding.samples.end() - 400, sounding.samples.end(), 0);  // 50 ms of gap
  Buffer& cut = NewBuffer(8000, 51);
  ASSERT_EQ(Prepare(sounding), MMSYSERR_NOERROR);
  ASSERT_EQ(Prepare(cut), MMSYSERR_NOERROR);
  ASSERT_EQ(Write(sounding), MMSYSERR_NOERROR);
  ASSERT_EQ(Write(cut), MMSYSERR_NOERROR);
  auto done = Next();
  ASSERT_TRUE(done);
  ASSERT_EQ(done->header(), &sounding.header);
  ASSERT_EQ(waveOutReset(hwo_), MMSYSERR_NOERROR);
  ASSERT_EQ(Unprepare(sounding), MMSYSERR_NOERROR);
  ASSERT_EQ(Unprepare(cut), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutClose(hwo_), MMSYSERR_NOERROR);
  hwo_ = nullptr;
  done = Next();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->header(), &cut.header);
  auto closed = Next();
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->message, MM_WOM_CLOSE);

  if (!Real()) {
    EXPECT_EQ(virtual_.PlayedSamples(), sounding.samples);
    return;
  }
  const std::vector<std::int16_t> capture = recorder->Finish();
  const auto tone = sounding.samples.end() - 400;
  const auto head = std::search(capture.begin(), capture.end(), sounding.samples.begin(), tone);
  ASSERT_NE(head, capture.end()) << "the sounding buffer did not play whole";
  // What follows its tone: its silence, then more silence or at most 5 ms of the cut buffer.
  auto after = head + (tone - sounding.samples.begin());
  while (after != capture.end() && *after == 0) {
    ++after;
  }
  std::size_t fragment = 0;
  while (after + static_cast<std::ptrdiff_t>(fragment) != capture.end() &&
         fragment < cut.samples.size() &&
         after[static_cast<std::ptrdiff_t>(fragment)] == cut.samples[fragment]) {
    ++fragment;
  }
  std::printf("cut buffer: %zu samples sounded\n", fragment);
  EXPECT_LE(fragment, 40u);
  EXPECT_TRUE(std::all_of(after + static_cast<std::ptrdiff_t>(fragment), capture.end(),
                          [](std::int16_t v) { return v == 0; }))
      << "only silence after the cut";
}

TEST_P(WaveContract, HeaderMisuseIsAResultCode) {
  OpenAndTakeOpen();
  Buffer& b = NewBuffer(240, 40);
  EXPECT_EQ(Write(b), WAVERR_UNPREPARED);
  EXPECT_EQ(waveOutPrepareHeader(hwo_, &b.header, kWaveHeaderBytes - 1), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveOutPrepareHeader(hwo_, nullptr, kWaveHeaderBytes), MMSYSERR_INVALPARAM);
  ASSERT_EQ(Prepare(b), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutWrite(hwo_, &b.header, 32), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveOutWrite(hwo_, nullptr, kWaveHeaderBytes), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveOutUnprepareHeader(hwo_, &b.header, 0), MMSYSERR_INVALPARAM);
  EXPECT_EQ(Unprepare(b), MMSYSERR_NOERROR);
  EXPECT_EQ(Write(b), WAVERR_UNPREPARED);
  EXPECT_EQ(b.header.dwFlags, 0u);

  for (HWAVEOUT bogus : {static_cast<HWAVEOUT>(nullptr), reinterpret_cast<HWAVEOUT>(&b)}) {
    EXPECT_EQ(waveOutPrepareHeader(bogus, &b.header, kWaveHeaderBytes), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutReset(bogus), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutClose(bogus), MMSYSERR_INVALHANDLE);
  }
  EXPECT_TRUE(Quiet()) << "failed calls post nothing";
  CloseAndTakeClose();
}

struct OpenCase {
  const char* name;
  UINT deviceId;
  void (*change)(WAVEFORMATEX&);
  DWORD flags;
  bool nullFormat;
  MMRESULT expected;
};

const OpenCase kOpenCases[] = {
    {"device 1", 1, nullptr, CALLBACK_WINDOW, false, MMSYSERR_BADDEVICEID},
    {"mapper", 0xFFFFFFFFu, nullptr, CALLBACK_WINDOW, false, MMSYSERR_BADDEVICEID},
    {"stereo", 0, [](WAVEFORMATEX& f) { f.nChannels = 2; }, CALLBACK_WINDOW, false,
     WAVERR_BADFORMAT},
    {"44100 Hz", 0, [](WAVEFORMATEX& f) { f.nSamplesPerSec = 44100; }, CALLBACK_WINDOW, false,
     WAVERR_BADFORMAT},
    {"8 bits", 0, [](WAVEFORMATEX& f) { f.wBitsPerSample = 8; }, CALLBACK_WINDOW, false,
     WAVERR_BADFORMAT},
    {"not PCM", 0, [](WAVEFORMATEX& f) { f.wFormatTag = 3; }, CALLBACK_WINDOW, false,
     WAVERR_BADFORMAT},
    {"block align", 0, [](WAVEFORMATEX& f) { f.nBlockAlign = 4; }, CALLBACK_WINDOW, false,
     WAVERR_BADFORMAT},
    {"no format", 0, nullptr, CALLBACK_WINDOW, true, MMSYSERR_INVALPARAM},
    {"function callback", 0, nullptr, 0x00030000, false, MMSYSERR_INVALFLAG},
};

TEST_P(WaveContract, OpenFailuresAreResultCodesAndPostNothing) {
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(c.name);
    WAVEFORMATEX format = ProgramFormat();
    if (c.change != nullptr) {
      c.change(format);
    }
    HWAVEOUT h = reinterpret_cast<HWAVEOUT>(&format);  // must be cleared
    EXPECT_EQ(waveOutOpen(&h, c.deviceId, c.nullFormat ? nullptr : &format, window_.Callback(), 0,
                          c.flags),
              c.expected);
    EXPECT_EQ(h, nullptr);
  }
  const WAVEFORMATEX format = ProgramFormat();
  EXPECT_EQ(waveOutOpen(nullptr, 0, &format, window_.Callback(), 0, CALLBACK_WINDOW),
            MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveOutOpen(&hwo_, 0, &format, 0, 0, CALLBACK_WINDOW), MMSYSERR_INVALPARAM);
  EXPECT_TRUE(Quiet());

  // One handle at a time.
  OpenAndTakeOpen();
  HWAVEOUT second = nullptr;
  EXPECT_EQ(Open(&second), MMSYSERR_ALLOCATED);
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(Quiet());
  CloseAndTakeClose();
}

// The engine's way of playing: two buffers queued, each refilled with the next chunk as soon as
// its MM_WOM_DONE arrives. Many buffers are 240 samples (30 ms), the shortest the engine writes.
TEST_P(WaveContract, ADoubleBufferedRunPlaysBackToBackSampleForSample) {
  constexpr std::size_t kBuffers = 200;
  const std::size_t kLengths[] = {240, 240, 240, 240, 481, 240, 240, 240, 240, 1600};
  std::vector<std::size_t> lengths;
  for (std::size_t i = 0; i < kBuffers; ++i) {
    lengths.push_back(kLengths[i % std::size(kLengths)]);
  }
  std::size_t total = 0;
  for (std::size_t n : lengths) {
    total += n;
  }
  const std::vector<std::int16_t> expected = Pattern(total, 0xC0FFEE);

  std::unique_ptr<SinkRecorder> recorder;
  if (Real()) {
    recorder = std::make_unique<SinkRecorder>(PrivatePath("wave_contract_sink"));
    ASSERT_TRUE(recorder->Started()) << "parec did not start";
  }

  OpenAndTakeOpen();
  Buffer* pair[2] = {&NewBuffer(0, 0), &NewBuffer(0, 0)};
  for (Buffer* b : pair) {
    b->samples.resize(1600);
    b->header.lpData = reinterpret_cast<char*>(b->samples.data());
    b->header.dwBufferLength = 1600 * 2;
    ASSERT_EQ(Prepare(*b), MMSYSERR_NOERROR);
  }
  std::size_t nextBuffer = 0;
  std::size_t nextSample = 0;
  auto writeNext = [&](Buffer& b) {
    const std::size_t n = lengths[nextBuffer++];
    std::copy_n(expected.begin() + static_cast<std::ptrdiff_t>(nextSample), n, b.samples.begin());
    b.header.dwBufferLength = static_cast<DWORD>(n * 2);
    nextSample += n;
    return Write(b);
  };

  if (Pulse()) {
    PulseOutputDevice().RecordDoneLeads(true);
  }
  const auto start = Clock::now();
  ASSERT_EQ(writeNext(*pair[0]), MMSYSERR_NOERROR);
  ASSERT_EQ(writeNext(*pair[1]), MMSYSERR_NOERROR);
  const double latency =
      GetParam() == Device::PortAudio ? PortAudioWaveDevice::Instance().OutputLatency() : 0.0;
  std::size_t endSample = 0;  // end of the buffer whose DONE comes next
  double worstLate = -1e9;
  for (std::size_t k = 0; k < kBuffers; ++k) {
    auto done = Next();
    ASSERT_TRUE(done) << "no MM_WOM_DONE for buffer " << k;
    ASSERT_EQ(done->message, MM_WOM_DONE);
    Buffer& finished = *pair[k % 2];
    ASSERT_EQ(done->header(), &finished.header) << "buffer " << k << " out of order";
    endSample += lengths[k];
    if (GetParam() == Device::PortAudio) {
      // The buffer cannot have ended playing before `start` plus the sound before it; it must
      // be reported no later than its end plus the output latency. Being reported before its
      // last sample was handed over would show in the capture, since the buffer is refilled at
      // once; the clock only bounds it loosely, as the sound system may take several callbacks'
      // worth of samples in one burst when the machine is busy.
      const double ends = static_cast<double>(endSample) / 8000.0;
      const double at = std::chrono::duration<double>(done->postedAt - start).count();
      worstLate = std::max(worstLate, at - ends);
      EXPECT_LE(at, ends + latency + 0.02) << "buffer " << k << " reported late";
      EXPECT_GE(at, ends - latency - 0.06) << "buffer " << k << " reported early";
    } else if (!Real()) {
      EXPECT_EQ(virtual_.ClockSamples(), endSample);
    }
    if (nextBuffer < kBuffers) {
      ASSERT_EQ(writeNext(finished), MMSYSERR_NOERROR);
    }
  }
  ASSERT_EQ(Unprepare(*pair[0]), MMSYSERR_NOERROR);
  ASSERT_EQ(Unprepare(*pair[1]), MMSYSERR_NOERROR);
  const std::uint64_t underflows =
      GetParam() == Device::PortAudio ? PortAudioWaveDevice::Instance().Underflows() : 0;
  CloseAndTakeClose();
  if (Pulse()) {
    // Each buffer is reported done at most 35 ms before its last sample is heard, by the
    // server's clock, and not after it.
    PulseOutputDevice().RecordDoneLeads(false);
    const std::vector<double> leads = PulseOutputDevice().TakeDoneLeads();
    ASSERT_EQ(leads.size(), kBuffers);
    double least = 1.0;
    double most = -1.0;
    for (std::size_t k = 0; k < leads.size(); ++k) {
      EXPECT_LE(leads[k], 0.035) << "buffer " << k << " reported too early";
      EXPECT_GE(leads[k], 0.0) << "buffer " << k << " reported after it was heard";
      least = std::min(least, leads[k]);
      most = std::max(most, leads[k]);
    }
    std::printf("done notifications %.1f to %.1f ms before the last sample is heard\n", least * 1e3,
                most * 1e3);
  }

  std::vector<std::int16_t> played;
  if (Real()) {
    if (!Pulse()) {
      std::printf(
          "output latency %.1f ms, worst DONE relative to buffer end %+.1f ms, underflows %llu\n",
          latency * 1e3, worstLate * 1e3, static_cast<unsigned long long>(underflows));
    }
    const std::vector<std::int16_t> capture = recorder->Finish();
    const auto head =
        std::search(capture.begin(), capture.end(), expected.begin(), expected.begin() + 32);
    ASSERT_NE(head, capture.end())
        << "the run's first samples are not in the recording of " << capture.size() << " samples";
    const std::size_t offset = static_cast<std::size_t>(head - capture.begin());
    played.assign(head, capture.begin() +
                            static_cast<std::ptrdiff_t>(std::min(capture.size(), offset + total)));
  } else {
    played = virtual_.PlayedSamples();
  }
  ASSERT_EQ(played.size(), expected.size());
  const auto diff = std::mismatch(played.begin(), played.end(), expected.begin());
  EXPECT_EQ(diff.first, played.end())
      << "first difference at sample " << (diff.first - played.begin());
}

// How often the device's thread has given up the processor so far (each a wakeup once it runs
// again); -1 when the thread is not found.
long DeviceThreadWakeups() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != PulseOutput::kThreadName) {
      continue;
    }
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
        return std::stol(line.substr(line.find(':') + 1));
      }
    }
  }
  return -1;
}

// Another client playing at 5 ms latency for as long as it lives (silence: the sink's mix of it
// and the device's stream is the device's stream alone).
class LowLatencyNeighbour {
 public:
  LowLatencyNeighbour() {
    const char* argv[] = {"pacat",       "--latency-msec=5", "--raw",     "--format=s16le",
                          "--rate=8000", "--channels=1",     "/dev/zero", nullptr};
    started_ =
        posix_spawnp(&pid_, "pacat", nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
  }
  ~LowLatencyNeighbour() {
    if (started_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  LowLatencyNeighbour(const LowLatencyNeighbour&) = delete;
  LowLatencyNeighbour& operator=(const LowLatencyNeighbour&) = delete;
  bool Started() const { return started_; }

 private:
  pid_t pid_ = -1;
  bool started_ = false;
};

// The server's sink takes a few milliseconds at a time once another client asks for a low
// latency; the device's thread must not wake with it, and the sound stays whole.
TEST_P(WaveContract, ALowLatencyNeighbourNeitherWakesTheDeviceMoreNorBreaksItsSound) {
  if (!Pulse()) {
    GTEST_SKIP() << "the server's requests are PulseAudio's";
  }
  constexpr std::size_t kLength = 2000;  // 250 ms
  // Buffers done before each stretch is counted (the first settles the stream, the neighbour's
  // stream starts after the second stretch), and buffers counted in each.
  constexpr std::size_t kSettle = 2;
  constexpr std::size_t kCounted = 8;
  constexpr std::size_t kBuffers = 2 * (kSettle + kCounted);
  const std::vector<std::int16_t> expected = Pattern(kBuffers * kLength, 0xBEE5);
  SinkRecorder recorder(PrivatePath("wave_contract_neighbour"));
  ASSERT_TRUE(recorder.Started()) << "parec did not start";

  OpenAndTakeOpen();
  Buffer* pair[2] = {&NewBuffer(kLength, 0), &NewBuffer(kLength, 0)};
  std::size_t next = 0;
  auto writeNext = [&](Buffer& b) {
    std::copy_n(expected.begin() + static_cast<std::ptrdiff_t>(next * kLength), kLength,
                b.samples.begin());
    ++next;
    return Write(b);
  };
  for (Buffer* b : pair) {
    ASSERT_EQ(Prepare(*b), MMSYSERR_NOERROR);
    ASSERT_EQ(writeNext(*b), MMSYSERR_NOERROR);
  }
  std::unique_ptr<LowLatencyNeighbour> neighbour;
  long alone = 0;
  long beside = 0;
  long from = 0;
  for (std::size_t k = 0; k < kBuffers; ++k) {
    auto done = Next();
    ASSERT_TRUE(done) << "no MM_WOM_DONE for buffer " << k;
    ASSERT_EQ(done->message, MM_WOM_DONE);
    const std::size_t stretch = k % (kSettle + kCounted);
    if (stretch == kSettle - 1) {
      from = DeviceThreadWakeups();
      ASSERT_GE(from, 0) << "no thread named " << PulseOutput::kThreadName;
    } else if (stretch == kSettle + kCounted - 1) {
      (k < kBuffers / 2 ? alone : beside) = DeviceThreadWakeups() - from;
      if (!neighbour) {
        neighbour = std::make_unique<LowLatencyNeighbour>();
        ASSERT_TRUE(neighbour->Started()) << "pacat did not start";
      }
    }
    if (next < kBuffers) {
      ASSERT_EQ(writeNext(*pair[k % 2]), MMSYSERR_NOERROR);
    }
  }
  for (Buffer* b : pair) {
    ASSERT_EQ(Unprepare(*b), MMSYSERR_NOERROR);
  }
  CloseAndTakeClose();
  neighbour.reset();
  const double seconds = static_cast<double>(kCounted * kLength) / 8000;
  std::printf("device thread wakeups: %.1f/s alone, %.1f/s beside a 5 ms stream\n",
              static_cast<double>(alone) / seconds, static_cast<double>(beside) / seconds);
  EXPECT_LE(static_cast<double>(beside), 1.25 * static_cast<double>(alone) + 4)
      << alone << " wakeups alone, " << beside << " beside the neighbour";

  const std::vector<std::int16_t> capture = recorder.Finish();
  const auto head =
      std::search(capture.begin(), capture.end(), expected.begin(), expected.begin() + 32);
  ASSERT_NE(head, capture.end()) << "the run's first samples are not in the recording";
  const std::vector<std::int16_t> played(
      head, head + std::min<std::ptrdiff_t>(capture.end() - head,
                                            static_cast<std::ptrdiff_t>(expected.size())));
  ASSERT_EQ(played.size(), expected.size());
  const auto diff = std::mismatch(played.begin(), played.end(), expected.begin());
  EXPECT_EQ(diff.first, played.end())
      << "first difference at sample " << (diff.first - played.begin());
}

// A stream that fails (its server gone) gives back what was written and still closes cleanly,
// so that whoever plays through it can always end the run. The virtual device injects the
// failure; the end-to-end tests kill a real server.
TEST(WaveContractFailure, AFailedStreamReturnsEveryBufferAndStillCloses) {
  VirtualWaveDevice device;
  WaveTestWindow window;
  SelectWaveDevice(&device);
  const WAVEFORMATEX format = ProgramFormat();
  HWAVEOUT hwo = nullptr;
  ASSERT_EQ(waveOutOpen(&hwo, 0, &format, window.Callback(), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
  ASSERT_EQ(window.Take()->message, MM_WOM_OPEN);
  Buffer buffers[3];
  for (std::uint32_t i = 0; i < 3; ++i) {
    buffers[i].Fill(Pattern(400, 60 + i));
    ASSERT_EQ(waveOutPrepareHeader(hwo, &buffers[i].header, kWaveHeaderBytes), MMSYSERR_NOERROR);
  }
  ASSERT_EQ(waveOutWrite(hwo, &buffers[0].header, kWaveHeaderBytes), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(hwo, &buffers[1].header, kWaveHeaderBytes), MMSYSERR_NOERROR);
  ASSERT_TRUE(device.CompleteNext());

  device.FailStream(MMSYSERR_NODRIVER);
  for (Buffer* b : {&buffers[0], &buffers[1]}) {
    auto done = window.Take();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->message, MM_WOM_DONE);
    EXPECT_EQ(done->header(), &b->header);
    EXPECT_EQ(b->header.dwFlags, WHDR_PREPARED | WHDR_DONE);
  }
  EXPECT_EQ(waveOutWrite(hwo, &buffers[0].header, kWaveHeaderBytes), MMSYSERR_NODRIVER);
  EXPECT_EQ(waveOutPrepareHeader(hwo, &buffers[2].header, kWaveHeaderBytes), MMSYSERR_NODRIVER);
  EXPECT_FALSE(window.Take()) << "a refused write posts nothing";
  EXPECT_EQ(waveOutReset(hwo), MMSYSERR_NOERROR);
  for (Buffer& b : buffers) {
    EXPECT_EQ(waveOutUnprepareHeader(hwo, &b.header, kWaveHeaderBytes), MMSYSERR_NOERROR);
  }
  EXPECT_EQ(waveOutClose(hwo), MMSYSERR_NOERROR);
  auto closed = window.Take();
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->message, MM_WOM_CLOSE);
  EXPECT_FALSE(window.Take());
  EXPECT_EQ(device.PlayedSamples(), buffers[0].samples) << "only what played before the failure";

  // The next open starts afresh.
  ASSERT_EQ(waveOutOpen(&hwo, 0, &format, window.Callback(), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
  ASSERT_EQ(window.Take()->message, MM_WOM_OPEN);
  EXPECT_EQ(waveOutPrepareHeader(hwo, &buffers[2].header, kWaveHeaderBytes), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutUnprepareHeader(hwo, &buffers[2].header, kWaveHeaderBytes), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(hwo), MMSYSERR_NOERROR);
  SelectWaveDevice(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Devices, WaveContract, ::testing::ValuesIn(DevicesToTest()),
                         [](const ::testing::TestParamInfo<Device>& tc) {
                           return std::string(NameOf(tc.param));
                         });

}  // namespace
}  // namespace vardoke::platform
