// The band dialog on its own, and the main window with the band it sets: the caption, the band
// of each test and its seed, what an export of the test gets, and what is stored.

#include "app/BandDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QTest>

#include "AppTestSupport.h"
#include "app/BandPreview.h"
#include "app/MainForm.h"
#include "app/Utils.h"
#include "channel/BandPresets.h"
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

}  // namespace
}  // namespace vardoke::app
