#pragma once
// What a screen reader and a Braille display get from the main window: a Russian name for every
// control, the track bars' values in their own units (words per minute, hertz, the level itself
// rather than the inverted thumb position), and announcements made without moving the focus.
// None of it changes a pixel: names, values and descriptions live on the accessibility bus only.

#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QWidget;

namespace vardoke::app {

class TRadioGroup;

// Says messages through the screen reader without moving the focus, for one window: as an
// announcement where Qt has one (6.8 and later), else as a notification that appears on the
// accessibility bus only, which Orca speaks and shows on the Braille display. Messages go out
// one after the other, a moment apart, so that none hides the one before.
class Announcer : public QObject {
  Q_OBJECT
 public:
  explicit Announcer(QWidget* window);
  void Announce(const QString& message);

 private:
  void Present(const QString& message);

  QWidget* window_;
  QWidget* announcer_;
  QLabel* announcerText_;
  QTimer spacing_;
  std::deque<QString> pending_;
};

// The controls of the main window that get names of their own.
struct AccessibleControls {
  QPushButton* start;
  QPushButton* pause;
  QPushButton* file;
  QPushButton* exit;
  QPlainTextEdit* textWindow;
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

  // Says `message` through the screen reader without moving the focus (Announcer).
  void Announce(const QString& message);

  // The Pause button's caption has changed; its name follows ("Продолжить" for "&Продолж.").
  void PauseCaptionChanged();

  // Whether each group is announced as it appears in the text window (off at every start).
  void SetAnnounceGroups(bool on);
  bool AnnounceGroups() const { return announceGroups_; }

 private:
  AccessibleControls controls_;
  Announcer* announcer_;
  bool announceGroups_ = false;
  int echoSeen_ = 0;  // [characters] of the text window already announced or passed over
  void EchoChanged();
};

// The text a track bar's accessible value reads as, e.g. "Скорость 12 wpm"; empty for a
// slider that is not one of the window's four.
QString SliderValueText(const QSlider& slider);

}  // namespace vardoke::app
