#pragma once
// The system's sound output as a wave device, spoken to natively through the PulseAudio client
// library (which PipeWire's pulse server speaks too).
//
// Everything that waits on the sound server happens on the device's own thread: connecting,
// creating the stream, playing out at close. The calls of the wave-output layer only publish
// buffers and requests to that thread and return at once, so a server that is slow, frozen or
// gone never blocks the caller.
//
// While a handle is open one playback stream (8000 Hz, mono, 16-bit) runs with a small buffer in
// the sink (20 ms) and a larger one of the stream's own on the server, which it fills in large
// steps so that its wakeups do not follow another client's low latency, playing the written
// buffers back to back (and pausing when none is queued). A buffer is
// reported done shortly (kDoneLead) before its last sample is heard, by the server's timing
// information, so what is heard follows what the caller does within a few tens of milliseconds.
//
// When the server goes away or stops answering, or the stream fails, the handle fails: every
// outstanding buffer is returned as a reset returns it (MM_WOM_DONE posted for each), and from
// then on prepare and write give MMSYSERR_NODRIVER; reset, unprepare and close still work, and
// the close's MM_WOM_CLOSE comes at once. An open whose stream is not playing within
// kOpenDeadline fails the same way.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/WaveDevice.h"

namespace vardoke::platform {

class PulseOutput final : public WaveDevice {
 public:
  // How long before its last sample is heard a buffer is reported done.
  static constexpr std::chrono::milliseconds kDoneLead{25};
  // Longest time from an open to a playing stream, and longest time a playing stream may stand
  // still before the handle fails.
  static constexpr std::chrono::milliseconds kOpenDeadline{3000};
  static constexpr std::chrono::milliseconds kStallDeadline{2000};
  // The device thread's name, as profilers and /proc/PID/task/*/comm show it.
  static constexpr const char* kThreadName = "vardoke-pulse";

  enum class Server { Unknown, Reachable, Unreachable };

  PulseOutput();
  ~PulseOutput() override;
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  // Starts connecting to the server on the device's thread, so that the first open finds the
  // connection made. Returns at once; harmless to call again.
  void Prepare();
  // What the connection attempts so far say: Reachable once one has succeeded in this process
  // (a server that dies later stays the one to go back to), Unreachable when none has and the
  // last was refused (no server listening), Unknown before that.
  Server ServerState() const;
  // Waits up to `timeout` for the attempt under way to be decided (for the program's start-up
  // worker and tests, never the window's thread).
  Server WaitForServer(std::chrono::milliseconds timeout);

  MMRESULT Open(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                DWORD_PTR dwInstance, DWORD fdwOpen) override;
  MMRESULT PrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) override;
  MMRESULT Write(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) override;
  MMRESULT Reset(HWAVEOUT hwo) override;
  MMRESULT UnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) override;
  MMRESULT Close(HWAVEOUT hwo) override;
  // How long after its MM_WOM_DONE the last buffer reported is heard [ms].
  MMRESULT GetLatency(HWAVEOUT hwo, DWORD* milliseconds) override;
  // By the server's timing information when the buffer was reported done.
  MMRESULT GetHeardTime(HWAVEOUT hwo, const WAVEHDR* pwh, std::int64_t* monotonicNs) override;

  // True when `hwo` is a handle of this device that is open (closed handles are not).
  bool Owns(HWAVEOUT hwo) const;

  // Measurements for tests and benchmarks. While on, records for every MM_WOM_DONE how long
  // [s] before the buffer's last sample is heard it was posted (NaN for a buffer returned by a
  // reset or a failure). Take returns and clears the record.
  void RecordDoneLeads(bool on);
  std::vector<double> TakeDoneLeads();
  // How long after the last open the first samples were handed to the server [s]; NaN before.
  double LastOpenToFirstWrite() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

PulseOutput& PulseOutputDevice();

}  // namespace vardoke::platform
