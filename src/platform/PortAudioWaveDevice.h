#pragma once
// The system's sound output as a wave device, on PortAudio. PortAudioWaveDevice::Instance() is
// the one instance; the program entry selects it (SelectWaveDevice), and tests and benchmarks of
// the real device read its measurements. A library of its own, so that what is tested on the
// virtual device links no PortAudio.
//
// Device 0 is the default output device. While a handle is open, one PortAudio stream (8000 Hz,
// mono, 16-bit) runs continuously, playing the written buffers back to back and silence when none
// is queued. A buffer is reported done as soon as its last sample has been handed to the sound
// system, so the caller has the whole length of the buffer queued behind it to write the next
// one. One handle may be open at a time; a second open gives MMSYSERR_ALLOCATED.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/WaveDevice.h"

namespace vardoke::platform {

class PortAudioWaveDevice final : public WaveDevice {
 public:
  // The one instance, created on first use and kept for the process's life.
  static PortAudioWaveDevice& Instance();

  PortAudioWaveDevice();
  ~PortAudioWaveDevice() override;
  PortAudioWaveDevice(const PortAudioWaveDevice&) = delete;
  PortAudioWaveDevice& operator=(const PortAudioWaveDevice&) = delete;

  MMRESULT Open(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                DWORD_PTR dwInstance, DWORD fdwOpen) override;
  MMRESULT PrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) override;
  MMRESULT Write(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) override;
  MMRESULT Reset(HWAVEOUT hwo) override;
  MMRESULT UnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) override;
  MMRESULT Close(HWAVEOUT hwo) override;
  // From the last callback: how long until the end of the block it filled is heard.
  MMRESULT GetLatency(HWAVEOUT hwo, DWORD* milliseconds) override;

  // Starts PortAudio ahead of the first open (which then finds its devices listed); for a
  // start-up worker, since it takes a while. Harmless to call again.
  void Prepare();

  // Measurements of the stream open at the moment, for tests and benchmarks.
  // The stream's clock [s] (the clock of the DAC times below); NaN with no stream open.
  double StreamTime() const;
  // The output latency the stream reports [s]; NaN with no stream open.
  double OutputLatency() const;
  // Callbacks that reported an output underflow since the open.
  std::uint64_t Underflows() const;
  // While on, the DAC time [s, stream clock] at which each finished buffer's last sample is
  // played is recorded, in the order of the MM_WOM_DONE notifications (NaN for a buffer cut by a
  // reset). Take returns and clears the record.
  void RecordBufferEnds(bool on);
  std::vector<double> TakeBufferEnds();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vardoke::platform
