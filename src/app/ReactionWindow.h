#pragma once
// "Мгновенное узнавание": one character at a time, answered with its key, the reaction time
// measured from the moment the character's last element was heard.
//
// 1. Start opens the wave device of its own (the main window's test must not be playing) and
//    plays the drill's first character in one buffer.
// 2. At the buffer's done notification the device says when its last sample is heard; the end
//    of the last element lies the character's closing silence before it. That is the heard
//    moment, and the timeout runs from it.
// 3. A key that answers (reaction/KeyAnswer.h) is taken with its own moment
//    (reaction/KeyMoment.h), even one pressed before the done notification arrived. The result
//    is shown and announced, handed to the drill and to the history.
// 4. A right answer: the next character after the pause. A wrong key or the timeout: the right
//    character is shown (said first, with spoken answers on) and played again, then the pause.
// 5. Stop, or closing the window, resets and closes the device.

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/QtMessageWindow.h"
#include "channel/BandSettings.h"
#include "channel/TestBand.h"
#include "platform/WaveOut.h"
#include "reaction/Drill.h"
#include "render/CharacterRenderer.h"
#include "render/TestSound.h"
#include "render/ToneSynthesizer.h"

namespace vardoke::app {

class Announcer;
class ProgressKeeper;

class ReactionWindow : public QWidget {
  Q_OBJECT
 public:
  // What the window takes from the main one when it starts a drill.
  struct Sources {
    std::function<int()> speedWpm;
    std::function<int()> pitchHz;
    std::function<int()> level;                     // eighths of full scale
    std::function<std::string()> lessonCharacters;  // Windows-1251; empty without a course
    std::function<std::string()> testTypeCharacters;
    std::function<std::string()> weakCharacters;
    std::function<render::AnswerSource()> spokenAnswers;  // empty while they are off
    // The band the characters are heard through; none: the clean sound.
    std::function<std::optional<channel::BandSettings>()> band;
  };
  // The sets offered, in the order of the set box.
  enum SetChoice { kLesson = 0, kTestType = 1, kWeak = 2, kTyped = 3 };

  ReactionWindow(ProgressKeeper& progress, Sources sources, QWidget* mainWindow);
  ~ReactionWindow() override;

  void Open();
  bool Running() const { return state_ != State::Idle; }

  QComboBox* SetBox() const { return set_; }
  QLineEdit* TypedList() const { return typed_; }
  QSpinBox* SpeedBox() const { return speed_; }
  QSpinBox* TargetBox() const { return target_; }
  QSpinBox* PauseBox() const { return pause_; }
  QSpinBox* TimeoutBox() const { return timeout_; }
  QPushButton* StartButton() const { return start_; }
  QLabel* ResultLabel() const { return result_; }
  QLabel* StatusLabel() const { return status_; }
  const reaction::Drill* CurrentDrill() const { return drill_.get(); }
  // The band of the drill under way, with its seed; null for a clean drill.
  const channel::TestBand* Band() const { return band_.get(); }
  // The character played now (Windows-1251); 0 before the first.
  unsigned char CurrentCharacter() const { return current_; }

  // The character's closing silence after its last element [samples] at `timing`.
  static std::int32_t SilenceAfterLastElement(const render::MorseTiming& timing, unsigned char c);

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  enum class State { Idle, Opening, Playing, Waiting, Replaying, Pausing, Closing };

  void StartClick();
  void Stop();
  void CloseDevice();
  void OnWaveMessage(platform::UINT message, platform::LPARAM lParam);
  void PlayNext();
  void Play(unsigned char c, bool withSpokenName);
  void Answered(unsigned char pressed, std::optional<std::int64_t> keyNs);
  // The caption, with the band's SNR while the band is on.
  void ShowBand();
  void ShowStatus();
  std::string ChosenSet() const;

  ProgressKeeper& progress_;
  Sources sources_;
  QWidget* mainWindow_;
  Announcer* announcer_;
  QComboBox* set_;
  QLineEdit* typed_;
  QSpinBox* speed_;
  QSpinBox* target_;
  QSpinBox* pause_;
  QSpinBox* timeout_;
  QPushButton* start_;
  QLabel* result_;
  QLabel* status_;
  QTimer timeoutTimer_;
  QTimer pauseTimer_;

  State state_ = State::Idle;
  std::unique_ptr<reaction::Drill> drill_;
  render::ToneSynthesizer synth_;
  render::MorseTiming timing_;
  // The drill's band: one sound through it, character after character, from the drill's seed.
  std::unique_ptr<channel::TestBand> band_;
  std::size_t played_ = 0;             // characters keyed through the band's fist so far
  std::int32_t silenceAfterTone_ = 0;  // [samples] the current buffer's, after its last element
  QtMessageWindow messages_;
  platform::HWAVEOUT hwo_ = nullptr;
  platform::WAVEHDR tone_{};    // the character
  platform::WAVEHDR spoken_{};  // its name, before it is played again
  std::vector<std::int16_t> toneSamples_;
  std::vector<std::int16_t> spokenSamples_;
  int outstanding_ = 0;  // buffers written and not done
  unsigned char current_ = 0;
  std::optional<std::int64_t> heardNs_;  // the last element of the current character
  // A key pressed before the heard moment was known: its character and moment.
  std::optional<std::pair<unsigned char, std::int64_t>> earlyKey_;
  int answers_ = 0;
  int right_ = 0;
  bool unstamped_ = false;  // a key's stamp did not read as this machine's clock
};

}  // namespace vardoke::app
