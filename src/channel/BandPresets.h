#pragma once
// Named bands to start from: data only. The name is the one a command line or a settings file
// uses; a window shows its own text for it.

#include <array>
#include <optional>
#include <string_view>

#include "channel/BandSettings.h"

namespace vardoke::channel {

struct BandPreset {
  std::string_view name;
  BandSettings settings;
};

// A clean band; a weak signal in noise; a summer evening on 40 m with static and QSB; a contest
// pile-up with interfering stations.
extern const std::array<BandPreset, 4> kBandPresets;

// The preset of that name, if there is one.
std::optional<BandSettings> BandPresetNamed(std::string_view name);

}  // namespace vardoke::channel
