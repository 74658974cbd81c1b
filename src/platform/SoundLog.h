#pragma once
// The sound path's own debug log. The sound libraries' messages (PulseAudio's client library,
// ALSA, JACK) and the devices' own notes on failures never reach stderr: they go to the file
// named by the environment variable VARDOKE_SOUND_LOG when it is set, and nowhere otherwise.

namespace vardoke::platform::SoundLog {

// Points the sound libraries' own messages at the log (or at nothing). Call it before the first
// use of a sound library, while the process has one thread if possible (it may set an
// environment variable); later calls do nothing.
void RouteLibraryMessages();

// Appends one line, printf-style, when the log is asked for.
void Write(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vardoke::platform::SoundLog
