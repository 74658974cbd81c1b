#include "app/SpokenAnswersMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "app/InterfaceLanguage.h"
#include "app/MainMenu.h"
#include "speech/GroupSpeaker.h"
#include "speech/SpokenAnswers.h"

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
  // Digits and Latin letters are named in the interface's language until the trainee chooses.
  if (AppliedInterfaceLanguage() == InterfaceLanguage::English) {
    language_ = speech::SpellingLanguage::English;
  }
  QMenu* service = menu.ServiceMenu();
  service->addSeparator();
  speak_ = menu.AddCommand(service, SpokenAnswersMenu::tr("О&звучивать группы"),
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

bool SpokenAnswersMenu::Speaking() const {
  return speak_->isChecked();
}

void SpokenAnswersMenu::SetUnavailable(const QString& why) {
  if (why == unavailable_) {
    return;
  }
  if (unavailable_.isEmpty()) {
    statusTip_ = speak_->statusTip();
  }
  unavailable_ = why;
  speak_->setStatusTip(why.isEmpty() ? statusTip_ : why);
  if (!why.isEmpty() && speak_->isChecked()) {
    speak_->setChecked(false);
    apply_({});
  }
}

playback::AnswerSource SpokenAnswersMenu::ExportAnswers(int level) const {
  if (!speak_->isChecked()) {
    return {};
  }
  try {
    return speech::MakeSpokenAnswers(speech::GroupSpeaker::Get(), language_, pauseMs_,
                                     [level] { return level; });
  } catch (const speech::SpeechUnavailable&) {
    return {};
  }
}

void SpokenAnswersMenu::Apply() {
  if (!unavailable_.isEmpty()) {
    speak_->setChecked(false);
  }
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
  apply_(speech::MakeSpokenAnswers(*speaker, language_, pauseMs_, level_));
}

}  // namespace vardoke::app
