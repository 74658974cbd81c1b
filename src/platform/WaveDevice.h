#pragma once
// The seam behind the waveOut* calls: one WaveDevice serves them at a time. The program selects
// the system's sound output (SystemOutput: PulseAudio, or PortAudio where no PulseAudio server
// listens); tests select a VirtualWaveDevice. With none selected there is no device: an open
// gives MMSYSERR_NODRIVER.

#include "platform/WaveOut.h"

namespace vardoke::platform {

class WaveDevice {
 public:
  virtual ~WaveDevice() = default;
  virtual MMRESULT Open(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx,
                        DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen) = 0;
  virtual MMRESULT PrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) = 0;
  virtual MMRESULT Write(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) = 0;
  virtual MMRESULT Reset(HWAVEOUT hwo) = 0;
  virtual MMRESULT UnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) = 0;
  virtual MMRESULT Close(HWAVEOUT hwo) = 0;
  // Devices that cannot tell report 0.
  virtual MMRESULT GetLatency(HWAVEOUT hwo, DWORD* milliseconds);
  // Devices that cannot tell report MMSYSERR_NOTSUPPORTED.
  virtual MMRESULT GetHeardTime(HWAVEOUT hwo, const WAVEHDR* pwh, std::int64_t* monotonicNs);
};

// Makes `device` serve the waveOut* calls; nullptr selects none. The caller keeps ownership and
// must not select another device while one of this one's handles is open.
void SelectWaveDevice(WaveDevice* device);

}  // namespace vardoke::platform
