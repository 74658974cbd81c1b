#pragma once
// Wave output: a queue of PCM buffers played one behind the other on an output device, with
// notifications posted to a window.
//
// Contract, for every device:
//  1. A successful waveOutOpen is followed by exactly one MM_WOM_OPEN.
//  2. Every buffer written comes back with exactly one MM_WOM_DONE (lParam: its WAVEHDR*), in the
//     order written.
//  3. waveOutReset returns at once every written buffer not yet done; their MM_WOM_DONE are
//     posted before the MM_WOM_CLOSE of the close that follows.
//  4. waveOutClose succeeds only when no buffer is outstanding (else WAVERR_STILLPLAYING) and is
//     followed by exactly one MM_WOM_CLOSE; the handle is invalid after it.
//  5. Failures are result codes, never crashes: an unprepared header gives WAVERR_UNPREPARED, an
//     invalid handle MMSYSERR_INVALHANDLE, an unplayable format WAVERR_BADFORMAT, a missing device
//     MMSYSERR_BADDEVICEID or MMSYSERR_NODRIVER.
//  6. A stream that fails while open (the sound server gone or frozen) returns every outstanding
//     buffer as a reset does, MM_WOM_DONE posted for each; from then on prepare and write give
//     an error code (MMSYSERR_NODRIVER), while reset, unprepare and close go on working, and the
//     close is followed by its MM_WOM_CLOSE as usual.
// Notifications are always posted, never delivered inside the call that causes them.
//
// Which device backs these calls is chosen with SelectWaveDevice (WaveDevice.h); the program
// selects the system's sound output (SystemWaveDevice.h).

#include <cstdint>

#include "platform/MessageWindow.h"
#include "platform/WinTypes.h"

namespace vardoke::platform {

using MMRESULT = UINT;

struct WaveOutDevice;  // opaque, owned by the layer
using HWAVEOUT = WaveOutDevice*;

struct WAVEHDR {
  char* lpData;           // the samples
  DWORD dwBufferLength;   // bytes to play
  DWORD dwBytesRecorded;  // unused for output
  DWORD_PTR dwUser;       // the caller's
  DWORD dwFlags;          // WHDR_* flags, kept by the layer
  DWORD dwLoops;          // loop count; output plays each buffer once
  WAVEHDR* lpNext;        // reserved for the layer
  DWORD_PTR reserved;     // reserved for the layer
};

struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};

inline constexpr WORD WAVE_FORMAT_PCM = 1;

// Open flags.
inline constexpr DWORD CALLBACK_WINDOW = 0x00010000;

// WAVEHDR.dwFlags bits.
inline constexpr DWORD WHDR_DONE = 0x00000001;
inline constexpr DWORD WHDR_PREPARED = 0x00000002;
inline constexpr DWORD WHDR_INQUEUE = 0x00000010;

// Notifications posted to the callback window.
inline constexpr UINT MM_WOM_OPEN = 0x3BB;
inline constexpr UINT MM_WOM_CLOSE = 0x3BC;
inline constexpr UINT MM_WOM_DONE = 0x3BD;  // lParam: the finished WAVEHDR*

// Result codes.
inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
inline constexpr MMRESULT MMSYSERR_BADERRNUM = 9;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;
inline constexpr MMRESULT WAVERR_SYNC = 35;

// Size of a header as the calls take it. Pointers are 64-bit here, so a header is larger than
// on the 32-bit systems the call shapes come from; callers pass this constant.
inline constexpr UINT kWaveHeaderBytes = sizeof(WAVEHDR);

// dwCallback is the HWND (MessageWindow*) cast to DWORD_PTR when fdwOpen is CALLBACK_WINDOW.
MMRESULT waveOutOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveOutWrite(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveOutReset(HWAVEOUT hwo);
MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveOutClose(HWAVEOUT hwo);

// How long a sample takes from being handed to the device to being heard [ms], as the device
// measures it now; 0 when it cannot tell. A buffer is reported done once its last sample has
// been handed over, so it is heard about this much after its MM_WOM_DONE.
MMRESULT waveOutGetLatency(HWAVEOUT hwo, DWORD* milliseconds);

// When the last sample of `pwh` is heard, on CLOCK_MONOTONIC (std::chrono::steady_clock) [ns]:
// asked after the header's MM_WOM_DONE and before it is written again, on the handle it was
// played on. The device tells it by the sound server's clock as the buffer finishes, so the
// moment may still lie a few tens of milliseconds ahead. MMSYSERR_NOTSUPPORTED: the device
// cannot tell; MMSYSERR_INVALPARAM: the header was not played to its end on this handle (cut by
// a reset or a failure, or never written).
MMRESULT waveOutGetHeardTime(HWAVEOUT hwo, const WAVEHDR* pwh, std::int64_t* monotonicNs);

}  // namespace vardoke::platform
