#pragma once
// What every wave device checks the same way: handles, open arguments, the playable format and
// the header flags. Internal to the wave-output layer.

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

// Header checks of prepare and write (the handle is checked by the caller).
MMRESULT CheckHeader(const WAVEHDR* pwh, UINT cbwh);
MMRESULT CheckWrite(const WAVEHDR* pwh, UINT cbwh);
// An unprepare once the handle has passed: the header checks, then the header marked unprepared.
MMRESULT Unprepare(WAVEHDR* pwh, UINT cbwh);

// Marks a header finished (WHDR_DONE set, WHDR_INQUEUE cleared) and posts its MM_WOM_DONE.
void FinishHeader(HWND window, HWAVEOUT handle, WAVEHDR* header);
void Post(HWND window, UINT message, HWAVEOUT handle, LPARAM lParam = 0);

}  // namespace vardoke::platform::wave_support
