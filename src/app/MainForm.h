#pragma once
// The main window: the menu bar, below it the client area with the text window on top and the
// controls below it, and every handler of the window and its controls. It holds the test
// session, which builds each test from the settings the controls give at Start and plays it
// through the playback engine, and implements the view that the engine drives.

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/BandOptions.h"
#include "app/CopyCheckWindow.h"
#include "app/CourseSettings.h"
#include "app/EchoView.h"
#include "app/MainMenu.h"
#include "app/ProgressKeeper.h"
#include "app/QtMessageWindow.h"
#include "app/QtPlacementWindow.h"
#include "app/RadioGroup.h"
#include "app/SoundExport.h"
#include "app/StatisticsWindow.h"
#include "app/TestExports.h"
#include "channel/TestBand.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackView.h"
#include "render/CharacterRenderer.h"
#include "render/ToneSynthesizer.h"
#include "session/TestSession.h"
#include "session/TestSettings.h"
#include "text/TestTextGenerator.h"

namespace vardoke::app {

class ReactionWindow;
class ExerciseMenu;

class TMorseMain;
class SpokenAnswersMenu;
class WindowAccessibility;
class LessonCheck;
// The one main window of the program, set before FormCreate runs.
extern TMorseMain* MorseMain;

class TMorseMain : public QMainWindow, public playback::PlaybackView {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 544;   // [px]
  static constexpr int kClientHeight = 375;  // [px]

  explicit TMorseMain(QWidget* parent = nullptr);
  // Runs FormDestroy if the program has not run it yet.
  ~TMorseMain() override;
  // The first show places the window before Qt makes its native window too (PlaceOnFirstShow).
  void setVisible(bool visible) override;

  // The fixed client area below the menu bar, kClientWidth x kClientHeight, where the controls
  // lie; the window's size is the client area's and the menu bar's together.
  QWidget* ClientArea() const { return client_; }

  // The controls, as laid out in the constructor. The names are those of the window's layout
  // table, generic ones included: RxSpinEdit1 is the group count, CheckBox1 the tuning sequence.
  QPushButton* StartBtn;
  QPushButton* PauseBtn;
  QStatusBar* StatusBar;
  QGroupBox* GroupBox1;
  QSlider* SpeedTrackBar;
  QLabel* Label1;
  QLabel* Label2;
  QGroupBox* GroupBox2;
  QLabel* Label3;
  QLabel* Label4;
  QSlider* SpacingTrackBar;
  EchoView* TextWin;
  TRadioGroup* TextType;
  QGroupBox* GroupBox3;
  QLabel* Label5;
  QLabel* Label6;
  QSlider* PitchTrackBar;
  QFileDialog* OpenDialog = nullptr;  // made when the file button first needs it
  QLabel* Label7;
  QGroupBox* GroupBox4;
  QSlider* VolTrackBar;
  QPushButton* TextFileBtn;
  QPushButton* ExitButton;
  QSpinBox* RxSpinEdit1;
  QCheckBox* CheckBox1;
  QLabel* Label8;

  // Window events.
  void FormCreate();
  // Saves the placement and the settings and releases the resources; runs once, whoever calls
  // it first (the program entry after its loop, or the destructor).
  void FormDestroy();
  // For a program that ends while the window is up, without returning to the entry (Qt's xcb
  // plugin calls exit() when the X connection is lost): stores the placement and the settings as
  // FormDestroy does, without asking the window system anything. The settings are stored once:
  // FormDestroy after it only releases the resources, and it does nothing after FormDestroy.
  void StoreOnSuddenExit();
  void FormActivate();

  // Control handlers; the track-bar handlers also run from FormCreate and before every test.
  void StartBtnClick();
  void PauseBtnClick();
  void SpeedTrackBarChange();
  void SpacingTrackBarChange();
  void PitchTrackBarChange();
  void VolTrackBarChange();
  void TextFileBtnClick();
  void ExitButtonClick();

  // The settings of a test as the controls give them now: what Start takes for the next test.
  session::TestSettings CurrentTestSettings() const;
  // The text of a test from the controls as they stand, as Start would build it: replaces
  // testText, and sets textPos to 1 when it is not empty. Shows the generator's status text;
  // throws text::InOutError when the file cannot be read.
  void GenerateTestText(std::string& testText, std::int32_t& textPos);
  // The file for the file test, as the file dialog chose it; empty until one is chosen.
  const std::string& TestFileName() const { return testFileName_; }
  void SetTestFileName(std::string fileName) { testFileName_ = std::move(fileName); }
  // A file given from outside the file dialog (dropped on the window, named on the command
  // line): chosen for the file test as the dialog would choose it, and the file test selected.
  void OpenTestFile(const QString& path);

  // playback::PlaybackView
  platform::HWND MessageHandle() override { return &messageWindow_; }
  void SetStatusText(const std::string& text) override;
  void SetStartEnabled(bool enabled) override;
  void SetPauseEnabled(bool enabled) override;
  void FocusStartOrHold();
  void SetPauseCaption(const std::string& caption) override;
  void ClearTextWindow() override;
  void EchoAppend(std::string_view cp1251) override;
  void EchoPlaceCaret(int index) override;
  void SetEchoDelay(int milliseconds) override;
  void ShowWarningDialog(const std::string& text) override;
  void ShowMessage(const std::string& text) override;
  void ProcessMessages(bool waitForMore) override;
  void WaitForMessages(int milliseconds) override;

  // The status bar's simple text.
  QString StatusText() const;

  // Read-only views for tests.
  const render::ToneSynthesizer& Synth() const { return synth_; }
  const playback::PlaybackEngine& Engine() const { return session_.Engine(); }
  const session::TestSession& Session() const { return session_; }
  const render::MorseTiming& Timing() const { return timing_; }

  // The learning settings (effective speed, Koch course). Setting them applies the effective
  // speed from the next character and rebuilds the caption; the next Start uses the course.
  const CourseSettings& Course() const { return course_; }
  void SetCourseSettings(const CourseSettings& settings);
  // "Курс и скорость…": the settings dialog, modal; true when it was accepted.
  bool OpenSettingsDialog();
  // The band tests are heard through. Setting it rebuilds the caption; the next Start uses it.
  const BandOptions& Band() const { return band_; }
  void SetBandOptions(const BandOptions& options);
  // "Эфир…": the band dialog, modal; true when it was accepted.
  bool OpenBandDialog();
  // The adaptive run's step after a checked copy of the current test.
  void StepStaircase(double accuracyPercent);
  // The band of the test the engine holds, with its seed; null for a clean test.
  const channel::TestBand* TestBand() const { return session_.Band(); }

  bool SplashShown() const { return splashShown_; }
  // The menu bar, where commands beyond the window's controls are added.
  MainMenu& Menu() const { return *menu_; }

  // "Сохранить как звук…" in the "Тест" menu, and the tests it can write; made when first used.
  TestExports& Exports();
  SoundExport& SoundExporter();
  QAction* SaveAsSoundAction() const { return saveAsSound_; }
  // "Проверка приёма", made when first opened, and the history it keeps.
  CopyCheckWindow& CopyCheck();
  ProgressKeeper& Progress() { return progress_; }
  StatisticsWindow& Statistics();
  // "Упражнение" in the "Тест" menu: the exercise Start sends in place of the groups.
  ExerciseMenu& Exercises() const { return *exerciseMenu_; }
  // "Мгновенное узнавание", made when first opened.
  ReactionWindow& Reaction();
  // Starts a test of the chosen type whose groups are weighted toward `weakUtf8`.
  void StartWeightedTest(const std::vector<std::string>& weakUtf8);

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  void CreateMenu();
  // What follows each test subscribes to the session: the history, the course, the copy check.
  void FollowTests();
  void UpdateCaption();
  // " - exercise: words (English)" while an exercise is chosen; empty otherwise.
  QString ExerciseCaption() const;
  // Why spoken answers cannot be on now (an exercise is chosen); empty when they can.
  QString SpokenAnswersUnavailable() const;
  void UpdateEffectiveSpeed();
  // Opens the window where the user left it when that spot is on a screen, else centred on
  // the desktop.
  void PlaceOnFirstShow();
  // Stores the placement and the settings together; once.
  void StoreSettings();

  QWidget* client_ = nullptr;
  MainMenu* menu_ = nullptr;
  SoundExport* soundExport_ = nullptr;
  QAction* saveAsSound_ = nullptr;
  TestExports* exports_ = nullptr;
  CopyCheckWindow* copyCheck_ = nullptr;
  bool testSeen_ = false;     // a test has started: the copy window made later is told so
  bool testRunning_ = false;  // and whether one is playing
  LessonCheck* lessonCheck_ = nullptr;
  StatisticsWindow* statistics_ = nullptr;
  ReactionWindow* reaction_ = nullptr;  // made when first opened
  ExerciseMenu* exerciseMenu_ = nullptr;
  std::string weightedToward_;  // Windows-1251; the next test only
  ProgressKeeper progress_;
  bool startTakesFocus_ = false;  // Start gets the focus when it is enabled again
  QtMessageWindow messageWindow_{*this};
  WindowAccessibility* accessibility_ = nullptr;  // names, values and announcements
  SpokenAnswersMenu* spokenAnswers_ = nullptr;
  QtPlacementWindow placement_{*this};
  render::ToneSynthesizer synth_;
  text::RandomSource random_{0};  // seeded from the clock by FormCreate
  render::MorseTiming timing_;    // what the speed and spacing track bars stand for
  std::string testFileName_;
  bool testFileChosen_ = false;  // in this run; the choice is stored at the end
  session::TestSession session_{*this, synth_};
  bool firstShowDone_ = false;
  bool activated_ = false;
  bool splashShown_ = false;
  bool destroyed_ = false;
  bool settingsStored_ = false;
  bool sineTableHeld_ = false;
  CourseSettings course_;
  BandOptions band_;
  // The seed of the next test's band, drawn in advance so that saving the test the window would
  // play now gives the sound that Start then plays.
  std::uint64_t nextBandSeed_ = 0;
};

}  // namespace vardoke::app
