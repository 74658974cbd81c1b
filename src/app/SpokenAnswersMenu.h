#pragma once
// Spoken answers, for practice without a screen: after each group has sounded, a voice says
// what it was, then a pause the trainee sets, then the next group comes. The commands live in
// the "Сервис" menu: "Озвучивать группы" (F7, off at every start), the pause after the answer,
// and the language in which Latin letters and digits are named (at first the interface's).
// Russian letters are always named by the Russian voice.

#include <QObject>
#include <QString>
#include <functional>

#include "playback/PlaybackEngine.h"
#include "speech/Spelling.h"

class QAction;
class QWidget;

namespace vardoke::app {

class MainMenu;

class SpokenAnswersMenu : public QObject {
  Q_OBJECT
 public:
  // `apply` hands the engine its answer source (empty: off); `level` is the tone's level in
  // eighths of full scale, which the voice follows.
  SpokenAnswersMenu(MainMenu& menu, QWidget& window,
                    std::function<void(playback::AnswerSource)> apply, std::function<int()> level);

  QAction* SpeakAction() const { return speak_; }
  // "Озвучивать группы" is on.
  bool Speaking() const;
  // While `why` is not empty the answers cannot be turned on: they are turned off, the command
  // stays off when chosen, and its status tip says `why`. Empty: available again.
  void SetUnavailable(const QString& why);
  const QString& Unavailable() const { return unavailable_; }
  // The pause after each answer [ms] and the naming language, as chosen in the menu.
  int PauseMs() const { return pauseMs_; }
  speech::SpellingLanguage Language() const { return language_; }
  // The answers an audio export of a test played now would carry: the same as the engine's,
  // with the level fixed at `level` (the export runs on a thread of its own and must not ask
  // the window); empty when the answers are off.
  playback::AnswerSource ExportAnswers(int level) const;

 private:
  void Apply();

  QWidget& window_;
  std::function<void(playback::AnswerSource)> apply_;
  std::function<int()> level_;
  QAction* speak_;
  int pauseMs_ = 1000;
  speech::SpellingLanguage language_ = speech::SpellingLanguage::Russian;
  QString unavailable_;
  QString statusTip_;  // the command's own, shown again once it is available
};

}  // namespace vardoke::app
