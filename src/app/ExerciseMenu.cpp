#include "app/ExerciseMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <iterator>
#include <utility>

#include "app/ErrorHandling.h"
#include "app/MainMenu.h"

namespace vardoke::app {
namespace {

// The menu's captions of the exercises, in ExerciseSetting's order.
QString ExerciseText(ExerciseSetting exercise) {
  switch (exercise) {
    case ExerciseSetting::None:
      return ExerciseMenu::tr("&Нет (группы теста)");
    case ExerciseSetting::Words:
      return ExerciseMenu::tr("&Слова");
    case ExerciseSetting::Callsigns:
      return ExerciseMenu::tr("&Позывные");
    case ExerciseSetting::Qso:
      return QStringLiteral("&QSO");  // the same in every language
    case ExerciseSetting::ExchangeSerial:
      return ExerciseMenu::tr("Контест: RST и н&омер");
    case ExerciseSetting::ExchangeZone:
      return ExerciseMenu::tr("Контест: RST и &зона");
  }
  return {};
}

QString MostCommonText(std::int32_t n) {
  return n == 0 ? ExerciseMenu::tr("&все слова") : ExerciseMenu::tr("%1 самых частых").arg(n);
}

bool HasLanguage(ExerciseSetting exercise) {
  return exercise != ExerciseSetting::None && exercise != ExerciseSetting::Callsigns;
}

}  // namespace

ExerciseMenu::ExerciseMenu(MainMenu& menu, std::function<void()> changed)
    : QObject(&menu), changed_(std::move(changed)) {
  QMenu* test = menu.TestMenu();
  menu_ = new QMenu(tr("Упр&ажнение"), test);
  menu_->setFont(test->font());
  // Before the commands' separator and "Выход", with the other commands of a test.
  QAction* before = nullptr;
  for (QAction* action : test->actions()) {
    if (action->isSeparator()) {
      before = action;
      break;
    }
  }
  test->insertMenu(before, menu_);

  auto* exercises = new QActionGroup(menu_);
  for (std::int32_t k = 0; k < kExerciseSettingCount; ++k) {
    QAction* choice = menu_->addAction(ExerciseText(static_cast<ExerciseSetting>(k)));
    choice->setCheckable(true);
    exercises->addAction(choice);
    exercises_.push_back(choice);
    connect(choice, &QAction::triggered, this, [this, k] {
      settings_.exercise = static_cast<ExerciseSetting>(k);
      Chosen();
    });
  }
  menu_->addSeparator();
  auto* languages = new QActionGroup(menu_);
  const std::pair<QString, exercises::Language> choices[] = {
      {tr("Слова и связи на &английском"), exercises::Language::English},
      {tr("Слова и связи на &русском"), exercises::Language::Russian},
  };
  for (const auto& [text, language] : choices) {
    QAction* choice = menu_->addAction(text);
    choice->setCheckable(true);
    languages->addAction(choice);
    languages_.push_back(choice);
    connect(choice, &QAction::triggered, this, [this, language = language] {
      settings_.language = language;
      Chosen();
    });
  }
  QMenu* words = menu_->addMenu(tr("Слова &из"));
  auto* counts = new QActionGroup(words);
  for (const std::int32_t n : kMostCommonChoices) {
    QAction* choice = words->addAction(MostCommonText(n));
    choice->setCheckable(true);
    counts->addAction(choice);
    mostCommon_.push_back(choice);
    connect(choice, &QAction::triggered, this, [this, n] {
      settings_.mostCommon = n;
      Chosen();
    });
  }
  ShowSettings();
}

void ExerciseMenu::SetSettings(const ExerciseSettings& settings) {
  settings_ = settings;
  ShowSettings();
}

void ExerciseMenu::ShowSettings() {
  exercises_[static_cast<std::size_t>(settings_.exercise)]->setChecked(true);
  languages_[settings_.language == exercises::Language::Russian ? 1 : 0]->setChecked(true);
  for (std::size_t k = 0; k < std::size(kMostCommonChoices); ++k) {
    mostCommon_[k]->setChecked(kMostCommonChoices[k] == settings_.mostCommon);
  }
}

void ExerciseMenu::Chosen() {
  settings_.store = true;
  RunHandler([this] {
    if (changed_) {
      changed_();
    }
  });
}

QString ExerciseMenu::CaptionOf(const ExerciseSettings& settings) {
  // The window's caption is English in both interface languages, as its speeds are.
  const QString language = settings.language == exercises::Language::Russian
                               ? QStringLiteral(" (Russian)")
                               : QStringLiteral(" (English)");
  switch (settings.exercise) {
    case ExerciseSetting::None:
      return {};
    case ExerciseSetting::Words:
      return QStringLiteral("words") + language;
    case ExerciseSetting::Callsigns:
      return QStringLiteral("callsigns");
    case ExerciseSetting::Qso:
      return QStringLiteral("QSO") + language;
    case ExerciseSetting::ExchangeSerial:
      return QStringLiteral("contest RST + serial") + language;
    case ExerciseSetting::ExchangeZone:
      return QStringLiteral("contest RST + zone") + language;
  }
  return {};
}

QString ExerciseMenu::AnnouncementOf(const ExerciseSettings& settings) {
  if (settings.exercise == ExerciseSetting::None) {
    return tr("Упражнение выключено: Старт передаёт группы теста");
  }
  QString text = tr("Упражнение: %1").arg(ExerciseText(settings.exercise).remove(QLatin1Char('&')));
  if (HasLanguage(settings.exercise)) {
    text += settings.language == exercises::Language::Russian ? tr(", на русском")
                                                              : tr(", на английском");
  }
  return text;
}

}  // namespace vardoke::app
