#pragma once
// The settings dialog ("Сервис" -> "Курс и скорость…"): the effective speed and the Koch course,
// each with its own switch, and the interface language. It edits a copy of the settings; the window
// takes them back only when the dialog is accepted.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <cstdint>

#include "app/CourseSettings.h"
#include "app/InterfaceLanguage.h"

namespace vardoke::app {

class SettingsDialog : public QDialog {
  Q_OBJECT
 public:
  // characterWpm and extraSpacing are the window's current speed and spacing, for the speeds
  // the dialog shows.
  SettingsDialog(const CourseSettings& settings, std::int32_t characterWpm,
                 std::int32_t extraSpacing, QWidget* parent = nullptr);

  // The settings as the dialog shows them, marked to be stored.
  CourseSettings Settings() const;
  // The interface language as the dialog shows it (it opens at the stored choice).
  InterfaceLanguage Language() const;

  QCheckBox* EffectiveCheck;
  QSpinBox* EffectiveSpin;
  // Shown when an effective speed above the character speed was brought down to it.
  QLabel* EffectiveNote;
  QLabel* SpeedsLabel;
  QCheckBox* KochCheck;
  QComboBox* OrderCombo;
  QLineEdit* CustomEdit;
  QSpinBox* LessonSpin;
  QLabel* LessonLabel;
  QComboBox* LanguageCombo;
  QDialogButtonBox* Buttons;

 private:
  void ClampEffectiveSpeed();
  void UpdateSpeeds();
  void UpdateLessons();
  course::KochOrder ChosenOrder() const;
  std::string OrderCharacters() const;

  CourseSettings settings_;
  std::int32_t characterWpm_;
  std::int32_t extraSpacing_;
};

// "25 wpm (125 зн/мин)": a speed in words and in characters per minute, to one decimal where it
// is not whole.
QString SpeedText(double wpm);

}  // namespace vardoke::app
