#include "app/ReactionWindow.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "app/Accessibility.h"
#include "app/BandDialog.h"
#include "app/ErrorHandling.h"
#include "app/ProgressKeeper.h"
#include "channel/BandText.h"
#include "playback/mmErrMsg.h"
#include "reaction/DrillSets.h"
#include "reaction/KeyAnswer.h"
#include "reaction/KeyMoment.h"
#include "text/Cp1251.h"

namespace vardoke::app {

namespace {

using namespace vardoke::platform;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

QString Shown(unsigned char c) {
  return QString::fromStdString(text::Cp1251ToUtf8(std::string(1, static_cast<char>(c))));
}

constexpr std::int64_t kNsPerMs = 1'000'000;

}  // namespace

std::int32_t ReactionWindow::SilenceAfterLastElement(const render::MorseTiming& timing,
                                                     unsigned char c) {
  std::int32_t units = 0;
  std::int32_t afterTone = 0;
  render::ForEachUnitSpan(c, timing.ExtraSpacing, [&](const render::UnitSpan& span) {
    units += span.toneUnits + span.silenceUnits;
    afterTone = span.toneUnits > 0 ? span.silenceUnits : afterTone + span.silenceUnits;
  });
  return render::CharacterSamples(timing, c) - (units - afterTone) * timing.DotSamples;
}

ReactionWindow::ReactionWindow(ProgressKeeper& progress, Sources sources, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window),
      progress_(progress),
      sources_(std::move(sources)),
      mainWindow_(mainWindow),
      messages_(*this) {
  ReadAsWindow(this);
  setWindowTitle(tr("Мгновенное узнавание"));
  announcer_ = new Announcer(this);

  set_ = new QComboBox(this);
  set_->addItems({tr("Знаки урока курса Коха"), tr("Знаки типа теста"), tr("Слабые знаки"),
                  tr("Свой список")});
  set_->setCurrentIndex(kTestType);
  set_->setAccessibleName(tr("Набор знаков"));
  typed_ = new QLineEdit(this);
  typed_->setAccessibleName(tr("Свой список знаков"));
  typed_->setText(QStringLiteral("KMRSUAPTLOWI"));
  speed_ = new QSpinBox(this);
  speed_->setRange(5, 80);
  speed_->setSuffix(QStringLiteral(" wpm"));
  speed_->setAccessibleName(tr("Скорость знака"));
  target_ = new QSpinBox(this);
  target_->setRange(200, 5000);
  target_->setSingleStep(100);
  target_->setValue(1000);
  target_->setSuffix(tr(" мс"));
  target_->setAccessibleName(tr("Время узнавания"));
  pause_ = new QSpinBox(this);
  pause_->setRange(0, 5000);
  pause_->setSingleStep(100);
  pause_->setValue(700);
  pause_->setSuffix(tr(" мс"));
  pause_->setAccessibleName(tr("Пауза перед следующим знаком"));
  timeout_ = new QSpinBox(this);
  timeout_->setRange(1, 30);
  timeout_->setValue(3);
  timeout_->setSuffix(tr(" с"));
  timeout_->setAccessibleName(tr("Ожидание ответа"));
  start_ = new QPushButton(tr("Старт"), this);
  start_->setAccessibleName(tr("Старт"));
  start_->setAccessibleDescription(tr("Клавиша F5 начинает и останавливает"));
  result_ = new QLabel(this);
  result_->setAlignment(Qt::AlignCenter);
  QFont big = result_->font();
  big.setPointSize(big.pointSize() * 3);
  result_->setFont(big);
  result_->setMinimumHeight(90);
  // The result and the state are read by their own text: a fixed name would hide it.
  result_->setAccessibleDescription(tr("Результат"));
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  status_->setAccessibleDescription(tr("Состояние"));

  auto* form = new QFormLayout();
  form->addRow(tr("&Набор:"), set_);
  form->addRow(tr("С&писок:"), typed_);
  form->addRow(tr("&Скорость:"), speed_);
  form->addRow(tr("&Время узнавания:"), target_);
  form->addRow(tr("Па&уза:"), pause_);
  form->addRow(tr("&Ожидание:"), timeout_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(start_);
  layout->addWidget(result_, 1);
  layout->addWidget(status_);
  resize(420, 420);

  timeoutTimer_.setSingleShot(true);
  pauseTimer_.setSingleShot(true);
  connect(&timeoutTimer_, &QTimer::timeout, this,
          [this] { RunHandler([this] { Answered(0, std::nullopt); }); });
  connect(&pauseTimer_, &QTimer::timeout, this, [this] { RunHandler([this] { PlayNext(); }); });
  connect(start_, &QPushButton::clicked, this, [this] { RunHandler([this] { StartClick(); }); });
  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  connect(f5, &QShortcut::activated, start_, &QPushButton::click);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  connect(target_, &QSpinBox::valueChanged, this, [this](int ms) {
    if (drill_ != nullptr) {
      drill_->SetTarget(reaction::milliseconds(ms));
    }
  });
  connect(set_, &QComboBox::currentIndexChanged, this,
          [this](int index) { typed_->setEnabled(index == kTyped); });
  typed_->setEnabled(false);
  synth_.AcquireSineTable();
}

ReactionWindow::~ReactionWindow() {
  if (hwo_ != nullptr) {
    waveOutReset(hwo_);
    CloseDevice();
  }
  synth_.ReleaseSineTable();
}

// The device stopped (reset) and every buffer written done: the headers go, then the device.
void ReactionWindow::CloseDevice() {
  waveOutUnprepareHeader(hwo_, &tone_, kWaveHeaderBytes);
  waveOutUnprepareHeader(hwo_, &spoken_, kWaveHeaderBytes);
  waveOutClose(hwo_);
}

void ReactionWindow::Open() {
  if (!Running() && sources_.speedWpm) {
    speed_->setValue(sources_.speedWpm());
  }
  ShowBand();
  if (mainWindow_ != nullptr && !isVisible()) {
    move(mainWindow_->frameGeometry().topLeft() + QPoint(60, 60));
  }
  show();
  raise();
  activateWindow();
  start_->setFocus();
}

std::string ReactionWindow::ChosenSet() const {
  switch (set_->currentIndex()) {
    case kLesson:
      return sources_.lessonCharacters ? sources_.lessonCharacters() : std::string();
    case kTestType:
      return sources_.testTypeCharacters ? sources_.testTypeCharacters() : std::string();
    case kWeak:
      return sources_.weakCharacters ? sources_.weakCharacters() : std::string();
    default:
      return reaction::TypedCharacters(
          text::Utf8ToCp1251(typed_->text().toStdString(), text::kUnmappableByte)
              .value_or(std::string()));
  }
}

void ReactionWindow::StartClick() {
  if (state_ != State::Idle) {
    Stop();
    return;
  }
  const std::string set = ChosenSet();
  if (set.empty()) {
    status_->setText(tr("В наборе нет знаков."));
    announcer_->Announce(status_->text());
    return;
  }
  const auto seed = static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
  drill_ = std::make_unique<reaction::Drill>(set, reaction::milliseconds(target_->value()), seed);
  band_.reset();
  played_ = 0;
  if (const std::optional<channel::BandSettings> band =
          sources_.band ? sources_.band() : std::nullopt) {
    band_ = std::make_unique<channel::TestBand>(*band, seed);
  }
  timing_ = render::MorseTiming{};
  timing_.DotSamples = render::DotSamplesAtSpeed(speed_->value());
  synth_.SetToneFrequency(sources_.pitchHz ? sources_.pitchHz() : 800);
  synth_.SetVolumeLevel(sources_.level ? sources_.level() : 8);
  synth_.BuildSineTable();
  answers_ = right_ = 0;
  unstamped_ = false;
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
  const MMRESULT r =
      waveOutOpen(&hwo_, 0, &format, reinterpret_cast<DWORD_PTR>(static_cast<HWND>(&messages_)), 0,
                  CALLBACK_WINDOW);
  if (r != MMSYSERR_NOERROR) {
    hwo_ = nullptr;
    status_->setText(
        tr("Звук не открывается: %1").arg(QString::fromLatin1(playback::MMErrorText(r))));
    announcer_->Announce(status_->text());
    return;
  }
  state_ = State::Opening;
  ShowBand();
  if (band_ != nullptr) {
    // The caption's words for the band, shown and said until the first answer.
    status_->setText(BandCaption(band_->Settings()).mid(QStringLiteral(" - ").size()));
    announcer_->Announce(status_->text());
  }
  start_->setText(tr("Стоп"));
  start_->setAccessibleName(tr("Стоп"));
  for (QWidget* w : std::initializer_list<QWidget*>{set_, typed_, speed_}) {
    w->setEnabled(false);
  }
  setFocus();  // the keys answer from here on
}

void ReactionWindow::Stop() {
  timeoutTimer_.stop();
  pauseTimer_.stop();
  if (hwo_ != nullptr && state_ != State::Closing) {
    state_ = State::Closing;
    waveOutReset(hwo_);  // the done notifications of what it cuts come before the close
    if (outstanding_ == 0) {
      CloseDevice();
    }
    return;
  }
  if (hwo_ == nullptr) {
    state_ = State::Idle;
  }
}

bool ReactionWindow::event(QEvent* e) {
  if (e->type() == WaveMessageEvent::EventType()) {
    const auto* m = static_cast<WaveMessageEvent*>(e);
    RunHandler([this, m] { OnWaveMessage(m->Message, m->LParam); });
    return true;
  }
  if (e->type() == QEvent::WindowActivate && state_ == State::Idle) {
    ShowBand();  // the band may have been changed in the main window meanwhile
  }
  return QWidget::event(e);
}

void ReactionWindow::OnWaveMessage(UINT message, LPARAM lParam) {
  switch (message) {
    case MM_WOM_OPEN:
      if (state_ != State::Opening) {
        return;
      }
      tone_ = WAVEHDR{};
      spoken_ = WAVEHDR{};
      toneSamples_.assign(render::kPlaybackBufferBytes / 2, 0);
      tone_.lpData = reinterpret_cast<char*>(toneSamples_.data());
      tone_.dwBufferLength = render::kPlaybackBufferBytes;
      waveOutPrepareHeader(hwo_, &tone_, kWaveHeaderBytes);
      PlayNext();
      return;
    case MM_WOM_DONE: {
      --outstanding_;
      auto* header = reinterpret_cast<WAVEHDR*>(lParam);
      if (state_ == State::Closing) {
        if (outstanding_ == 0) {
          CloseDevice();
        }
        return;
      }
      if (header != &tone_) {
        return;  // the spoken name; the character follows it
      }
      if (state_ == State::Replaying) {
        state_ = State::Pausing;
        pauseTimer_.start(pause_->value());
        return;
      }
      if (state_ != State::Playing) {
        return;
      }
      std::int64_t heard = 0;
      if (waveOutGetHeardTime(hwo_, &tone_, &heard) != MMSYSERR_NOERROR) {
        // The device cannot tell: heard the device's latency after it was reported done.
        DWORD latency = 0;
        waveOutGetLatency(hwo_, &latency);
        heard = NowNs() + std::int64_t{latency} * kNsPerMs;
      }
      heardNs_ = heard - std::int64_t{silenceAfterTone_} * 125000;
      state_ = State::Waiting;
      if (earlyKey_) {
        const auto [pressed, at] = *earlyKey_;
        earlyKey_.reset();
        Answered(pressed, at);
        return;
      }
      const std::int64_t waitNs =
          std::int64_t{timeout_->value()} * 1000 * kNsPerMs - (NowNs() - *heardNs_);
      timeoutTimer_.start(static_cast<int>(std::max<std::int64_t>(0, waitNs / kNsPerMs)));
      return;
    }
    case MM_WOM_CLOSE:
      hwo_ = nullptr;
      outstanding_ = 0;
      state_ = State::Idle;
      start_->setText(tr("Старт"));
      start_->setAccessibleName(tr("Старт"));
      for (QWidget* w : std::initializer_list<QWidget*>{set_, speed_}) {
        w->setEnabled(true);
      }
      typed_->setEnabled(set_->currentIndex() == kTyped);
      ShowBand();
      status_->setText(tr("Остановлено. Ответов: %1, верно: %2.").arg(answers_).arg(right_));
      announcer_->Announce(status_->text());
      return;
    default:
      return;
  }
}

void ReactionWindow::Play(unsigned char c, bool withSpokenName) {
  if (withSpokenName && sources_.spokenAnswers) {
    if (render::AnswerSource say = sources_.spokenAnswers()) {
      spokenSamples_.clear();
      say(std::string(1, static_cast<char>(c)), spokenSamples_);
      if (!spokenSamples_.empty()) {
        if ((spoken_.dwFlags & WHDR_PREPARED) != 0) {
          waveOutUnprepareHeader(hwo_, &spoken_, kWaveHeaderBytes);
        }
        spoken_ = WAVEHDR{};
        spoken_.lpData = reinterpret_cast<char*>(spokenSamples_.data());
        spoken_.dwBufferLength = static_cast<DWORD>(spokenSamples_.size() * 2);
        waveOutPrepareHeader(hwo_, &spoken_, kWaveHeaderBytes);
        if (waveOutWrite(hwo_, &spoken_, kWaveHeaderBytes) == MMSYSERR_NOERROR) {
          ++outstanding_;
        }
      }
    }
  }
  const render::SoundChannel channel = band_ != nullptr ? band_->Channel() : render::SoundChannel{};
  std::int32_t samples = 0;  // written for the character
  if (channel.keyer != nullptr) {
    // A human fist: where its last element ends is read from what it keyed.
    samples = channel.keyer->Render(synth_, timing_, played_++, c, toneSamples_.data()) / 2;
    std::int32_t last = samples;
    while (last > 0 && toneSamples_[static_cast<std::size_t>(last - 1)] == 0) {
      --last;
    }
    silenceAfterTone_ = samples - last;
  } else {
    samples = render::RenderCharacter(synth_, timing_, toneSamples_.data(), c) / 2;
    silenceAfterTone_ = SilenceAfterLastElement(timing_, c);
  }
  if (channel.stage != nullptr) {
    channel.stage->Process(synth_, toneSamples_.data(), static_cast<std::size_t>(samples));
  }
  tone_.dwBufferLength = static_cast<DWORD>(samples) * 2;
  if (waveOutWrite(hwo_, &tone_, kWaveHeaderBytes) == MMSYSERR_NOERROR) {
    ++outstanding_;
  } else {
    status_->setText(tr("Звук прервался."));
    Stop();
  }
}

void ReactionWindow::PlayNext() {
  if (hwo_ == nullptr || drill_ == nullptr) {
    return;
  }
  current_ = drill_->Next();
  heardNs_.reset();
  earlyKey_.reset();
  result_->setText(QStringLiteral("…"));
  state_ = State::Playing;
  Play(current_, false);
}

void ReactionWindow::keyPressEvent(QKeyEvent* e) {
  const bool answering = state_ == State::Playing || state_ == State::Waiting;
  const QString text = e->text();
  if (!answering || text.isEmpty() || e->isAutoRepeat() ||
      (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
    QWidget::keyPressEvent(e);
    return;
  }
  // Against the whole set: a letter not drawn yet is still the one the trainee's layout means.
  const unsigned char pressed =
      reaction::AnswerForKey(static_cast<char32_t>(text.toUcs4().value(0)), drill_->Pool());
  if (pressed == 0) {
    QWidget::keyPressEvent(e);
    return;
  }
  const reaction::KeyMoment moment = reaction::KeyEventMoment(e->timestamp(), NowNs());
  unstamped_ = unstamped_ || !moment.stamped;
  e->accept();
  RunHandler([&] {
    if (state_ == State::Playing) {
      if (!earlyKey_) {
        earlyKey_ = std::make_pair(pressed, moment.monotonicNs);
      }
      return;
    }
    Answered(pressed, moment.monotonicNs);
  });
}

void ReactionWindow::Answered(unsigned char pressed, std::optional<std::int64_t> keyNs) {
  if (state_ != State::Waiting || drill_ == nullptr) {
    return;
  }
  timeoutTimer_.stop();
  std::optional<reaction::milliseconds> reaction;
  if (keyNs && heardNs_) {
    // Whole milliseconds down, so that a key even a little before the heard moment is early.
    reaction = std::chrono::floor<reaction::milliseconds>(
        std::chrono::nanoseconds(*keyNs - *heardNs_));
  }
  // A key before the character was heard is no reaction (reaction/Drill.h, rule 6).
  const bool early = reaction::Drill::Early(reaction);
  const bool right = pressed == current_ && reaction.has_value() && !early;
  const unsigned char added = drill_->Answer(pressed, reaction);
  ++answers_;
  right_ += right ? 1 : 0;

  history::ReactionAnswer stored;
  stored.answeredAt = QDateTime::currentMSecsSinceEpoch();
  stored.character = text::Cp1251ToUtf8(std::string(1, static_cast<char>(current_)));
  stored.pressed =
      pressed != 0 ? text::Cp1251ToUtf8(std::string(1, static_cast<char>(pressed))) : "";
  stored.right = right;
  if (reaction && !early) {
    stored.reactionMs = static_cast<int>(reaction->count());
  }
  stored.speedWpm = speed_->value();
  if (band_ != nullptr) {
    stored.band = channel::BandSettingsText(band_->Settings());
    stored.bandSeed = band_->Seed();
    if (band_->Settings().noise.on) {
      stored.snrDb = band_->Settings().noise.snrDb;
    }
  }
  progress_.StoreAnswer(std::move(stored));

  QString said;
  if (right) {
    said = tr("%1 — %2 мс").arg(Shown(current_)).arg(reaction->count());
  } else if (pressed == 0) {
    said = tr("Нет ответа: %1").arg(Shown(current_));
  } else if (early && pressed == current_) {
    said = tr("Рано: %1, нажато до конца знака").arg(Shown(current_));
  } else {
    said = tr("Неверно: %1, нажато %2").arg(Shown(current_), Shown(pressed));
  }
  result_->setText(said);
  if (added != 0) {
    said += QStringLiteral(". ") + tr("Новый знак: %1").arg(Shown(added));
  }
  announcer_->Announce(said);
  ShowStatus();
  if (right || (early && pressed == current_)) {
    state_ = State::Pausing;
    pauseTimer_.start(pause_->value());
  } else {
    state_ = State::Replaying;
    Play(current_, true);
  }
}

void ReactionWindow::ShowBand() {
  // The drill's band while it runs; else the one the next drill takes.
  std::optional<channel::BandSettings> band;
  if (band_ != nullptr && state_ != State::Idle) {
    band = band_->Settings();
  } else if (sources_.band) {
    band = sources_.band();
  }
  setWindowTitle(tr("Мгновенное узнавание") + BandCaption(band));
}

void ReactionWindow::ShowStatus() {
  QString line = tr("Ответов: %1, верно: %2. Знаков в наборе: %3 из %4.")
                     .arg(answers_)
                     .arg(right_)
                     .arg(drill_->Active().size())
                     .arg(drill_->Pool().size());
  if (unstamped_) {
    line += QStringLiteral(" ") +
            tr("Время нажатия взято по приходу события: метка X-сервера не по часам машины.");
  }
  status_->setText(line);
}

void ReactionWindow::closeEvent(QCloseEvent* e) {
  Stop();
  e->accept();
}

}  // namespace vardoke::app
