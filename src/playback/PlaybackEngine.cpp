// The playback engine. A run goes like this:
//  1. OpenWaveDevice opens device 0 with a window callback; the device posts MM_WOM_OPEN.
//  2. MMWomOpen prepares both headers (once per run, at full capacity) and queues the first two
//     buffers of the test's sound (render::TestSound): each is rendered into its header's buffer
//     and written; a character's is appended to EchoText.
//  3. Each MM_WOM_DONE counts the finished buffer when it holds a character, echoes the text up
//     to it when that character is a space, then refills that buffer with the next one.
//  4. When a buffer finishes after the sound's last buffer was written, or after a stop was
//     asked for, the device is reset (which cuts the buffer queued behind), both headers are
//     unprepared while the handle is still valid, and the device is closed. The done
//     notifications still to come only count and echo.
//  5. MM_WOM_CLOSE locks the header blocks again and shows a finished or a stopped test
//     (FinishRun).
// Continue seeks the sound back to the start of the buffer the reset cut and opens again.
// A device call that fails during a run stops it (DeviceCallFailed): a buffer that was not
// written never comes back, so the run is closed from the buffers that do, or ended at once when
// even the close failed; the failure is shown once the run has ended.

#include "playback/PlaybackEngine.h"

#include <string_view>
#include <utility>

#include "playback/mmErrMsg.h"
#include "render/TestSound.h"

namespace vardoke::playback {

namespace {

using platform::kWaveHeaderBytes;

constexpr const char* kStatusStart = "Старт теста";
constexpr const char* kStatusContinue = "Продолжение теста";
constexpr const char* kStatusFinished = "Тест закончен";
constexpr const char* kStatusStopped = "Тест остановлен";
constexpr const char* kCaptionPause = "&Пауза";
constexpr const char* kCaptionContinue = "&Продолж.";
constexpr const char* kOpenErrorText = "Error opening waveform audio!\r\n";
constexpr const char* kPrepareErrorText = "Error preparing waveform audio buffer!\r\n";
constexpr const char* kWriteErrorText = "Error writing waveform audio!\r\n";
constexpr const char* kResetErrorText = "Error resetting waveform audio!\r\n";
constexpr const char* kCloseErrorText = "Error closing waveform audio!\r\n";
constexpr const char* kStoppedErrorText = "Waveform audio stopped!\r\n";
constexpr const char* kRelockError1 = "Failed to re-lock buffer p_wave_hdr1!";
constexpr const char* kRelockError2 = "Failed to re-lock buffer p_wave_hdr2!";
constexpr const char* kNoBuffersError =
    "Failed to allocate the wave buffers!\r\nThe test cannot be played.";

constexpr platform::UINT kBlockFlags =
    platform::GMEM_MOVEABLE | platform::GMEM_ZEROINIT | platform::GMEM_DDESHARE;

// Allocates a block and locks it; both stay null when either step fails.
template <typename T>
bool AllocateLocked(std::size_t bytes, platform::HGLOBAL& handle, T*& address) {
  handle = platform::GlobalAlloc(kBlockFlags, bytes);
  if (handle == nullptr) {
    return false;
  }
  address = static_cast<T*>(platform::GlobalLock(handle));
  if (address == nullptr) {
    platform::GlobalFree(handle);
    handle = nullptr;
    return false;
  }
  return true;
}

template <typename T>
void UnlockAndFree(platform::HGLOBAL& handle, T*& address) {
  if (handle != nullptr) {
    platform::GlobalUnlock(handle);
    platform::GlobalFree(handle);
  }
  handle = nullptr;
  address = nullptr;
}

void FillHeader(platform::WAVEHDR& header, std::int16_t* buffer, std::uint32_t bytes) {
  header.lpData = reinterpret_cast<char*>(buffer);
  header.dwBufferLength = bytes;
  header.dwBytesRecorded = 0;
  header.dwUser = 0;
  header.dwFlags = 0;
  header.dwLoops = 1;
  header.lpNext = nullptr;
  header.reserved = 0;
}

}  // namespace

PlaybackEngine::PlaybackEngine(PlaybackView& view, render::ToneSynthesizer& synth)
    : view_(view), sound_(synth, state_.Timing) {}

PlaybackEngine::~PlaybackEngine() {
  ReleaseResources();
}

bool PlaybackEngine::AcquireResources() {
  buffer_size = render::kPlaybackBufferBytes;
  h_wave_out = nullptr;
  if (AllocateLocked(kWaveHeaderBytes, h_wave_hdr1, p_wave_hdr1) &&
      AllocateLocked(kWaveHeaderBytes, h_wave_hdr2, p_wave_hdr2) &&
      AllocateLocked(buffer_size, h_buffer1, p_buffer1) &&
      AllocateLocked(buffer_size, h_buffer2, p_buffer2)) {
    return true;
  }
  ReleaseResources();
  view_.ShowMessage(kNoBuffersError);
  return false;
}

void PlaybackEngine::ClearFlags() {
  stop_requested = false;
  playing = false;
}

void PlaybackEngine::ReleaseResources() {
  stop_requested = true;
  if (h_wave_out != nullptr && !closeRequested_) {
    // The window is going: a failure here has no one left to tell.
    releasing_ = true;
    ResetAndClose();
    releasing_ = false;
    h_wave_out = nullptr;
    deviceError_.clear();
  }
  UnlockAndFree(h_wave_hdr1, p_wave_hdr1);
  UnlockAndFree(h_buffer1, p_buffer1);
  UnlockAndFree(h_wave_hdr2, p_wave_hdr2);
  UnlockAndFree(h_buffer2, p_buffer2);
}

void PlaybackEngine::SetTiming(const render::MorseTiming& timing) {
  state_.Timing = timing;
}

void PlaybackEngine::SetSpokenAnswers(AnswerSource source) {
  sound_.SetAnswers(std::move(source));
}

void PlaybackEngine::SetSoundChannel(render::SoundChannel channel) {
  sound_.SetChannel(channel);
}

bool PlaybackEngine::ReadyToStart() {
  if (!ResourcesHeld()) {
    view_.ShowMessage(kNoBuffersError);
    return false;
  }
  return true;
}

void PlaybackEngine::Start(std::string testText, std::int32_t textPos) {
  if (!ReadyToStart()) {
    return;
  }
  state_.TestText = std::move(testText);
  state_.TextPos = textPos;
  state_.EchoText.clear();
  echoShown_ = 0;
  sound_.SetText(state_.TestText);
  view_.ClearTextWindow();
  if (state_.TestText.empty()) {
    return;
  }
  if (textPos > 1) {
    sound_.Seek(render::SoundPosition{static_cast<std::size_t>(textPos - 1)});
  }
  continueFrom_ = sound_.Position();
  view_.SetStatusText(kStatusStart);
  view_.SetPauseCaption(kCaptionPause);
  view_.SetPauseEnabled(true);
  view_.SetStartEnabled(false);
  done_count = 0;
  OpenWaveDevice();
}

void PlaybackEngine::PauseOrContinue() {
  if (playing) {
    stop_requested = true;
    return;
  }
  if (state_.TextPos > static_cast<std::int32_t>(state_.TestText.size())) {
    return;
  }
  // Resend the buffer the reset cut, from its start. After a run that wrote nothing this is
  // where that run began, so the positions never move back twice.
  sound_.Seek(continueFrom_);
  ShowSentThrough(continueFrom_.characters);
  done_count = static_cast<std::int32_t>(continueFrom_.characters);
  view_.SetStatusText(kStatusContinue);
  view_.SetPauseCaption(kCaptionPause);
  view_.SetStartEnabled(false);
  OpenWaveDevice();
}

void PlaybackEngine::StopForClose() {
  StopAndWait();
}

void PlaybackEngine::OpenWaveDevice() {
  if (playing) {
    StopAndWait();
  }
  if (!LockHeadersForRun()) {
    OfferRetry();
    return;
  }
  wave_format.wFormatTag = platform::WAVE_FORMAT_PCM;
  wave_format.nChannels = 1;
  wave_format.nSamplesPerSec = 8000;
  wave_format.nAvgBytesPerSec = 16000;
  wave_format.nBlockAlign = 2;
  wave_format.wBitsPerSample = 16;
  wave_format.cbSize = 0;
  stop_requested = false;
  closeRequested_ = false;
  const platform::MMRESULT r = platform::waveOutOpen(
      &h_wave_out, 0, &wave_format, reinterpret_cast<platform::DWORD_PTR>(view_.MessageHandle()), 0,
      platform::CALLBACK_WINDOW);
  if (r == platform::MMSYSERR_NOERROR) {
    playing = true;
    device_closed = false;
    awaitingClose_ = true;
    runDones_ = 0;
    givenBack_.reset();
    return;
  }
  playing = false;
  h_wave_out = nullptr;
  OfferRetry();
  view_.ShowWarningDialog(std::string(kOpenErrorText) + MMErrorText(r));
}

void PlaybackEngine::OnWaveMessage(platform::UINT message, platform::LPARAM param) {
  switch (message) {
    case platform::MM_WOM_OPEN:
      MMWomOpen();
      break;
    case platform::MM_WOM_DONE:
      MMWomDone(param);
      break;
    case platform::MM_WOM_CLOSE:
      MMWomClose();
      break;
    default:
      break;
  }
}

// A run that could not begin leaves the controls as a stopped test leaves them: Continue (the
// Pause button) retries the same position, and Start is free to begin a new test, so a device
// that never comes back does not lock the trainee in.
void PlaybackEngine::OfferRetry() {
  view_.SetPauseCaption(kCaptionContinue);
  view_.SetPauseEnabled(true);
  view_.SetStartEnabled(true);
}

// Locks a header block again after a run; false, and the view has said so, when it fails.
bool PlaybackEngine::LockHeader(platform::HGLOBAL handle, platform::WAVEHDR*& header,
                                const char* error) {
  header = static_cast<platform::WAVEHDR*>(platform::GlobalLock(handle));
  if (header == nullptr) {
    view_.ShowMessage(error);
    return false;
  }
  return true;
}

// A header whose second lock failed at the end of the last run gets one more try here; a run
// never starts without both headers.
bool PlaybackEngine::LockHeadersForRun() {
  return (p_wave_hdr1 != nullptr || LockHeader(h_wave_hdr1, p_wave_hdr1, kRelockError1)) &&
         (p_wave_hdr2 != nullptr || LockHeader(h_wave_hdr2, p_wave_hdr2, kRelockError2));
}

PlaybackEngine::Written& PlaybackEngine::WrittenIn(const platform::WAVEHDR* header) {
  return header == p_wave_hdr1 ? written1_ : written2_;
}

// EchoText and TextPos for a test sent up to and including `characters` characters.
void PlaybackEngine::ShowSentThrough(std::size_t characters) {
  std::string& echo = state_.EchoText;
  if (characters < echo.size()) {
    echo.resize(characters);
  } else {
    echo.append(state_.TestText, echo.size(), characters - echo.size());
  }
  state_.TextPos = static_cast<std::int32_t>(characters) + 1;
}

// Writes the next buffer of the sound into `header`; false when nothing was written.
bool PlaybackEngine::QueueNextBuffer(platform::WAVEHDR* header) {
  if (stop_requested || sound_.AtEnd()) {
    return false;
  }
  const render::SoundPosition from = sound_.Position();
  const std::int32_t samples = sound_.Next(reinterpret_cast<std::int16_t*>(header->lpData));
  header->dwBufferLength = static_cast<platform::DWORD>(samples) * sizeof(std::int16_t);
  const platform::MMRESULT r = platform::waveOutWrite(h_wave_out, header, kWaveHeaderBytes);
  if (r != platform::MMSYSERR_NOERROR) {
    // Not played: the sound goes on from this buffer.
    sound_.Seek(from);
    if (r == platform::MMSYSERR_NODRIVER) {
      StreamFailed(header, r);
    } else {
      DeviceCallFailed(kWriteErrorText, r);
    }
    return false;
  }
  WrittenIn(header) = Written{from, sound_.Position()};
  continueFrom_ = from;
  ShowSentThrough(sound_.Position().characters);
  return true;
}

void PlaybackEngine::StopAndWait() {
  if (!playing) {
    return;
  }
  stop_requested = true;
  device_closed = false;
  const auto giveUp = std::chrono::steady_clock::now() + closeWait_;
  while (!device_closed) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        giveUp - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      // The device has not closed in all this time and may never: close what can be closed and
      // end the run here, so that the window can close.
      if (h_wave_out != nullptr && !closeRequested_) {
        ResetAndClose();
      }
      if (!device_closed) {
        FinishRun();
      }
      return;
    }
    view_.WaitForMessages(static_cast<int>(left.count()));
  }
}

void PlaybackEngine::ResetAndClose() {
  closeRequested_ = true;
  platform::MMRESULT r = platform::waveOutReset(h_wave_out);
  if (r != platform::MMSYSERR_NOERROR) {
    DeviceCallFailed(kResetErrorText, r);
  }
  platform::waveOutUnprepareHeader(h_wave_out, p_wave_hdr1, kWaveHeaderBytes);
  platform::waveOutUnprepareHeader(h_wave_out, p_wave_hdr2, kWaveHeaderBytes);
  r = platform::waveOutClose(h_wave_out);
  if (r != platform::MMSYSERR_NOERROR) {
    DeviceCallFailed(kCloseErrorText, r);
    // No MM_WOM_CLOSE will come: the run ends here.
    h_wave_out = nullptr;
    if (!releasing_) {
      FinishRun();
    }
  }
}

// The device's stream failed under the run (the sound server went away or stopped answering): the
// device gives back every buffer unplayed and refuses more. The run stops like a pause, and
// Continue resends from the first character given back, once the device can be opened again.
void PlaybackEngine::StreamFailed(platform::WAVEHDR* header, platform::MMRESULT result) {
  if (!givenBack_ && runDones_ > 0) {
    // The device failed while giving this header's buffer back: the first not heard.
    givenBack_ = WrittenIn(header);
  }
  DeviceCallFailed(runDones_ <= 1 ? kOpenErrorText : kStoppedErrorText, result);
}

// Every device call that fails during a run comes here: the run stops, and the first failure is
// shown when it has ended.
void PlaybackEngine::DeviceCallFailed(const char* what, platform::MMRESULT result) {
  if (deviceError_.empty()) {
    deviceError_ = std::string(what) + MMErrorText(result);
  }
  stop_requested = true;
}

void PlaybackEngine::MMWomOpen() {
  bool wrote = false;
  FillHeader(*p_wave_hdr1, p_buffer1, buffer_size);
  FillHeader(*p_wave_hdr2, p_buffer2, buffer_size);
  for (platform::WAVEHDR* header : {p_wave_hdr1, p_wave_hdr2}) {
    const platform::MMRESULT r =
        platform::waveOutPrepareHeader(h_wave_out, header, kWaveHeaderBytes);
    if (r == platform::MMSYSERR_NODRIVER) {
      StreamFailed(header, r);
    } else if (r != platform::MMSYSERR_NOERROR) {
      DeviceCallFailed(kPrepareErrorText, r);
    }
    wrote = QueueNextBuffer(header) || wrote;
  }
  // A stop asked for before this notification was handled leaves nothing written, so no done
  // notification will ever act on it: close the device here.
  if (!wrote) {
    stop_requested = true;
    ResetAndClose();
  }
}

void PlaybackEngine::MMWomDone(platform::LPARAM header) {
  auto* const finished = reinterpret_cast<platform::WAVEHDR*>(header);
  ++runDones_;
  // A part of a spoken answer is neither counted nor echoed: the count stays the position of
  // the character whose buffer comes back next.
  if (WrittenIn(finished).Character()) {
    ++done_count;
    Echo(done_count);
  }
  if (closeRequested_) {
    return;
  }
  if (!stop_requested) {
    if (sound_.AtEnd()) {
      stop_requested = true;
      playing = false;
    } else {
      QueueNextBuffer(finished);
    }
  }
  if (stop_requested) {
    ResetAndClose();
  }
}

// Shows EchoText up to its n-th character when that character is a space. Only the bytes the
// window does not show yet are appended, so the cost does not grow with the test. A failing view
// is ignored: the run must go on refilling or stopping; the bytes it did not take are offered
// again with the next echo.
void PlaybackEngine::Echo(std::int32_t n) {
  if (n < 1 || static_cast<std::size_t>(n) > state_.EchoText.size() ||
      state_.EchoText[static_cast<std::size_t>(n - 1)] != ' ') {
    return;
  }
  const auto end = static_cast<std::size_t>(n);
  // The device reports a buffer done when it has taken its last sample, a little before that
  // sample is heard: the view holds the echo back by as much, so that a group is never shown
  // before it has sounded. The buffer the reset returned comes after the close; the last
  // figure stands for it.
  platform::DWORD latency = 0;
  if (h_wave_out != nullptr && !closeRequested_ &&
      platform::waveOutGetLatency(h_wave_out, &latency) == platform::MMSYSERR_NOERROR) {
    echoDelay_ = static_cast<int>(latency);
  }
  try {
    view_.SetEchoDelay(echoDelay_);
    if (end > echoShown_) {
      view_.EchoAppend(std::string_view(state_.EchoText).substr(echoShown_, end - echoShown_));
      echoShown_ = end;
    } else {
      view_.EchoPlaceCaret(n - 1);
    }
  } catch (...) {
  }
}

void PlaybackEngine::MMWomClose() {
  if (awaitingClose_) {  // not after a run the close query had to end without it
    FinishRun();
  }
}

// The end of every run: after its MM_WOM_CLOSE, or at once when the close failed.
void PlaybackEngine::FinishRun() {
  awaitingClose_ = false;
  if (givenBack_) {
    // What the failed stream gave back was not heard: the positions stand as if the first of
    // those buffers had been cut by the stop, so that Continue resends from it.
    continueFrom_ = givenBack_->from;
    ShowSentThrough(givenBack_->to.characters);
    done_count = static_cast<std::int32_t>(givenBack_->to.characters);
    givenBack_.reset();
  }
  LockHeader(h_wave_hdr1, p_wave_hdr1, kRelockError1);
  LockHeader(h_wave_hdr2, p_wave_hdr2, kRelockError2);
  h_wave_out = nullptr;
  if (state_.TextPos > static_cast<std::int32_t>(state_.TestText.size())) {
    view_.SetStatusText(kStatusFinished);
    view_.SetPauseEnabled(false);
  } else {
    view_.SetStatusText(kStatusStopped);
    view_.SetPauseCaption(kCaptionContinue);
  }
  playing = false;
  device_closed = true;
  view_.SetStartEnabled(true);
  if (!deviceError_.empty()) {
    view_.ShowWarningDialog(std::exchange(deviceError_, {}));
  }
}

}  // namespace vardoke::playback
