#include "channel/BandPresets.h"

namespace vardoke::channel {
namespace {

BandSettings Clean() {
  BandSettings b;
  b.noise = {true, 30};
  b.filter = {true, kDefaultFilterHz};
  return b;
}

BandSettings Weak() {
  BandSettings b;
  b.noise = {true, 0};
  b.filter = {true, kDefaultFilterHz};
  b.fading = {true, 6, 0.1, 0};
  return b;
}

BandSettings SummerEvening40m() {
  BandSettings b;
  b.noise = {true, 10};
  b.filter = {true, kDefaultFilterHz};
  b.fading = {true, 15, 0.3, 0};
  b.qrn = {true, 1.5, 3};
  b.stations = 1;
  b.station[0] = {420, -12, 18, Traffic::kQso};
  return b;
}

BandSettings PileUp() {
  BandSettings b;
  b.noise = {true, 15};
  b.filter = {true, kDefaultFilterHz};
  b.fading = {true, 6, 0.5, 0};
  b.stations = 3;
  b.station[0] = {120, -3, 28, Traffic::kPileUp};
  b.station[1] = {-90, -6, 32, Traffic::kPileUp};
  b.station[2] = {260, 0, 24, Traffic::kPileUp};
  return b;
}

}  // namespace

const std::array<BandPreset, 4> kBandPresets = {{
    {"clean", Clean()},
    {"weak", Weak()},
    {"summer-40m", SummerEvening40m()},
    {"pile-up", PileUp()},
}};

std::optional<BandSettings> BandPresetNamed(std::string_view name) {
  for (const BandPreset& preset : kBandPresets) {
    if (preset.name == name) {
      return preset.settings;
    }
  }
  return std::nullopt;
}

}  // namespace vardoke::channel
