// The wave device on PortAudio.
//
// How a buffer travels:
//  1. Write (caller's thread) appends an entry {header, samples, length} to a fixed ring and
//     publishes it by advancing `written` (release).
//  2. The stream's callback (audio thread) copies samples from the oldest unfinished entry into
//     PortAudio's output buffer, padding with silence when nothing is queued. When an entry's last
//     sample has been copied it advances `consumed` (release) and wakes the notifier.
//  3. The notifier thread (owned by the open stream) takes the device mutex, marks each newly
//     consumed header done and posts its MM_WOM_DONE, advancing `notified`. A ring slot is reused
//     only once it is notified.
//  4. Reset holds the callback off for the instant it takes (see HoldOffCallback), finishes
//     every entry not yet notified, in order, and lets the callback go on with an empty queue.
//  5. Close refuses while anything is not notified, lets the sound already handed to the system
//     play out, stops and closes the stream, and only then posts MM_WOM_CLOSE: no sound device
//     is held while no handle is open.
// PortAudio itself is initialised at the first open and stays initialised (it holds no device
// while no stream is open, and terminating it leaves memory of the host APIs' plug-ins behind);
// after a failed open the next open initialises it afresh, to see devices that appeared since.

#include "platform/PortAudioWaveDevice.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <portaudio.h>
#include <semaphore.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/OnDemandLibrary.h"
#include "platform/SoundLog.h"
#include "platform/WaveDeviceSupport.h"

namespace vardoke::platform {

namespace ws = wave_support;

namespace {

constexpr double kSampleRate = 8000.0;  // [samples/s]
constexpr std::size_t kRingSlots = 32;  // buffers written and not yet notified, at most
// Frames per callback: 240 [samples] = 30 ms, the shortest buffer the program writes. A buffer
// is done in the callback that hands over its last sample; the callback after it, one period
// later, is the first that can need the buffer written next. So with periods of 240 frames the
// writer always has at least 30 ms, however the buffers fall across callbacks, while each
// callback costs the sound system's client library (ALSA's PulseAudio plug-in) about 0.25 ms of
// CPU: 33 callbacks a second keep the whole stream under 1% of a core.
constexpr unsigned long kFramesPerCallback = 240;
// Asked-for output latency [s]: two periods, the least the sound system accepts (60 ms).
constexpr double kSuggestedLatency = 0.06;
// Longest wait at close for handed sound to be played [s].
constexpr double kLongestPlayOut = 0.25;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// PortAudio and the ALSA calls made beside it, loaded when the system's sound output is first
// wanted through PortAudio (only where no PulseAudio server answers) rather than with the program.
struct PortAudioLibrary {
  OnDemandLibrary alsa{"libasound.so.2", "libasound2"};
  VARDOKE_LIBRARY_FUNCTION(alsa, snd_lib_error_set_handler);
  VARDOKE_LIBRARY_FUNCTION(alsa, snd_strerror);
  OnDemandLibrary portAudio{"libportaudio.so.2", "libportaudio2"};
  VARDOKE_LIBRARY_FUNCTION(portAudio, Pa_AbortStream);
  VARDOKE_LIBRARY_FUNCTION(portAudio, Pa_CloseStream);
  VARDOKE_LIBRARY_FUNCTION(portAudio, Pa_GetDefaultOutputDevice);
  VARDOKE_LIBRARY_FUNCTION(portAudio, Pa_GetStreamInfo);
  VARDOKE_LIBRARY_FUNCTION(portAudio, Pa_GetStreamTime);
  VARDOKE_LIBRARY_FUNCTION(portAudio, Pa_Initialize);
  VARDOKE_LIBRARY_FUNCTION(portAudio, Pa_OpenStream);
  VARDOKE_LIBRARY_FUNCTION(portAudio, Pa_StartStream);
  VARDOKE_LIBRARY_FUNCTION(portAudio, Pa_Terminate);
};

// Null when either library cannot be had: the sound log says why, and the device does not open.
const PortAudioLibrary* PortAudio() {
  static const PortAudioLibrary* const library = []() -> const PortAudioLibrary* {
    try {
      return new PortAudioLibrary;  // kept until the process ends, as the libraries are
    } catch (const LibraryUnavailable& e) {
      SoundLog::Write("%s", e.what());
      return nullptr;
    }
  }();
  return library;
}

// ALSA reports its errors (an underrun, a server gone) through this handler rather than on
// stderr; they go to the sound log.
void AlsaMessage(const char* file, int line, const char* function, int err, const char* format,
                 ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SoundLog::Write("ALSA %s:%d (%s) %s%s%s", file, line, function, text, err != 0 ? ": " : "",
                  err != 0 ? PortAudio()->snd_strerror(err) : "");
}

void JackMessage(const char* text) {
  SoundLog::Write("JACK %s", text);
}

// JACK's client library, which PortAudio's JACK host API and ALSA's JACK plug-in load, prints
// its messages (no server running, no shared memory) on stderr unless it is given functions of
// its own. They are looked up in the running process: the build needs no JACK headers, and a
// PortAudio built without JACK leaves them unfound.
void RouteJackMessages() {
  using SetMessageFunction = void (*)(void (*)(const char*));
  for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
    if (void* symbol = ::dlsym(RTLD_DEFAULT, name)) {
      reinterpret_cast<SetMessageFunction>(symbol)(&JackMessage);
    }
  }
}

MMRESULT FromPaError(PaError error) {
  switch (error) {
    case paNoError:
      return MMSYSERR_NOERROR;
    case paDeviceUnavailable:
      return MMSYSERR_ALLOCATED;
    case paInsufficientMemory:
      return MMSYSERR_NOMEM;
    default:
      // The format was checked before PortAudio saw it, so a format or device error from the
      // host means that the device cannot play at all (a sound server that has gone away shows
      // through ALSA as an unsupported rate, for one).
      return MMSYSERR_NODRIVER;
  }
}

struct Entry {
  WAVEHDR* header = nullptr;
  const char* samples = nullptr;  // int16 little-endian, possibly unaligned
  std::uint32_t frames = 0;
  // When the last nonzero sample handed before this entry plays [s]; written by the callback
  // as it begins the entry.
  double audibleBeforeDacTime = kNaN;
  double endDacTime = kNaN;  // written by the callback before `consumed` passes this entry
};

struct Stream {
  HWAVEOUT handle = nullptr;
  HWND window = nullptr;
  PaStream* pa = nullptr;
  double outputLatency = kNaN;

  std::array<Entry, kRingSlots> ring{};
  std::atomic<std::uint64_t> written{0};   // entries published by Write
  std::atomic<std::uint64_t> consumed{0};  // entries wholly handed to the sound system
  std::uint64_t notified = 0;              // entries whose MM_WOM_DONE is posted (device mutex)
  std::uint32_t position = 0;              // frames of ring[consumed] handed so far (callback)

  std::atomic<bool> holdOff{false};
  std::atomic<bool> inCallback{false};
  std::atomic<double> lastSoundDacTime{0.0};  // when the last handed buffer sample plays [s]
  double lastAudibleDacTime = 0.0;  // when the last nonzero handed sample plays [s] (callback)
  // Set by a reset that cut a buffer the callback had begun: when the sound before that buffer
  // ends, and lastSoundDacTime as it stood then. Device mutex.
  double cutSoundEnds = kNaN;
  double soundAtCut = kNaN;
  std::atomic<std::uint64_t> underflows{0};
  // From the last callback: how long until the end of its block is heard [s]; NaN before one.
  std::atomic<double> heardAfter{kNaN};

  sem_t wake{};
  std::atomic<bool> quit{false};
  std::thread notifier;

  Stream() { ::sem_init(&wake, 0, 0); }
  ~Stream() { ::sem_destroy(&wake); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // The audio callback. Its rules, which everything else in this file relies on:
  //  - It runs on PortAudio's audio thread and must finish in a small fraction of its period:
  //    it never allocates, never takes a lock, never waits, never logs and never calls into the
  //    application or the toolkit.
  //  - It only reads entries published by `written` (acquire), copies their samples, writes
  //    `position`, the finished entry's endDacTime and `consumed` (release), and wakes the
  //    notifier with sem_post, which does not block.
  //  - It marks itself in `inCallback` and does nothing with the ring while `holdOff` is set, so
  //    that Reset can take the ring over for an instant without the callback ever waiting.
  //  - It always returns paContinue: the stream keeps running, playing silence when idle.
  static int Callback(const void* /*input*/, void* output, unsigned long frames,
                      const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags,
                      void* user) {
    Stream& s = *static_cast<Stream*>(user);
    auto* out = static_cast<char*>(output);
    if ((flags & paOutputUnderflow) != 0) {
      s.underflows.fetch_add(1, std::memory_order_relaxed);
    }
    if (time->outputBufferDacTime > time->currentTime && time->currentTime > 0) {
      s.heardAfter.store(
          time->outputBufferDacTime - time->currentTime + static_cast<double>(frames) / kSampleRate,
          std::memory_order_relaxed);
    }
    s.inCallback.store(true, std::memory_order_seq_cst);
    unsigned long filled = 0;
    bool finished = false;
    if (!s.holdOff.load(std::memory_order_seq_cst)) {
      std::uint64_t consumed = s.consumed.load(std::memory_order_relaxed);
      const std::uint64_t written = s.written.load(std::memory_order_acquire);
      while (consumed < written && filled <= frames) {
        Entry& e = s.ring[consumed % kRingSlots];
        const unsigned long n = std::min<unsigned long>(frames - filled, e.frames - s.position);
        const char* from = e.samples + std::size_t{s.position} * 2;
        if (s.position == 0) {
          e.audibleBeforeDacTime = s.lastAudibleDacTime;
        }
        std::memcpy(out + filled * 2, from, n * 2);
        for (unsigned long i = n; i > 0; --i) {
          if (from[2 * i - 2] != 0 || from[2 * i - 1] != 0) {
            s.lastAudibleDacTime =
                time->outputBufferDacTime + static_cast<double>(filled + i) / kSampleRate;
            break;
          }
        }
        filled += n;
        s.position += static_cast<std::uint32_t>(n);
        if (s.position < e.frames) {
          break;
        }
        e.endDacTime = time->outputBufferDacTime + static_cast<double>(filled) / kSampleRate;
        s.position = 0;
        ++consumed;
        s.consumed.store(consumed, std::memory_order_release);
        finished = true;
      }
      if (filled > 0) {
        s.lastSoundDacTime.store(
            time->outputBufferDacTime + static_cast<double>(filled) / kSampleRate,
            std::memory_order_relaxed);
      }
    }
    s.inCallback.store(false, std::memory_order_seq_cst);
    if (filled < frames) {
      std::memset(out + filled * 2, 0, (frames - filled) * 2);
    }
    if (finished) {
      ::sem_post(&s.wake);
    }
    return paContinue;
  }

  // Keeps the callback off the ring until ReleaseCallback. The callback announces itself before
  // it looks at holdOff, and we set holdOff before we look at inCallback (both sequentially
  // consistent), so once this returns no callback is inside the ring and every later one sees
  // holdOff. The wait lasts at most the rest of one callback's copying, microseconds.
  void HoldOffCallback() {
    holdOff.store(true, std::memory_order_seq_cst);
    while (inCallback.load(std::memory_order_seq_cst)) {
      std::this_thread::yield();
    }
  }
  void ReleaseCallback() { holdOff.store(false, std::memory_order_seq_cst); }
};

}  // namespace

struct PortAudioWaveDevice::Impl {
  std::mutex lifecycle;      // serialises Open and Close
  mutable std::mutex mutex;  // the stream pointer, `notified`, header flags and posting
  std::unique_ptr<Stream> stream;
  bool portAudioReady = false;  // lifecycle mutex
  bool rescan = false;          // lifecycle mutex: initialise PortAudio afresh at the next open
  bool recordEnds = false;
  std::vector<double> ends;

  Stream* Find(HWAVEOUT hwo) const {
    return stream && hwo != nullptr && stream->handle == hwo ? stream.get() : nullptr;
  }

  // Posts MM_WOM_DONE for every consumed entry not yet notified. Mutex held.
  void NotifyConsumed(Stream& s) {
    const std::uint64_t consumed = s.consumed.load(std::memory_order_acquire);
    for (; s.notified < consumed; ++s.notified) {
      const Entry& e = s.ring[s.notified % kRingSlots];
      if (recordEnds) {
        ends.push_back(e.endDacTime);
      }
      ws::FinishHeader(s.window, s.handle, e.header);
    }
  }

  void NotifierLoop(Stream& s) {
    for (;;) {
      while (::sem_wait(&s.wake) != 0 && errno == EINTR) {
      }
      if (s.quit.load(std::memory_order_acquire)) {
        return;
      }
      std::lock_guard lock(mutex);
      NotifyConsumed(s);
    }
  }

  void StopNotifier(Stream& s) {
    if (s.notifier.joinable()) {
      s.quit.store(true, std::memory_order_release);
      ::sem_post(&s.wake);
      s.notifier.join();
    }
  }

  // Stops and closes the stream; with `playOut`, first lets what was handed to the sound system
  // be heard (the stream keeps running meanwhile). When the last thing handed over was the start
  // of a buffer that a reset then cut, only the sound before it is played: the stream is aborted
  // once the last nonzero sample before the cut buffer has played, which drops the cut fragment
  // from the sound system's queue (while the silence that ends a buffer is still playing)
  // instead of letting an unfinished tone burst sound after the last whole buffer.
  static void Shut(Stream& s, bool playOut) {
    if (playOut) {
      const double lastSound = s.lastSoundDacTime.load(std::memory_order_relaxed);
      const double until = lastSound == s.soundAtCut ? s.cutSoundEnds : lastSound;
      const auto giveUp =
          std::chrono::steady_clock::now() + std::chrono::duration<double>(kLongestPlayOut);
      for (double now = PortAudio()->Pa_GetStreamTime(s.pa);
           now < until && std::chrono::steady_clock::now() < giveUp;
           now = PortAudio()->Pa_GetStreamTime(s.pa)) {
        const double wait = std::clamp(until - now - 0.001, 0.0002, 0.005);
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
      }
    }
    PortAudio()->Pa_AbortStream(s.pa);
    PortAudio()->Pa_CloseStream(s.pa);
    s.pa = nullptr;
  }

  // Lifecycle mutex held. The host APIs' messages go to the sound log through their libraries'
  // own hooks; stderr stays the program's, whatever other threads print meanwhile.
  bool EnsurePortAudio() {
    if (portAudioReady && rescan) {
      PortAudio()->Pa_Terminate();
      portAudioReady = false;
    }
    rescan = false;
    if (!portAudioReady) {
      if (PortAudio() == nullptr) {
        return false;
      }
      SoundLog::RouteLibraryMessages();
      PortAudio()->snd_lib_error_set_handler(&AlsaMessage);
      RouteJackMessages();
      portAudioReady = PortAudio()->Pa_Initialize() == paNoError;
    }
    return portAudioReady;
  }

  // Lifecycle mutex held. Opens and starts the default output device's stream.
  MMRESULT StartStream(Stream& s) {
    if (!EnsurePortAudio()) {
      return MMSYSERR_NODRIVER;
    }
    const PaDeviceIndex device = PortAudio()->Pa_GetDefaultOutputDevice();
    if (device == paNoDevice) {
      return MMSYSERR_NODRIVER;
    }
    PaStreamParameters params{};
    params.device = device;
    params.channelCount = 1;
    params.sampleFormat = paInt16;
    params.suggestedLatency = kSuggestedLatency;
    PaError err =
        PortAudio()->Pa_OpenStream(&s.pa, nullptr, &params, kSampleRate, kFramesPerCallback,
                                   paClipOff | paDitherOff, &Stream::Callback, &s);
    if (err != paNoError) {
      s.pa = nullptr;
      return FromPaError(err);
    }
    err = PortAudio()->Pa_StartStream(s.pa);
    if (err != paNoError) {
      PortAudio()->Pa_CloseStream(s.pa);
      s.pa = nullptr;
      return FromPaError(err);
    }
    if (const PaStreamInfo* info = PortAudio()->Pa_GetStreamInfo(s.pa)) {
      s.outputLatency = info->outputLatency;
    }
    return MMSYSERR_NOERROR;
  }
};

PortAudioWaveDevice::PortAudioWaveDevice() : impl_(std::make_unique<Impl>()) {}

void PortAudioWaveDevice::Prepare() {
  std::lock_guard life(impl_->lifecycle);
  impl_->EnsurePortAudio();
}

PortAudioWaveDevice::~PortAudioWaveDevice() {
  // Only reached at process exit with a handle still open: release the sound device anyway.
  if (impl_->stream) {
    impl_->StopNotifier(*impl_->stream);
    Impl::Shut(*impl_->stream, false);
  }
}

MMRESULT PortAudioWaveDevice::Open(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx,
                                   DWORD_PTR dwCallback, DWORD_PTR /*dwInstance*/, DWORD fdwOpen) {
  HWND window = nullptr;
  if (MMRESULT r = ws::CheckOpen(phwo, uDeviceID, pwfx, dwCallback, fdwOpen, &window)) {
    return r;
  }
  std::lock_guard life(impl_->lifecycle);
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stream) {
      return MMSYSERR_ALLOCATED;
    }
  }

  auto s = std::make_unique<Stream>();
  s->window = window;
  const MMRESULT started = impl_->StartStream(*s);
  if (started != MMSYSERR_NOERROR) {
    impl_->rescan = true;
    return started;
  }
  Stream& stream = *s;
  stream.notifier = std::thread([this, &stream] { impl_->NotifierLoop(stream); });

  std::lock_guard lock(impl_->mutex);
  stream.handle = ws::NewHandle();
  impl_->stream = std::move(s);
  impl_->ends.clear();
  *phwo = stream.handle;
  ws::Post(window, MM_WOM_OPEN, stream.handle);
  return MMSYSERR_NOERROR;
}

MMRESULT PortAudioWaveDevice::PrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  std::lock_guard lock(impl_->mutex);
  return ws::Prepare(impl_->Find(hwo) != nullptr, pwh, cbwh);
}

MMRESULT PortAudioWaveDevice::Write(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  std::lock_guard lock(impl_->mutex);
  Stream* s = impl_->Find(hwo);
  if (MMRESULT r = ws::CheckWrite(s != nullptr, pwh, cbwh)) {
    return r;
  }
  return ws::QueueInRing(*s, pwh, [](Entry& e) { e.endDacTime = kNaN; });
}

MMRESULT PortAudioWaveDevice::Reset(HWAVEOUT hwo) {
  std::lock_guard lock(impl_->mutex);
  Stream* s = impl_->Find(hwo);
  if (s == nullptr) {
    return MMSYSERR_INVALHANDLE;
  }
  s->HoldOffCallback();
  // Buffers the callback finished come back first, then those it had not finished, in order.
  impl_->NotifyConsumed(*s);
  if (s->position > 0) {  // the callback had begun the oldest cut buffer
    s->cutSoundEnds = s->ring[s->notified % kRingSlots].audibleBeforeDacTime;
    s->soundAtCut = s->lastSoundDacTime.load(std::memory_order_relaxed);
  }
  const std::uint64_t written = s->written.load(std::memory_order_relaxed);
  for (; s->notified < written; ++s->notified) {
    if (impl_->recordEnds) {
      impl_->ends.push_back(kNaN);
    }
    ws::FinishHeader(s->window, s->handle, s->ring[s->notified % kRingSlots].header);
  }
  s->position = 0;
  s->consumed.store(written, std::memory_order_relaxed);
  s->ReleaseCallback();
  return MMSYSERR_NOERROR;
}

MMRESULT PortAudioWaveDevice::UnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  std::lock_guard lock(impl_->mutex);
  return ws::Unprepare(impl_->Find(hwo) != nullptr, pwh, cbwh);
}

MMRESULT PortAudioWaveDevice::Close(HWAVEOUT hwo) {
  std::lock_guard life(impl_->lifecycle);
  std::unique_ptr<Stream> s;
  {
    std::lock_guard lock(impl_->mutex);
    if (MMRESULT r = ws::CheckClose(impl_->Find(hwo))) {
      return r;
    }
    s = std::move(impl_->stream);  // the handle is dead from here on
  }
  impl_->StopNotifier(*s);
  Impl::Shut(*s, true);
  ws::Post(s->window, MM_WOM_CLOSE, s->handle);
  return MMSYSERR_NOERROR;
}

MMRESULT PortAudioWaveDevice::GetLatency(HWAVEOUT hwo, DWORD* milliseconds) {
  std::lock_guard lock(impl_->mutex);
  const Stream* s = impl_->Find(hwo);
  return ws::ReportLatency(s != nullptr, milliseconds, [s] {
    const double heard = s->heardAfter.load(std::memory_order_relaxed);
    // Before the first callback, or without timing from the host: what the stream was opened
    // with.
    return heard > 0 ? heard
                     : s->outputLatency + static_cast<double>(kFramesPerCallback) / kSampleRate;
  });
}

double PortAudioWaveDevice::StreamTime() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->stream ? PortAudio()->Pa_GetStreamTime(impl_->stream->pa) : kNaN;
}

double PortAudioWaveDevice::OutputLatency() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->stream ? impl_->stream->outputLatency : kNaN;
}

std::uint64_t PortAudioWaveDevice::Underflows() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->stream ? impl_->stream->underflows.load(std::memory_order_relaxed) : 0;
}

void PortAudioWaveDevice::RecordBufferEnds(bool on) {
  std::lock_guard lock(impl_->mutex);
  impl_->recordEnds = on;
}

std::vector<double> PortAudioWaveDevice::TakeBufferEnds() {
  std::lock_guard lock(impl_->mutex);
  return std::exchange(impl_->ends, {});
}

PortAudioWaveDevice& PortAudioWaveDevice::Instance() {
  static PortAudioWaveDevice device;
  return device;
}

}  // namespace vardoke::platform
