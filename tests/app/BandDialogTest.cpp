// The band dialog on its own, and the main window with the band it sets: the caption, the band
// of each test and its seed, what an export of the test gets, and what is stored.

#include "app/BandDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QScreen>
#include <QTest>

#include "AppTestSupport.h"
#include "app/BandPreview.h"
#include "app/CopyCheckWindow.h"
#include "app/MainForm.h"
#include "app/Utils.h"
#include "channel/BandPresets.h"
#include "channel/BandText.h"
#include "history/History.h"
#include "support/ConfigHome.h"

namespace vardoke::app {
namespace {

using testing::ModalAnswerer;
using testing::WindowFixture;

class BandDialogTest : public WindowFixture {};

TEST_F(BandDialogTest, PresetsAndControlsGiveBackTheBandAndEveryControlIsNamed) {
  BandDialog dialog(BandOptions{}, 700, 6, render::MorseTiming{});
  EXPECT_FALSE(dialog.OnCheck->isChecked());
  EXPECT_EQ(dialog.Settings(), BandOptions::DefaultSettings());
  EXPECT_TRUE(dialog.SnrNote->text().contains(QStringLiteral("500 Гц")));

  for (std::size_t i = 0; i < channel::kBandPresets.size(); ++i) {
    dialog.PresetCombo->setCurrentIndex(static_cast<int>(i + 1));
    emit dialog.PresetCombo->activated(static_cast<int>(i + 1));
    EXPECT_EQ(dialog.Settings(), channel::kBandPresets[i].settings)
        << channel::kBandPresets[i].name;
    EXPECT_TRUE(dialog.OnCheck->isChecked()) << "a preset turns the band on";
  }
  EXPECT_TRUE(dialog.Stations[2].level->isEnabled());
  dialog.StationsSpin->setValue(1);
  EXPECT_FALSE(dialog.Stations[2].level->isEnabled());
  dialog.NoiseCheck->setChecked(true);
  dialog.SnrSpin->setValue(-6);
  dialog.SpreadSpin->setValue(10);
  dialog.KeyCombo->setCurrentIndex(1);
  dialog.ClicksCheck->setChecked(true);
  const BandOptions options = dialog.Options();
  EXPECT_TRUE(options.on);
  EXPECT_TRUE(options.store);
  EXPECT_EQ(options.settings.noise.snrDb, -6);
  EXPECT_EQ(options.settings.stations, 1);
  EXPECT_EQ(options.settings.station[0], channel::kBandPresets[3].settings.station[0]);
  EXPECT_EQ(options.settings.fist.key, channel::FistKey::kBug);
  EXPECT_TRUE(options.settings.fist.clicks);

  // What a screen reader says for each control: its own name, or its text.
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    if (qobject_cast<QAbstractSpinBox*>(w) != nullptr || qobject_cast<QComboBox*>(w) != nullptr) {
      EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      EXPECT_FALSE(b->text().isEmpty() && b->accessibleName().isEmpty());
    }
  }
}

// Shown on a screen of 800 pixels' height, where Qt first sizes a window to two thirds of it:
// every wrapped text stands whole, none cut to fewer lines than it needs.
TEST_F(BandDialogTest, EveryNoteIsShownWhole) {
  BandDialog dialog(BandOptions{}, 700, 6, render::MorseTiming{});
  ASSERT_LE(dialog.screen()->availableGeometry().height(), 800);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    if (label->wordWrap() && label->isVisible()) {
      EXPECT_GE(label->height(), label->heightForWidth(label->width()))
          << label->text().toStdString();
    }
  }
}

TEST_F(BandDialogTest, ListenSendsTheCallThroughTheBandAndStops) {
  BandDialog dialog(BandOptions{}, 700, 6, render::MorseTiming{480, 0});
  dialog.ListenBtn->click();
  EXPECT_TRUE(dialog.Preview().Playing());
  EXPECT_EQ(dialog.ListenBtn->text(), QStringLiteral("С&топ"));
  QCoreApplication::processEvents();  // the opened notification writes the first buffers
  ASSERT_TRUE(device_.CompleteNext());
  QCoreApplication::processEvents();
  // The band's noise is on: the silence after the first dash is not silent.
  const std::vector<std::int16_t>& played = device_.PlayedSamples();
  ASSERT_GE(played.size(), 1920u);
  EXPECT_NE(played[1440 + 240], 0);
  dialog.ListenBtn->click();  // stop
  for (int i = 0; i < 4 && device_.CompleteNext(); ++i) {
    QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(dialog.Preview().Playing());
  EXPECT_EQ(dialog.ListenBtn->text(), QStringLiteral("С&лушать"));
}

TEST_F(BandDialogTest, CaptionShowsTheSnrOnlyWhileTheBandIsOn) {
  TMorseMain& w = *window_;
  const QString plain = w.windowTitle();
  BandOptions options;
  options.on = true;
  options.settings = *channel::BandPresetNamed("weak");
  options.settings.noise.snrDb = 3;
  w.SetBandOptions(options);
  EXPECT_EQ(w.windowTitle(), plain + QStringLiteral(" - SNR +3 dB"));
  options.settings.noise.snrDb = -6.5;
  w.SetBandOptions(options);
  EXPECT_EQ(w.windowTitle(), plain + QStringLiteral(" - SNR -6.5 dB"));
  options.settings.noise.on = false;
  w.SetBandOptions(options);
  EXPECT_EQ(w.windowTitle(), plain + QStringLiteral(" - band, no noise"));
  options.on = false;
  w.SetBandOptions(options);
  EXPECT_EQ(w.windowTitle(), plain);
}

TEST_F(BandDialogTest, EachTestHasItsOwnSeedAndItsExportHearsTheSameBand) {
  TMorseMain& w = *window_;
  w.StartBtn->click();
  EXPECT_EQ(w.TestBand(), nullptr) << "the band is off by default";
  EXPECT_FALSE(w.Exports().SoundExportJob().settings.band.has_value());
  w.PauseBtn->click();
  PlayToTheEnd(10);

  BandOptions options;
  options.on = true;
  options.settings = *channel::BandPresetNamed("summer-40m");
  options.store = true;
  w.SetBandOptions(options);
  // The test the window would play now is saved with the seed that Start then plays.
  const SoundExport::Job next = w.Exports().NextTestExportJob(false);
  ASSERT_TRUE(next.settings.band.has_value());
  w.StartBtn->click();
  ASSERT_NE(w.TestBand(), nullptr);
  const std::uint64_t seed = w.TestBand()->Seed();
  EXPECT_EQ(next.settings.bandSeed, seed);
  EXPECT_EQ(w.TestBand()->Settings(), options.settings);
  const SoundExport::Job last = w.Exports().SoundExportJob();
  ASSERT_TRUE(last.settings.band.has_value());
  EXPECT_EQ(*last.settings.band, options.settings);
  EXPECT_EQ(last.settings.bandSeed, seed);
  // The band changed during the test: the test keeps the band it began with.
  w.SetBandOptions(BandOptions{});
  EXPECT_EQ(w.Exports().SoundExportJob().settings.bandSeed, seed);
  w.PauseBtn->click();
  PlayToTheEnd(10);
  w.SetBandOptions(options);
  w.StartBtn->click();
  ASSERT_NE(w.TestBand(), nullptr);
  EXPECT_NE(w.TestBand()->Seed(), seed);
  w.PauseBtn->click();
  PlayToTheEnd(10);
}

TEST_F(BandDialogTest, AcceptedBandIsStoredAndAnUnusedOneLeavesTheFileAlone) {
  window_->FormDestroy();
  const std::optional<std::string> file = test::ReadFile(home_->File());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->find(kBandOnValue), std::string::npos);
  EXPECT_EQ(file->find(kBandValue), std::string::npos);
  window_.reset();

  MakeWindow();
  {
    ModalAnswerer accept([](QWidget* modal) {
      auto* dialog = qobject_cast<BandDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->PresetCombo->setCurrentIndex(4);
      emit dialog->PresetCombo->activated(4);
      dialog->accept();
    });
    EXPECT_TRUE(window_->OpenBandDialog());
  }
  EXPECT_TRUE(window_->Band().on);
  window_->FormDestroy();
  window_.reset();
  MakeWindow();
  EXPECT_TRUE(window_->Band().on);
  EXPECT_EQ(window_->Band().settings, *channel::BandPresetNamed("pile-up"));
  EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral(" - SNR +15 dB")));
}

// The adaptive run in the window: each checked copy of a test heard through noise moves the next
// test's SNR from the SNR that test was heard at (so checking it again moves it no further), the
// caption follows, and the history keeps each step with its band and seed.
TEST_F(BandDialogTest, TheAdaptiveRunStepsTheSnrAfterEachCheckAndTheHistoryKeepsTheTrack) {
  TMorseMain& w = *window_;
  w.SpeedTrackBar->setValue(40);
  BandOptions options;
  options.on = true;
  options.settings = *channel::BandPresetNamed("weak");
  options.settings.noise.snrDb = 10;
  options.staircase = true;
  options.store = true;
  w.SetBandOptions(options);
  auto copyOfTheTest = [&w](bool right) {
    std::string text = w.Engine().Test().TestText;
    text.erase(text.find_last_not_of(' ') + 1);
    if (!right) {
      text = text.substr(0, text.size() / 2);  // half of it: 50 %
    }
    return text;
  };
  auto check = [&w](const std::string& copy) {
    w.CopyCheck().CopyEdit()->setPlainText(QString::fromStdString(copy));
    w.CopyCheck().Check();
  };
  struct Step {
    bool right;
    double heardAt, next;
  };
  const Step steps[] = {{true, 10, 8}, {false, 8, 10}, {false, 10, 12}};
  std::vector<std::uint64_t> seeds;
  for (const Step& step : steps) {
    w.StartBtnClick();
    ASSERT_NE(w.TestBand(), nullptr);
    seeds.push_back(w.TestBand()->Seed());
    EXPECT_EQ(w.TestBand()->Settings().noise.snrDb, step.heardAt);
    PlayToTheEnd(100000);
    check(copyOfTheTest(!step.right));  // first the other way: checking again replaces it
    check(copyOfTheTest(step.right));
    EXPECT_EQ(w.Band().settings.noise.snrDb, step.next);
    EXPECT_TRUE(
        w.windowTitle().endsWith(QStringLiteral(" - SNR +%1 dB").arg(static_cast<int>(step.next))))
        << w.windowTitle().toStdString();
  }
  // With the adaptive run off, a check moves nothing; the test is still kept with its band.
  options = w.Band();
  options.staircase = false;
  w.SetBandOptions(options);
  w.StartBtnClick();
  seeds.push_back(w.TestBand()->Seed());
  PlayToTheEnd(100000);
  check(copyOfTheTest(true));
  EXPECT_EQ(w.Band().settings.noise.snrDb, 12);

  history::History::Opened opened = history::History::Open(history::History::DefaultPath());
  ASSERT_TRUE(opened.history);
  const std::vector<history::TestRecord> tests = opened.history->TestsSince(0);
  ASSERT_EQ(tests.size(), 4u);
  const double heard[] = {10, 8, 10, 12};
  for (std::size_t i = 0; i < tests.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tests[i].snrDb, heard[i]);
    EXPECT_EQ(tests[i].staircase, i < 3);
    EXPECT_EQ(tests[i].bandSeed, seeds[i]);
    ASSERT_TRUE(tests[i].band.has_value());
    const std::optional<channel::BandSettings> band =
        channel::ParseBandSettingsText(*tests[i].band);
    ASSERT_TRUE(band.has_value());
    EXPECT_EQ(band->noise.snrDb, heard[i]);
  }
  EXPECT_DOUBLE_EQ(tests[0].accuracyPercent, 100.0);
  EXPECT_LT(tests[1].accuracyPercent, 90.0);
}

// The adaptive run's value stays out of the settings file until the run is turned on, and is
// kept from then on.
TEST_F(BandDialogTest, TheAdaptiveRunIsStoredOnlyOnceUsed) {
  {
    ModalAnswerer accept([](QWidget* modal) {
      auto* dialog = qobject_cast<BandDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_FALSE(dialog->StaircaseCheck->isChecked());
      dialog->OnCheck->setChecked(true);
      dialog->accept();
    });
    EXPECT_TRUE(window_->OpenBandDialog());
  }
  window_->FormDestroy();
  std::optional<std::string> file = test::ReadFile(home_->File());
  ASSERT_TRUE(file);
  EXPECT_NE(file->find(kBandOnValue), std::string::npos);
  EXPECT_EQ(file->find(kBandStaircaseValue), std::string::npos);
  window_.reset();

  for (const bool on : {true, false}) {
    MakeWindow();
    EXPECT_EQ(window_->Band().staircase, !on);
    ModalAnswerer accept([on](QWidget* modal) {
      auto* dialog = qobject_cast<BandDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_TRUE(dialog->StaircaseCheck->isEnabled()) << "the weak signal has noise";
      dialog->StaircaseCheck->setChecked(on);
      dialog->accept();
    });
    EXPECT_TRUE(window_->OpenBandDialog());
    window_->FormDestroy();
    window_.reset();
    file = test::ReadFile(home_->File());
    ASSERT_TRUE(file);
    EXPECT_NE(file->find(kBandStaircaseValue), std::string::npos) << on;
  }
  MakeWindow();
  EXPECT_FALSE(window_->Band().staircase);
}

}  // namespace
}  // namespace vardoke::app
