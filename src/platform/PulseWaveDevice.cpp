// The wave device on the PulseAudio client library.
//
// Threads:
//  - The caller's thread (the window's) runs the waveOut* calls. They take the device mutex for
//    a few microseconds, publish buffers and requests, wake the device thread and return; none
//    of them calls into the client library.
//  - The device thread runs a PulseAudio main loop of its own. It connects to the server, creates
//    and drains the playback stream (the write callback), posts the done notifications when the
//    server's clock says they are due, cuts what a reset returned, plays out at close, and fails
//    handles whose server is gone or frozen.
//
// How a buffer travels:
//  1. Write appends an entry {header, samples, frames} to a fixed ring of the stream and
//     publishes it by advancing `written` (release).
//  2. The write callback (device thread) copies samples from the oldest unfinished entry into the
//     server's buffer as the server asks for them (when nothing is queued the server waits, its
//     clock standing still, until something is). It notes each entry's first and last stream frame
//     and advances `consumed` (release) past an entry once its last sample is handed over.
//  3. The loop of the device thread reads the stream's clock (the frame being heard now) and posts
//     MM_WOM_DONE for every consumed entry whose end is heard within kDoneLead, advancing
//     `notified` (device mutex). It sleeps until the next entry is due.
//  4. Reset holds the write callback off for the instant it takes, returns every entry not yet
//     notified, and asks the device thread to overwrite with silence what of them the server has
//     already been given (at most the target, 200 ms), so nothing of a cut buffer sounds.
//  5. Close refuses while anything is not notified; otherwise the handle dies at once and the
//     device thread lets the sound already given to the server be heard, disconnects the stream
//     and then posts MM_WOM_CLOSE.

#include "platform/PulseWaveDevice.h"

#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/SoundLog.h"
#include "platform/WaveDeviceSupport.h"

namespace vardoke::platform {

namespace ws = wave_support;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t kRate = 8000;   // [frames/s]
constexpr std::size_t kRingSlots = 32;  // buffers written and not yet notified, at most
// The stream's latency from the write to the loudspeaker: 200 ms, of which the server gives the
// sink (the part that a reset can no longer silence where the sink cannot rewind) 20 ms, since it
// splits the target as (target - 2 requests) / 2 for the sink and the rest for the stream's own
// queue. The server asks for more in steps of 80 ms whatever the sink's period: another client at
// a low latency makes the sink take a few milliseconds at a time, and with small steps the server
// would ask as often, waking this thread a hundred times a second. Each step costs two wakeups
// (the request, and the server's release of the block once it has played it). When it asks, 100
// ms are still queued: plenty for a busy machine not to run dry.
constexpr std::uint32_t kTargetBytes = 3200;
constexpr std::uint32_t kRequestBytes = 1280;
// The server starts playing once it holds this much: 10 ms.
constexpr std::uint32_t kStartBytes = 160;
constexpr std::int64_t kDoneLeadFrames = PulseOutput::kDoneLead.count() * kRate / 1000;
// Longest play-out at close, for a server that stops answering meanwhile.
constexpr auto kLongestPlayOut = std::chrono::milliseconds(500);
// Margin after the last audible sample is heard before the stream goes.
constexpr std::int64_t kPlayOutMarginFrames = 80;  // 10 ms
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Entry {
  WAVEHDR* header = nullptr;
  const char* samples = nullptr;  // int16 little-endian, possibly unaligned
  std::uint32_t frames = 0;
  std::int64_t start = -1;         // stream frame of its first sample; -1 before it is begun
  std::int64_t end = -1;           // stream frame after its last sample; -1 before consumed
  std::int64_t audibleBefore = 0;  // stream frame after the last nonzero sample before it
  // When its last sample is heard, on the steady clock [ns]; -1 until it is notified as played.
  std::int64_t heardAt = -1;
};

enum class Phase { Connecting, Playing, Failed };

struct Stream {
  HWAVEOUT handle = nullptr;
  HWND window = nullptr;
  pa_stream* pa = nullptr;  // device thread

  std::array<Entry, kRingSlots> ring{};
  std::atomic<std::uint64_t> written{0};   // entries published by Write
  std::atomic<std::uint64_t> consumed{0};  // entries wholly handed to the server
  std::uint64_t notified = 0;              // entries whose MM_WOM_DONE is posted (mutex)
  std::uint32_t position = 0;              // frames of ring[consumed] handed so far (callback)
  std::int64_t writtenFrames = 0;          // frames handed to the server (callback)
  std::int64_t lastAudibleEnd = 0;         // frame after the last nonzero frame handed (callback)

  std::atomic<bool> holdOff{false};
  std::atomic<bool> inCallback{false};
  // Set by a reset that returned entries the server had begun to receive: overwrite frames from
  // cutFrom up to the write position with silence before writing anything new.
  std::atomic<bool> cutPending{false};
  std::int64_t cutFrom = 0;

  // Device mutex.
  Phase phase = Phase::Connecting;
  bool live = true;  // the handle is open (false once closed)
  bool closeRequested = false;
  Clock::time_point openedAt;
  Clock::time_point closedAt;
  // Device thread: the stream's clock and when it last moved.
  std::int64_t heard = -1;
  Clock::time_point heardMovedAt;
  // Device thread: the frames the server had taken at the last look, and when that last moved.
  std::int64_t takenSeen = 0;
  Clock::time_point takenMovedAt;
  std::atomic<double> lastLead{kNaN};  // [s] lead of the last MM_WOM_DONE posted
  // Where to note how long after the open the first samples went to the server [s].
  std::atomic<double>* firstWriteOut = nullptr;
  bool wroteAny = false;  // device thread
};

// What a prepare or a write on the stream returns for its own state (device mutex).
MMRESULT Failure(const Stream* s) {
  return s != nullptr && s->phase == Phase::Failed ? MMSYSERR_NODRIVER : MMSYSERR_NOERROR;
}

// The write callback's rules, which everything else in this file relies on:
//  - It runs on the device thread inside the main loop and must be done in microseconds: it
//    never allocates (the server's buffer comes from the client library's preallocated pool),
//    never takes a lock that the caller's thread can hold, never waits, never logs and never
//    posts to the window.
//  - It only drains published entries into the server's buffer, notes the entries' stream frames
//    and advances `consumed` (release); the loop posts what is due after the callback returns.
//  - It marks itself in `inCallback` and leaves the ring alone while `holdOff` is set, so that
//    a reset can take the ring over for an instant without the callback ever waiting.
std::size_t Fill(Stream& s, char* out, std::size_t frames) {
  std::size_t filled = 0;
  s.inCallback.store(true, std::memory_order_seq_cst);
  if (!s.holdOff.load(std::memory_order_seq_cst)) {
    std::uint64_t consumed = s.consumed.load(std::memory_order_relaxed);
    const std::uint64_t written = s.written.load(std::memory_order_acquire);
    while (consumed < written && filled < frames) {
      Entry& e = s.ring[consumed % kRingSlots];
      if (s.position == 0) {
        e.start = s.writtenFrames + static_cast<std::int64_t>(filled);
        e.audibleBefore = s.lastAudibleEnd;
      }
      const std::size_t n = std::min<std::size_t>(frames - filled, e.frames - s.position);
      const char* from = e.samples + std::size_t{s.position} * 2;
      std::memcpy(out + filled * 2, from, n * 2);
      for (std::size_t i = n; i > 0; --i) {
        if (from[2 * i - 2] != 0 || from[2 * i - 1] != 0) {
          s.lastAudibleEnd = s.writtenFrames + static_cast<std::int64_t>(filled + i);
          break;
        }
      }
      filled += n;
      s.position += static_cast<std::uint32_t>(n);
      if (s.position < e.frames) {
        break;
      }
      e.end = s.writtenFrames + static_cast<std::int64_t>(filled);
      s.position = 0;
      ++consumed;
      s.consumed.store(consumed, std::memory_order_release);
    }
  }
  s.inCallback.store(false, std::memory_order_seq_cst);
  return filled;
}

// Overwrites with silence what a reset cut, if it has not been done yet. Device thread.
void CutIfPending(Stream& s) {
  if (!s.cutPending.exchange(false, std::memory_order_acq_rel) || s.pa == nullptr) {
    return;
  }
  static const std::array<char, 4096> kZeros{};
  std::int64_t remaining = (s.writtenFrames - s.cutFrom) * 2;
  std::int64_t offset = -remaining;
  while (remaining > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(remaining, kZeros.size()));
    if (pa_stream_write(s.pa, kZeros.data(), n, nullptr, offset, PA_SEEK_RELATIVE) < 0) {
      return;
    }
    offset = 0;
    remaining -= static_cast<std::int64_t>(n);
  }
}

// Hands the server what it asks for, as far as buffers are queued. With nothing queued the
// server runs dry and waits (its clock stands still) rather than being given silence: a buffer
// written late is then heard late but whole, and the server has all of the buffer queued behind
// the sounding one as soon as it fits into the target, which leaves the caller the most time to
// write the next. Device thread (the write callback, and the loop after a write).
void Pump(Stream& s) {
  if (s.pa == nullptr) {
    return;
  }
  CutIfPending(s);
  std::size_t bytes = pa_stream_writable_size(s.pa);
  while (bytes >= 2) {
    void* data = nullptr;
    std::size_t n = bytes;
    if (pa_stream_begin_write(s.pa, &data, &n) < 0 || data == nullptr || n < 2) {
      return;
    }
    const std::size_t room = n / 2;
    const std::size_t frames = Fill(s, static_cast<char*>(data), room);
    if (frames == 0) {
      pa_stream_cancel_write(s.pa);
      return;
    }
    if (pa_stream_write(s.pa, data, frames * 2, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
      return;
    }
    s.writtenFrames += static_cast<std::int64_t>(frames);
    if (!s.wroteAny && s.firstWriteOut != nullptr) {
      s.wroteAny = true;
      s.firstWriteOut->store(std::chrono::duration<double>(Clock::now() - s.openedAt).count(),
                             std::memory_order_relaxed);
    }
    if (frames < room) {
      return;
    }
    bytes -= frames * 2;
  }
}

void OnWrite(pa_stream* /*p*/, std::size_t /*bytes*/, void* user) {
  Pump(*static_cast<Stream*>(user));
}

}  // namespace

struct PulseOutput::Impl {
  mutable std::mutex mutex;  // streams, their notification state and requests; the context state
  std::condition_variable serverDecided;
  std::vector<std::unique_ptr<Stream>> streams;
  bool quit = false;
  bool connectRequested = false;
  Server server = Server::Unknown;
  bool connecting = false;  // an attempt is under way (device thread sets, mutex)
  bool recordLeads = false;
  std::vector<double> leads;
  std::atomic<double> openToFirstWrite{kNaN};

  // Device thread only.
  pa_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  Clock::time_point connectStarted;
  // Streams given up on before the server answered their creation (a frozen server): a stream
  // cannot be deleted before the server has made it, so each waits, silent, until the server
  // answers and is disconnected then, or goes with the connection. Without this the server,
  // once it thaws, would keep a stream of ours that nothing ever plays or ends.
  std::vector<pa_stream*> unborn;
  std::thread thread;

  // Wakes the loop from any thread. (The main loop's own wakeup is lost when it comes while the
  // loop is between two polls.)
  int wakeFd = -1;
  pa_io_event* wakeEvent = nullptr;

  Impl() {
    SoundLog::RouteLibraryMessages();
    loop = pa_mainloop_new();
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (loop != nullptr && wakeFd >= 0) {
      const pa_mainloop_api* api = pa_mainloop_get_api(loop);
      wakeEvent =
          api->io_new(pa_mainloop_get_api(loop), wakeFd, PA_IO_EVENT_INPUT, &Impl::OnWake, this);
    }
    thread = std::thread([this] { Run(); });
  }

  static void OnWake(pa_mainloop_api* /*api*/, pa_io_event* /*event*/, int fd,
                     pa_io_event_flags_t /*flags*/, void* /*user*/) {
    std::uint64_t count = 0;
    while (::read(fd, &count, sizeof count) > 0) {
    }
  }

  ~Impl() {
    {
      std::lock_guard lock(mutex);
      quit = true;
    }
    Wake();
    thread.join();
    if (wakeEvent != nullptr) {
      pa_mainloop_get_api(loop)->io_free(wakeEvent);
    }
    pa_mainloop_free(loop);
    if (wakeFd >= 0) {
      ::close(wakeFd);
    }
  }

  void Wake() const {
    const std::uint64_t one = 1;
    if (wakeFd >= 0 && ::write(wakeFd, &one, sizeof one) < 0) {
      // The counter is full: the loop is woken already.
    }
  }

  Stream* Find(HWAVEOUT hwo) const {
    if (hwo == nullptr) {
      return nullptr;
    }
    for (const auto& s : streams) {
      if (s->live && s->handle == hwo) {
        return s.get();
      }
    }
    return nullptr;
  }

  Stream* Live() const {
    for (const auto& s : streams) {
      if (s->live) {
        return s.get();
      }
    }
    return nullptr;
  }

  // Keeps the write callback off the ring until ReleaseCallback. The callback announces itself
  // before it looks at holdOff, and holdOff is set before inCallback is looked at (both
  // sequentially consistent), so once this returns no callback is inside the ring and every later
  // one sees holdOff. The wait lasts at most the rest of one callback's copying, microseconds.
  static void HoldOffCallback(Stream& s) {
    s.holdOff.store(true, std::memory_order_seq_cst);
    while (s.inCallback.load(std::memory_order_seq_cst)) {
      std::this_thread::yield();
    }
  }
  static void ReleaseCallback(Stream& s) { s.holdOff.store(false, std::memory_order_seq_cst); }

  // Returns every entry not yet notified, in order, and arranges for what the server has of them
  // to be silenced. Mutex held.
  void ReturnOutstanding(Stream& s) {
    HoldOffCallback(s);
    const std::uint64_t written = s.written.load(std::memory_order_relaxed);
    bool cut = false;
    for (; s.notified < written; ++s.notified) {
      Entry& e = s.ring[s.notified % kRingSlots];
      if (!cut && e.start >= 0) {
        cut = true;
        s.cutFrom = e.start;
        s.lastAudibleEnd = std::min(s.lastAudibleEnd, e.audibleBefore);
        s.cutPending.store(true, std::memory_order_release);
      }
      if (recordLeads) {
        leads.push_back(kNaN);
      }
      ws::FinishHeader(s.window, s.handle, e.header);
    }
    s.position = 0;
    s.consumed.store(written, std::memory_order_relaxed);
    ReleaseCallback(s);
  }

  // ---- Device thread ----

  void Run() {
    pthread_setname_np(pthread_self(), PulseOutput::kThreadName);
    for (;;) {
      int timeoutMs = -1;
      {
        std::unique_lock lock(mutex);
        if (quit) {
          break;
        }
        ServiceContext(lock);
        ServiceUnborn();
        for (auto& s : streams) {
          timeoutMs = Earliest(timeoutMs, Service(*s));
        }
        std::erase_if(streams, [](const auto& s) { return s == nullptr || s->handle == nullptr; });
        if (connecting) {
          timeoutMs = Earliest(timeoutMs, 100);
        }
      }
      if (pa_mainloop_prepare(loop, timeoutMs < 0 ? -1 : timeoutMs * 1000) < 0 ||
          pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0) {
        break;
      }
    }
    std::lock_guard lock(mutex);
    for (auto& s : streams) {
      DropStream(*s);
    }
    streams.clear();
    DropContext();
  }

  static int Earliest(int a, int b) {
    if (a < 0) {
      return b;
    }
    return b < 0 ? a : std::min(a, b);
  }

  // Connects when asked and nothing is connected; gives up on an attempt the server does not
  // answer in time. Mutex held (released around nothing: the client library calls here do not
  // block).
  void ServiceContext(std::unique_lock<std::mutex>& /*lock*/) {
    const bool wanted = connectRequested || Live() != nullptr;
    connectRequested = false;
    if (context != nullptr) {
      const pa_context_state_t state = pa_context_get_state(context);
      if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        const int error = pa_context_errno(context);
        SoundLog::Write("PulseAudio: connection ended: %s", pa_strerror(error));
        Decide(error == PA_ERR_CONNECTIONREFUSED || error == PA_ERR_INVALIDSERVER
                   ? Server::Unreachable
                   : Server::Reachable);
        DropContext();
        FailAll();
      } else if (state != PA_CONTEXT_READY && Clock::now() - connectStarted > kOpenDeadline) {
        SoundLog::Write("PulseAudio: the server did not answer within %lld ms",
                        static_cast<long long>(kOpenDeadline.count()));
        Decide(Server::Reachable);  // something listens, but is frozen
        DropContext();
        FailAll();
      }
    }
    if (context == nullptr && wanted) {
      Connect();
    }
  }

  void Connect() {
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Vardoke2");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "vardoke2");
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
    context = pa_context_new_with_proplist(pa_mainloop_get_api(loop), "Vardoke2", props);
    pa_proplist_free(props);
    if (context == nullptr) {
      Decide(Server::Unreachable);
      FailAll();
      return;
    }
    pa_context_set_state_callback(context, &Impl::OnContextState, this);
    connectStarted = Clock::now();
    connecting = true;
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      const int error = pa_context_errno(context);
      SoundLog::Write("PulseAudio: cannot connect: %s", pa_strerror(error));
      Decide(Server::Unreachable);
      DropContext();
      FailAll();
    }
  }

  // The state callback only wakes the loop, which looks at the state itself (with the mutex).
  static void OnContextState(pa_context* /*c*/, void* user) { static_cast<Impl*>(user)->Wake(); }
  static void OnStreamState(pa_stream* /*p*/, void* user) { static_cast<Impl*>(user)->Wake(); }

  void Decide(Server verdict) {
    connecting = false;
    if (server != Server::Reachable) {
      server = verdict;
    }
    serverDecided.notify_all();
  }

  void DropContext() {
    connecting = false;
    if (context != nullptr) {
      pa_context_set_state_callback(context, nullptr, nullptr);
      pa_context_disconnect(context);  // ends every stream on it, the unborn ones included
      pa_context_unref(context);
      context = nullptr;
    }
    for (pa_stream* p : unborn) {
      ReleaseUnborn(p);
    }
    unborn.clear();
  }

  void DropStream(Stream& s) {
    if (s.pa == nullptr) {
      return;
    }
    pa_stream_set_write_callback(s.pa, nullptr, nullptr);
    if (pa_stream_get_state(s.pa) == PA_STREAM_CREATING) {
      pa_stream_set_state_callback(s.pa, &Impl::OnStreamState, this);
      unborn.push_back(s.pa);
    } else {
      pa_stream_set_state_callback(s.pa, nullptr, nullptr);
      pa_stream_disconnect(s.pa);
      pa_stream_unref(s.pa);
    }
    s.pa = nullptr;
  }

  // Disconnects the unborn streams the server has made meanwhile and lets go of those that have
  // ended. Mutex held.
  void ServiceUnborn() {
    bool givenUp = false;
    std::erase_if(unborn, [&givenUp](pa_stream* p) {
      const pa_stream_state_t state = pa_stream_get_state(p);
      if (state == PA_STREAM_CREATING) {
        return false;
      }
      // Failed while its connection stands (unborn streams go with their connection): the
      // client library has stopped waiting for the server's answer (after half a minute), but a
      // frozen server makes the stream all the same once it thaws, and then nothing but the end
      // of the connection could ever end it.
      givenUp = givenUp || state == PA_STREAM_FAILED;
      ReleaseUnborn(p);
      return true;
    });
    if (givenUp && context != nullptr) {
      SoundLog::Write("PulseAudio: a stream was never made; the connection goes with it");
      DropContext();
      FailAll();
    }
  }

  static void ReleaseUnborn(pa_stream* p) {
    pa_stream_set_state_callback(p, nullptr, nullptr);
    if (pa_stream_get_state(p) == PA_STREAM_READY) {
      pa_stream_disconnect(p);
    }
    pa_stream_unref(p);
  }

  void FailAll() {
    for (auto& s : streams) {
      Fail(*s);
    }
  }

  // The handle fails: its buffers come back, its stream goes. Mutex held.
  void Fail(Stream& s) {
    if (s.phase == Phase::Failed) {
      return;
    }
    SoundLog::Write("PulseAudio: the sound stream failed");
    s.phase = Phase::Failed;
    ReturnOutstanding(s);
    DropStream(s);
  }

  // One stream's turn in the loop; returns how long the loop may sleep for it [ms] (-1: no
  // limit). Mutex held. A stream that is done is marked by a null handle and removed.
  int Service(Stream& s) {
    const Clock::time_point now = Clock::now();
    if (s.phase == Phase::Connecting) {
      if (context != nullptr && pa_context_get_state(context) == PA_CONTEXT_READY &&
          s.pa == nullptr) {
        Decide(Server::Reachable);
        CreateStream(s);
      }
      if (s.pa != nullptr) {
        const pa_stream_state_t state = pa_stream_get_state(s.pa);
        if (state == PA_STREAM_READY) {
          s.phase = Phase::Playing;
          s.heardMovedAt = now;
          s.takenMovedAt = now;
        } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
          Fail(s);
        }
      }
      if (s.phase == Phase::Connecting && now - s.openedAt > kOpenDeadline) {
        SoundLog::Write("PulseAudio: no stream within %lld ms",
                        static_cast<long long>(kOpenDeadline.count()));
        Fail(s);
      }
    }
    if (s.phase == Phase::Playing) {
      const pa_stream_state_t state = pa_stream_get_state(s.pa);
      if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        Fail(s);
      }
    }
    if (s.phase == Phase::Failed) {
      if (s.closeRequested) {
        ws::Post(s.window, MM_WOM_CLOSE, s.handle);
        s.handle = nullptr;
      }
      return -1;
    }
    if (s.phase == Phase::Connecting) {
      if (s.closeRequested) {  // closed before it ever played: nothing to play out
        DropStream(s);
        ws::Post(s.window, MM_WOM_CLOSE, s.handle);
        s.handle = nullptr;
        return -1;
      }
      return 50;
    }

    Pump(s);
    ReadClock(s, now);
    int sleepMs = -1;
    // Done notifications that are due.
    const std::uint64_t consumed = s.consumed.load(std::memory_order_acquire);
    for (; s.notified < consumed; ++s.notified) {
      const Entry& e = s.ring[s.notified % kRingSlots];
      if (s.heard < 0 || e.end - kDoneLeadFrames > s.heard) {
        const std::int64_t wait = s.heard < 0 ? 40 : e.end - kDoneLeadFrames - s.heard;
        sleepMs = static_cast<int>(std::max<std::int64_t>(1, wait * 1000 / kRate));
        break;
      }
      const double lead = static_cast<double>(e.end - s.heard) / kRate;
      s.lastLead.store(lead, std::memory_order_relaxed);
      // The stream's clock is the frame being heard at `now`, as the server's timing says.
      s.ring[s.notified % kRingSlots].heardAt =
          std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() +
          (e.end - s.heard) * 1000000000 / kRate;
      if (recordLeads) {
        leads.push_back(lead);
      }
      ws::FinishHeader(s.window, s.handle, e.header);
    }
    const std::uint64_t written = s.written.load(std::memory_order_relaxed);
    const bool waiting = s.notified < written;
    // A server that stops answering neither moves its clock (which the client library may go on
    // interpolating) nor takes what is queued.
    if (s.writtenFrames != s.takenSeen || consumed == written) {
      s.takenSeen = s.writtenFrames;
      s.takenMovedAt = now;
    }
    if (waiting &&
        (now - s.heardMovedAt > kStallDeadline || now - s.takenMovedAt > kStallDeadline)) {
      SoundLog::Write("PulseAudio: the stream stood still for %lld ms",
                      static_cast<long long>(kStallDeadline.count()));
      Fail(s);
      return Service(s);
    }
    if (waiting) {
      sleepMs = Earliest(sleepMs, 250);  // to watch for a stall
    }
    if (s.closeRequested) {
      // The clock stops at the end of what was written, which may end in sound.
      const std::int64_t until = std::min(s.lastAudibleEnd + kPlayOutMarginFrames, s.writtenFrames);
      const bool heardOut = s.lastAudibleEnd == 0 || s.heard >= until;
      if (heardOut || now - s.closedAt > kLongestPlayOut) {
        DropStream(s);
        ws::Post(s.window, MM_WOM_CLOSE, s.handle);
        s.handle = nullptr;
        return -1;
      }
      const std::int64_t left =
          s.heard < 0 ? 80 : s.lastAudibleEnd + kPlayOutMarginFrames - s.heard;
      sleepMs = Earliest(sleepMs, static_cast<int>(std::max<std::int64_t>(1, left * 1000 / kRate)));
    }
    return sleepMs;
  }

  static void ReadClock(Stream& s, Clock::time_point now) {
    pa_usec_t usec = 0;
    if (s.pa == nullptr || pa_stream_get_time(s.pa, &usec) < 0) {
      return;
    }
    const auto frames = static_cast<std::int64_t>(usec * kRate / 1000000u);
    if (frames != s.heard) {
      s.heard = frames;
      s.heardMovedAt = now;
    }
  }

  void CreateStream(Stream& s) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
    s.pa = pa_stream_new(context, "Morse", &spec, nullptr);
    if (s.pa == nullptr) {
      Fail(s);
      return;
    }
    pa_stream_set_state_callback(s.pa, &Impl::OnStreamState, this);
    pa_stream_set_write_callback(s.pa, &OnWrite, &s);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = kTargetBytes;
    attr.prebuf = kStartBytes;
    attr.minreq = kRequestBytes;
    attr.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(s.pa, nullptr, &attr, flags, nullptr, nullptr) < 0) {
      SoundLog::Write("PulseAudio: cannot create the stream: %s",
                      pa_strerror(pa_context_errno(context)));
      Fail(s);
    }
  }
};

PulseOutput::PulseOutput() : impl_(std::make_unique<Impl>()) {}

PulseOutput::~PulseOutput() = default;

void PulseOutput::Prepare() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->connectRequested = true;
  }
  impl_->Wake();
}

PulseOutput::Server PulseOutput::ServerState() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->server;
}

PulseOutput::Server PulseOutput::WaitForServer(std::chrono::milliseconds timeout) {
  Prepare();
  std::unique_lock lock(impl_->mutex);
  impl_->serverDecided.wait_for(lock, timeout, [this] {
    return impl_->server == Server::Reachable ||
           (impl_->server == Server::Unreachable && !impl_->connecting && !impl_->connectRequested);
  });
  return impl_->server;
}

MMRESULT PulseOutput::Open(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx,
                           DWORD_PTR dwCallback, DWORD_PTR /*dwInstance*/, DWORD fdwOpen) {
  HWND window = nullptr;
  if (MMRESULT r = ws::CheckOpen(phwo, uDeviceID, pwfx, dwCallback, fdwOpen, &window)) {
    return r;
  }
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->Live() != nullptr) {
      return MMSYSERR_ALLOCATED;
    }
    auto s = std::make_unique<Stream>();
    s->window = window;
    s->handle = ws::NewHandle();
    s->openedAt = Clock::now();
    s->firstWriteOut = &impl_->openToFirstWrite;
    *phwo = s->handle;
    ws::Post(window, MM_WOM_OPEN, s->handle);
    impl_->streams.push_back(std::move(s));
  }
  impl_->Wake();
  return MMSYSERR_NOERROR;
}

MMRESULT PulseOutput::PrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  std::lock_guard lock(impl_->mutex);
  const Stream* s = impl_->Find(hwo);
  return ws::Prepare(s != nullptr, pwh, cbwh, Failure(s));
}

MMRESULT PulseOutput::Write(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  std::unique_lock lock(impl_->mutex);
  Stream* s = impl_->Find(hwo);
  if (MMRESULT r = ws::CheckWrite(s != nullptr, pwh, cbwh, Failure(s))) {
    return r;
  }
  if (MMRESULT r = ws::QueueInRing(*s, pwh, [](Entry& e) { e.start = e.end = e.heardAt = -1; })) {
    return r;
  }
  lock.unlock();
  // A buffer of no samples is done as soon as it is reached; the loop must look.
  impl_->Wake();
  return MMSYSERR_NOERROR;
}

MMRESULT PulseOutput::Reset(HWAVEOUT hwo) {
  {
    std::lock_guard lock(impl_->mutex);
    Stream* s = impl_->Find(hwo);
    if (s == nullptr) {
      return MMSYSERR_INVALHANDLE;
    }
    impl_->ReturnOutstanding(*s);
  }
  impl_->Wake();
  return MMSYSERR_NOERROR;
}

MMRESULT PulseOutput::UnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  std::lock_guard lock(impl_->mutex);
  return ws::Unprepare(impl_->Find(hwo) != nullptr, pwh, cbwh);
}

MMRESULT PulseOutput::Close(HWAVEOUT hwo) {
  {
    std::lock_guard lock(impl_->mutex);
    Stream* s = impl_->Find(hwo);
    if (MMRESULT r = ws::CheckClose(s)) {
      return r;
    }
    s->live = false;  // the handle is dead from here on
    s->closeRequested = true;
    s->closedAt = Clock::now();
  }
  impl_->Wake();
  return MMSYSERR_NOERROR;
}

MMRESULT PulseOutput::GetLatency(HWAVEOUT hwo, DWORD* milliseconds) {
  std::lock_guard lock(impl_->mutex);
  const Stream* s = impl_->Find(hwo);
  return ws::ReportLatency(s != nullptr, milliseconds, [s] {
    const double lead = s->lastLead.load(std::memory_order_relaxed);
    return lead > 0 ? lead : std::chrono::duration<double>(kDoneLead).count();
  });
}

MMRESULT PulseOutput::GetHeardTime(HWAVEOUT hwo, const WAVEHDR* pwh, std::int64_t* monotonicNs) {
  std::lock_guard lock(impl_->mutex);
  const Stream* s = impl_->Find(hwo);
  if (s == nullptr) {
    return MMSYSERR_INVALHANDLE;
  }
  // The latest notified entry of the header; an entry is kept until its slot is written again.
  const std::uint64_t oldest = s->notified > kRingSlots ? s->notified - kRingSlots : 0;
  for (std::uint64_t i = s->notified; i-- > oldest;) {
    const Entry& e = s->ring[i % kRingSlots];
    if (e.header == pwh) {
      if (monotonicNs == nullptr || e.heardAt < 0) {
        return MMSYSERR_INVALPARAM;
      }
      *monotonicNs = e.heardAt;
      return MMSYSERR_NOERROR;
    }
  }
  return MMSYSERR_INVALPARAM;
}

bool PulseOutput::Owns(HWAVEOUT hwo) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->Find(hwo) != nullptr;
}

void PulseOutput::RecordDoneLeads(bool on) {
  std::lock_guard lock(impl_->mutex);
  impl_->recordLeads = on;
}

std::vector<double> PulseOutput::TakeDoneLeads() {
  std::lock_guard lock(impl_->mutex);
  return std::exchange(impl_->leads, {});
}

double PulseOutput::LastOpenToFirstWrite() const {
  return impl_->openToFirstWrite.load(std::memory_order_relaxed);
}

PulseOutput& PulseOutputDevice() {
  static PulseOutput device;
  return device;
}

}  // namespace vardoke::platform
