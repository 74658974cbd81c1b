#pragma once
// "Тест" → "Упражнение": words, call signs, a QSO or a contest exchange sent by Start in place
// of the test type's groups, the language of words and contacts, and how many of the most
// common words to draw from. "Нет" (the first choice) leaves Start to the test types. The
// choice is the menu's radio items; whatever is chosen is kept in the settings from then on.

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "app/ExerciseSettings.h"

class QAction;
class QMenu;

namespace vardoke::app {

class MainMenu;

class ExerciseMenu : public QObject {
  Q_OBJECT
 public:
  // `changed` is called after the trainee has chosen anything in the menu.
  ExerciseMenu(MainMenu& menu, std::function<void()> changed);

  const ExerciseSettings& Settings() const { return settings_; }
  // Shows `settings` in the menu (as read at the start); calls nothing.
  void SetSettings(const ExerciseSettings& settings);

  // The submenu and its radio items, in their order, for the keyboard and for tests.
  QMenu* Menu() const { return menu_; }
  const std::vector<QAction*>& ExerciseActions() const { return exercises_; }
  const std::vector<QAction*>& LanguageActions() const { return languages_; }
  const std::vector<QAction*>& MostCommonActions() const { return mostCommon_; }

  // What the caption and the screen reader say of the choice: "words (English)"; empty for
  // none.
  static QString CaptionOf(const ExerciseSettings& settings);
  // The choice in the interface language, for an announcement: "Упражнение: слова".
  static QString AnnouncementOf(const ExerciseSettings& settings);

 private:
  void ShowSettings();
  void Chosen();

  std::function<void()> changed_;
  ExerciseSettings settings_;
  QMenu* menu_ = nullptr;
  std::vector<QAction*> exercises_;
  std::vector<QAction*> languages_;
  std::vector<QAction*> mostCommon_;
};

}  // namespace vardoke::app
