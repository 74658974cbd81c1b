#include "app/BandOptions.h"

#include <climits>

#include "app/Utils.h"
#include "channel/BandPresets.h"
#include "channel/BandText.h"

namespace vardoke::app {

channel::BandSettings BandOptions::DefaultSettings() {
  return channel::BandPresetNamed("weak").value_or(channel::BandSettings{});
}

BandOptions ReadBandOptions(const std::string& keyPath) {
  BandOptions options;
  const std::int32_t on = ReadRegInt(keyPath, kBandOnValue, INT32_MIN);
  const std::string text = ReadRegString(keyPath, kBandValue);
  options.on = on != INT32_MIN && on != 0;
  if (const std::optional<channel::BandSettings> band = channel::ParseBandSettingsText(text);
      band && !text.empty()) {
    options.settings = *band;
  }
  options.store = on != INT32_MIN || !text.empty();
  const std::int32_t staircase = ReadRegInt(keyPath, kBandStaircaseValue, INT32_MIN);
  options.staircase = staircase != INT32_MIN && staircase != 0;
  options.storeStaircase = staircase != INT32_MIN;
  return options;
}

void WriteBandOptions(const std::string& keyPath, const BandOptions& options) {
  if (!options.store) {
    return;
  }
  WriteRegInt(keyPath, kBandOnValue, options.on ? 1 : 0);
  WriteRegString(keyPath, kBandValue, channel::BandSettingsText(options.settings));
  if (options.staircase || options.storeStaircase) {
    WriteRegInt(keyPath, kBandStaircaseValue, options.staircase ? 1 : 0);
  }
}

}  // namespace vardoke::app
