#pragma once
// The system's sound output: the PulseAudio device wherever a PulseAudio server (or PipeWire's
// pulse server) has been reached in this process, the PortAudio device (ALSA, JACK) where none
// is listening. The choice is made at each open; the other calls go to the device that issued
// the handle.

#include "platform/WaveDevice.h"

namespace vardoke::platform {

class SystemOutput final : public WaveDevice {
 public:
  MMRESULT Open(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                DWORD_PTR dwInstance, DWORD fdwOpen) override;
  MMRESULT PrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) override;
  MMRESULT Write(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) override;
  MMRESULT Reset(HWAVEOUT hwo) override;
  MMRESULT UnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) override;
  MMRESULT Close(HWAVEOUT hwo) override;
  MMRESULT GetLatency(HWAVEOUT hwo, DWORD* milliseconds) override;
  MMRESULT GetHeardTime(HWAVEOUT hwo, const WAVEHDR* pwh, std::int64_t* monotonicNs) override;

 private:
  WaveDevice& For(HWAVEOUT hwo);
};

SystemOutput& SystemOutputDevice();

// Gets the sound path ready ahead of the first open, on a thread of its own: connects to the
// PulseAudio server, or, where none answers, starts PortAudio. Returns at once.
void PrepareSoundOutput();

}  // namespace vardoke::platform
