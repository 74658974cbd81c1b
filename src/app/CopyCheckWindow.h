#pragma once
// "Проверка приёма": a modeless window beside the main one where the trainee types what they
// copied, while the test plays or afterwards from paper, and has it scored against the text that
// was sent. The result is plain text, one line per fact, read by a screen reader line by line;
// the errors are marked by brackets, not by colour.
//
// The window follows the tests through TestStarted and TestClosed. While "hide the echo" is on,
// the main window's text window is covered from the start of a test until it has been sent to
// its end. A new test checks a copy left unchecked first, so that nothing typed is lost.

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "playback/TestState.h"
#include "render/CharacterRenderer.h"
#include "scoring/CopyScore.h"

namespace vardoke::app {

class CopyCheckWindow : public QWidget {
  Q_OBJECT
 public:
  // What a scored copy is stored with: the test as sent and the trainee's copy.
  struct Checked {
    const playback::TestState& test;
    std::string scoredText;  // Windows-1251, the part of the test that was sent, no preamble
    std::string copyUtf8;
    const scoring::CopyScore& score;
    bool firstCheckOfTest;  // false when the same test is checked again
  };

  // `test` is the running test's state; `echo` the text window it covers while hiding the echo.
  CopyCheckWindow(const playback::TestState& test, QWidget* echo, QWidget* mainWindow);

  // Called with each scored copy (to keep it in the history); what it returns, when not empty,
  // is shown under the result.
  void SetOnChecked(std::function<QString(const Checked&)> onChecked) {
    onChecked_ = std::move(onChecked);
  }

  // Opens the window beside the main window (or raises it) with the copy field focused.
  void Open();

  // A test has started (newTest) or continued; it has stopped or ended.
  void TestStarted(bool newTest);
  void TestClosed();

  // Scores the copy now.
  void Check();
  // Scores a copy typed for the current test and not scored yet (before a new test replaces it).
  void CheckUnchecked();

  // The controls, for the keyboard and for tests.
  QPlainTextEdit* CopyEdit() const { return copyEdit_; }
  QCheckBox* HideEchoBox() const { return hideEcho_; }
  QPushButton* CheckButton() const { return checkButton_; }
  QPlainTextEdit* ResultView() const { return result_; }
  QLabel* StateLabel() const { return state_; }
  bool EchoHidden() const { return echoCovered_; }
  // The test has been sent to its end.
  bool Finished() const;

  // The text scored: the part of the test sent so far, without the tuning preamble.
  static std::string SentPart(const playback::TestState& test);

 private:
  void UpdateEchoCover();
  void UpdateState();
  void PlaceBesideMain();

  const playback::TestState& test_;
  QWidget* echo_;
  QWidget* mainWindow_;
  QLabel* cover_ = nullptr;
  QPlainTextEdit* copyEdit_;
  QCheckBox* hideEcho_;
  QPushButton* checkButton_;
  QPlainTextEdit* result_;
  QLabel* state_;
  std::function<QString(const Checked&)> onChecked_;
  bool running_ = false;
  bool echoCovered_ = false;
  bool testSeen_ = false;  // a test has started since the window was made
  bool checkedThisTest_ = false;
  bool copyChangedSinceCheck_ = false;
  bool placed_ = false;
};

}  // namespace vardoke::app
