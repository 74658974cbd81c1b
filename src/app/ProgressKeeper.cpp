#include "app/ProgressKeeper.h"

#include "app/InterfaceLanguage.h"
#include "text/Cp1251.h"

namespace vardoke::app {

std::string ProgressKeeper::TestTypeName(int testType) {
  static constexpr const char* kNames[] = {"digits", "latin", "russian", "file"};
  return testType >= 0 && testType < 4 ? kNames[testType] : "none";
}

void ProgressKeeper::TestStarted(const Settings& settings) {
  settings_ = settings;
  startedAt_ = static_cast<std::int64_t>(std::time(nullptr));
  storedId_ = 0;
}

history::History* ProgressKeeper::History(QString* message) {
  if (!tried_) {
    tried_ = true;
    history::History::Opened opened = history::History::Open(path_);
    history_ = std::move(opened.history);
    openMessage_ = HistoryMessage(opened.notices);
  }
  if (message != nullptr) {
    *message = openMessage_;
    openMessage_.clear();
  }
  return history_.get();
}

QString ProgressKeeper::Store(const CopyCheckWindow::Checked& checked) {
  QString message;
  history::History* history = History(&message);
  if (history == nullptr) {
    return message;
  }
  const scoring::CopyScore& score = checked.score;
  history::TestRecord r;
  r.startedAt = startedAt_ != 0 ? startedAt_ : static_cast<std::int64_t>(std::time(nullptr));
  // A course's test is no test type of the window's: it is named by its course.
  r.testType = settings_.course ? "koch" : TestTypeName(settings_.testType);
  r.groupCount = settings_.groupCount;
  r.speedWpm = settings_.speedWpm;
  r.spacing = settings_.spacing;
  r.pitchHz = settings_.pitchHz;
  r.course = settings_.course;
  r.sentText = text::Cp1251ToUtf8(checked.scoredText);
  r.copyText = checked.copyUtf8;
  r.sentCharacters = score.sentCharacters;
  r.correct = score.correct;
  r.substituted = score.substituted;
  r.missed = score.missed;
  r.extra = score.extra;
  r.accuracyPercent = score.AccuracyPercent();
  r.effectiveWpm = score.EffectiveWpm();
  for (const scoring::CharacterErrors& e : score.errorMap) {
    r.characters.push_back(history::CharacterCount{e.character, e.sent, e.wrong});
  }
  try {
    if (storedId_ != 0 && !checked.firstCheckOfTest) {
      history->Replace(storedId_, r);
    } else {
      storedId_ = history->Add(r);
    }
  } catch (const history::HistoryError& e) {
    if (!message.isEmpty()) {
      message += QLatin1Char(' ');
    }
    message += HistoryMessage({e.notice()});
  }
  return message;
}

}  // namespace vardoke::app
