// "Мгновенное узнавание" on the virtual wave device: the reaction is timed from the moment the
// character's last element was heard (the device's clock, less the closing silence) to the key
// event's own stamp; a wrong key or the timeout plays the character again; every answer reaches
// the history and the statistics; the keys answer under either layout.

#include "app/ReactionWindow.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <string>

#include "AppTestSupport.h"
#include "app/MainForm.h"
#include "app/MainMenu.h"
#include "app/StatisticsWindow.h"
#include "channel/BandText.h"
#include "export/TestExport.h"
#include "history/History.h"
#include "reaction/KeyAnswer.h"

namespace vardoke::app {
namespace {

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class ReactionWindowTest : public testing::WindowFixture {
 protected:
  ReactionWindow& OpenDrill(const QString& typed) {
    window_->Menu().ReactionAction()->trigger();
    ReactionWindow& w = window_->Reaction();
    EXPECT_TRUE(w.isVisible());
    w.SetBox()->setCurrentIndex(ReactionWindow::kTyped);
    w.TypedList()->setText(typed);
    w.SpeedBox()->setValue(20);
    w.PauseBox()->setValue(100);
    w.StartButton()->click();
    QCoreApplication::processEvents();  // the opened notification: the first character written
    return w;
  }

  // Plays the character written last to its end so that its last element was heard `agoMs`
  // before now, and returns that moment [ns].
  std::int64_t HearCharacter(ReactionWindow& w, std::int64_t agoMs) {
    EXPECT_EQ(device_.Outstanding(), 1u);
    const std::uint64_t end = device_.ClockSamples() + device_.Calls().back().bufferLength / 2;
    render::MorseTiming timing;
    timing.DotSamples = render::DotSamplesAtSpeed(20);
    const std::int64_t silence =
        ReactionWindow::SilenceAfterLastElement(timing, w.CurrentCharacter()) * 125000;
    // On a whole millisecond, so that a stamp 412 ms later reads 412 (its middle is 412.5).
    const std::int64_t lastElement = (NowNs() / 1'000'000 - agoMs) * 1'000'000;
    device_.SetClockOrigin(lastElement + silence - static_cast<std::int64_t>(end) * 125000);
    device_.CompleteNext();
    QCoreApplication::processEvents();
    return lastElement;
  }

  // A key event stamped as an X server on this machine stamps it.
  void Press(ReactionWindow& w, const QString& text, std::int64_t atNs) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    press.setTimestamp(static_cast<quint64>(atNs / 1'000'000));
    QCoreApplication::sendEvent(&w, &press);
  }

  // Waits out the pause until the next character has been written.
  void AwaitNext() { QTRY_COMPARE_WITH_TIMEOUT(device_.Outstanding(), 1u, 1000); }

  std::vector<history::ReactionAnswer> Stored() {
    history::History* history = window_->Progress().History();
    return history != nullptr ? history->AnswersSince(0) : std::vector<history::ReactionAnswer>{};
  }
};

TEST_F(ReactionWindowTest, TheReactionRunsFromTheHeardMomentToTheKeysOwnStamp) {
  ReactionWindow& w = OpenDrill(QStringLiteral("sh"));
  ASSERT_TRUE(device_.IsOpen());
  const unsigned char first = w.CurrentCharacter();
  ASSERT_TRUE(first == 'S' || first == 'H');
  // Heard 600 ms ago; the key was pressed 412 ms after that and is handled only now.
  const std::int64_t heard = HearCharacter(w, 600);
  Press(w, QString(QChar(first)).toLower(), heard + 412'000'000);
  EXPECT_EQ(w.ResultLabel()->text(), QString(QChar(first)) + QStringLiteral(" — 412 мс"));
  EXPECT_EQ(device_.Outstanding(), 0u) << "nothing during the pause";
  AwaitNext();

  // The next one, answered with the other letter under the Russian layout: wrong, so the
  // right character is shown and played again (one more buffer of the same length).
  const unsigned char second = w.CurrentCharacter();
  const platform::DWORD length = device_.Calls().back().bufferLength;
  const std::int64_t heard2 = HearCharacter(w, 300);
  const unsigned char other = second == 'S' ? 'H' : 'S';
  Press(w, other == 'S' ? QStringLiteral("ы") : QStringLiteral("р"), heard2 + 250'000'000);
  EXPECT_EQ(w.ResultLabel()->text(),
            QStringLiteral("Неверно: %1, нажато %2").arg(QChar(second)).arg(QChar(other)));
  ASSERT_EQ(device_.Outstanding(), 1u);
  EXPECT_EQ(device_.Calls().back().bufferLength, length) << "the same character again";
  EXPECT_EQ(w.CurrentDrill()->PairedWith(second), other);
  device_.CompleteNext();
  QCoreApplication::processEvents();
  AwaitNext();

  // No key within the timeout.
  w.TimeoutBox()->setValue(1);
  const unsigned char third = w.CurrentCharacter();
  HearCharacter(w, 900);
  QTRY_COMPARE_WITH_TIMEOUT(w.ResultLabel()->text(),
                            QStringLiteral("Нет ответа: %1").arg(QChar(third)), 1000);

  w.StartButton()->click();  // Стоп
  for (int i = 0; i < 5 && device_.IsOpen(); ++i) {
    QCoreApplication::processEvents();
  }
  EXPECT_FALSE(device_.IsOpen()) << "Stop closes the device";
  QCoreApplication::processEvents();  // its closed notification
  EXPECT_EQ(w.StartButton()->text(), QStringLiteral("Старт"));
  EXPECT_EQ(w.StatusLabel()->text(), QStringLiteral("Остановлено. Ответов: 3, верно: 1."));

  const std::vector<history::ReactionAnswer> stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].character, std::string(1, static_cast<char>(first)));
  EXPECT_TRUE(stored[0].right);
  EXPECT_EQ(stored[0].reactionMs, 412);
  EXPECT_EQ(stored[0].speedWpm, 20);
  EXPECT_FALSE(stored[1].right);
  EXPECT_EQ(stored[1].pressed, std::string(1, static_cast<char>(other)));
  EXPECT_EQ(stored[1].reactionMs, 250);
  EXPECT_EQ(stored[2].pressed, "");
  EXPECT_EQ(stored[2].reactionMs, std::nullopt);

  StatisticsWindow& stats = window_->Statistics();
  stats.Open();
  QTableWidget* table = stats.ReactionTable();
  EXPECT_TRUE(table->isVisible());
  EXPECT_GE(table->rowCount(), 1);
}

// With the band on, the drill is heard through it: the first character sounds as the export of
// that character through the band of the drill's seed, keyed by the band's fist; the reaction
// runs from where that fist's last element ends; and every answer keeps the band's line, seed
// and SNR in the history on disk.
TEST_F(ReactionWindowTest, WithTheBandOnTheDrillIsHeardThroughItAndEachAnswerKeepsIt) {
  BandOptions options = window_->Band();
  options.on = true;
  options.settings = channel::BandSettings{};
  options.settings.noise = {true, 4};
  options.settings.filter = {true, 400};
  options.settings.fist.timingSpreadPercent = 15;
  options.settings.fist.dahStretchPercent = 20;
  window_->SetBandOptions(options);
  ReactionWindow& w = OpenDrill(QStringLiteral("sh"));
  ASSERT_NE(w.Band(), nullptr);
  const unsigned char first = w.CurrentCharacter();
  const std::uint64_t seed = w.Band()->Seed();

  render::MorseTiming timing;
  timing.DotSamples = render::DotSamplesAtSpeed(20);
  exporting::SoundSettings exported(timing, 100.0L * window_->PitchTrackBar->value(),
                                    static_cast<std::int32_t>(window_->Synth().VolumeLevel()));
  exported.band = options.settings;
  exported.bandSeed = seed;
  std::vector<std::int16_t> expected;
  exporting::RenderTestSound(std::string(1, static_cast<char>(first)), exported,
                             [&expected](const std::int16_t* samples, std::size_t count) {
                               expected.insert(expected.end(), samples, samples + count);
                               return true;
                             });
  // The fist alone, to find where its last element ends.
  std::vector<std::int16_t> keyed(render::kPlaybackBufferBytes / 2);
  render::ToneSynthesizer synth;
  synth.AcquireSineTable();
  synth.SetToneFrequency(exported.toneFrequency);
  synth.SetVolumeLevel(exported.volumeLevel);
  synth.BuildSineTable();
  channel::TestBand fist(options.settings, seed);
  const std::int32_t length = fist.Render(synth, timing, 0, first, keyed.data()) / 2;
  std::int32_t toneEnd = length;
  while (toneEnd > 0 && keyed[static_cast<std::size_t>(toneEnd - 1)] == 0) {
    --toneEnd;
  }
  synth.ReleaseSineTable();
  ASSERT_EQ(device_.Calls().back().bufferLength, static_cast<platform::DWORD>(length) * 2);
  EXPECT_NE(length, render::CharacterSamples(timing, first)) << "keyed by the fist";

  // Heard 500 ms ago, its key 321 ms after the fist's last element.
  const std::uint64_t end = device_.ClockSamples() + static_cast<std::uint64_t>(length);
  const std::int64_t lastElement = (NowNs() / 1'000'000 - 500) * 1'000'000;
  device_.SetClockOrigin(lastElement + std::int64_t{length - toneEnd} * 125000 -
                         static_cast<std::int64_t>(end) * 125000);
  device_.CompleteNext();
  QCoreApplication::processEvents();
  EXPECT_EQ(device_.PlayedSamples(), expected);
  Press(w, QString(QChar(first)).toLower(), lastElement + 321'000'000);
  EXPECT_EQ(w.ResultLabel()->text(), QString(QChar(first)) + QStringLiteral(" — 321 мс"));
  AwaitNext();
  HearCharacter(w, 900);  // a second answer, wrong
  Press(w, QStringLiteral("e"), NowNs());
  w.StartButton()->click();
  for (int i = 0; i < 5 && device_.IsOpen(); ++i) {
    device_.CompleteNext();
    QCoreApplication::processEvents();
  }

  const std::vector<history::ReactionAnswer> stored = Stored();
  ASSERT_GE(stored.size(), 1u);
  EXPECT_EQ(stored[0].reactionMs, 321);
  for (const history::ReactionAnswer& a : stored) {
    EXPECT_EQ(a.band, channel::BandSettingsText(options.settings));
    EXPECT_EQ(a.bandSeed, seed);
    EXPECT_EQ(a.snrDb, 4.0);
  }
}

// The drill's caption names the band in effect in the main window's words (the one the next
// drill takes, and while a drill runs its own), and a drill begun through the band shows and
// says them until its first answer; with the band off the window is as it was.
TEST_F(ReactionWindowTest, TheCaptionAndTheStartNameTheBandInEffect) {
  struct Case {
    bool on;
    decltype(channel::BandSettings::noise) noise;
    const char* caption;
    const char* status;  // once the drill has begun
  };
  const Case cases[] = {
      {false, {true, -3}, "Мгновенное узнавание", ""},
      {true, {true, -3}, "Мгновенное узнавание - SNR -3 dB", "SNR -3 dB"},
      {true, {true, 12.5}, "Мгновенное узнавание - SNR +12.5 dB", "SNR +12.5 dB"},
      {true, {false, 0}, "Мгновенное узнавание - band, no noise", "band, no noise"},
  };
  for (const Case& c : cases) {
    BandOptions options = window_->Band();
    options.on = c.on;
    options.settings = channel::BandSettings{};
    options.settings.noise = c.noise;
    window_->SetBandOptions(options);
    window_->Menu().ReactionAction()->trigger();
    ReactionWindow& w = window_->Reaction();
    EXPECT_EQ(w.windowTitle().toStdString(), c.caption) << "before the drill";
    w.StatusLabel()->clear();
    OpenDrill(QStringLiteral("sh"));
    EXPECT_EQ(w.windowTitle().toStdString(), c.caption);
    EXPECT_EQ(w.StatusLabel()->text().toStdString(), c.status);
    w.StartButton()->click();
    for (int i = 0; i < 5 && device_.IsOpen(); ++i) {
      device_.CompleteNext();
      QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();  // its closed notification
    ASSERT_FALSE(w.Running());
    EXPECT_EQ(w.windowTitle().toStdString(), c.caption) << "after the drill";
  }
}

// The set of weak characters: those copied worst, then those the drill finds slow or mistaken
// (answered three times or more), as the statistics' test of weak characters takes them.
TEST_F(ReactionWindowTest, TheWeakSetTakesTheCharactersTheDrillFindsSlowOrMistaken) {
  {
    history::History::Opened opened = history::History::Open(history::History::DefaultPath());
    ASSERT_NE(opened.history, nullptr);
    const history::ReactionAnswer answers[] = {
        {1'000, "V", "V", true, 1200, 20},
        {2'000, "V", "V", true, 1300, 20},
        {3'000, "V", "V", true, 900, 20},   // slow: median 1200 ms
        {4'000, "H", "S", false, 300, 20},  // mistaken, but only twice answered
        {5'000, "H", "H", true, 400, 20},
        {6'000, "D", "D", true, 400, 20},
        {7'000, "D", "B", false, 300, 20},
        {8'000, "D", "D", true, 500, 20},  // mistaken once in three
        {9'000, "E", "E", true, 300, 20},
        {10'000, "E", "E", true, 250, 20},
        {11'000, "E", "E", true, 280, 20},  // quick and right
    };
    for (const history::ReactionAnswer& a : answers) {
      opened.history->AddAnswer(a);
    }
  }
  window_->Menu().ReactionAction()->trigger();
  ReactionWindow& w = window_->Reaction();
  w.SetBox()->setCurrentIndex(ReactionWindow::kWeak);
  w.StartButton()->click();
  QCoreApplication::processEvents();
  ASSERT_NE(w.CurrentDrill(), nullptr);
  std::string pool = w.CurrentDrill()->Pool();
  std::sort(pool.begin(), pool.end());
  EXPECT_EQ(pool, "DV");
  w.StartButton()->click();  // Стоп
  for (int i = 0; i < 5 && device_.IsOpen(); ++i) {
    QCoreApplication::processEvents();
  }
}

// With the Russian layout on, the key of a Latin letter of the set gives its Russian letter: it
// answers that Latin letter even before the letter has entered the drill.
TEST_F(ReactionWindowTest, ARussianKeyAnswersTheSetsLatinLetterOnItNotYetDrawn) {
  ReactionWindow& w = OpenDrill(QStringLiteral("KMRSUAPTLOWI"));
  ASSERT_TRUE(device_.IsOpen());
  const std::string& active = w.CurrentDrill()->Active();
  const std::string& pool = w.CurrentDrill()->Pool();
  const auto waiting = std::find_if(
      pool.begin(), pool.end(), [&active](char c) { return active.find(c) == std::string::npos; });
  ASSERT_NE(waiting, pool.end()) << "every letter drawn from the start";
  const unsigned char current = w.CurrentCharacter();
  const std::int64_t heard = HearCharacter(w, 300);
  const char32_t russian = reaction::LetterKeyTwin(static_cast<char32_t>(*waiting));
  Press(w, QString(QChar(static_cast<char16_t>(russian))).toLower(), heard + 200'000'000);
  EXPECT_EQ(w.ResultLabel()->text(),
            QStringLiteral("Неверно: %1, нажато %2").arg(QChar(current)).arg(QChar(*waiting)));
  w.close();
}

// A key before the character's last element was heard is no reaction, whether it came while
// the character sounded or after the device reported it done: the right key so is "too early",
// shown as such, not timed and not right, and the drill goes on after the pause; another key so
// is a wrong answer without a time, and the character is played again. A key at the heard
// moment itself is timed.
TEST_F(ReactionWindowTest, AKeyBeforeTheCharacterWasHeardIsTooEarlyAndNotTimed) {
  ReactionWindow& w = OpenDrill(QStringLiteral("sh"));
  ASSERT_TRUE(device_.IsOpen());
  const struct {
    const char* what;
    bool whileSounding;  // pressed before the done notification
    bool rightKey;
    std::int64_t afterHeardMs;
    bool early;
  } cases[] = {
      {"while it sounds", true, true, 0, true},
      {"a millisecond before it was heard", false, true, -1, true},
      {"another key before it was heard", false, false, -100, true},
      {"at the moment it was heard", false, true, 0, false},
  };
  for (const auto& c : cases) {
    const unsigned char played = w.CurrentCharacter();
    const unsigned char key = c.rightKey ? played : (played == 'S' ? 'H' : 'S');
    const QString text = QString(QChar(key)).toLower();
    if (c.whileSounding) {
      Press(w, text, NowNs() - 1'000'000'000);
      EXPECT_EQ(w.ResultLabel()->text(), QStringLiteral("…")) << c.what;
      HearCharacter(w, 300);
    } else {
      const std::int64_t heard = HearCharacter(w, 300);
      Press(w, text, heard + c.afterHeardMs * 1'000'000);
    }
    const QString shown = QString(QChar(played));
    if (!c.early) {
      EXPECT_EQ(w.ResultLabel()->text(), shown + QStringLiteral(" — 0 мс")) << c.what;
    } else if (c.rightKey) {
      EXPECT_EQ(w.ResultLabel()->text(),
                QStringLiteral("Рано: %1, нажато до конца знака").arg(shown))
          << c.what;
    } else {
      EXPECT_EQ(w.ResultLabel()->text(),
                QStringLiteral("Неверно: %1, нажато %2").arg(shown).arg(QChar(key)))
          << c.what;
    }
    const history::ReactionAnswer stored = Stored().back();
    EXPECT_EQ(stored.right, !c.early) << c.what;
    EXPECT_EQ(stored.pressed, std::string(1, static_cast<char>(key))) << c.what;
    EXPECT_EQ(stored.reactionMs, c.early ? std::nullopt : std::optional<int>(0)) << c.what;
    if (c.rightKey) {
      EXPECT_EQ(device_.Outstanding(), 0u) << c.what << ": the pause, no replay";
    } else {
      ASSERT_EQ(device_.Outstanding(), 1u) << c.what << ": played again";
      device_.CompleteNext();
      QCoreApplication::processEvents();
    }
    AwaitNext();
  }
  EXPECT_TRUE(w.StatusLabel()->text().startsWith(QStringLiteral("Ответов: 4, верно: 1.")));
  EXPECT_FALSE(w.CurrentDrill()->Known('S') || w.CurrentDrill()->Known('H'));
  w.close();
}

TEST_F(ReactionWindowTest, EveryControlIsNamedAndTheStatisticsHideTheTableWithoutAnswers) {
  window_->Menu().ReactionAction()->trigger();
  ReactionWindow& w = window_->Reaction();
  for (QWidget* control : w.findChildren<QWidget*>()) {
    if (qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QComboBox*>(control) ||
        qobject_cast<QLineEdit*>(control) || qobject_cast<QPushButton*>(control)) {
      if (control->parentWidget() == &w) {
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
      }
    }
  }
  // An empty typed list starts nothing and says why.
  w.SetBox()->setCurrentIndex(ReactionWindow::kTyped);
  w.TypedList()->setText(QStringLiteral("  "));
  w.StartButton()->click();
  EXPECT_FALSE(device_.IsOpen());
  EXPECT_EQ(w.StatusLabel()->text(), QStringLiteral("В наборе нет знаков."));
  window_->Statistics().Open();
  EXPECT_FALSE(window_->Statistics().ReactionTable()->isVisible());
}

}  // namespace
}  // namespace vardoke::app
