// The callsign run's window on the virtual wave device: opened from the "Тест" menu, each call
// sounded at the run's speed through the window's own engine, copies typed right, wrong and after
// a repeat, the speed and score shown and announced, and the finished run in the history.

#include "app/CallsignRunWindow.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "AppTestSupport.h"
#include "app/Accessibility.h"
#include "app/MainForm.h"
#include "channel/BandText.h"
#include "export/TestExport.h"
#include "history/History.h"
#include "render/TestSound.h"

namespace vardoke::app {
namespace {

constexpr std::uint64_t kSeed = 42;

class CallsignRunWindowTest : public testing::WindowFixture {
 protected:
  QAction* MenuAction() {
    for (QAction* action : window_->Menu().TestMenu()->actions()) {
      if (action->text() == QStringLiteral("Позыв&ные…")) {
        return action;
      }
    }
    return nullptr;
  }
  CallsignRunWindow* Open() {
    QAction* action = MenuAction();
    if (action == nullptr) {
      ADD_FAILURE() << "no menu item";
      return nullptr;
    }
    action->trigger();
    auto* run = window_->findChild<CallsignRunWindow*>();
    // Active, so that its keys are live.
    EXPECT_TRUE(run != nullptr && QTest::qWaitFor([run] { return run->isActiveWindow(); }, 2000));
    return run;
  }
  // Plays what the run's engine has sent until the device has closed; returns the samples heard.
  std::size_t Sound(CallsignRunWindow& run) {
    const std::size_t before = device_.PlayedSamples().size();
    QCoreApplication::processEvents();
    for (int i = 0; i < 2000 && (device_.IsOpen() || run.Engine().Playing()); ++i) {
      device_.CompleteNext();
      QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(device_.IsOpen());
    return device_.PlayedSamples().size() - before;
  }
  // What a call sounds like at `wpm`, measured as the trainer's walker measures it.
  static std::size_t Expected(const std::string& call, int wpm) {
    render::ToneSynthesizer synth;
    render::MorseTiming timing;
    timing.DotSamples = render::DotSamplesAtSpeed(wpm);
    const std::string text = call + "  ";
    return static_cast<std::size_t>(render::TestSound(synth, timing, text).TotalSamples());
  }
  void Type(CallsignRunWindow& run, const std::string& copy) {
    QTest::keyClicks(run.CopyEdit(), QString::fromStdString(copy));
    QTest::keyClick(run.CopyEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
  }
};

TEST_F(CallsignRunWindowTest, ARunOfRightWrongAndRepeatedCallsStepsTheSpeedAndIsStored) {
  EXPECT_EQ(MenuAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
  window_->SpeedTrackBar->setValue(20);
  ShowActive();
  CallsignRunWindow* run = Open();
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->isVisible());
  EXPECT_TRUE(run->isModal());
  // Every control has a name of its own for the screen reader.
  for (QWidget* control : run->findChildren<QWidget*>()) {
    if (qobject_cast<QLineEdit*>(control) || qobject_cast<QPushButton*>(control)) {
      EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
    }
  }
  // The speed and the score read as they show, figures included.
  for (QLabel* figure : {run->SpeedLabel(), run->ScoreLabel()}) {
    EXPECT_EQ(QAccessible::queryAccessibleInterface(figure)->text(QAccessible::Name),
              figure->text());
  }
  EXPECT_FALSE(device_.IsOpen());  // nothing is sent before the run begins

  std::vector<std::string> calls;
  {
    exercises::CallsignRun walk(kSeed, 20);
    while (!walk.Finished()) {
      calls.push_back(walk.CurrentCall());
      walk.Answer("");
    }
  }
  run->SetNextSeed(kSeed);
  QTest::keyClick(run->CopyEdit(), Qt::Key_F5);
  ASSERT_NE(run->Run(), nullptr);
  EXPECT_FALSE(run->RepeatButton()->isEnabled());  // while the call sounds
  // Enter while the call is still sounding takes nothing; the copy waits in its box.
  QTest::keyClicks(run->CopyEdit(), QString::fromStdString(calls[0]));
  QTest::keyClick(run->CopyEdit(), Qt::Key_Return);
  EXPECT_EQ(run->Run()->Answered(), 0);
  EXPECT_EQ(Sound(*run), Expected(calls[0], 20));
  QTest::keyClick(run->CopyEdit(), Qt::Key_Return);
  EXPECT_EQ(run->SpeedLabel()->text(), QStringLiteral("Скорость 22 wpm"));
  EXPECT_EQ(run->ScoreLabel()->text(), QStringLiteral("Очки 20"));
  EXPECT_TRUE(run->LastAnnouncement().endsWith(QStringLiteral("Скорость 22 wpm, очки 20.")));

  // Wrong: a step slower, no points.
  EXPECT_EQ(Sound(*run), Expected(calls[1], 22));
  Type(*run, calls[1] + "Q");
  EXPECT_EQ(run->SpeedLabel()->text(), QStringLiteral("Скорость 20 wpm"));
  EXPECT_EQ(run->ScoreLabel()->text(), QStringLiteral("Очки 20"));
  EXPECT_TRUE(run->LastLabel()->text().contains(QStringLiteral("ошибок: 1")));

  // Once more with F6, then right in lower case: half its points.
  EXPECT_EQ(Sound(*run), Expected(calls[2], 20));
  EXPECT_TRUE(run->RepeatButton()->isEnabled());
  QTest::keyClick(run->CopyEdit(), Qt::Key_F6);
  EXPECT_EQ(Sound(*run), Expected(calls[2], 20));
  Type(*run, QString::fromStdString(calls[2]).toLower().toStdString());
  EXPECT_EQ(run->ScoreLabel()->text(), QStringLiteral("Очки 30"));
  EXPECT_EQ(run->SpeedLabel()->text(), QStringLiteral("Скорость 22 wpm"));

  // The rest right, each a step faster than the one before up to the fastest speed.
  int wpm = 22;
  int score = 30;
  int top = 0;
  for (std::size_t i = 3; i < calls.size(); ++i) {
    ASSERT_EQ(Sound(*run), Expected(calls[i], wpm)) << i;
    Type(*run, calls[i]);
    score += wpm;
    top = wpm;
    wpm = std::min(wpm + 2, exercises::kRunMaxWpm);
  }
  EXPECT_EQ(top, exercises::kRunMaxWpm);
  ASSERT_TRUE(run->Run()->Finished());
  EXPECT_EQ(run->Run()->Score(), score);
  EXPECT_EQ(run->ScoreLabel()->text(), QStringLiteral("Очки %1").arg(score));
  EXPECT_TRUE(run->LastAnnouncement().startsWith(
      QStringLiteral("Прогон окончен: очки %1, лучшая скорость %2 wpm, верно 49 из 50")
          .arg(score)
          .arg(top)));
  EXPECT_FALSE(device_.IsOpen());
  EXPECT_FALSE(run->CopyEdit()->isEnabled());

  // The history has the run, call by call.
  history::History::Opened opened = history::History::OpenToRead(history::History::DefaultPath());
  ASSERT_NE(opened.history, nullptr) << opened.message;
  const std::vector<history::CallsignRunRecord> runs = opened.history->CallsignRunsSince(0);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].seed, kSeed);
  EXPECT_EQ(runs[0].score, score);
  EXPECT_EQ(runs[0].startWpm, 20);
  EXPECT_EQ(runs[0].topWpm, top);
  ASSERT_EQ(runs[0].calls.size(), 50u);
  EXPECT_EQ(runs[0].calls[0].points, 20);
  EXPECT_EQ(runs[0].calls[1].errors, 1);
  EXPECT_EQ(runs[0].calls[1].copied, calls[1] + "Q");
  EXPECT_EQ(runs[0].calls[1].points, 0);
  EXPECT_EQ(runs[0].calls[2].repeats, 1);
  EXPECT_EQ(runs[0].calls[2].points, 10);
  EXPECT_EQ(runs[0].calls[49].call, calls[49]);
  EXPECT_FALSE(runs[0].band.has_value());
  EXPECT_TRUE(opened.history->TestsSince(0).empty());
}

// With a screen reader, what is said after a call is short and the next call waits until it has
// been heard: the engine starts the call (its first sample comes after that) no sooner than the
// announcement's estimated end, and Enter or F6 in the wait take nothing. The speed and score
// are said with every tenth call. Without a screen reader the next call follows at once and the
// whole result is said.
TEST_F(CallsignRunWindowTest, WithAScreenReaderTheNextCallWaitsUntilTheResultIsHeard) {
  struct Listening {
    Listening() { SetScreenReaderListening(true); }
    ~Listening() { SetScreenReaderListening(std::nullopt); }
  } listening;
  std::vector<std::string> calls;
  {
    exercises::CallsignRun walk(kSeed, 20);
    for (int i = 0; i < 11; ++i) {
      calls.push_back(walk.CurrentCall());
      walk.Answer(i == 1 ? "" : calls.back());
    }
  }
  window_->SpeedTrackBar->setValue(20);
  ShowActive();
  CallsignRunWindow* run = Open();
  ASSERT_NE(run, nullptr);
  run->SetNextSeed(kSeed);
  // After a key: nothing sounds until the announcement has been heard.
  const auto waitsForTheAnnouncement = [&](const QElapsedTimer& since, const char* what) {
    EXPECT_FALSE(run->Engine().Playing()) << what;
    EXPECT_FALSE(device_.IsOpen()) << what;
    EXPECT_TRUE(QTest::qWaitFor([&] { return run->Engine().Playing(); }, 20000)) << what;
    EXPECT_GE(since.elapsed(), CallsignRunWindow::SpeechMs(run->LastAnnouncement())) << what;
  };
  QElapsedTimer clock;
  clock.start();
  QTest::keyClick(run->CopyEdit(), Qt::Key_F5);
  EXPECT_EQ(run->LastAnnouncement(), QStringLiteral("Позывные: 50 позывных. Скорость 20 wpm."));
  waitsForTheAnnouncement(clock, "the first call");
  EXPECT_EQ(Sound(*run), Expected(calls[0], 20));

  const struct {
    std::string copy;
    QString said;
  } cases[] = {
      {calls[0], QStringLiteral("Верно.")},
      {calls[1] + "Q",
       QStringLiteral("Неверно: %1.")
           .arg(SpelledGroups(QString::fromStdString(calls[1])))},  // the call spelled out
  };
  int wpm = 22;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    clock.restart();
    Type(*run, cases[i].copy);
    EXPECT_EQ(run->LastAnnouncement(), cases[i].said);
    EXPECT_FALSE(run->RepeatButton()->isEnabled());
    QTest::keyClick(run->CopyEdit(), Qt::Key_F6);
    QTest::keyClick(run->CopyEdit(), Qt::Key_Return);  // an empty copy, not taken
    EXPECT_EQ(run->Run()->Answered(), static_cast<int>(i) + 1);
    waitsForTheAnnouncement(clock, cases[i].copy.c_str());
    EXPECT_EQ(Sound(*run), Expected(calls[i + 1], wpm));
    wpm = 20;
  }
  // The speed and the score with the tenth call.
  for (std::size_t i = 2; i < 9; ++i) {
    clock.restart();
    Type(*run, calls[i]);
    EXPECT_EQ(run->LastAnnouncement(), QStringLiteral("Верно."));
    waitsForTheAnnouncement(clock, calls[i].c_str());
    Sound(*run);
  }
  EXPECT_EQ(run->Run()->Answered(), 9);
  clock.restart();
  Type(*run, calls[9]);
  EXPECT_EQ(run->LastAnnouncement(), QStringLiteral("Верно. Скорость %1 wpm, очки %2.")
                                         .arg(run->Run()->Wpm())
                                         .arg(run->Run()->Score()));
  waitsForTheAnnouncement(clock, "the tenth call");
  Sound(*run);

  SetScreenReaderListening(false);
  Type(*run, calls[10]);
  EXPECT_TRUE(run->Engine().Playing());
  EXPECT_EQ(run->LastAnnouncement(),
            QStringLiteral("%1 — верно, очков: %2. Скорость %3 wpm, очки %4.")
                .arg(QString::fromStdString(calls[10]))
                .arg(run->Run()->Results().back().points)
                .arg(run->Run()->Wpm())
                .arg(run->Run()->Score()));
  Sound(*run);
  run->close();
}

// With the band on, each call is heard through it: the samples played are the export of the call
// through the band of that call's seed (a repeat sounds the same, the next call has noise of its
// own), and the run keeps the band's line, seed and SNR in the history on disk.
TEST_F(CallsignRunWindowTest, WithTheBandOnEachCallIsHeardThroughItAndTheRunKeepsIt) {
  BandOptions options = window_->Band();
  options.on = true;
  options.settings = channel::BandSettings{};
  options.settings.noise = {true, -2};
  options.settings.filter = {true, 500};
  options.settings.qrn.on = true;
  options.settings.fist.timingSpreadPercent = 10;
  window_->SetBandOptions(options);
  window_->SpeedTrackBar->setValue(20);
  ShowActive();
  CallsignRunWindow* run = Open();
  ASSERT_NE(run, nullptr);
  run->SetNextSeed(kSeed);
  run->Begin();
  const auto heard = [&](int call, int wpm) {
    render::MorseTiming timing;
    timing.DotSamples = render::DotSamplesAtSpeed(wpm);
    exporting::SoundSettings settings(timing, window_->Synth().ToneFrequency(),
                                      window_->Synth().VolumeLevel());
    settings.band = options.settings;
    settings.bandSeed = CallsignRunWindow::CallBandSeed(kSeed, call);
    std::vector<std::int16_t> samples;
    exporting::RenderTestSound(run->Run()->CurrentCall() + "  ", settings,
                               [&samples](const std::int16_t* s, std::size_t count) {
                                 samples.insert(samples.end(), s, s + count);
                                 return true;
                               });
    return samples;
  };
  const auto played = [&] {
    const std::size_t count = Sound(*run);
    const std::vector<std::int16_t>& all = device_.PlayedSamples();
    return std::vector<std::int16_t>(all.end() - static_cast<std::ptrdiff_t>(count), all.end());
  };
  const std::vector<std::int16_t> first = played();
  EXPECT_EQ(first, heard(0, 20));
  Type(*run, run->Run()->CurrentCall());
  const std::vector<std::int16_t> second = played();
  EXPECT_EQ(second, heard(1, 22));
  QTest::keyClick(run->CopyEdit(), Qt::Key_F6);
  EXPECT_EQ(played(), second) << "a repeat sounds as the call did";
  while (!run->Run()->Finished()) {
    Type(*run, run->Run()->CurrentCall());
    if (!run->Run()->Finished()) {
      Sound(*run);
    }
  }

  history::History::Opened opened = history::History::OpenToRead(history::History::DefaultPath());
  ASSERT_NE(opened.history, nullptr) << opened.message;
  const std::vector<history::CallsignRunRecord> runs = opened.history->CallsignRunsSince(0);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].band, channel::BandSettingsText(options.settings));
  EXPECT_EQ(runs[0].bandSeed, kSeed);
  EXPECT_EQ(runs[0].snrDb, -2.0);
  EXPECT_EQ(runs[0].calls.size(), 50u);
}

// The run's caption names the band in effect in the main window's words, and the announcement
// of a run's start says them; with the band off both are as they were.
TEST_F(CallsignRunWindowTest, TheCaptionAndTheStartNameTheBandInEffect) {
  struct Case {
    bool on;
    decltype(channel::BandSettings::noise) noise;
    const char* caption;
    const char* begun;
  };
  const Case cases[] = {
      {false, {true, -3}, "Позывные", "Позывные: 50 позывных. Скорость 20 wpm."},
      {true,
       {true, -3},
       "Позывные - SNR -3 dB",
       "Позывные: 50 позывных. Скорость 20 wpm. SNR -3 dB."},
      {true,
       {true, 10},
       "Позывные - SNR +10 dB",
       "Позывные: 50 позывных. Скорость 20 wpm. SNR +10 dB."},
      {true,
       {false, 0},
       "Позывные - band, no noise",
       "Позывные: 50 позывных. Скорость 20 wpm. band, no noise."},
  };
  window_->SpeedTrackBar->setValue(20);
  ShowActive();
  for (const Case& c : cases) {
    BandOptions options = window_->Band();
    options.on = c.on;
    options.settings = channel::BandSettings{};
    options.settings.noise = c.noise;
    window_->SetBandOptions(options);
    CallsignRunWindow* run = Open();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->windowTitle().toStdString(), c.caption) << "before the run";
    run->SetNextSeed(kSeed);
    run->Begin();
    EXPECT_EQ(run->windowTitle().toStdString(), c.caption);
    EXPECT_EQ(run->LastAnnouncement().toStdString(), c.begun);
    Sound(*run);
    run->close();  // the run given up
    QCoreApplication::processEvents();
  }
}

// With the Russian layout on, the keys of a call give Russian letters, and "." on the key of the
// stroke: the copy takes the call all the same.
TEST_F(CallsignRunWindowTest, ACallTypedInTheRussianLayoutIsTakenAsTheKeysLatinCall) {
  ShowActive();
  CallsignRunWindow* run = Open();
  ASSERT_NE(run, nullptr);
  run->SetNextSeed(kSeed);
  run->Begin();
  Sound(*run);
  const struct {
    const char* typed;  // UTF-8
    const char* taken;
  } cases[] = {
      {"ГФ3ФИС.З", "UA3ABC/P"},  // the keys of UA3ABC/P
      {"гф3фис", "UA3ABC"},      // lower case alike
      {"UA3ABC/P", "UA3ABC/P"},  // the US layout, unchanged
      {"ua3abc", "UA3ABC"},      // written in capitals
      {"ЖЭХ", ""},               // keys of no call character
  };
  for (const auto& c : cases) {
    run->CopyEdit()->clear();
    // Key by key, as the keyboard gives them (QTest types ASCII only).
    for (const QChar key : QString::fromUtf8(c.typed)) {
      QKeyEvent press(QEvent::KeyPress, key.toUpper().unicode(), Qt::NoModifier, QString(key));
      QCoreApplication::sendEvent(run->CopyEdit(), &press);
    }
    EXPECT_EQ(run->CopyEdit()->text(), QString::fromUtf8(c.taken)) << c.typed;
  }
  run->close();
}

// Not over the main window's test; closed in the middle of a call, the device is closed, nothing
// is stored, and the run is given up.
TEST_F(CallsignRunWindowTest, NoRunOverTheMainTestAndClosingMidCallClosesTheDevice) {
  ShowActive();
  window_->StartBtnClick();
  QCoreApplication::processEvents();
  CallsignRunWindow* run = Open();
  ASSERT_NE(run, nullptr);
  QString said;
  {
    testing::ModalAnswerer answer([&said](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      said = box->text();
      box->accept();
    });
    run->Begin();
  }
  EXPECT_EQ(said, QStringLiteral("Сначала остановите тест в главном окне."));
  EXPECT_EQ(run->Run(), nullptr);
  PlayToTheEnd(2000);
  ASSERT_FALSE(device_.IsOpen());

  run->Begin();
  QCoreApplication::processEvents();
  device_.CompleteNext();
  QCoreApplication::processEvents();
  ASSERT_TRUE(device_.IsOpen());
  run->close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(run->isVisible());
  EXPECT_FALSE(device_.IsOpen());
  EXPECT_FALSE(run->Engine().Playing());
  history::History::Opened opened = history::History::OpenToRead(history::History::DefaultPath());
  if (opened.history != nullptr) {
    EXPECT_TRUE(opened.history->CallsignRunsSince(0).empty());
  }
  // Opened again, the window has no half run to answer: F5 starts one.
  run = Open();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->Run(), nullptr);
  EXPECT_FALSE(run->CopyEdit()->isEnabled());
  EXPECT_FALSE(run->RepeatButton()->isEnabled());
}

}  // namespace
}  // namespace vardoke::app
