#pragma once
// What every wave device checks the same way: handles, open arguments, the playable format and
// the header flags. Internal to the wave-output layer.

#include <atomic>
#include <cmath>
#include <cstdint>

#include "platform/WaveOut.h"

namespace vardoke::platform::wave_support {

// A handle never handed out before in this process. Handles are tokens, never dereferenced, so a
// stale handle can be told from a live one without touching memory that may have been freed.
HWAVEOUT NewHandle();

// True for the one format the devices play: PCM, mono, 8000 samples/s, 16 bits.
bool IsPlayableFormat(const WAVEFORMATEX& format);

// The argument checks of an open, in the order the devices apply them; on success `*window` is
// the window to post to (null for no notifications). Clears *phwo whenever phwo is not null.
MMRESULT CheckOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                   DWORD fdwOpen, HWND* window);

// Prepare, write and unprepare, checked in the order every device checks them: the handle
// (`open`: it names a stream of this device that is open), the header, then the stream's own
// failure (`failure`: MMSYSERR_NOERROR while it works).
// A prepare: then the header marked prepared.
MMRESULT Prepare(bool open, WAVEHDR* pwh, UINT cbwh, MMRESULT failure = MMSYSERR_NOERROR);
// A write's checks; on success the caller queues the header (QueueInRing, or MarkQueued).
MMRESULT CheckWrite(bool open, const WAVEHDR* pwh, UINT cbwh, MMRESULT failure = MMSYSERR_NOERROR);
// An unprepare: then the header marked unprepared.
MMRESULT Unprepare(bool open, WAVEHDR* pwh, UINT cbwh);

// Marks a written header queued (WHDR_INQUEUE set, WHDR_DONE cleared).
void MarkQueued(WAVEHDR* header);
// Marks a header finished (WHDR_DONE set, WHDR_INQUEUE cleared) and posts its MM_WOM_DONE.
void FinishHeader(HWND window, HWAVEOUT handle, WAVEHDR* header);
void Post(HWND window, UINT message, HWAVEOUT handle, LPARAM lParam = 0);

// A close on a ring-fed device (see QueueInRing): refused while a buffer written is not yet
// notified.
template <typename Stream>
MMRESULT CheckClose(const Stream* stream) {
  if (stream == nullptr) {
    return MMSYSERR_INVALHANDLE;
  }
  return stream->notified != stream->written.load(std::memory_order_relaxed) ? WAVERR_STILLPLAYING
                                                                             : MMSYSERR_NOERROR;
}

// A latency query: `milliseconds` must be given, then the handle open (`open`); `seconds()`,
// how long until the end of what was last reported is heard, goes out in whole milliseconds
// rounded up, and as 0 when it is not known or not plausible (10 s or more).
template <typename Seconds>
MMRESULT ReportLatency(bool open, DWORD* milliseconds, Seconds seconds) {
  if (milliseconds == nullptr) {
    return MMSYSERR_INVALPARAM;
  }
  if (!open) {
    return MMSYSERR_INVALHANDLE;
  }
  const double s = seconds();
  *milliseconds = s > 0 && s < 10.0 ? static_cast<DWORD>(std::ceil(s * 1000)) : 0;
  return MMSYSERR_NOERROR;
}

// A checked write on a device that hands its buffers to a callback through a ring: the header
// goes into the next slot (MMSYSERR_NOMEM when every slot holds a buffer not yet notified),
// `clear` resets the entry's own fields, the header is marked queued and the entry published
// (release) to the callback. `stream` has `ring` (an array of entries with header, samples and
// frames), the atomic count `written` and the count `notified`; its device's mutex is held.
template <typename Stream, typename Clear>
MMRESULT QueueInRing(Stream& stream, WAVEHDR* pwh, Clear clear) {
  const std::uint64_t written = stream.written.load(std::memory_order_relaxed);
  if (written - stream.notified >= stream.ring.size()) {
    return MMSYSERR_NOMEM;
  }
  auto& e = stream.ring[written % stream.ring.size()];
  e.header = pwh;
  e.samples = pwh->lpData;
  e.frames = pwh->dwBufferLength / 2u;
  clear(e);
  MarkQueued(pwh);
  stream.written.store(written + 1, std::memory_order_release);
  return MMSYSERR_NOERROR;
}

}  // namespace vardoke::platform::wave_support
