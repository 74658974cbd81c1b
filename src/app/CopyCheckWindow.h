#pragma once
// "Проверка приёма": a modeless window beside the main one where the trainee types what they
// copied, while the test plays or afterwards from paper, and has it scored against the text that
// was sent. The result is plain text, one line per fact, read by a screen reader line by line;
// the errors are marked by brackets, not by colour.
//
// The window follows the tests through TestStarted and TestClosed. While "hide the echo" is on,
// the main window's text window is covered from the start of a test until it has been sent to
// its end. A new test checks a copy left unchecked first, so that nothing typed is lost.
//
// A copy that takes more than a blink to score is scored on a worker thread: the window says
// "Проверяю…" and offers to cancel, and answers meanwhile. The copy field takes at most
// CopyLimit characters, which no real copy of the test comes near.
//
// The copy of an exercise is scored by its words or calls as well, and that of a contact (a QSO
// or a contest exchange) field by field: the call, report, name and the rest of each station.

#include <QCheckBox>
#include <QFutureWatcher>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "app/LimitedTextEdit.h"
#include "history/History.h"
#include "playback/TestState.h"
#include "render/CharacterRenderer.h"
#include "scoring/CheckedCopy.h"
#include "scoring/CopyScore.h"
#include "session/TestSession.h"

namespace vardoke::app {

class CopyCheckWindow : public QWidget {
  Q_OBJECT
 public:
  using Checked = scoring::CheckedCopy;

  // `test` is the running test's state and `timing` the timing it was started with, by which
  // its sound is measured for the effective speed; `echo` the text window it covers while
  // hiding the echo.
  CopyCheckWindow(const playback::TestState& test, const render::MorseTiming& timing, QWidget* echo,
                  QWidget* mainWindow);
  ~CopyCheckWindow() override;

  // Called with each scored copy (to keep it in the history); what it returns, when not empty,
  // is shown under the result.
  void SetOnChecked(std::function<QString(const Checked&)> onChecked) {
    onChecked_ = std::move(onChecked);
  }

  // The session whose tests are checked, for their exercise and its contact; without it every
  // test is scored as groups.
  void FollowSession(const session::TestSession* session) { session_ = session; }
  // What the instant-recognition drill knows of each character (History::ReactionTotalsSince):
  // under the error map, the characters of the test that the drill finds slow or mistaken are
  // named. Unset, or with no such character, the result is as without the drill.
  void SetDrillTotals(std::function<std::vector<history::ReactionTotals>()> totals) {
    drillTotals_ = std::move(totals);
  }

  // Offers a step under the result (the next lesson of the course) as the button "Следующий
  // урок", until it is taken or a new test starts; `take` does it and returns what to say then.
  void OfferNextLesson(std::function<QString()> take);

  // Opens the window (or raises it) with the copy field focused: where the trainee last put it,
  // else beside the main window.
  void Open();

  // Where the window opens beside the main window `main` (frame bounds) within `area`, for a
  // window of `size` (frame): to its right, else its left, else below it, where the whole
  // window fits; else on the first of those sides with room for kMinimumSize, made smaller to
  // fit; else, when the screen is too small for both, at the area's right edge.
  static QRect BesideMain(const QRect& main, const QSize& size, const QRect& area);
  static constexpr QSize kMinimumSize{320, 240};
  static constexpr int kGap = 8;  // [pixels] between the two windows

  // The setting that keeps the window's bounds once the trainee has moved or resized it.
  // REG_SZ "x y w h": the frame's top left corner, the size inside the frame [pixels].
  static constexpr const char* kPlacementValue = "CopyWindowPlacement";
  // Keeps the bounds in the settings when the trainee has moved or resized the window (or it
  // was opened where they had put it before); otherwise writes nothing.
  void StorePlacement();

  // A test has started (newTest) or continued; it has stopped or ended.
  void TestStarted(bool newTest);
  void TestClosed();

  // Scores the copy: at once, or on the worker thread when that takes long.
  void Check();
  // Scores a copy typed for the current test and not scored yet (before a new test replaces it),
  // and a check under way to its end: when this returns, the copy is scored.
  void CheckUnchecked();
  // A check on the worker thread is under way.
  bool Checking() const { return job_.has_value(); }

  // The longest copy taken for a test of `testCharacters` [characters]: 100 times the test, at
  // least kCopyFloor; above kCopyCeiling only for a test longer than half of it (then twice the
  // test).
  static constexpr qsizetype kCopyFloor = 20'000;
  static constexpr qsizetype kCopyCeiling = 2'000'000;
  static qsizetype CopyLimit(std::size_t testCharacters);

  // The controls, for the keyboard and for tests.
  QPlainTextEdit* CopyEdit() const { return copyEdit_; }
  QPushButton* CancelButton() const { return cancelButton_; }
  QLabel* NoticeLabel() const { return notice_; }
  QCheckBox* HideEchoBox() const { return hideEcho_; }
  QPushButton* CheckButton() const { return checkButton_; }
  QPlainTextEdit* ResultView() const { return result_; }
  QPushButton* NextLessonButton() const { return nextLesson_; }
  QLabel* StateLabel() const { return state_; }
  bool EchoHidden() const { return echoCovered_; }
  // The test has been sent to its end.
  bool Finished() const;

 signals:
  // A check is done: its result in one sentence, for a screen reader to say.
  void Summary(const QString& sentence);

 private:
  // A copy being scored on the worker thread.
  struct Job {
    std::string sent;
    std::string copy;
    std::string scoredCopy;  // the copy with its typed prosigns read
    std::stop_source stop;
  };

  // The exercise of the current test; null for groups.
  const exercises::ExerciseChoice* Exercise() const;
  void Scored(const std::string& sent, const std::string& copy, const std::string& scoredCopy,
              const scoring::CopyScore& score);
  void JobDone();
  void ShowNotice(const QString& text);
  void UpdateEchoCover();
  void UpdateState();
  void PlaceBesideMain();

  const playback::TestState& test_;
  const render::MorseTiming& timing_;
  const session::TestSession* session_ = nullptr;
  QWidget* echo_;
  QWidget* mainWindow_;
  QLabel* cover_ = nullptr;
  LimitedTextEdit* copyEdit_;
  QCheckBox* hideEcho_;
  QPushButton* checkButton_;
  QPushButton* cancelButton_;
  QLabel* notice_;
  QFutureWatcher<std::optional<scoring::CopyScore>>* watcher_;
  std::optional<Job> job_;
  QPlainTextEdit* result_;
  QLabel* state_;
  QPushButton* nextLesson_;
  std::function<QString()> takeNextLesson_;
  std::function<QString(const Checked&)> onChecked_;
  std::function<std::vector<history::ReactionTotals>()> drillTotals_;
  bool running_ = false;
  bool echoCovered_ = false;
  bool testSeen_ = false;  // a test has started since the window was made
  bool checkedThisTest_ = false;
  bool copyChangedSinceCheck_ = false;
  bool placed_ = false;
  QRect placedAt_;           // the frame's corner and inner size given when first opened
  bool restoredAt_ = false;  // opened where the trainee had put it
};

}  // namespace vardoke::app
