#include "platform/WaveDeviceSupport.h"

#include <atomic>
#include <cstdint>

namespace vardoke::platform::wave_support {

HWAVEOUT NewHandle() {
  // Multiples of 16 from a base that no allocator hands out to user code, so a handle looks
  // nothing like a small integer and is never null.
  static std::atomic<std::uintptr_t> next{0};
  const std::uintptr_t serial = next.fetch_add(1, std::memory_order_relaxed) + 1;
  return reinterpret_cast<HWAVEOUT>(0x5741'0000u + serial * 16u);
}

bool IsPlayableFormat(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && f.nChannels == 1 && f.nSamplesPerSec == 8000 &&
         f.wBitsPerSample == 16 && f.nBlockAlign == 2 && f.nAvgBytesPerSec == 16000;
}

MMRESULT CheckOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                   DWORD fdwOpen, HWND* window) {
  *window = nullptr;
  if (phwo == nullptr) {
    return MMSYSERR_INVALPARAM;
  }
  *phwo = nullptr;
  if (uDeviceID != 0) {
    return MMSYSERR_BADDEVICEID;
  }
  if (fdwOpen != CALLBACK_WINDOW && fdwOpen != 0) {
    return MMSYSERR_INVALFLAG;
  }
  if (fdwOpen == CALLBACK_WINDOW && dwCallback == 0) {
    return MMSYSERR_INVALPARAM;
  }
  if (pwfx == nullptr) {
    return MMSYSERR_INVALPARAM;
  }
  if (!IsPlayableFormat(*pwfx)) {
    return WAVERR_BADFORMAT;
  }
  if (fdwOpen == CALLBACK_WINDOW) {
    *window = reinterpret_cast<HWND>(dwCallback);
  }
  return MMSYSERR_NOERROR;
}

namespace {

MMRESULT CheckHeader(const WAVEHDR* pwh, UINT cbwh) {
  if (pwh == nullptr || cbwh != kWaveHeaderBytes) {
    return MMSYSERR_INVALPARAM;
  }
  if (pwh->lpData == nullptr && pwh->dwBufferLength != 0) {
    return MMSYSERR_INVALPARAM;
  }
  return MMSYSERR_NOERROR;
}

}  // namespace

MMRESULT Prepare(bool open, WAVEHDR* pwh, UINT cbwh, MMRESULT failure) {
  if (!open) {
    return MMSYSERR_INVALHANDLE;
  }
  if (MMRESULT r = CheckHeader(pwh, cbwh)) {
    return r;
  }
  if (failure != MMSYSERR_NOERROR) {
    return failure;
  }
  pwh->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT CheckWrite(bool open, const WAVEHDR* pwh, UINT cbwh, MMRESULT failure) {
  if (!open) {
    return MMSYSERR_INVALHANDLE;
  }
  if (MMRESULT r = CheckHeader(pwh, cbwh)) {
    return r;
  }
  const WAVEHDR& header = *pwh;
  if ((header.dwFlags & WHDR_PREPARED) == 0) {
    return WAVERR_UNPREPARED;
  }
  if ((header.dwFlags & WHDR_INQUEUE) != 0) {
    return WAVERR_STILLPLAYING;
  }
  return failure;
}

MMRESULT Unprepare(bool open, WAVEHDR* pwh, UINT cbwh) {
  if (!open) {
    return MMSYSERR_INVALHANDLE;
  }
  if (MMRESULT r = CheckHeader(pwh, cbwh)) {
    return r;
  }
  if ((pwh->dwFlags & WHDR_INQUEUE) != 0) {
    return WAVERR_STILLPLAYING;
  }
  pwh->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

void MarkQueued(WAVEHDR* header) {
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
}

void Post(HWND window, UINT message, HWAVEOUT handle, LPARAM lParam) {
  if (window != nullptr) {
    window->PostMessage(message, reinterpret_cast<WPARAM>(handle), lParam);
  }
}

void FinishHeader(HWND window, HWAVEOUT handle, WAVEHDR* header) {
  header->dwFlags = (header->dwFlags | WHDR_DONE) & ~WHDR_INQUEUE;
  Post(window, MM_WOM_DONE, handle, reinterpret_cast<LPARAM>(header));
}

}  // namespace vardoke::platform::wave_support
