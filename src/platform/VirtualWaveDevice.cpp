#include "platform/VirtualWaveDevice.h"

#include <cstring>
#include <deque>
#include <map>

#include "platform/WaveDeviceSupport.h"

namespace vardoke::platform {

namespace ws = wave_support;

struct VirtualWaveDevice::State {
  struct Queued {
    WAVEHDR* header;
    std::uint64_t samples;  // length at the write
  };

  HWAVEOUT handle = nullptr;  // the open handle; null while closed
  HWND window = nullptr;
  std::deque<Queued> queue;
  std::uint64_t headPlayed = 0;  // samples of queue.front() already played
  std::uint64_t clock = 0;
  std::vector<Call> calls;
  std::vector<std::int16_t> played;
  WAVEFORMATEX format{};
  MMRESULT failNextOpen = MMSYSERR_NOERROR;
  std::map<std::string, MMRESULT> failNextCall;
  MMRESULT failure = MMSYSERR_NOERROR;  // the open handle's stream has failed with this
  bool withholdClose = false;
  DWORD latency = 0;        // [ms]
  std::int64_t origin = 0;  // [ns] of clock sample 0
  // The clock at the end of each header's last play to its end, until it is written again.
  std::map<const WAVEHDR*, std::uint64_t> heardAt;

  MMRESULT Record(const char* name, WAVEHDR* header, MMRESULT result) {
    calls.push_back(Call{name, header, header != nullptr ? header->dwBufferLength : 0, result});
    return result;
  }

  bool Live(HWAVEOUT hwo) const { return handle != nullptr && hwo == handle; }

  // What every call on a handle answers first: a handle that is not open, then a failure
  // injected for the call; MMSYSERR_NOERROR to go on.
  MMRESULT Refused(const char* name, HWAVEOUT hwo) {
    return Live(hwo) ? Injected(name) : MMSYSERR_INVALHANDLE;
  }

  // The failure injected for this call, taken: MMSYSERR_NOERROR when there is none.
  MMRESULT Injected(const char* name) {
    const auto it = failNextCall.find(name);
    if (it == failNextCall.end()) {
      return MMSYSERR_NOERROR;
    }
    const MMRESULT code = it->second;
    failNextCall.erase(it);
    return code;
  }

  void FinishHead() {
    const Queued done = queue.front();
    queue.pop_front();
    headPlayed = 0;
    const std::size_t first = played.size();
    played.resize(first + done.samples);
    if (done.samples > 0) {
      std::memcpy(played.data() + first, done.header->lpData, done.samples * 2);
    }
    heardAt[done.header] = clock;
    ws::FinishHeader(window, handle, done.header);
  }
};

VirtualWaveDevice::VirtualWaveDevice() : state_(new State) {}

VirtualWaveDevice::~VirtualWaveDevice() {
  delete state_;
}

MMRESULT VirtualWaveDevice::Open(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx,
                                 DWORD_PTR dwCallback, DWORD_PTR /*dwInstance*/, DWORD fdwOpen) {
  State& s = *state_;
  if (s.failNextOpen != MMSYSERR_NOERROR) {
    const MMRESULT code = s.failNextOpen;
    s.failNextOpen = MMSYSERR_NOERROR;
    if (phwo != nullptr) {
      *phwo = nullptr;
    }
    return s.Record("open", nullptr, code);
  }
  HWND window = nullptr;
  if (MMRESULT r = ws::CheckOpen(phwo, uDeviceID, pwfx, dwCallback, fdwOpen, &window)) {
    return s.Record("open", nullptr, r);
  }
  if (s.handle != nullptr) {
    return s.Record("open", nullptr, MMSYSERR_ALLOCATED);
  }
  s.handle = ws::NewHandle();
  s.window = window;
  s.format = *pwfx;
  s.queue.clear();
  s.headPlayed = 0;
  s.failure = MMSYSERR_NOERROR;
  s.heardAt.clear();
  *phwo = s.handle;
  ws::Post(window, MM_WOM_OPEN, s.handle);
  return s.Record("open", nullptr, MMSYSERR_NOERROR);
}

MMRESULT VirtualWaveDevice::PrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  State& s = *state_;
  if (const MMRESULT refused = s.Refused("prepare", hwo)) {
    return s.Record("prepare", pwh, refused);
  }
  return s.Record("prepare", pwh, ws::Prepare(true, pwh, cbwh, s.failure));
}

MMRESULT VirtualWaveDevice::Write(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  State& s = *state_;
  if (const MMRESULT refused = s.Refused("write", hwo)) {
    return s.Record("write", pwh, refused);
  }
  if (const MMRESULT r = ws::CheckWrite(true, pwh, cbwh, s.failure)) {
    return s.Record("write", pwh, r);
  }
  ws::MarkQueued(pwh);
  s.heardAt.erase(pwh);
  s.queue.push_back(State::Queued{pwh, pwh->dwBufferLength / 2u});
  return s.Record("write", pwh, MMSYSERR_NOERROR);
}

MMRESULT VirtualWaveDevice::Reset(HWAVEOUT hwo) {
  State& s = *state_;
  if (const MMRESULT refused = s.Refused("reset", hwo)) {
    return s.Record("reset", nullptr, refused);
  }
  // Cut buffers add nothing to what was played.
  for (const State::Queued& q : s.queue) {
    ws::FinishHeader(s.window, s.handle, q.header);
  }
  s.queue.clear();
  s.headPlayed = 0;
  return s.Record("reset", nullptr, MMSYSERR_NOERROR);
}

MMRESULT VirtualWaveDevice::UnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  State& s = *state_;
  if (const MMRESULT refused = s.Refused("unprepare", hwo)) {
    return s.Record("unprepare", pwh, refused);
  }
  return s.Record("unprepare", pwh, ws::Unprepare(true, pwh, cbwh));
}

MMRESULT VirtualWaveDevice::Close(HWAVEOUT hwo) {
  State& s = *state_;
  if (const MMRESULT refused = s.Refused("close", hwo)) {
    return s.Record("close", nullptr, refused);
  }
  if (!s.queue.empty()) {
    return s.Record("close", nullptr, WAVERR_STILLPLAYING);
  }
  if (!s.withholdClose) {
    ws::Post(s.window, MM_WOM_CLOSE, s.handle);
  }
  s.handle = nullptr;
  s.window = nullptr;
  return s.Record("close", nullptr, MMSYSERR_NOERROR);
}

MMRESULT VirtualWaveDevice::GetLatency(HWAVEOUT hwo, DWORD* milliseconds) {
  if (!state_->Live(hwo)) {
    return MMSYSERR_INVALHANDLE;
  }
  if (milliseconds == nullptr) {
    return MMSYSERR_INVALPARAM;
  }
  *milliseconds = state_->latency;
  return MMSYSERR_NOERROR;
}

MMRESULT VirtualWaveDevice::GetHeardTime(HWAVEOUT hwo, const WAVEHDR* pwh,
                                         std::int64_t* monotonicNs) {
  const State& s = *state_;
  if (!s.Live(hwo)) {
    return MMSYSERR_INVALHANDLE;
  }
  const auto found = s.heardAt.find(pwh);
  if (monotonicNs == nullptr || found == s.heardAt.end()) {
    return MMSYSERR_INVALPARAM;
  }
  *monotonicNs = s.origin + static_cast<std::int64_t>(found->second) * 125000;
  return MMSYSERR_NOERROR;
}

void VirtualWaveDevice::SetClockOrigin(std::int64_t monotonicNs) {
  state_->origin = monotonicNs;
}

void VirtualWaveDevice::SetLatency(DWORD milliseconds) {
  state_->latency = milliseconds;
}

void VirtualWaveDevice::FailNextOpen(MMRESULT code) {
  state_->failNextOpen = code;
}

void VirtualWaveDevice::FailNextCall(const std::string& name, MMRESULT code) {
  state_->failNextCall[name] = code;
}

void VirtualWaveDevice::FailStream(MMRESULT code) {
  State& s = *state_;
  if (s.handle == nullptr || s.failure != MMSYSERR_NOERROR) {
    return;
  }
  s.failure = code;
  for (const State::Queued& q : s.queue) {
    ws::FinishHeader(s.window, s.handle, q.header);
  }
  s.queue.clear();
  s.headPlayed = 0;
}

void VirtualWaveDevice::WithholdCloseNotification(bool withhold) {
  state_->withholdClose = withhold;
}

bool VirtualWaveDevice::CompleteNext() {
  State& s = *state_;
  if (s.queue.empty()) {
    return false;
  }
  s.clock += s.queue.front().samples - s.headPlayed;
  s.FinishHead();
  return true;
}

int VirtualWaveDevice::CompleteAll() {
  int finished = 0;
  while (CompleteNext()) {
    ++finished;
  }
  return finished;
}

int VirtualWaveDevice::AdvanceClock(std::uint64_t samples) {
  State& s = *state_;
  int finished = 0;
  for (;;) {
    if (s.queue.empty()) {
      s.clock += samples;
      return finished;
    }
    const std::uint64_t left = s.queue.front().samples - s.headPlayed;
    if (left > samples) {
      s.headPlayed += samples;
      s.clock += samples;
      return finished;
    }
    samples -= left;
    s.clock += left;
    s.FinishHead();
    ++finished;
  }
}

std::uint64_t VirtualWaveDevice::ClockSamples() const {
  return state_->clock;
}

bool VirtualWaveDevice::IsOpen() const {
  return state_->handle != nullptr;
}

std::size_t VirtualWaveDevice::Outstanding() const {
  return state_->queue.size();
}

const std::vector<VirtualWaveDevice::Call>& VirtualWaveDevice::Calls() const {
  return state_->calls;
}

std::vector<std::string> VirtualWaveDevice::CallNames() const {
  std::vector<std::string> names;
  names.reserve(state_->calls.size());
  for (const Call& call : state_->calls) {
    names.push_back(call.name);
  }
  return names;
}

void VirtualWaveDevice::ClearCalls() {
  state_->calls.clear();
}

const std::vector<std::int16_t>& VirtualWaveDevice::PlayedSamples() const {
  return state_->played;
}

const WAVEFORMATEX& VirtualWaveDevice::Format() const {
  return state_->format;
}

}  // namespace vardoke::platform
