#include "app/ProgressKeeper.h"

#include <QMetaObject>
#include <chrono>

#include "app/InterfaceLanguage.h"
#include "channel/BandText.h"
#include "text/Cp1251.h"
#include "text/TestTypes.h"

namespace vardoke::app {

namespace {

using namespace std::chrono_literals;

// The longest the window waits for the writer: a write takes a few milliseconds, a lock of
// another program or a salvage longer, and those are reported when they end.
constexpr auto kMoment = 250ms;
// The longest a read for the window waits for another program's lock.
constexpr auto kReadWait = 200ms;

}  // namespace

ProgressKeeper::ProgressKeeper(std::string path) : path_(std::move(path)) {}

ProgressKeeper::~ProgressKeeper() = default;

history::HistoryWriter& ProgressKeeper::Writer() {
  if (writer_ == nullptr) {
    writer_ =
        std::make_unique<history::HistoryWriter>(path_, history::HistoryWriter::Options{}, [this] {
          QMetaObject::invokeMethod(
              &context_,
              [this] {
                const QString untold = Untold();
                if (!untold.isEmpty() && onNotice_) {
                  onNotice_(untold);
                }
              },
              Qt::QueuedConnection);
        });
  }
  return *writer_;
}

QString ProgressKeeper::Untold() {
  return writer_ != nullptr ? HistoryMessage(writer_->ReportsAfter(&told_)) : QString();
}

void ProgressKeeper::TestStarted(const session::TestSettings& settings) {
  settings_ = settings;
  startedAt_ = static_cast<std::int64_t>(std::time(nullptr));
  ticket_ = 0;
}

void ProgressKeeper::StoreAnswer(history::ReactionAnswer answer) {
  Writer().AddAnswer(std::move(answer));
}

history::History* ProgressKeeper::History(QString* message) {
  history::HistoryWriter& writer = Writer();
  writer.Start();  // a damaged file is salvaged there, before it is read here
  writer.WaitSettled(kMoment);
  reader_.reset();
  history::History::Opened opened =
      history::History::OpenToRead(path_, history::LockWaiting{kReadWait, nullptr, {}});
  reader_ = std::move(opened.history);
  QString said = Untold();
  if (said.isEmpty() && reader_ == nullptr) {
    said = HistoryMessage(opened.notices);
  }
  if (message != nullptr) {
    *message = said;
  }
  return reader_.get();
}

QString ProgressKeeper::Store(const scoring::CheckedCopy& checked) {
  const scoring::CopyScore& score = checked.score;
  history::TestRecord r;
  r.startedAt = startedAt_ != 0 ? startedAt_ : static_cast<std::int64_t>(std::time(nullptr));
  // A course's test or an exercise is no test type of the window's: it is named by its course
  // or its exercise.
  r.testType = settings_.exercise ? std::string(exercises::ExerciseName(settings_.exercise->kind))
               : settings_.course ? "koch"
                                  : std::string(text::HistoryCodeOf(settings_.testType));
  r.groupCount = settings_.GroupCount();
  r.speedWpm = settings_.speedWpm;
  r.spacing = settings_.spacing;
  r.pitchHz = settings_.PitchHz();
  if (settings_.course) {
    r.course = course::CourseRecordName(settings_.course->order, settings_.course->lesson);
  }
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
  for (const scoring::CheckedItem& i : checked.items) {
    r.items.push_back(history::ItemResult{i.item, i.station, i.sent, i.copied, i.right});
  }
  if (settings_.band) {
    r.band = channel::BandSettingsText(*settings_.band);
    r.bandSeed = settings_.bandSeed;
    if (settings_.band->noise.on) {
      r.snrDb = settings_.band->noise.snrDb;
    }
    r.staircase = settings_.bandStaircase;
  }
  history::HistoryWriter& writer = Writer();
  if (ticket_ != 0 && !checked.firstCheckOfTest) {
    writer.Replace(ticket_, std::move(r));
  } else {
    ticket_ = writer.Add(std::move(r));
  }
  writer.WaitSettled(kMoment);
  return Untold();
}

QString ProgressKeeper::StoreCallsignRun(history::CallsignRunRecord run) {
  history::HistoryWriter& writer = Writer();
  writer.AddCallsignRun(std::move(run));
  writer.WaitSettled(kMoment);
  return Untold();
}

}  // namespace vardoke::app
