#include "platform/WaveOut.h"

#include <atomic>

#include "platform/WaveDevice.h"

namespace vardoke::platform {

namespace {

std::atomic<WaveDevice*>& Selected() {
  static std::atomic<WaveDevice*> selected{nullptr};
  return selected;
}

WaveDevice& Current() {
  WaveDevice* device = Selected().load(std::memory_order_acquire);
  return device != nullptr ? *device : PortAudioWaveDevice();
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

MMRESULT WaveDevice::GetLatency(HWAVEOUT /*hwo*/, DWORD* milliseconds) {
  if (milliseconds == nullptr) {
    return MMSYSERR_INVALPARAM;
  }
  *milliseconds = 0;
  return MMSYSERR_NOERROR;
}

}  // namespace vardoke::platform
