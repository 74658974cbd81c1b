#include "playback/PlaybackEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/GlobalMemory.h"
#include "platform/VirtualWaveDevice.h"
#include "platform/WaveDevice.h"
#include "playback/FakePlaybackView.h"
#include "render/CharacterRenderer.h"
#include "render/TestSound.h"
#include "render/ToneSynthesizer.h"
#include "text/TestTextGenerator.h"

namespace vardoke::playback {
namespace {

using platform::VirtualWaveDevice;
using test_support::FakePlaybackView;
using Names = std::vector<std::string>;

constexpr const char* kStart = "Старт теста";
constexpr const char* kContinue = "Продолжение теста";
constexpr const char* kFinished = "Тест закончен";
constexpr const char* kStopped = "Тест остановлен";
constexpr const char* kPauseCaption = "&Пауза";
constexpr const char* kContinueCaption = "&Продолж.";

class PlaybackEngineTest : public ::testing::Test {
 public:
  PlaybackEngineTest() : view(device), engine(view, synth) { view.Attach(engine); }

  void SetUp() override {
    platform::SelectWaveDevice(&device);
    ASSERT_TRUE(synth.AcquireSineTable());
    synth.SetToneFrequency(800);
    synth.SetVolumeLevel(4);
    synth.BuildSineTable();
    ASSERT_TRUE(engine.AcquireResources());
    engine.ClearFlags();
    h1 = engine.WaveHeader1();
    h2 = engine.WaveHeader2();
  }

  void TearDown() override {
    engine.ReleaseResources();
    EXPECT_FALSE(device.IsOpen());
    platform::SelectWaveDevice(nullptr);
    platform::FailGlobalAllocAt(0);
    platform::FailGlobalLockAt(0);
  }

  // Start with the text the window built: a text that is not empty starts at its first
  // character, an empty one leaves the position where it was.
  static void StartWith(PlaybackEngine& e, const std::string& text) {
    if (e.ReadyToStart()) {
      e.Start(text, text.empty() ? e.Test().TextPos : 1);
    }
  }
  void Start(const std::string& text) {
    StartWith(engine, text);
    view.Pump();
  }
  // One buffer plays to its end and its notifications are handled.
  bool Step() {
    if (!device.CompleteNext()) {
      return false;
    }
    view.Pump();
    return true;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(Step());
    }
  }
  void RunOut() {
    while (Step()) {
    }
  }
  void Pause() {
    engine.PauseOrContinue();
    view.Pump();
  }
  // The window always closes after it: the engine has no say.
  void Close() { engine.StopForClose(); }

  // The device's calls, each header named h1 or h2.
  Names Calls() const {
    Names out;
    for (const auto& c : device.Calls()) {
      std::string name = c.name;
      if (c.header != nullptr) {
        name += c.header == h1 ? " h1" : c.header == h2 ? " h2" : " ?";
      }
      out.push_back(name);
    }
    return out;
  }
  // The calls of one run that writes `writes` buffers and ends with a reset: the opened
  // notification prepares and fills header 1, then header 2; the refills alternate.
  static Names RunCalls(std::size_t writes) {
    Names out = {"open", "prepare h1"};
    if (writes >= 1) {
      out.push_back("write h1");
    }
    out.push_back("prepare h2");
    for (std::size_t i = 1; i < writes; ++i) {
      out.push_back(i % 2 == 0 ? "write h1" : "write h2");
    }
    for (const char* tail : {"reset", "unprepare h1", "unprepare h2", "close"}) {
      out.push_back(tail);
    }
    return out;
  }

  std::vector<std::int16_t> Render(std::string_view text) {
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> scratch(render::kPlaybackBufferBytes / 2);
    for (const char c : text) {
      const auto bytes = render::RenderCharacter(synth, state.Timing, scratch.data(),
                                                 static_cast<unsigned char>(c));
      out.insert(out.end(), scratch.begin(), scratch.begin() + bytes / 2);
    }
    return out;
  }
  // Everything but the final space, which the reset at the end always cuts.
  std::vector<std::int16_t> RenderedTest() {
    return Render(std::string_view(state.TestText).substr(0, state.TestText.size() - 1));
  }

  void ExpectFinished() {
    EXPECT_EQ(view.status, kFinished);
    EXPECT_FALSE(view.pauseEnabled);
    EXPECT_TRUE(view.startEnabled);
    EXPECT_FALSE(engine.Playing());
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(engine.DeviceHandle(), nullptr);
    EXPECT_EQ(view.shown, state.TestText);
  }
  void ExpectPaused() {
    EXPECT_EQ(view.status, kStopped);
    EXPECT_EQ(view.pauseCaption, kContinueCaption);
    EXPECT_TRUE(view.pauseEnabled);
    EXPECT_TRUE(view.startEnabled);
    EXPECT_FALSE(engine.Playing());
    EXPECT_FALSE(device.IsOpen());
  }
  void ExpectAllCallsSucceeded() {
    for (const auto& c : device.Calls()) {
      EXPECT_EQ(c.result, 0u) << c.name;
    }
  }

  VirtualWaveDevice device;
  render::ToneSynthesizer synth;
  FakePlaybackView view;
  PlaybackEngine engine;
  const TestState& state = engine.Test();
  const platform::WAVEHDR* h1 = nullptr;
  const platform::WAVEHDR* h2 = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Whole tests without a pause.

struct WholeTestCase {
  const char* name;
  std::string text;
  Names echo;  // after the initial "clear"
};

class WholeTest : public PlaybackEngineTest, public ::testing::WithParamInterface<WholeTestCase> {};

TEST_P(WholeTest, PlaysEveryCharacterEchoesAtSpacesAndCutsTheFinalSpace) {
  const WholeTestCase& tc = GetParam();
  Start(tc.text);
  EXPECT_EQ(view.status, kStart);
  EXPECT_EQ(view.pauseCaption, kPauseCaption);
  EXPECT_TRUE(view.pauseEnabled);
  EXPECT_FALSE(view.startEnabled);
  RunOut();

  ExpectFinished();
  Names echo = {"clear"};
  echo.insert(echo.end(), tc.echo.begin(), tc.echo.end());
  EXPECT_EQ(view.echoLog, echo);
  EXPECT_EQ(Calls(), RunCalls(tc.text.size()));
  ExpectAllCallsSucceeded();
  EXPECT_EQ(engine.DoneCount(), static_cast<std::int32_t>(tc.text.size()));
  EXPECT_EQ(state.EchoText, tc.text);
  EXPECT_EQ(device.PlayedSamples(), RenderedTest());

  // Each write carries the length of its character; the prepares carry the full capacity.
  std::size_t next = 0;
  std::vector<std::int16_t> scratch(render::kPlaybackBufferBytes / 2);
  for (const auto& c : device.Calls()) {
    if (c.name == "prepare") {
      EXPECT_EQ(c.bufferLength, render::kPlaybackBufferBytes);
    } else if (c.name == "write") {
      const auto bytes = render::RenderCharacter(synth, state.Timing, scratch.data(),
                                                 static_cast<unsigned char>(tc.text[next++]));
      EXPECT_EQ(c.bufferLength, static_cast<platform::DWORD>(bytes));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WholeTest,
    ::testing::Values(
        // The first done finds everything written and stops; the reset returns the second space.
        WholeTestCase{"TwoSpaces", "  ", {"+ ", "+ "}},
        WholeTestCase{"LetterAndTwoSpaces", "E  ", {"+E ", "+ "}},
        WholeTestCase{"Groups", "PARIS 73TU  ", {"+PARIS ", "+73TU ", "+ "}},
        // Double spaces echo twice; CR LF and Windows-1251 bytes reach the window raw.
        WholeTestCase{"PreambleAndCyrillic",
                      "VVV  VVV  \r\n\xC0\xC1\xC2  ",
                      {"+VVV ", "+ ", "+VVV ", "+ ", "+\r\n\xC0\xC1\xC2 ", "+ "}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(PlaybackEngineTest, OpensWithTheAudioFormatAndFillsTheHeaders) {
  StartWith(engine, "EE  ");
  const platform::WAVEFORMATEX& f = device.Format();
  EXPECT_EQ(f.wFormatTag, platform::WAVE_FORMAT_PCM);
  EXPECT_EQ(f.nChannels, 1);
  EXPECT_EQ(f.nSamplesPerSec, 8000u);
  EXPECT_EQ(f.nAvgBytesPerSec, 16000u);
  EXPECT_EQ(f.nBlockAlign, 2);
  EXPECT_EQ(f.wBitsPerSample, 16);
  EXPECT_EQ(f.cbSize, 0);
  view.Pump();
  for (const platform::WAVEHDR* h : {h1, h2}) {
    EXPECT_NE(h->lpData, nullptr);
    EXPECT_EQ(h->dwBytesRecorded, 0u);
    EXPECT_EQ(h->dwUser, 0u);
    EXPECT_EQ(h->dwLoops, 1u);
    EXPECT_EQ(h->lpNext, nullptr);
    EXPECT_EQ(h->reserved, 0u);
  }
  EXPECT_NE(h1->lpData, h2->lpData);
  RunOut();
}

// ---------------------------------------------------------------------------------------------
// Pause and Continue.

TEST_F(PlaybackEngineTest, PauseAndContinueResendTheCutCharacter) {
  Start("ABCDE  ");
  Steps(2);  // A and B done: C sounds, D is queued
  EXPECT_EQ(state.TextPos, 5);
  EXPECT_EQ(state.EchoText, "ABCD");
  EXPECT_EQ(engine.DoneCount(), 2);

  // Nothing changes at the click, nor at a second one.
  for (int click = 0; click < 2; ++click) {
    engine.PauseOrContinue();
    EXPECT_EQ(view.status, kStart);
    EXPECT_EQ(view.pauseCaption, kPauseCaption);
    EXPECT_FALSE(view.startEnabled);
    EXPECT_TRUE(engine.Playing());
  }

  ASSERT_TRUE(device.CompleteNext());  // C ends; the reset cuts D
  view.Pump();
  ExpectPaused();
  EXPECT_EQ(state.TextPos, 5);
  EXPECT_EQ(engine.DoneCount(), 4);
  EXPECT_EQ(state.EchoText, "ABCD");
  EXPECT_EQ(Calls(), RunCalls(4));

  device.ClearCalls();
  engine.PauseOrContinue();  // Continue
  EXPECT_EQ(state.TextPos, 4);
  EXPECT_EQ(engine.DoneCount(), 3);
  EXPECT_EQ(state.EchoText, "ABC");
  EXPECT_EQ(view.status, kContinue);
  EXPECT_EQ(view.pauseCaption, kPauseCaption);
  EXPECT_TRUE(view.pauseEnabled);
  EXPECT_FALSE(view.startEnabled);

  view.Pump();  // opened: D and E written
  EXPECT_EQ(state.EchoText, "ABCDE");
  EXPECT_EQ(state.TextPos, 6);
  Steps(1);
  EXPECT_EQ(engine.DoneCount(), 4);
  Steps(1);
  EXPECT_EQ(engine.DoneCount(), 5);
  EXPECT_EQ(view.shown, "");  // no space has finished yet
  RunOut();
  ExpectFinished();
  EXPECT_EQ(Calls(), RunCalls(4));  // D E space space
  EXPECT_EQ(device.PlayedSamples(), RenderedTest());
}

// A pause at every point of a test: the sound is the whole test once, without a gap or a
// repeat, and the window shows every byte exactly once.
TEST_F(PlaybackEngineTest, PauseAtAnyPointLosesAndRepeatsNothing) {
  const std::string text = "AB C  ";
  for (int steps = 0; steps <= static_cast<int>(text.size()); ++steps) {
    SCOPED_TRACE("steps before the pause: " + std::to_string(steps));
    VirtualWaveDevice fresh;
    platform::SelectWaveDevice(&fresh);
    FakePlaybackView v(fresh);
    PlaybackEngine e(v, synth);
    v.Attach(e);
    ASSERT_TRUE(e.AcquireResources());
    e.ClearFlags();
    StartWith(e, text);
    v.Pump();
    for (int i = 0; i < steps && fresh.CompleteNext(); ++i) {
      v.Pump();
    }
    e.PauseOrContinue();
    while (fresh.CompleteNext()) {
      v.Pump();
    }
    if (e.Test().TextPos <= static_cast<std::int32_t>(text.size())) {
      EXPECT_EQ(v.status, kStopped);
      e.PauseOrContinue();
      v.Pump();
      while (fresh.CompleteNext()) {
        v.Pump();
      }
    }
    EXPECT_EQ(v.status, kFinished);
    EXPECT_FALSE(v.pauseEnabled);
    EXPECT_EQ(v.shown, text);
    // The whole text but its closing space, cut by the reset that ends the test.
    EXPECT_EQ(fresh.PlayedSamples(), Render(std::string_view(text).substr(0, text.size() - 1)));
    e.ReleaseResources();
    platform::SelectWaveDevice(&device);
  }
}

TEST_F(PlaybackEngineTest, EchoOfASpaceAlreadyShownOnlyPlacesTheCaret) {
  Start("AB CD  ");
  Steps(1);  // A done, the space queued behind B
  Pause();
  Steps(1);  // B done; the reset returns the space, which echoes "AB "
  ExpectPaused();
  EXPECT_EQ(view.shown, "AB ");
  Pause();   // Continue resends the space
  Steps(1);  // the space again
  EXPECT_EQ(view.echoLog, (Names{"clear", "+AB ", "^2"}));
  RunOut();
  ExpectFinished();
  EXPECT_EQ(device.PlayedSamples(), RenderedTest());
}

TEST_F(PlaybackEngineTest, EchoIsHeldBackByTheDevicesLatency) {
  device.SetLatency(85);
  Start("E  ");
  RunOut();
  ExpectFinished();
  // Both echoes, the second from the buffer the reset returned after the close, wait as long
  // as the device said its sound takes to be heard.
  EXPECT_EQ(view.echoLog, (Names{"clear", "+E ", "+ "}));
  EXPECT_EQ(view.echoDelays, (std::vector<int>{85, 85}));
}

TEST_F(PlaybackEngineTest, PauseActedOnAfterTheLastCharacterFinishesTheTest) {
  Start("EE  ");
  Steps(2);  // the final space is written
  EXPECT_EQ(state.TextPos, 5);
  Pause();
  Steps(1);
  ExpectFinished();
  engine.PauseOrContinue();  // nothing to continue
  EXPECT_EQ(Calls(), RunCalls(4));
}

TEST_F(PlaybackEngineTest, StartWhilePausedBeginsANewTest) {
  Start("ABCDE  ");
  Steps(2);
  Pause();
  Steps(1);
  ExpectPaused();
  Start("XY  ");
  EXPECT_EQ(state.TestText, "XY  ");
  EXPECT_EQ(state.EchoText, "XY");  // written by the opened notification
  EXPECT_EQ(view.shown, "");
  EXPECT_EQ(engine.DoneCount(), 0);
  EXPECT_EQ(view.status, kStart);
  EXPECT_EQ(view.pauseCaption, kPauseCaption);
  EXPECT_FALSE(view.startEnabled);
  device.ClearCalls();
  RunOut();
  ExpectFinished();
}

// What the window hands over when the file test has no file: no text, and its own status.
TEST_F(PlaybackEngineTest, AnEmptyTestLeavesTheControlsAndPauseDoesNothing) {
  Start("ABCDE  ");
  Steps(2);
  Pause();
  Steps(1);
  ExpectPaused();
  device.ClearCalls();
  view.SetStatusText("Файл для теста не выбран!");
  Start("");
  EXPECT_EQ(view.shown, "");
  EXPECT_EQ(view.echoLog.back(), "clear");
  EXPECT_EQ(view.status, "Файл для теста не выбран!");
  EXPECT_EQ(view.pauseCaption, kContinueCaption);
  EXPECT_TRUE(view.pauseEnabled);
  EXPECT_TRUE(view.startEnabled);
  engine.PauseOrContinue();
  view.Pump();
  EXPECT_TRUE(device.Calls().empty());
  EXPECT_EQ(view.status, "Файл для теста не выбран!");
}

// ---------------------------------------------------------------------------------------------
// Closing the window.

struct CloseCase {
  const char* name;
  void (*setUp)(PlaybackEngineTest&);
  bool waits;
  const char* status;  // after the close
};

class CloseQuery : public PlaybackEngineTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseQuery, WaitsOnlyWhileARunIsInProgressAndLeavesTheDeviceClosed) {
  const CloseCase& tc = GetParam();
  tc.setUp(*this);
  const std::size_t playedBefore = device.PlayedSamples().size();
  Close();
  EXPECT_EQ(view.waitPasses > 0, tc.waits);
  view.Pump();  // whatever a close that did not wait left queued
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(engine.DeviceHandle(), nullptr);
  EXPECT_EQ(view.status, tc.status);
  if (tc.waits && std::string(tc.name) != "Opening") {
    // The sounding character was played to its end before the device closed.
    EXPECT_GT(device.PlayedSamples().size(), playedBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, CloseQuery,
    ::testing::Values(CloseCase{"Idle", [](PlaybackEngineTest&) {}, false, ""},
                      CloseCase{"Opening",
                                [](PlaybackEngineTest& f) {
                                  // the opened notification is still queued
                                  PlaybackEngineTest::StartWith(f.engine, "ABC  ");
                                },
                                true, kStopped},
                      CloseCase{"Playing",
                                [](PlaybackEngineTest& f) {
                                  f.Start("ABC  ");
                                  f.Steps(1);
                                },
                                true, kStopped},
                      CloseCase{"Stopping",
                                [](PlaybackEngineTest& f) {
                                  f.Start("ABC  ");
                                  f.engine.PauseOrContinue();
                                },
                                true, kStopped},
                      CloseCase{"NestedCloseWhileWaiting",
                                [](PlaybackEngineTest& f) {
                                  f.Start("ABC  ");
                                  f.view.duringWait = [&f] { f.engine.StopForClose(); };
                                },
                                true, kStopped},
                      CloseCase{"ClosingAfterTheEndOfTheText",
                                [](PlaybackEngineTest& f) {
                                  f.Start(
                                      "  ");  // both characters written by the opened notification
                                  f.device.CompleteNext();
                                  while (f.view.queue.size() > 0 &&
                                         f.view.queue.front().message != platform::MM_WOM_CLOSE) {
                                    f.view.DeliverOne();
                                  }
                                },
                                false, kFinished},
                      CloseCase{"Paused",
                                [](PlaybackEngineTest& f) {
                                  f.Start("ABC  ");
                                  f.Pause();
                                  f.Steps(1);
                                },
                                false, kStopped},
                      CloseCase{"Finished",
                                [](PlaybackEngineTest& f) {
                                  f.Start("E  ");
                                  f.Steps(2);
                                },
                                false, kFinished}),
    [](const auto& tc) { return std::string(tc.param.name); });

// ---------------------------------------------------------------------------------------------
// Settings changed during a test.

TEST_F(PlaybackEngineTest, SpeedAndLevelChangesApplyFromTheNextCharacterWritten) {
  Start("TEST  ");  // T and E written at the old settings
  std::vector<std::int16_t> expected = Render("TE");
  engine.SetTiming(render::MorseTiming{480, 2});
  synth.SetVolumeLevel(8);
  synth.BuildSineTable();
  synth.SetToneFrequency(1200);
  const std::vector<std::int16_t> rest = Render("ST ");
  expected.insert(expected.end(), rest.begin(), rest.end());
  RunOut();
  ExpectFinished();
  EXPECT_EQ(device.PlayedSamples(), expected);
}

// ---------------------------------------------------------------------------------------------
// Failures.

struct OpenFailureCase {
  platform::MMRESULT code;
  const char* dialog;
};

class OpenFailure : public PlaybackEngineTest,
                    public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(OpenFailure, ShowsTheErrorAndLetsTheTraineeRetryOrStartAgain) {
  const OpenFailureCase& tc = GetParam();
  device.FailNextOpen(tc.code);
  Start("ABC  ");
  EXPECT_EQ(view.dialogs, Names{tc.dialog});
  EXPECT_FALSE(engine.Playing());
  EXPECT_EQ(engine.DeviceHandle(), nullptr);
  EXPECT_EQ(view.status, kStart);
  EXPECT_TRUE(view.pauseEnabled);
  EXPECT_EQ(view.pauseCaption, kContinueCaption);
  EXPECT_TRUE(view.startEnabled);

  // Failed retries never move the positions back.
  device.FailNextOpen(tc.code);
  Pause();
  EXPECT_EQ(view.dialogs.size(), 2u);
  EXPECT_EQ(state.TextPos, 1);
  EXPECT_EQ(engine.DoneCount(), 0);
  EXPECT_EQ(state.EchoText, "");

  Pause();  // the device is back
  EXPECT_EQ(view.status, kContinue);
  EXPECT_EQ(state.EchoText, "AB");
  RunOut();
  ExpectFinished();
  EXPECT_EQ(device.PlayedSamples(), RenderedTest());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, OpenFailure,
    ::testing::Values(OpenFailureCase{platform::MMSYSERR_ALLOCATED,
                                      "Error opening waveform audio!\r\ndevice already allocated"},
                      OpenFailureCase{platform::WAVERR_BADFORMAT,
                                      "Error opening waveform audio!\r\nunsupported wave format"}));

TEST_F(PlaybackEngineTest, FailedOpensOfAContinueMoveThePositionsBackOnce) {
  Start("ABCDE  ");
  Steps(2);
  Pause();
  Steps(1);
  ExpectPaused();
  for (int attempt = 0; attempt < 2; ++attempt) {
    device.FailNextOpen(platform::MMSYSERR_ALLOCATED);
    Pause();
    EXPECT_EQ(state.TextPos, 4);
    EXPECT_EQ(engine.DoneCount(), 3);
    EXPECT_EQ(state.EchoText, "ABC");
  }
  Pause();
  RunOut();
  ExpectFinished();
  EXPECT_EQ(device.PlayedSamples(), RenderedTest());
}

TEST_F(PlaybackEngineTest, StartAfterAFailedOpenBeginsANewTest) {
  device.FailNextOpen(platform::MMSYSERR_NODRIVER);
  Start("ABC  ");
  Start("XY  ");
  EXPECT_EQ(view.status, kStart);
  EXPECT_EQ(view.pauseCaption, kPauseCaption);
  RunOut();
  ExpectFinished();
}

struct RelockCase {
  int failingLock;  // counted from the closed notification's first lock
  const char* message;
};

class RelockFailure : public PlaybackEngineTest,
                      public ::testing::WithParamInterface<RelockCase> {};

TEST_P(RelockFailure, IsReportedAndRetriedBeforeTheNextOpen) {
  const RelockCase& tc = GetParam();
  Start("ABCDE  ");
  Steps(1);
  Pause();
  platform::FailGlobalLockAt(tc.failingLock);
  Steps(1);
  ExpectPaused();
  EXPECT_EQ(view.messages, Names{tc.message});

  // The header is still missing at Continue: said again, and no open.
  device.ClearCalls();
  platform::FailGlobalLockAt(1);
  Pause();
  EXPECT_EQ(view.messages, (Names{tc.message, tc.message}));
  EXPECT_TRUE(device.Calls().empty());
  EXPECT_FALSE(engine.Playing());
  EXPECT_TRUE(view.startEnabled);
  EXPECT_EQ(view.pauseCaption, kContinueCaption);

  Pause();  // the lock works again
  EXPECT_TRUE(engine.Playing());
  RunOut();
  ExpectFinished();
  EXPECT_EQ(device.PlayedSamples(), RenderedTest());
}

INSTANTIATE_TEST_SUITE_P(Headers, RelockFailure,
                         ::testing::Values(RelockCase{1, "Failed to re-lock buffer p_wave_hdr1!"},
                                           RelockCase{2, "Failed to re-lock buffer p_wave_hdr2!"}));

// A device call that fails in the middle of a run. A buffer that was not written never comes back
// and a failed close posts no MM_WOM_CLOSE, so the run must end from what does come back: the
// test says it stopped, the failure is shown once, and neither a wait nor the close query hangs.
struct DeviceFailureCase {
  const char* name;
  const char* call;  // the device call that fails
  platform::MMRESULT code;
  int stepsBefore;    // buffers finished before the call is made to fail
  bool pauseToFail;   // the failing call comes from a Pause, not from the run itself
  const char* shown;  // the warning
  bool deviceStaysOpen;
};
void PrintTo(const DeviceFailureCase& c, std::ostream* os) {
  *os << c.name;
}

class DeviceFailure : public PlaybackEngineTest,
                      public ::testing::WithParamInterface<DeviceFailureCase> {};

TEST_P(DeviceFailure, StopsTheRunWithTheErrorAndContinueCanPlayOn) {
  const DeviceFailureCase& c = GetParam();
  const std::string text = "ABCDE  ";
  platform::HWAVEOUT handle = nullptr;
  if (c.stepsBefore < 0) {
    device.FailNextCall(c.call, c.code);
    Start(text);
  } else {
    Start(text);
    Steps(c.stepsBefore);
    handle = engine.DeviceHandle();
    device.FailNextCall(c.call, c.code);
    if (c.pauseToFail) {
      Pause();
    }
    Steps(1);
  }
  // The buffers the device still gives back only count and echo.
  while (!c.deviceStaysOpen && Step()) {
  }
  EXPECT_FALSE(engine.Playing());
  EXPECT_EQ(engine.DeviceHandle(), nullptr);
  ASSERT_EQ(view.dialogs.size(), 1u);
  EXPECT_EQ(view.dialogs[0], c.shown);
  EXPECT_EQ(view.status, kStopped);
  EXPECT_EQ(view.pauseCaption, kContinueCaption);
  EXPECT_TRUE(view.pauseEnabled);
  EXPECT_TRUE(view.startEnabled);
  Close();
  EXPECT_EQ(device.IsOpen(), c.deviceStaysOpen);
  if (c.deviceStaysOpen) {
    // A device that would not close cannot be opened again; the test closes it for the next.
    ASSERT_NE(handle, nullptr);
    platform::waveOutReset(handle);
    EXPECT_EQ(platform::waveOutClose(handle), platform::MMSYSERR_NOERROR);
    view.queue.clear();
    return;
  }
  // Continue plays the rest: nothing is lost and nothing is heard twice.
  Pause();
  RunOut();
  ExpectFinished();
  EXPECT_EQ(device.PlayedSamples(), RenderedTest());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DeviceFailure,
    ::testing::Values(
        DeviceFailureCase{"PrepareAtOpen", "prepare", platform::MMSYSERR_NOMEM, -1, false,
                          "Error preparing waveform audio buffer!\r\n memory allocation error",
                          false},
        DeviceFailureCase{"WriteOfARefill", "write", platform::MMSYSERR_ERROR, 1, false,
                          "Error writing waveform audio!\r\nunspecified error", false},
        DeviceFailureCase{"WriteOfTheLastCharacter", "write", platform::MMSYSERR_ERROR, 4, false,
                          "Error writing waveform audio!\r\nunspecified error", false},
        DeviceFailureCase{"ResetOfAStop", "reset", platform::MMSYSERR_NODRIVER, 2, true,
                          "Error resetting waveform audio!\r\nno device driver present", true},
        DeviceFailureCase{"CloseOfAStop", "close", platform::MMSYSERR_ERROR, 2, true,
                          "Error closing waveform audio!\r\nunspecified error", true}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The device's stream fails under the run, as when the sound server dies or stops answering: the
// device gives back what was queued and refuses more. The run stops as a pause does, the
// warning says what happened, and Continue (once the device opens again) resends everything
// that was not heard, so the trainee loses nothing.
struct StreamFailureCase {
  const char* name;
  int stepsBefore;  // buffers played before the failure
  const char* shown;
};
void PrintTo(const StreamFailureCase& c, std::ostream* os) {
  *os << c.name;
}

class StreamFailure : public PlaybackEngineTest,
                      public ::testing::WithParamInterface<StreamFailureCase> {};

TEST_P(StreamFailure, StopsTheRunAndContinueResendsWhatWasNotHeard) {
  const StreamFailureCase& c = GetParam();
  Start("ABCDE FGH  ");
  Steps(c.stepsBefore);
  const std::size_t heard = device.PlayedSamples().size();
  device.FailStream(platform::MMSYSERR_NODRIVER);
  view.Pump();
  EXPECT_FALSE(engine.Playing());
  EXPECT_FALSE(device.IsOpen());
  ASSERT_EQ(view.dialogs.size(), 1u);
  EXPECT_EQ(view.dialogs[0], c.shown);
  EXPECT_EQ(view.status, kStopped);
  EXPECT_EQ(view.pauseCaption, kContinueCaption);
  EXPECT_TRUE(view.pauseEnabled);
  EXPECT_TRUE(view.startEnabled);
  EXPECT_EQ(device.PlayedSamples().size(), heard);

  Pause();  // Continue
  EXPECT_TRUE(engine.Playing());
  RunOut();
  ExpectFinished();
  // What was heard before the failure, then the rest from the first character not heard.
  EXPECT_EQ(device.PlayedSamples(), RenderedTest());
  EXPECT_EQ(view.dialogs.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, StreamFailure,
    ::testing::Values(
        StreamFailureCase{"BeforeAnythingWasHeard", 0,
                          "Error opening waveform audio!\r\nno device driver present"},
        StreamFailureCase{"AfterTheFirstCharacter", 1,
                          "Waveform audio stopped!\r\nno device driver present"},
        StreamFailureCase{"MidTest", 4, "Waveform audio stopped!\r\nno device driver present"},
        StreamFailureCase{"AtTheLastGroup", 7,
                          "Waveform audio stopped!\r\nno device driver present"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A device that never posts its closed notification cannot hold the window's close: after the
// bound the run is ended and the close goes on.
TEST_F(PlaybackEngineTest, TheCloseQueryGivesUpOnADeviceThatNeverCloses) {
  engine.SetCloseWait(std::chrono::milliseconds(50));
  device.WithholdCloseNotification(true);
  Start("ABCDE FGH  ");
  Steps(2);
  Close();
  EXPECT_FALSE(engine.Playing());
  EXPECT_EQ(engine.DeviceHandle(), nullptr);
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(view.status, kStopped);
  EXPECT_TRUE(view.dialogs.empty());
  device.WithholdCloseNotification(false);
}

// Each of the four allocations and four locks of window creation failing in turn.
TEST_F(PlaybackEngineTest, AFailedAllocationIsReportedAndStartSaysSo) {
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    FakePlaybackView v(device);
    PlaybackEngine e(v, synth);
    v.Attach(e);
    if (n <= 4) {
      platform::FailGlobalAllocAt(n);
    } else {
      platform::FailGlobalLockAt(n - 4);
    }
    EXPECT_FALSE(e.AcquireResources());
    platform::FailGlobalAllocAt(0);
    platform::FailGlobalLockAt(0);
    EXPECT_FALSE(e.ResourcesHeld());
    EXPECT_EQ(e.WaveHeader1(), nullptr);
    ASSERT_EQ(v.messages.size(), 1u);
    e.ClearFlags();

    device.ClearCalls();
    // Start says so before the window builds a text, and again if it is handed one anyway.
    EXPECT_FALSE(e.ReadyToStart());
    EXPECT_EQ(v.messages.size(), 2u);
    EXPECT_EQ(v.messages[1], v.messages[0]);
    e.Start("ABC  ", 1);
    EXPECT_EQ(v.messages.size(), 3u);
    EXPECT_EQ(v.messages[2], v.messages[0]);
    EXPECT_TRUE(device.Calls().empty());
  }
}

TEST_F(PlaybackEngineTest, StopRequestedWhileOpeningStillClosesTheDevice) {
  StartWith(engine, "ABC  ");
  engine.PauseOrContinue();  // before the opened notification is handled
  view.Pump();
  ExpectPaused();
  EXPECT_EQ(Calls(), RunCalls(0));
  ExpectAllCallsSucceeded();
  EXPECT_EQ(state.TextPos, 1);
  EXPECT_EQ(engine.DoneCount(), 0);

  Pause();  // Continue: nothing was written, so nothing moves back
  EXPECT_EQ(state.EchoText, "AB");
  RunOut();
  ExpectFinished();
  EXPECT_EQ(device.PlayedSamples(), RenderedTest());
}

TEST_F(PlaybackEngineTest, AFailingTextWindowNeverStopsTheRun) {
  view.echoFailures = 1;
  Start("AB CD  ");
  RunOut();
  EXPECT_EQ(view.status, kFinished);
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(view.shown, state.TestText);  // what the window refused came with the next echo
  EXPECT_EQ(device.PlayedSamples(), RenderedTest());

  view.echoFailures = 1000;
  Start("AB CD  ");
  RunOut();
  EXPECT_EQ(view.status, kFinished);
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(Calls().back(), "close");
}

TEST_F(PlaybackEngineTest, ReleasingWhilePlayingClosesTheDeviceFirst) {
  Start("ABC  ");
  Steps(1);
  device.ClearCalls();
  engine.ReleaseResources();
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(Calls(), (Names{"reset", "unprepare h1", "unprepare h2", "close"}));
  ExpectAllCallsSucceeded();
  EXPECT_FALSE(engine.ResourcesHeld());
  view.queue.clear();  // the window is gone; its notifications are never handled
}

// ---------------------------------------------------------------------------------------------
// Spoken answers.

TEST(GroupClosedAtTest, IsTheRunOfPrintingBytesBeforeASpace) {
  struct Case {
    std::string_view text;
    std::size_t index;
    std::string_view group;
  };
  const Case cases[] = {
      {"PARIS 73TU  ", 5, "PARIS"},    {"PARIS 73TU  ", 10, "73TU"},
      {"PARIS 73TU  ", 11, ""},        {"PARIS 73TU  ", 2, ""},
      {"VVV  VVV  \r\nAB ", 14, "AB"}, {" ", 0, ""},
      {"\xC0\xC1 ", 2, "\xC0\xC1"},    {"AB", 5, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GroupClosedAt(c.text, c.index), c.group) << c.text << " at " << c.index;
  }
}

class SpokenAnswersTest : public PlaybackEngineTest {
 public:
  // An answer that tells its group apart: the group's first byte, then a stretch of silence;
  // long answers take more than one buffer.
  static AnswerSource Answers(std::size_t samples) {
    return [samples](std::string_view group, std::vector<std::int16_t>& out) {
      out.push_back(static_cast<std::int16_t>(1000 + static_cast<unsigned char>(group[0])));
      out.insert(out.end(), samples - 1, 7);
    };
  }
  // The test as it must sound: each character, and after each closing space its answer; the
  // final space is cut by the reset that ends the test.
  std::vector<std::int16_t> WithAnswers(std::string_view text, const AnswerSource& answers) {
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      const auto sound = Render(text.substr(i, 1));
      out.insert(out.end(), sound.begin(), sound.end());
      const std::string_view group = GroupClosedAt(text, i);
      if (!group.empty()) {
        answers(group, out);
      }
    }
    return out;
  }

  struct Played {
    std::vector<std::int16_t> samples;
    std::string shown;
    Names echoLog;
    std::int32_t doneCount;
    std::string status;
  };
  // A whole test on a device of its own, paused after `pauseAfter` buffers (never when < 0)
  // and continued until it has finished.
  Played Play(const std::string& text, const AnswerSource& answers, int pauseAfter) {
    VirtualWaveDevice fresh;
    platform::SelectWaveDevice(&fresh);
    FakePlaybackView v(fresh);
    PlaybackEngine e(v, synth);
    v.Attach(e);
    EXPECT_TRUE(e.AcquireResources());
    e.ClearFlags();
    e.SetSpokenAnswers(answers);
    StartWith(e, text);
    v.Pump();
    for (int i = 0; i != pauseAfter && fresh.CompleteNext(); ++i) {
      v.Pump();
    }
    for (int guard = 0; guard < 4 && v.status != kFinished; ++guard) {
      e.PauseOrContinue();  // Pause, or Continue once stopped
      v.Pump();
      while (fresh.CompleteNext()) {
        v.Pump();
      }
    }
    for (const auto& c : fresh.Calls()) {
      EXPECT_EQ(c.result, 0u) << c.name;
    }
    Played played{fresh.PlayedSamples(), v.shown, v.echoLog, e.DoneCount(), v.status};
    e.ReleaseResources();
    platform::SelectWaveDevice(&device);
    return played;
  }
};

TEST_F(SpokenAnswersTest, EachGroupsAnswerLiesBetweenItsClosingSpaceAndTheNextGroup) {
  const std::string text = "AB CD  ";
  // 2 samples fit in one buffer; 70000 need two.
  for (const std::size_t samples : {std::size_t{2}, std::size_t{70000}}) {
    SCOPED_TRACE("answer samples: " + std::to_string(samples));
    const Played played = Play(text, Answers(samples), -1);
    EXPECT_EQ(played.status, kFinished);
    EXPECT_EQ(played.samples, WithAnswers(text, Answers(samples)));
    // Answers are neither counted nor echoed.
    EXPECT_EQ(played.doneCount, static_cast<std::int32_t>(text.size()));
    EXPECT_EQ(played.echoLog, (Names{"clear", "+AB ", "+CD ", "+ "}));
  }
  // Without a source every buffer is as it always was.
  EXPECT_EQ(Play(text, {}, -1).samples, Render(std::string_view(text).substr(0, 6)));
}

// A pause at every point, answers included: the sound is the whole test with its answers once,
// without a gap or a repeat, and the window shows every byte once.
TEST_F(SpokenAnswersTest, PauseAtAnyPointLosesAndRepeatsNothing) {
  const std::string text = "AB C  ";
  const AnswerSource answers = Answers(60000);
  const auto expected = WithAnswers(text, answers);
  for (int steps = 0; steps <= 10; ++steps) {
    SCOPED_TRACE("buffers before the pause: " + std::to_string(steps));
    const Played played = Play(text, answers, steps);
    EXPECT_EQ(played.status, kFinished);
    EXPECT_EQ(played.shown, text);
    EXPECT_EQ(played.samples, expected);
  }
}

// F6 while the voice speaks pauses as soon as during the Morse: once the part of the answer
// that is sounding has ended, a quarter of a second at most, not the whole answer (3 s here).
// Continue goes on from the part cut, and the test is heard whole, nothing twice.
TEST_F(SpokenAnswersTest, PauseDuringAnAnswerComesAfterThePartSounding) {
  const std::string text = "AB C  ";
  const AnswerSource answers = Answers(24000);
  const auto expected = WithAnswers(text, answers);
  // A, B and the space are buffers 0 to 2; the first answer follows.
  for (const int sounding : {3, 4, 9}) {
    SCOPED_TRACE("pause while buffer " + std::to_string(sounding) + " sounds");
    VirtualWaveDevice fresh;
    platform::SelectWaveDevice(&fresh);
    FakePlaybackView v(fresh);
    PlaybackEngine e(v, synth);
    v.Attach(e);
    ASSERT_TRUE(e.AcquireResources());
    e.ClearFlags();
    e.SetSpokenAnswers(answers);
    StartWith(e, text);
    v.Pump();
    for (int i = 0; i < sounding && fresh.CompleteNext(); ++i) {
      v.Pump();
    }
    const std::size_t asked = fresh.PlayedSamples().size();
    e.PauseOrContinue();
    while (fresh.CompleteNext()) {
      v.Pump();
    }
    v.Pump();
    EXPECT_FALSE(e.Playing());
    EXPECT_LE(fresh.PlayedSamples().size() - asked, render::kAnswerPartSamples);
    e.PauseOrContinue();  // Continue
    v.Pump();
    while (fresh.CompleteNext()) {
      v.Pump();
    }
    EXPECT_EQ(v.status, kFinished);
    EXPECT_EQ(fresh.PlayedSamples(), expected);
    e.ReleaseResources();
    platform::SelectWaveDevice(&device);
  }
}

}  // namespace
}  // namespace vardoke::playback
