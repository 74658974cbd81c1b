#pragma once
// The band the trainee hears tests through ("Сервис" → "Эфир…"), kept under the settings key
// beside the five settings as values of their own. A settings file without them yields the band
// off, and they are written only once the trainee has used the dialog: a run that never opens it
// leaves the file exactly as it would be without them.

#include <cstdint>
#include <string>

#include "channel/BandSettings.h"

namespace vardoke::app {

// Value names under kSettingsKey.
inline constexpr const char* kBandOnValue = "BandOn";  // REG_DWORD 0 or 1
inline constexpr const char* kBandValue = "Band";      // REG_SZ, channel/BandText.h
// REG_DWORD 0 or 1; written only once the adaptive run has been turned on.
inline constexpr const char* kBandStaircaseValue = "BandStaircase";

struct BandOptions {
  bool on = false;
  // What the dialog shows when it is first opened: a weak signal in noise.
  channel::BandSettings settings = DefaultSettings();
  // The adaptive run (channel/Staircase.h): each checked copy of a test heard through noise
  // moves the SNR of the next one.
  bool staircase = false;
  // Write the values at the end of the run: they were in the file, or the dialog was used.
  bool store = false;
  // The adaptive run's value was in the file, or the run has been on.
  bool storeStaircase = false;

  static channel::BandSettings DefaultSettings();
};

// Reads the values; an unreadable band line gives the default settings.
BandOptions ReadBandOptions(const std::string& keyPath);
// Writes both values when options.store is set; else writes nothing.
void WriteBandOptions(const std::string& keyPath, const BandOptions& options);

}  // namespace vardoke::app
