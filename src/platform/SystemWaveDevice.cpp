#include "platform/SystemWaveDevice.h"

#include <thread>

#include "platform/PortAudioWaveDevice.h"
#include "platform/PulseWaveDevice.h"

namespace vardoke::platform {

MMRESULT SystemOutput::Open(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx,
                            DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen) {
  PulseOutput& pulse = PulseOutputDevice();
  if (pulse.ServerState() == PulseOutput::Server::Unreachable) {
    pulse.Prepare();  // a server that starts later is taken at the next open
    return PortAudioWaveDevice::Instance().Open(phwo, uDeviceID, pwfx, dwCallback, dwInstance,
                                                fdwOpen);
  }
  return pulse.Open(phwo, uDeviceID, pwfx, dwCallback, dwInstance, fdwOpen);
}

WaveDevice& SystemOutput::For(HWAVEOUT hwo) {
  PulseOutput& pulse = PulseOutputDevice();
  if (pulse.Owns(hwo)) {
    return pulse;
  }
  return PortAudioWaveDevice::Instance();
}

MMRESULT SystemOutput::PrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  return For(hwo).PrepareHeader(hwo, pwh, cbwh);
}

MMRESULT SystemOutput::Write(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  return For(hwo).Write(hwo, pwh, cbwh);
}

MMRESULT SystemOutput::Reset(HWAVEOUT hwo) {
  return For(hwo).Reset(hwo);
}

MMRESULT SystemOutput::UnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  return For(hwo).UnprepareHeader(hwo, pwh, cbwh);
}

MMRESULT SystemOutput::Close(HWAVEOUT hwo) {
  return For(hwo).Close(hwo);
}

MMRESULT SystemOutput::GetLatency(HWAVEOUT hwo, DWORD* milliseconds) {
  return For(hwo).GetLatency(hwo, milliseconds);
}

MMRESULT SystemOutput::GetHeardTime(HWAVEOUT hwo, const WAVEHDR* pwh, std::int64_t* monotonicNs) {
  return For(hwo).GetHeardTime(hwo, pwh, monotonicNs);
}

SystemOutput& SystemOutputDevice() {
  static SystemOutput device;
  return device;
}

void PrepareSoundOutput() {
  // The devices are made here, before the thread, so that at exit the thread is joined first
  // and the devices outlive it.
  PulseOutput& pulse = PulseOutputDevice();
  PortAudioWaveDevice& portAudio = PortAudioWaveDevice::Instance();
  static std::jthread thread;  // joined at exit
  if (thread.joinable()) {
    return;
  }
  thread = std::jthread([&pulse, &portAudio] {
    if (pulse.WaitForServer(PulseOutput::kOpenDeadline) == PulseOutput::Server::Unreachable) {
      portAudio.Prepare();
    }
  });
}

}  // namespace vardoke::platform
