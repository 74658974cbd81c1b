#include "app/CallsignRunWindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QVBoxLayout>
#include <chrono>
#include <ctime>
#include <random>
#include <utility>

#include "app/Accessibility.h"
#include "app/BandDialog.h"
#include "app/ErrorHandling.h"
#include "app/MainForm.h"
#include "app/ProgressKeeper.h"
#include "channel/BandText.h"
#include "reaction/KeyAnswer.h"

namespace vardoke::app {

namespace {

// A call is Latin letters, digits and the stroke, written in capitals. With the Russian layout
// on, the keys give the Russian letters on them, and "." on the key of the stroke: each is taken
// as the Latin character of its key, so that a call is typed alike in either layout. Anything
// else is no call and is not taken.
class CallValidator : public QRegularExpressionValidator {
 public:
  explicit CallValidator(QObject* parent)
      : QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9/ ]{0,16}")),
                                    parent) {}

  State validate(QString& input, int& pos) const override {
    for (QChar& c : input) {
      if (c >= u'a' && c <= u'z') {
        c = c.toUpper();
      } else if (c == u'.') {
        c = u'/';
      } else if (const char32_t twin =
                     c.unicode() < 0x80 ? 0 : reaction::LetterKeyTwin(c.unicode())) {
        c = QChar(static_cast<char16_t>(twin));
      }
    }
    return QRegularExpressionValidator::validate(input, pos);
  }
};

// How fast the screen reader speaks: Orca through speech-dispatcher at its default rate says
// some 170 words a minute, about 14 characters a second of Russian text. The wait takes 12, the
// slow end, so that the default voice is never cut by the call; a faster voice only waits a
// little longer than it needs. A Latin letter or a digit is read on its own ("дэ", "один") or in
// a number word, and counts as 3 characters.
constexpr int kSpeechCharactersPerSecond = 12;
constexpr int kSpelledCharacterWeight = 3;
// Before the voice begins: the announcer's spacing when a message has just gone out (300 ms)
// and the reader's own start.
constexpr int kSpeechStartMs = 500;

}  // namespace

CallsignRunWindow::CallsignRunWindow(ProgressKeeper& progress, std::function<Sound()> sound,
                                     std::function<bool()> busy, QWidget* parent)
    : QDialog(parent),
      progress_(progress),
      sound_(std::move(sound)),
      busy_(std::move(busy)),
      player_({[this](bool) { ShowState(); },
               [this](const std::string& text) { ShowWarningDialog(text); },
               [this](const std::string& text) { ShowMessage(text); }}) {
  ReadAsWindow(this);  // the figures are not read again with each result announced
  setWindowTitle(tr("Позывные"));
  setWindowModality(Qt::ApplicationModal);
  setObjectName(QStringLiteral("callsignRun"));

  progressLabel_ = new QLabel(this);
  speed_ = new QLabel(this);
  score_ = new QLabel(this);
  last_ = new QLabel(this);
  copy_ = new QLineEdit(this);
  copy_->setValidator(new CallValidator(copy_));
  auto* copyLabel = new QLabel(tr("&Принятый позывной:"), this);
  copyLabel->setBuddy(copy_);
  begin_ = new QPushButton(tr("&Начать"), this);
  repeat_ = new QPushButton(tr("Пов&торить"), this);
  close_ = new QPushButton(tr("Закрыть"), this);
  begin_->setAutoDefault(false);
  repeat_->setAutoDefault(false);
  close_->setAutoDefault(false);

  // The figures are read by their own text ("Скорость 22 wpm"): a fixed name would hide it.
  last_->setAccessibleDescription(tr("Последний позывной"));
  copy_->setAccessibleName(tr("Принятый позывной"));
  copy_->setAccessibleDescription(tr("Введите позывной и нажмите Enter"));
  begin_->setAccessibleName(tr("Начать"));
  begin_->setAccessibleDescription(tr("Клавиша F5"));
  repeat_->setAccessibleName(tr("Повторить позывной"));
  repeat_->setAccessibleDescription(tr("Клавиша F6; повтор стоит половины очков позывного"));
  close_->setAccessibleName(tr("Закрыть"));
  close_->setAccessibleDescription(tr("Клавиша Escape"));

  auto* figures = new QGridLayout;
  figures->addWidget(progressLabel_, 0, 0);
  figures->addWidget(speed_, 0, 1);
  figures->addWidget(score_, 0, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(begin_);
  buttons->addWidget(repeat_);
  buttons->addStretch();
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(figures);
  layout->addWidget(copyLabel);
  layout->addWidget(copy_);
  layout->addWidget(last_);
  layout->addLayout(buttons);
  announcer_ = new Announcer(this);

  const auto guarded = [](auto handler) { return [handler] { RunHandler(handler); }; };
  connect(begin_, &QPushButton::clicked, this, guarded([this] { Begin(); }));
  connect(repeat_, &QPushButton::clicked, this, guarded([this] { RepeatCall(); }));
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  connect(copy_, &QLineEdit::returnPressed, this, guarded([this] { Answer(); }));
  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  connect(f5, &QShortcut::activated, this, guarded([this] { Begin(); }));
  auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), this);
  connect(f6, &QShortcut::activated, this, guarded([this] { RepeatCall(); }));
  nextCall_.setSingleShot(true);
  nextCall_.setTimerType(Qt::PreciseTimer);  // never before the announcement is over
  connect(&nextCall_, &QTimer::timeout, this, guarded([this] { PlayCurrent(); }));

  engine_.AcquireResources();
  sineTableHeld_ = synth_.AcquireSineTable();
  engine_.ClearFlags();
  ShowState();
}

CallsignRunWindow::~CallsignRunWindow() {
  engine_.ReleaseResources();
  synth_.ReleaseSineTable();
}

void CallsignRunWindow::Open() {
  ShowState();  // the main window's band may have changed since the window was last open
  show();
  raise();
  activateWindow();
  // Before a run the copy cannot take the focus: "Начать" has it, and the window is read with it.
  (copy_->isEnabled() ? static_cast<QWidget*>(copy_) : begin_)->setFocus();
}

void CallsignRunWindow::Begin() {
  if (engine_.Playing()) {
    return;
  }
  nextCall_.stop();
  if (busy_ && busy_()) {
    QMessageBox::information(this, windowTitle(), tr("Сначала остановите тест в главном окне."));
    return;
  }
  if (!sineTableHeld_) {
    ShowMessage("Not enough memory for the sine table: tests cannot be played.");
    return;
  }
  const Sound sound = sound_ ? sound_() : Sound();
  synth_.SetToneFrequency(sound.toneHz);
  synth_.SetVolumeLevel(sound.volumeLevel);
  synth_.BuildSineTable();
  pitchHz_ = static_cast<int>(sound.toneHz + 0.5L);
  const std::uint64_t seed = nextSeed_ ? *nextSeed_ : std::random_device{}();
  run_ = std::make_unique<exercises::CallsignRun>(seed, sound.wpm);
  band_ = sound.band;
  startedAt_ = static_cast<std::int64_t>(std::time(nullptr));
  copy_->clear();
  last_->clear();
  ShowState();
  QString begun =
      tr("Позывные: %1 позывных. Скорость %2 wpm.").arg(run_->CallCount()).arg(run_->Wpm());
  if (band_) {
    // The caption's words for the band, as a sentence of their own.
    begun +=
        QLatin1Char(' ') + BandCaption(band_).mid(QStringLiteral(" - ").size()) + QLatin1Char('.');
  }
  Announce(begun);
  copy_->setFocus();
  PlayWhenHeard(announced_);
}

void CallsignRunWindow::RepeatCall() {
  if (run_ == nullptr || run_->Finished() || engine_.Playing() || nextCall_.isActive()) {
    return;
  }
  run_->Repeat();
  PlayCurrent();
}

void CallsignRunWindow::Answer() {
  if (run_ == nullptr || run_->Finished() || engine_.Playing() || nextCall_.isActive()) {
    return;  // the copy stays in the box for another Enter once the call has sounded
  }
  const exercises::CallResult result = run_->Answer(copy_->text().toStdString());
  copy_->clear();
  const QString call = QString::fromStdString(result.call);
  if (result.Right()) {
    last_->setText(tr("%1 — верно, очков: %2").arg(call).arg(result.points));
  } else {
    last_->setText(tr("%1 — принято «%2», ошибок: %3")
                       .arg(call, QString::fromStdString(result.copied))
                       .arg(result.errors));
  }
  ShowState();
  if (run_->Finished()) {
    Finish();
    return;
  }
  const QString speedScore = tr("Скорость %1 wpm, очки %2.").arg(run_->Wpm()).arg(run_->Score());
  if (!ScreenReaderListening()) {
    Announce(last_->text() + QStringLiteral(". ") + speedScore);
    PlayCurrent();
    return;
  }
  QString said = result.Right() ? tr("Верно.") : tr("Неверно: %1.").arg(SpelledGroups(call));
  if (run_->Answered() % kSpeedScoreEvery == 0) {
    said += QLatin1Char(' ') + speedScore;
  }
  Announce(said);
  PlayWhenHeard(said);
}

int CallsignRunWindow::SpeechMs(const QString& text) {
  int weight = 0;
  for (const QChar c : text) {
    weight += c.unicode() < 0x80 && c.isLetterOrNumber() ? kSpelledCharacterWeight : 1;
  }
  return kSpeechStartMs + weight * 1000 / kSpeechCharactersPerSecond;
}

void CallsignRunWindow::PlayWhenHeard(const QString& said) {
  if (!ScreenReaderListening()) {
    PlayCurrent();
    return;
  }
  nextCall_.start(SpeechMs(said));
  ShowState();
}

void CallsignRunWindow::Finish() {
  history::CallsignRunRecord record;
  record.startedAt = startedAt_;
  record.seed = run_->Seed();
  record.startWpm = run_->StartWpm();
  record.topWpm = run_->TopWpm();
  record.score = run_->Score();
  record.pitchHz = pitchHz_;
  if (band_) {
    record.band = channel::BandSettingsText(*band_);
    record.bandSeed = run_->Seed();  // each call's comes from it (CallBandSeed)
    if (band_->noise.on) {
      record.snrDb = band_->noise.snrDb;
    }
  }
  for (const exercises::CallResult& r : run_->Results()) {
    record.calls.push_back(
        history::CallRecord{r.call, r.copied, r.wpm, r.repeats, r.errors, r.points});
  }
  const QString stored = progress_.StoreCallsignRun(std::move(record));
  const QString summary = tr("Прогон окончен: очки %1, лучшая скорость %2 wpm, верно %3 из %4.")
                              .arg(run_->Score())
                              .arg(run_->TopWpm())
                              .arg(run_->CallsRight())
                              .arg(run_->CallCount());
  last_->setText(stored.isEmpty() ? summary : summary + QLatin1Char('\n') + stored);
  Announce(summary);
}

void CallsignRunWindow::PlayCurrent() {
  if (run_ == nullptr || run_->Finished() || !engine_.ReadyToStart()) {
    return;
  }
  timing_ = render::MorseTiming();
  timing_.DotSamples = render::DotSamplesAtSpeed(run_->Wpm());
  engine_.SetTiming(timing_);
  engine_.SetSoundChannel({});
  callBand_.reset();
  if (band_) {
    callBand_ =
        std::make_unique<channel::TestBand>(*band_, CallBandSeed(run_->Seed(), run_->Answered()));
    engine_.SetSoundChannel(callBand_->Channel());
  }
  sending_ = run_->CurrentCall() + "  ";
  engine_.Start(sending_, 1);
  ShowState();
}

std::uint64_t CallsignRunWindow::CallBandSeed(std::uint64_t runSeed, int call) {
  // A step of splitmix64 over the run's seed and the call's place.
  std::uint64_t z = runSeed + 0x9E3779B97F4A7C15ULL * (static_cast<std::uint64_t>(call) + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

void CallsignRunWindow::ShowState() {
  const bool running = run_ != nullptr && !run_->Finished();
  // The band of the run under way, or the one the next run takes.
  setWindowTitle(tr("Позывные") +
                 BandCaption(running ? band_ : (sound_ ? sound_().band : std::nullopt)));
  const int number = run_ == nullptr ? 0 : std::min(run_->Answered() + 1, run_->CallCount());
  const int count = run_ == nullptr ? exercises::kCallsPerRun : run_->CallCount();
  progressLabel_->setText(tr("Позывной %1 из %2").arg(number).arg(count));
  const int wpm = run_ != nullptr ? run_->Wpm() : (sound_ ? sound_().wpm : 0);
  speed_->setText(tr("Скорость %1 wpm").arg(wpm));
  score_->setText(tr("Очки %1").arg(run_ != nullptr ? run_->Score() : 0));
  begin_->setEnabled(!engine_.Playing());
  repeat_->setEnabled(running && !engine_.Playing() && !nextCall_.isActive());
  copy_->setEnabled(running);
}

void CallsignRunWindow::Announce(const QString& message) {
  announced_ = message;
  announcer_->Announce(message);
}

void CallsignRunWindow::ShowWarningDialog(const std::string& text) {
  QMessageBox::warning(this, QStringLiteral("Warning"), QString::fromStdString(text),
                       QMessageBox::Ok);
}

void CallsignRunWindow::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle),
                  QString::fromStdString(text), QMessageBox::Ok, this);
  box.exec();
}

// A call still sounding is stopped and the device closed before the window goes. A run left
// unfinished is given up: nothing of it is stored, and the window opens again with none.
void CallsignRunWindow::closeEvent(QCloseEvent* event) {
  RunHandler([this] { GiveUp(); });
  event->accept();
}

void CallsignRunWindow::reject() {
  RunHandler([this] { GiveUp(); });
  QDialog::reject();
}

void CallsignRunWindow::GiveUp() {
  nextCall_.stop();
  engine_.StopForClose();
  if (run_ != nullptr && !run_->Finished()) {
    run_.reset();
    copy_->clear();
    last_->clear();
  }
  ShowState();
}

CallsignRunWindow& OpenCallsignRun(TMorseMain& main) {
  auto* window = main.findChild<CallsignRunWindow*>(QString(), Qt::FindDirectChildrenOnly);
  if (window == nullptr) {
    TMorseMain* host = &main;
    window = new CallsignRunWindow(
        main.Progress(),
        [host] {
          CallsignRunWindow::Sound sound{host->SpeedTrackBar->value(),
                                         host->Synth().ToneFrequency(),
                                         host->Synth().VolumeLevel()};
          if (host->Band().on) {
            sound.band = host->Band().settings;
          }
          return sound;
        },
        [host] { return host->Engine().Playing(); }, &main);
  }
  window->Open();
  return *window;
}

}  // namespace vardoke::app
