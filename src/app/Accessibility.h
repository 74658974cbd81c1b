#pragma once
// What a screen reader and a Braille display get from the main window: a Russian name for every
// control, the track bars' values in their own units (words per minute, hertz, the level itself
// rather than the inverted thumb position), and announcements made without moving the focus.
// None of it changes a pixel: names, values and descriptions live on the accessibility bus only.

#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QWidget;

namespace vardoke::app {

class EchoView;
class TRadioGroup;

// Whether a screen reader listens (QAccessible::isActive()): what is announced, and what waits
// for an announcement to be heard, goes by it.
bool ScreenReaderListening();
// For tests, which run with no screen reader: `listening` stands for the answer; none gives it
// back to QAccessible.
void SetScreenReaderListening(std::optional<bool> listening);

// Says messages through the screen reader without moving the focus, for one window: as an
// announcement where Qt has one (6.8 and later), else as a notification that appears on the
// accessibility bus only, which Orca speaks and shows on the Braille display. The notification
// is inside the window's status bar (one of no size, in a window without one), and read as the
// status, without the word "notification" before it. Messages go out one after the other, a
// moment apart, so that none hides the one before.
class Announcer : public QObject {
  Q_OBJECT
 public:
  explicit Announcer(QWidget* window);
  void Announce(const QString& message) { Announce(QString(), message); }
  // `speech` goes to the voice and `braille` to the display (an empty speech says `braille`).
  void Announce(const QString& speech, const QString& braille);

 private:
  void Present(const QString& speech, const QString& braille);

  QWidget* window_;
  QWidget* announcer_;
  QWidget* announcerText_;
  QTimer spacing_;
  std::deque<std::pair<QString, QString>> pending_;
};

// The window as a screen reader's window (a frame), named by its title: not a "filler", as a
// plain top-level widget is, which is not presented as a window; nor a "dialog", whose labels
// Orca reads all again before each announcement made in it. Call before the title is set.
void ReadAsWindow(QWidget* window);

// The controls of the main window that get names of their own.
struct AccessibleControls {
  QPushButton* start;
  QPushButton* pause;
  QPushButton* file;
  QPushButton* exit;
  EchoView* textWindow;
  QSpinBox* groupCount;
  QCheckBox* tuningSequence;
  TRadioGroup* testType;
  QGroupBox* speedBox;
  QGroupBox* spacingBox;
  QGroupBox* pitchBox;
  QGroupBox* levelBox;
  QSlider* speed;
  QSlider* spacing;
  QSlider* pitch;
  QSlider* level;
};

class WindowAccessibility : public QObject {
  Q_OBJECT
 public:
  // Names the controls and gives the track bars their units; call before the window is shown.
  WindowAccessibility(const AccessibleControls& controls, QWidget* window);

  // Says `message` through the screen reader without moving the focus (Announcer), once the
  // echo held back in the text window has been shown: the end of a test comes after its last
  // group.
  void Announce(const QString& message);

  // While the trainer's own voice names the groups, they are not announced as well.
  void SetSpokenAnswers(bool on) { spokenAnswers_ = on; }

  // The Pause button's caption has changed; its name follows ("Продолжить" for "&Продолж.").
  void PauseCaptionChanged();

  // Whether each group is announced as it appears in the text window (off at every start).
  void SetAnnounceGroups(bool on);
  bool AnnounceGroups() const { return announceGroups_; }

 private:
  AccessibleControls controls_;
  Announcer* announcer_;
  bool announceGroups_ = false;
  bool spokenAnswers_ = false;
  int echoSeen_ = 0;  // [characters] of the text window already announced or passed over
  QTimer echoWait_;   // an echo that never comes does not hold an announcement for long
  std::deque<QString> afterEcho_;
  void EchoChanged();
  void AfterEcho();
};

// Lets a screen reader read the value of the closed combo box `combo` with its label (Orca reads
// "Язык интерфейса combo box" without it otherwise), and says the new value when Up or Down
// changes it. Call before the combo box is shown.
void ReadValueOf(QComboBox& combo);

// The text a track bar's accessible value reads as, e.g. "Скорость 12 wpm"; empty for a
// slider that is not one of the window's four.
QString SliderValueText(const QSlider& slider);

// Groups as speech spells them: each character on its own, the groups apart ("3 7 5, 1 2").
QString SpelledGroups(const QString& groups);

}  // namespace vardoke::app
