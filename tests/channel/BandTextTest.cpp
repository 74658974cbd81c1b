#include "channel/BandText.h"

#include <gtest/gtest.h>

#include "channel/BandPresets.h"

namespace vardoke::channel {
namespace {

TEST(BandTextTest, EveryPresetAndEveryPartReadsBackAsWritten) {
  std::vector<BandSettings> bands;
  for (const BandPreset& p : kBandPresets) {
    bands.push_back(p.settings);
  }
  BandSettings all;
  all.noise = {true, -7.5};
  all.filter = {true, 333.3};
  all.fading = {true, 12.25, 0.05, 17};
  all.qrn = {true, 0.1, -20};
  all.stations = 2;
  all.station[0] = {-600, -30, 8, Traffic::kPileUp};
  all.station[1] = {55, 20, 50, Traffic::kQso};
  all.fist = {7.5, FistKey::kBug, 33, 100, true};
  bands.push_back(all);
  bands.push_back(BandSettings{});
  for (const BandSettings& band : bands) {
    const std::string text = BandSettingsText(band);
    SCOPED_TRACE(text);
    const std::optional<BandSettings> back = ParseBandSettingsText(text);
    ASSERT_TRUE(back.has_value());
    // Stations beyond the count are not written and come back as the defaults.
    BandSettings expected = band;
    for (std::size_t i = static_cast<std::size_t>(band.stations); i < expected.station.size();
         ++i) {
      expected.station[i] = {};
    }
    EXPECT_EQ(*back, expected);
  }
  EXPECT_EQ(BandSettingsText(BandSettings{}), "");
  EXPECT_EQ(BandSettingsText(all),
            "snr=-7.5 filter=333.3 qsb=12.25:0.05:17 qrn=0.1:-20 qrm=-600:-30:8:pileup "
            "qrm=55:20:50:qso fist=7.5:bug:33:100:1");
}

TEST(BandTextTest, ValuesComeIntoTheirRangesAndUnknownWordsAreRefused) {
  const std::optional<BandSettings> b = ParseBandSettingsText(
      "snr=99 filter=5 qsb=50:9:1 qrm=10:-90:200:qso fist=90:straight:80:500:0");
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->noise.snrDb, kHighestSnrDb);
  EXPECT_EQ(b->filter.bandwidthHz, kNarrowestFilterHz);
  EXPECT_EQ(b->fading.depthDb, kDeepestFadingDb);
  EXPECT_EQ(b->fading.rateHz, kFastestFadingHz);
  EXPECT_EQ(b->fading.flutterHz, kSlowestFlutterHz);
  EXPECT_EQ(b->station[0].offsetHz, kNearestStationHz);
  EXPECT_EQ(b->station[0].levelDb, kWeakestStationDb);
  EXPECT_EQ(b->station[0].wpm, kFastestStationWpm);
  EXPECT_EQ(b->fist.timingSpreadPercent, kWidestFistSpreadPercent);
  EXPECT_EQ(b->fist.chirpHz, kWidestChirpHz);
  for (const char* bad :
       {"snr", "snr=", "snr=1x", "noise=3", "qsb=1:2", "qrm=1:2:3:ragchew", "fist=1:paddle:0:0:0",
        "qrm=1:1:20:qso qrm=1:1:20:qso qrm=1:1:20:qso "
        "qrm=1:1:20:qso",
        "snr=nan"}) {
    EXPECT_FALSE(ParseBandSettingsText(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace vardoke::channel
