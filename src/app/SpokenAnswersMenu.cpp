#include "app/SpokenAnswersMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "app/MainMenu.h"
#include "speech/GroupSpeaker.h"

namespace vardoke::app {
namespace {

constexpr int kPauseChoicesMs[] = {500, 1000, 2000, 3000, 5000};

QString PauseText(int ms) {
  return ms < 1000 ? SpokenAnswersMenu::tr("0,5 с") : SpokenAnswersMenu::tr("%1 с").arg(ms / 1000);
}

}  // namespace

SpokenAnswersMenu::SpokenAnswersMenu(MainMenu& menu, QWidget& window,
                                     std::function<void(playback::AnswerSource)> apply,
                                     std::function<int()> level)
    : QObject(&window), window_(window), apply_(std::move(apply)), level_(std::move(level)) {
  QMenu* service = menu.ServiceMenu();
  service->addSeparator();
  speak_ = menu.AddCommand(service, SpokenAnswersMenu::tr("&Озвучивать группы"),
                           QKeySequence(Qt::Key_F7), [this] { Apply(); });
  speak_->setCheckable(true);

  QMenu* pause = service->addMenu(SpokenAnswersMenu::tr("Пауза &после ответа"));
  auto* pauses = new QActionGroup(pause);
  for (const int ms : kPauseChoicesMs) {
    QAction* choice = pause->addAction(PauseText(ms));
    choice->setCheckable(true);
    choice->setChecked(ms == pauseMs_);
    pauses->addAction(choice);
    connect(choice, &QAction::triggered, this, [this, ms] {
      pauseMs_ = ms;
      Apply();
    });
  }

  QMenu* naming = service->addMenu(SpokenAnswersMenu::tr("Латиницу и цифры &называть"));
  auto* languages = new QActionGroup(naming);
  const std::pair<QString, speech::SpellingLanguage> choices[] = {
      {SpokenAnswersMenu::tr("по-русски"), speech::SpellingLanguage::Russian},
      {SpokenAnswersMenu::tr("по-английски"), speech::SpellingLanguage::English},
  };
  for (const auto& [text, language] : choices) {
    QAction* choice = naming->addAction(text);
    choice->setCheckable(true);
    choice->setChecked(language == language_);
    languages->addAction(choice);
    connect(choice, &QAction::triggered, this, [this, language = language] {
      language_ = language;
      Apply();
    });
  }
}

void SpokenAnswersMenu::Apply() {
  if (!speak_->isChecked()) {
    apply_({});
    return;
  }
  const speech::GroupSpeaker* speaker = nullptr;
  try {
    speaker = &speech::GroupSpeaker::Get();
  } catch (const speech::SpeechUnavailable& error) {
    speak_->setChecked(false);
    apply_({});
    QMessageBox::warning(
        &window_, SpokenAnswersMenu::tr("Озвучивание групп"),
        SpokenAnswersMenu::tr("Голос недоступен, группы озвучиваться не будут.\n") +
            QString::fromUtf8(error.what()));
    return;
  }
  const auto pauseSamples = static_cast<std::size_t>(pauseMs_) * 8;  // 8000 Hz
  apply_([speaker, language = language_, pauseSamples, level = level_](
             std::string_view group, std::vector<std::int16_t>& samples) {
    const std::size_t start = samples.size();
    speaker->AppendSaid(group, language, samples);
    // The voice at the tone's level: level 8 as said, level 0 silent.
    const int eighths = std::clamp(level(), 0, 8);
    for (std::size_t i = start; i < samples.size(); ++i) {
      samples[i] = static_cast<std::int16_t>(samples[i] * eighths / 8);
    }
    samples.insert(samples.end(), pauseSamples, 0);
  });
}

}  // namespace vardoke::app
