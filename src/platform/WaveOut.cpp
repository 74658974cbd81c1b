#include "platform/WaveOut.h"

#include <atomic>

#include "platform/WaveDevice.h"

namespace vardoke::platform {

namespace {

std::atomic<WaveDevice*>& Selected() {
  static std::atomic<WaveDevice*> selected{nullptr};
  return selected;
}

// What serves the calls while no device is selected: a system without wave output.
class NoWaveDevice final : public WaveDevice {
 public:
  MMRESULT Open(HWAVEOUT* phwo, UINT, const WAVEFORMATEX*, DWORD_PTR, DWORD_PTR, DWORD) override {
    if (phwo != nullptr) {
      *phwo = nullptr;
    }
    return MMSYSERR_NODRIVER;
  }
  MMRESULT PrepareHeader(HWAVEOUT, WAVEHDR*, UINT) override { return MMSYSERR_INVALHANDLE; }
  MMRESULT Write(HWAVEOUT, WAVEHDR*, UINT) override { return MMSYSERR_INVALHANDLE; }
  MMRESULT Reset(HWAVEOUT) override { return MMSYSERR_INVALHANDLE; }
  MMRESULT UnprepareHeader(HWAVEOUT, WAVEHDR*, UINT) override { return MMSYSERR_INVALHANDLE; }
  MMRESULT Close(HWAVEOUT) override { return MMSYSERR_INVALHANDLE; }
  MMRESULT GetLatency(HWAVEOUT, DWORD*) override { return MMSYSERR_INVALHANDLE; }
  MMRESULT GetHeardTime(HWAVEOUT, const WAVEHDR*, std::int64_t*) override {
    return MMSYSERR_INVALHANDLE;
  }
};

WaveDevice& Current() {
  static NoWaveDevice none;
  WaveDevice* device = Selected().load(std::memory_order_acquire);
  return device != nullptr ? *device : none;
}

}  // namespace

void SelectWaveDevice(WaveDevice* device) {
  Selected().store(device, std::memory_order_release);
}

MMRESULT waveOutOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen) {
  return Current().Open(phwo, uDeviceID, pwfx, dwCallback, dwInstance, fdwOpen);
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  return Current().PrepareHeader(hwo, pwh, cbwh);
}

MMRESULT waveOutWrite(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  return Current().Write(hwo, pwh, cbwh);
}

MMRESULT waveOutReset(HWAVEOUT hwo) {
  return Current().Reset(hwo);
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  return Current().UnprepareHeader(hwo, pwh, cbwh);
}

MMRESULT waveOutClose(HWAVEOUT hwo) {
  return Current().Close(hwo);
}

MMRESULT waveOutGetLatency(HWAVEOUT hwo, DWORD* milliseconds) {
  return Current().GetLatency(hwo, milliseconds);
}

MMRESULT waveOutGetHeardTime(HWAVEOUT hwo, const WAVEHDR* pwh, std::int64_t* monotonicNs) {
  return Current().GetHeardTime(hwo, pwh, monotonicNs);
}

MMRESULT WaveDevice::GetHeardTime(HWAVEOUT /*hwo*/, const WAVEHDR* /*pwh*/,
                                  std::int64_t* /*monotonicNs*/) {
  return MMSYSERR_NOTSUPPORTED;
}

MMRESULT WaveDevice::GetLatency(HWAVEOUT /*hwo*/, DWORD* milliseconds) {
  if (milliseconds == nullptr) {
    return MMSYSERR_INVALPARAM;
  }
  *milliseconds = 0;
  return MMSYSERR_NOERROR;
}

}  // namespace vardoke::platform
