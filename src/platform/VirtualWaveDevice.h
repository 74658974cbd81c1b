#pragma once
// A wave device for tests: it plays nothing, records every call with its arguments and every
// sample "played", and lets the test decide when each buffer finishes. It honours the same
// contract as the real device (WaveOut.h). Single-threaded: every call, including the
// Complete* ones, comes from the test's thread; notifications are posted to the window given at
// open time, never delivered inside a call.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WaveDevice.h"

namespace vardoke::platform {

class VirtualWaveDevice : public WaveDevice {
 public:
  struct Call {
    std::string name;           // "open", "prepare", "write", "reset", "unprepare", "close"
    WAVEHDR* header = nullptr;  // prepare, write, unprepare
    DWORD bufferLength = 0;     // the header's dwBufferLength at the call
    MMRESULT result = 0;
  };

  VirtualWaveDevice();
  ~VirtualWaveDevice() override;
  VirtualWaveDevice(const VirtualWaveDevice&) = delete;
  VirtualWaveDevice& operator=(const VirtualWaveDevice&) = delete;

  MMRESULT Open(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                DWORD_PTR dwInstance, DWORD fdwOpen) override;
  MMRESULT PrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) override;
  MMRESULT Write(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) override;
  MMRESULT Reset(HWAVEOUT hwo) override;
  MMRESULT UnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) override;
  MMRESULT Close(HWAVEOUT hwo) override;
  // Reports what SetLatency set (0 at first); not recorded in Calls().
  MMRESULT GetLatency(HWAVEOUT hwo, DWORD* milliseconds) override;
  // The virtual clock's time when the buffer's last sample was played: ClockOrigin plus the
  // clock at its end, in nanoseconds (125000 a sample).
  MMRESULT GetHeardTime(HWAVEOUT hwo, const WAVEHDR* pwh, std::int64_t* monotonicNs) override;

  // The next open fails with `code` and opens nothing (MMSYSERR_NOERROR: succeed again).
  void FailNextOpen(MMRESULT code);
  // The next call named `name` ("prepare", "write", "reset", "unprepare" or "close") on the open
  // handle fails with `code` and does nothing, as on a device that has gone away.
  void FailNextCall(const std::string& name, MMRESULT code);
  // The open handle's stream fails, as when the sound server goes away: every outstanding
  // buffer is returned as a reset returns it (unplayed, MM_WOM_DONE posted), and from then on
  // prepare and write give `code`; reset, unprepare and close go on working. No effect while
  // nothing is open or after a failure.
  void FailStream(MMRESULT code);
  // While on, closes post no MM_WOM_CLOSE: a device that never finishes closing.
  void WithholdCloseNotification(bool withhold);
  // The latency GetLatency reports [ms].
  void SetLatency(DWORD milliseconds);
  // Plays the oldest outstanding buffer to its end: its samples join PlayedSamples() and its
  // MM_WOM_DONE is posted. False when nothing is outstanding.
  bool CompleteNext();
  // CompleteNext until nothing is outstanding; returns how many buffers finished.
  int CompleteAll();
  // Lets `samples` sample periods pass on a virtual clock: the outstanding buffers play in order,
  // each one whose last sample is reached finishes as by CompleteNext (a zero-length buffer as
  // soon as it is reached); time with nothing queued passes as silence. Returns how many
  // buffers finished.
  int AdvanceClock(std::uint64_t samples);
  // Sample periods passed on the virtual clock since construction (CompleteNext advances it by
  // what was left of the buffer it finishes).
  std::uint64_t ClockSamples() const;
  // Where the virtual clock's sample 0 lies on CLOCK_MONOTONIC [ns] (0 at first), so that a test
  // can set the heard moments against the times it gives key presses.
  void SetClockOrigin(std::int64_t monotonicNs);

  bool IsOpen() const;
  std::size_t Outstanding() const;
  const std::vector<Call>& Calls() const;
  std::vector<std::string> CallNames() const;
  void ClearCalls();
  // Every sample of every buffer played to its end, in order; buffers cut by a reset add nothing.
  const std::vector<std::int16_t>& PlayedSamples() const;
  // The format passed to the last successful open.
  const WAVEFORMATEX& Format() const;

 private:
  struct State;
  State* state_;
};

}  // namespace vardoke::platform
