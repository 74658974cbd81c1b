#pragma once
// The playback engine: sends a test through the wave output device, buffer by buffer as
// render::TestSound yields them (one character each, and the parts of spoken answers), with two
// buffers queued, and echoes the text sent each time a space has finished sounding.
// It runs entirely on the window's thread. The window pushes it what it needs (the timing its
// track bars stand for, the text of each test) and hands it every notification the device posts
// through OnWaveMessage.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/GlobalMemory.h"
#include "platform/WaveOut.h"
#include "playback/PlaybackView.h"
#include "playback/TestState.h"
#include "render/TestSound.h"
#include "render/ToneSynthesizer.h"

namespace vardoke::playback {

// Spoken answers (see render/TestSound.h, whose sequence the engine plays).
using render::AnswerSource;
using render::GroupClosedAt;

class PlaybackEngine {
 public:
  PlaybackEngine(PlaybackView& view, render::ToneSynthesizer& synth);
  ~PlaybackEngine();
  PlaybackEngine(const PlaybackEngine&) = delete;
  PlaybackEngine& operator=(const PlaybackEngine&) = delete;

  // Window creation: the two headers and two sample buffers, each locked; the device handle
  // none. False when a block cannot be had: nothing is then held, the view's ShowMessage has
  // said so, and every Start says so again instead of playing. Call it once the view can show
  // a message box (from the window's constructor body or later).
  bool AcquireResources();
  // Window creation, after the sine table is built: stop requested and playing cleared.
  void ClearFlags();
  // Window destruction: stop requested, then the four blocks unlocked and freed. A device still
  // open with no close under way is reset and closed first, so that it never plays freed memory.
  // Safe to call more than once; the destructor calls it.
  void ReleaseResources();

  // The timing of every character written from now on, a run in progress included.
  void SetTiming(const render::MorseTiming& timing);
  // Spoken answers from the next group on; an empty source turns them off, and then every
  // buffer is as without them. With them, after the buffer of each space that closes a group
  // come buffers of the answer, played as part of the test: never over the Morse, paused and
  // continued with it, and neither counted nor echoed.
  void SetSpokenAnswers(AnswerSource source);
  // What the test is heard through from the next buffer on (render/SoundStage.h); both null,
  // the default: the clean sound. The host keeps the band of the test for as long as the test
  // lasts and sets it before the Start that begins the test.
  void SetSoundChannel(render::SoundChannel channel);
  // Start, before the window builds the text: false, and the view has said why, when no test
  // can be played.
  bool ReadyToStart();
  // Start with the text the window built (Windows-1251) and its 1-based first position: the
  // echo is cleared, and a text that is not empty starts playing.
  void Start(std::string testText, std::int32_t textPos);
  // Pause while a run is in progress (the sounding buffer finishes, the one behind it is cut);
  // otherwise Continue: the cut buffer is sent again from its start.
  void PauseOrContinue();
  // Before the window closes: stops a run in progress and waits until the device has closed.
  void StopForClose();

  // A notification the device posted to the view's MessageHandle: MM_WOM_OPEN, MM_WOM_DONE (param:
  // the header) or MM_WOM_CLOSE; others are ignored.
  void OnWaveMessage(platform::UINT message, platform::LPARAM param);

  // Longest time the close query waits for the device's closed notification; a device that
  // gives none by then is taken as closed (3 s unless set).
  void SetCloseWait(std::chrono::milliseconds limit) { closeWait_ = limit; }

  // Read-only views for the host and tests.
  const TestState& Test() const { return state_; }
  bool Playing() const { return playing; }
  bool StopRequested() const { return stop_requested; }
  std::int32_t DoneCount() const { return done_count; }
  platform::HWAVEOUT DeviceHandle() const { return h_wave_out; }
  bool ResourcesHeld() const { return h_buffer1 != nullptr; }
  const platform::WAVEHDR* WaveHeader1() const { return p_wave_hdr1; }
  const platform::WAVEHDR* WaveHeader2() const { return p_wave_hdr2; }

 private:
  // Where a buffer written to the device begins and ends in the sound. A buffer that takes the
  // sound past a character is that character's, counted and echoed when done; one that does not
  // is a part of a spoken answer.
  struct Written {
    render::SoundPosition from;
    render::SoundPosition to;
    bool Character() const { return to.characters > from.characters; }
  };

  void MMWomOpen();
  void MMWomDone(platform::LPARAM header);
  void MMWomClose();

  void OpenWaveDevice();
  bool QueueNextBuffer(platform::WAVEHDR* header);
  void ShowSentThrough(std::size_t characters);
  Written& WrittenIn(const platform::WAVEHDR* header);
  void StopAndWait();
  void ResetAndClose();
  void DeviceCallFailed(const char* what, platform::MMRESULT result);
  void StreamFailed(platform::WAVEHDR* header, platform::MMRESULT result);
  void FinishRun();
  bool LockHeader(platform::HGLOBAL handle, platform::WAVEHDR*& header, const char* error);
  bool LockHeadersForRun();
  void OfferRetry();
  void Echo(std::int32_t n);

  PlaybackView& view_;
  TestState state_;

  platform::WAVEHDR* p_wave_hdr1 = nullptr;
  platform::WAVEHDR* p_wave_hdr2 = nullptr;
  std::int16_t* p_buffer1 = nullptr;
  std::int16_t* p_buffer2 = nullptr;
  platform::HGLOBAL h_wave_hdr1 = nullptr;
  platform::HGLOBAL h_wave_hdr2 = nullptr;
  platform::HGLOBAL h_buffer1 = nullptr;
  platform::HGLOBAL h_buffer2 = nullptr;
  std::uint32_t buffer_size = 0;
  std::int32_t done_count = 0;
  platform::HWAVEOUT h_wave_out = nullptr;
  platform::WAVEFORMATEX wave_format{};
  bool playing = false;
  bool stop_requested = false;
  bool device_closed = false;
  // The reset and close of the current run have been asked for; the handle must not be used
  // again, and the done notifications still to come only count and echo. Cleared at each open.
  bool closeRequested_ = false;
  // Bytes of EchoText that the text window already shows; the echo appends only what is new.
  std::size_t echoShown_ = 0;
  int echoDelay_ = 0;  // [ms] how long after its done notification a buffer is heard
  // What went wrong with the device during the current run, shown once the run has ended.
  std::string deviceError_;
  bool releasing_ = false;  // ReleaseResources is closing the device
  // The sound of the test; the engine writes the buffers it yields, in order.
  render::TestSound sound_;
  // Where in the sound the buffer each header holds begins and ends.
  Written written1_;
  Written written2_;
  // Where Continue goes on: the start of the last buffer written, which the reset may have cut.
  render::SoundPosition continueFrom_;
  // Done notifications of the current run; a device that fails before the first one has never
  // been heard, so the failure is reported as one of the open.
  std::int32_t runDones_ = 0;
  // Set when the device's stream failed under the run: the first buffer it gave back unplayed,
  // from whose start Continue resends.
  std::optional<Written> givenBack_;
  // A run is open: its closed notification is still to come.
  bool awaitingClose_ = false;
  std::chrono::milliseconds closeWait_{3000};
};

}  // namespace vardoke::playback
