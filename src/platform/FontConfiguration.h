#pragma once
// The system's font configuration (fontconfig), read on a thread of its own while the program
// starts: reading it takes several milliseconds, and the window's first text would otherwise
// wait for it.

namespace vardoke::platform {

// Starts reading the font configuration in the background, once; the thread is waited for at
// exit. Whoever asks fontconfig later gets the configuration read, or waits for the rest of it.
void PrepareFontConfiguration();

}  // namespace vardoke::platform
