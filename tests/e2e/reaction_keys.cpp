// The trainee's side of the instant-recognition timing test: it listens to what the trainer plays,
// presses each character's key a known time after the character was heard, and afterwards
// compares the trainer's reaction times with the ones it made.
//
//   reaction_keys press WPM CHARACTERS TRIALS SEED TRIALS.tsv
//       Records the private sound server's null sink monitor (cap.monitor) and sends keys to the
//       X server of DISPLAY through XTest, for TRIALS characters. Writes one line per trial.
//   reaction_keys compare TRIALS.tsv REPORTED.txt
//       REPORTED.txt: the trainer's answers, one "character|reaction_ms" line each, in order.
//       Prints the differences' median and 95th percentile; fails beyond 10 ms and 20 ms.
//
// How the truth is made, and its own error (the figures of a run of 200 on Xvfb):
//  1. The capture's clock. The recording stream's clock (pa_stream_get_time, interpolated, which
//     for a monitor the client library corrects by the sink's buffer) is the sink's play-out
//     position in the recording's own sample index at the moment it is read; each read callback
//     reads it and CLOCK_MONOTONIC at once, and the median of (monotonic - index x 125 us) over
//     the run maps every captured sample to CLOCK_MONOTONIC. Error: the readings' spread about
//     their median (printed: 0.02 ms at the median, 0.5 ms at the 95th percentile); and what the
//     null sink's own report of its latency gets wrong, which the trainer's playback clock shares.
//  2. The heard moment of a character: the sample after its last nonzero sample, found live: a
//     character is over once 1.8 dot units of silence follow a tone (gaps inside a character
//     are 1 unit). Error: the last samples of the tone's fall may round to 0 (< 0.5 ms).
//  3. The key: at heard + a delay drawn from 150..600 ms (in nanoseconds, so that the trainer's
//     whole milliseconds fall anywhere), XTestFakeKeyEvent, stamped with CLOCK_MONOTONIC just
//     before the request is flushed. The XSync round trip after it bounds when the server took
//     it (printed: 0.25 ms at the median, 0.9 ms at the 95th percentile). The server stamps the
//     event with its own milliseconds, which the trainer reads: their resolution is the
//     trainer's error, not the truth's.
//  4. Before the run, the X server's clock is read against CLOCK_MONOTONIC through 50 property
//     changes (each PropertyNotify's time against the middle of its round trip), printed so that
//     a server whose stamps are not CLOCK_MONOTONIC's milliseconds shows at once (Xvfb's are:
//     within -0.5..+0.5 ms, as milliseconds cut from that clock are).
// The truth's own error is thus about 1.5 ms at the worst, against tolerances of 10 and 20 ms.
// What this cannot tell: a null sink starts a stream that has run dry at once and buffers
// little, so a character is heard only about 3 ms later than its write plus its length would
// say (measured with the trainer timing from the write instead). A trainer that timed from the
// queue would pass here; on a sound card that difference is the card's buffer. The heard moment
// itself is held to the server's clock by the wave device's own tests.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <pulse/pulseaudio.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "render/CharacterRenderer.h"
#include "render/MorseTable.h"

namespace {

constexpr std::int64_t kNsPerSample = 125000;  // at 8000 Hz

std::int64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  if (v.empty()) {
    return 0;
  }
  const auto k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(k, v.size() - 1)];
}

struct Trial {
  char character = 0;
  std::int64_t heardSample = 0;  // the recording's index of the sample after the last tone
  std::int64_t sentNs = 0;       // CLOCK_MONOTONIC just before the press was flushed
  std::int64_t syncedNs = 0;     // after the round trip that followed it
};

struct Listener {
  std::int32_t dotSamples = 0;
  std::string characters;
  std::vector<std::int16_t> samples;
  std::vector<double> offsetsNs;  // monotonic - index x 125 us, one per reading
  std::size_t scanned = 0;
  std::int64_t lastTone = -1;
  std::vector<std::pair<std::int64_t, std::int64_t>> runs;  // of the character sounding now
  struct Heard {
    char character;  // '?' when the code is none of the drill's
    std::int64_t end;
    std::string code;
  };
  std::vector<Heard> finished;
  bool failed = false;

  // A silence shorter than 0.9 units lies inside one element: the tone's own zero samples, or
  // a stretch the trainer's stream ran dry for on a busy machine, after which the same tone goes
  // on. The gap between elements is 1 unit, the one after a character 3.
  void Scan() {
    const std::int64_t kInsideRun = dotSamples * 9 / 10;
    for (; scanned < samples.size(); ++scanned) {
      const auto i = static_cast<std::int64_t>(scanned);
      if (samples[scanned] != 0) {
        if (runs.empty() || i - lastTone > kInsideRun) {
          runs.emplace_back(i, i + 1);
        }
        runs.back().second = i + 1;
        lastTone = i;
      } else if (!runs.empty() && i - lastTone > dotSamples * 18 / 10) {
        std::string code;
        for (const auto& [from, to] : runs) {
          code += to - from < 2 * dotSamples ? '.' : '-';
        }
        char found = '?';
        for (const char c : characters) {
          if (vardoke::render::MorseCodeFor(static_cast<unsigned char>(c)) == code) {
            found = c;
          }
        }
        finished.push_back(Heard{found, lastTone + 1, code});
        runs.clear();
      }
    }
  }

  double OffsetNs() const { return Median(offsetsNs); }
};

void OnRead(pa_stream* s, std::size_t /*bytes*/, void* user) {
  auto& l = *static_cast<Listener*>(user);
  const void* data = nullptr;
  std::size_t n = 0;
  while (pa_stream_readable_size(s) > 0) {
    if (pa_stream_peek(s, &data, &n) < 0) {
      l.failed = true;
      return;
    }
    if (n == 0) {
      break;
    }
    const std::size_t count = n / 2;
    const std::size_t at = l.samples.size();
    l.samples.resize(at + count, 0);
    if (data != nullptr) {
      const auto* bytes = static_cast<const unsigned char*>(data);
      for (std::size_t k = 0; k < count; ++k) {
        l.samples[at + k] = static_cast<std::int16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
      }
    }
    pa_stream_drop(s);
  }
  pa_usec_t usec = 0;
  if (pa_stream_get_time(s, &usec) == 0 && usec > 0) {
    const std::int64_t now = MonotonicNs();
    l.offsetsNs.push_back(static_cast<double>(now) - static_cast<double>(usec) * 1000.0);
  }
  l.Scan();
}

// The X server's time [ms] against CLOCK_MONOTONIC: server ms - the middle of the round trip.
std::vector<double> ServerClockLead(Display* d) {
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, w, PropertyChangeMask);
  const Atom atom = XInternAtom(d, "VARDOKE_CLOCK_PROBE", False);
  std::vector<double> leads;
  for (int k = 0; k < 50; ++k) {
    const std::int64_t before = MonotonicNs();
    XChangeProperty(d, w, atom, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent e;
    do {
      XNextEvent(d, &e);
    } while (e.type != PropertyNotify);
    const std::int64_t after = MonotonicNs();
    const auto middleMs = static_cast<std::uint32_t>((before + after) / 2 / 1000000);
    const auto lead =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(e.xproperty.time) - middleMs);
    leads.push_back(static_cast<double>(lead) + 0.5 -
                    static_cast<double>((before + after) / 2 % 1000000) / 1e6);
  }
  XDestroyWindow(d, w);
  return leads;
}

int Press(char** argv) {
  Listener l;
  l.dotSamples = vardoke::render::DotSamplesAtSpeed(std::atoi(argv[2]));
  l.characters = argv[3];
  const int trials = std::atoi(argv[4]);
  std::mt19937_64 random(std::strtoull(argv[5], nullptr, 10));
  std::uniform_int_distribution<std::int64_t> delayNs(150'000'000, 600'000'000);
  const std::string out = argv[6];

  Display* display = XOpenDisplay(nullptr);
  int ev = 0, er = 0, major = 0, minor = 0;
  if (display == nullptr || !XTestQueryExtension(display, &ev, &er, &major, &minor)) {
    std::cerr << "reaction_keys: no X server with XTest\n";
    return 2;
  }
  const std::vector<double> leads = ServerClockLead(display);

  pa_mainloop* loop = pa_mainloop_new();
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "reaction_keys");
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
    std::cerr << "reaction_keys: no sound server\n";
    return 2;
  }
  while (pa_context_get_state(context) != PA_CONTEXT_READY) {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) ||
        pa_mainloop_iterate(loop, 1, nullptr) < 0) {
      std::cerr << "reaction_keys: the sound server refused the connection\n";
      return 2;
    }
  }
  const pa_sample_spec spec{PA_SAMPLE_S16LE, 8000, 1};
  pa_stream* stream = pa_stream_new(context, "reaction_keys", &spec, nullptr);
  pa_stream_set_read_callback(stream, &OnRead, &l);
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.fragsize = 80;  // 5 ms
  const auto flags = static_cast<pa_stream_flags_t>(
      PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
  if (pa_stream_connect_record(stream, "cap.monitor", &attr, flags) < 0) {
    std::cerr << "reaction_keys: cannot record cap.monitor\n";
    return 2;
  }
  // The trainer waits for this line before it is started.
  std::cout << "listening" << std::endl;

  std::vector<Trial> done;
  std::size_t handled = 0;
  std::int64_t pendingAt = -1;
  Trial pending;
  const std::int64_t deadline =
      MonotonicNs() + std::int64_t{trials} * 3'000'000'000 + 60'000'000'000;
  while (static_cast<int>(done.size()) < trials && !l.failed) {
    const std::int64_t now = MonotonicNs();
    if (now > deadline) {
      std::cerr << "reaction_keys: only " << done.size() << " characters heard in time\n";
      return 1;
    }
    int timeoutUs = 20000;
    if (pendingAt >= 0) {
      timeoutUs =
          static_cast<int>(std::clamp<std::int64_t>((pendingAt - now) / 1000 - 300, 0, 20000));
    }
    pa_mainloop_prepare(loop, timeoutUs);
    pa_mainloop_poll(loop);
    pa_mainloop_dispatch(loop);
    if (pendingAt >= 0 && MonotonicNs() >= pendingAt - 300000) {
      while (MonotonicNs() < pendingAt) {
      }
      const KeyCode key = XKeysymToKeycode(
          display,
          XStringToKeysym(std::string(1, static_cast<char>(std::tolower(
                                             static_cast<unsigned char>(pending.character))))
                              .c_str()));
      pending.sentNs = MonotonicNs();
      XTestFakeKeyEvent(display, key, True, CurrentTime);
      XFlush(display);
      XSync(display, False);
      pending.syncedNs = MonotonicNs();
      XTestFakeKeyEvent(display, key, False, CurrentTime);
      XSync(display, False);
      done.push_back(pending);
      pendingAt = -1;
    }
    if (pendingAt < 0 && handled < l.finished.size()) {
      const Listener::Heard& h = l.finished[handled++];
      const char c = h.character;
      const std::int64_t heard = h.end;
      if (c == '?') {
        std::cerr << "reaction_keys: after " << done.size() << " characters, '" << h.code
                  << "' (ending at sample " << h.end << ") is none of " << l.characters
                  << "; the capture is in " << out << ".raw\n";
        std::ofstream raw(out + ".raw", std::ios::binary);
        raw.write(reinterpret_cast<const char*>(l.samples.data()),
                  static_cast<std::streamsize>(l.samples.size() * 2));
        return 1;
      }
      pending = Trial{c, heard, 0, 0};
      const double heardNs = l.OffsetNs() + static_cast<double>(heard * kNsPerSample);
      pendingAt = static_cast<std::int64_t>(heardNs) + delayNs(random);
      pendingAt = std::max(pendingAt, MonotonicNs() + 1000000);
    }
  }
  // Let the last answer be taken before the recording ends.
  const std::int64_t until = MonotonicNs() + 300'000'000;
  while (MonotonicNs() < until) {
    pa_mainloop_iterate(loop, 0, nullptr);
    struct timespec pause {
      0, 1000000
    };
    nanosleep(&pause, nullptr);
  }

  const double offset = l.OffsetNs();
  std::vector<double> spread;
  for (double o : l.offsetsNs) {
    spread.push_back(std::abs(o - offset) / 1e6);
  }
  std::vector<double> sync;
  for (const Trial& t : done) {
    sync.push_back(static_cast<double>(t.syncedNs - t.sentNs) / 1e6);
  }
  std::ofstream file(out);
  for (const Trial& t : done) {
    const double truthMs = (static_cast<double>(t.sentNs) - offset -
                            static_cast<double>(t.heardSample * kNsPerSample)) /
                           1e6;
    file << t.character << '\t' << t.heardSample << '\t' << truthMs << '\t'
         << static_cast<double>(t.syncedNs - t.sentNs) / 1e6 << '\n';
  }
  std::printf(
      "X server clock - CLOCK_MONOTONIC [ms]: median %.2f, from %.2f to %.2f over %zu readings\n",
      Median(leads), *std::min_element(leads.begin(), leads.end()),
      *std::max_element(leads.begin(), leads.end()), leads.size());
  std::printf(
      "capture clock: %zu readings, deviation from their median: median %.3f ms, 95th %.3f ms\n",
      spread.size(), Median(spread), Percentile(spread, 0.95));
  std::printf("key press round trip: median %.3f ms, 95th %.3f ms, most %.3f ms\n", Median(sync),
              Percentile(sync, 0.95), *std::max_element(sync.begin(), sync.end()));
  pa_stream_disconnect(stream);
  pa_stream_unref(stream);
  pa_context_disconnect(context);
  pa_context_unref(context);
  pa_mainloop_free(loop);
  XCloseDisplay(display);
  return l.failed ? 1 : 0;
}

int Compare(char** argv) {
  std::ifstream trialsFile(argv[2]);
  std::ifstream reportedFile(argv[3]);
  std::vector<std::pair<char, double>> truth;
  std::string line;
  while (std::getline(trialsFile, line)) {
    std::istringstream in(line);
    char c = 0;
    std::int64_t heard = 0;
    double ms = 0;
    in >> c >> heard >> ms;
    truth.emplace_back(c, ms);
  }
  std::vector<std::pair<char, double>> reported;
  while (std::getline(reportedFile, line)) {
    const auto bar = line.find('|');
    if (bar == std::string::npos || bar == 0 || bar + 1 >= line.size()) {
      std::cerr << "reaction_keys: an answer without a reaction time: '" << line << "'\n";
      return 1;
    }
    reported.emplace_back(line[0], std::atof(line.c_str() + bar + 1));
  }
  if (truth.size() != reported.size() || truth.empty()) {
    std::cerr << "reaction_keys: " << truth.size() << " keys pressed, " << reported.size()
              << " answers stored\n";
    return 1;
  }
  std::vector<double> error;
  std::vector<double> signedError;
  for (std::size_t k = 0; k < truth.size(); ++k) {
    if (truth[k].first != reported[k].first) {
      std::cerr << "reaction_keys: answer " << k + 1 << " is for " << reported[k].first
                << ", the key pressed was " << truth[k].first << "\n";
      return 1;
    }
    signedError.push_back(reported[k].second - truth[k].second);
    error.push_back(std::abs(reported[k].second - truth[k].second));
  }
  const double median = Median(error);
  const double p95 = Percentile(error, 0.95);
  std::printf(
      "%zu answers: |reported - true| median %.2f ms, 95th %.2f ms, most %.2f ms; "
      "reported - true: median %+.2f ms, from %+.2f to %+.2f ms\n",
      error.size(), median, p95, *std::max_element(error.begin(), error.end()), Median(signedError),
      *std::min_element(signedError.begin(), signedError.end()),
      *std::max_element(signedError.begin(), signedError.end()));
  return median <= 10 && p95 <= 20 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "press" && argc == 7) {
    return Press(argv);
  }
  if (mode == "compare" && argc == 4) {
    return Compare(argv);
  }
  std::cerr << "usage: reaction_keys press WPM CHARACTERS TRIALS SEED TRIALS.tsv\n"
               "       reaction_keys compare TRIALS.tsv REPORTED.txt\n";
  return 2;
}
