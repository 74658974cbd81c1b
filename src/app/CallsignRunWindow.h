#pragma once
// "Позывные": the callsign run in a window of its own. Each call is sent once through a playback
// engine of the window's own on the wave device the program has selected; the trainee types it
// and presses Enter, or asks for it again with F6 at the cost of half its points. The speed steps
// up or down after every call (exercises/CallsignRun.h), and the finished run goes to the
// history. The window is modal, so the main window's test cannot sound over a call.
//
// While a screen reader listens, what is said after a call is short ("Верно.", or "Неверно:" and
// the call spelled out; the speed and score with every kSpeedScoreEvery-th call), and the next
// call waits until it has been heard (SpeechMs): the trainee must not hear the voice over the
// call they are to copy. Without one the next call follows at once.

#include <QDialog>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/WindowPlayer.h"
#include "channel/BandSettings.h"
#include "channel/TestBand.h"
#include "exercises/CallsignRun.h"
#include "render/CharacterRenderer.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vardoke::app {

class Announcer;
class ProgressKeeper;
class TMorseMain;

class CallsignRunWindow : public QDialog {
  Q_OBJECT
 public:
  // What a run starts with, taken from the main window when it begins.
  struct Sound {
    int wpm = 20;
    long double toneHz = 1000;
    int volumeLevel = 8;
    // The band the calls are heard through; none: the clean sound.
    std::optional<channel::BandSettings> band = std::nullopt;
  };
  // `sound` gives the settings at each start; `busy` says the main window's test is sounding.
  CallsignRunWindow(ProgressKeeper& progress, std::function<Sound()> sound,
                    std::function<bool()> busy, QWidget* parent = nullptr);
  ~CallsignRunWindow() override;

  // Shows the window; the run starts with F5 or "Начать".
  void Open();
  // The seed of the next run; none: from the clock.
  void SetNextSeed(std::optional<std::uint64_t> seed) { nextSeed_ = seed; }
  // F5: a new run from its first call.
  void Begin();
  // F6: the current call again.
  void RepeatCall();
  // Enter: the copy of the current call.
  void Answer();

  // The seed of the band of the call at 0-based `call` of a run whose band seed is `runSeed`: a
  // repeat sounds as the call did, and each call is heard through noise of its own.
  static std::uint64_t CallBandSeed(std::uint64_t runSeed, int call);

  // With a screen reader, the speed and score are said after every this many calls.
  static constexpr int kSpeedScoreEvery = 10;
  // How long the screen reader takes to say `text` [ms], from the moment it is announced.
  static int SpeechMs(const QString& text);

  // Views for tests.
  const exercises::CallsignRun* Run() const { return run_.get(); }
  const playback::PlaybackEngine& Engine() const { return engine_; }
  QLineEdit* CopyEdit() const { return copy_; }
  QLabel* SpeedLabel() const { return speed_; }
  QLabel* ScoreLabel() const { return score_; }
  QLabel* LastLabel() const { return last_; }
  QPushButton* BeginButton() const { return begin_; }
  QPushButton* RepeatButton() const { return repeat_; }
  // The last thing said through the screen reader.
  const QString& LastAnnouncement() const { return announced_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void PlayCurrent();
  // The current call, once `said`, just announced, has been heard with a screen reader; at
  // once without one.
  void PlayWhenHeard(const QString& said);
  void ShowState();
  void Announce(const QString& message);
  void Finish();
  void GiveUp();
  void ShowWarningDialog(const std::string& text);
  void ShowMessage(const std::string& text);

  ProgressKeeper& progress_;
  std::function<Sound()> sound_;
  std::function<bool()> busy_;
  std::optional<std::uint64_t> nextSeed_;
  std::unique_ptr<exercises::CallsignRun> run_;
  std::int64_t startedAt_ = 0;
  int pitchHz_ = 0;
  std::string sending_;  // the engine's text: the call and the two closing spaces
  std::optional<channel::BandSettings> band_;  // of the run under way

  QLabel* progressLabel_;
  QLabel* speed_;
  QLabel* score_;
  QLabel* last_;
  QLineEdit* copy_;
  QPushButton* begin_;
  QPushButton* repeat_;
  QPushButton* close_;
  Announcer* announcer_;
  QString announced_;
  QTimer nextCall_;  // the wait for an announcement to be heard before the call

  // The current call's band, while the engine holds it: it outlives the player's engine.
  std::unique_ptr<channel::TestBand> callBand_;
  // The echo would show the call before it is copied: the player shows nothing of it.
  WindowPlayer player_;
  render::ToneSynthesizer& synth_ = player_.Synth();
  render::MorseTiming timing_;
  playback::PlaybackEngine& engine_ = player_.Engine();
  bool sineTableHeld_ = false;
};

// "Тест" → "Позывные…": the main window's run window, made the first time, with the main
// window's speed, tone and level at each start.
CallsignRunWindow& OpenCallsignRun(TMorseMain& main);

}  // namespace vardoke::app
