#include "channel/BandText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace vardoke::channel {
namespace {

std::string Number(double v) {
  std::array<char, 32> out{};
  const auto r = std::to_chars(out.data(), out.data() + out.size(), v);
  return std::string(out.data(), r.ptr);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = text.find(separator, begin);
    parts.push_back(text.substr(begin, end == std::string_view::npos ? end : end - begin));
    if (end == std::string_view::npos) {
      return parts;
    }
    begin = end + 1;
  }
}

std::optional<double> ReadNumber(std::string_view s) {
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

// Reads every field as a number, but for the one at `wordAt` (if any), which is kept as text.
bool ReadFields(std::string_view value, std::size_t count, std::array<double, 5>& numbers,
                std::size_t wordAt, std::string_view& word) {
  const std::vector<std::string_view> fields = Split(value, ':');
  if (fields.size() != count) {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (i == wordAt) {
      word = fields[i];
      continue;
    }
    const std::optional<double> v = ReadNumber(fields[i]);
    if (!v) {
      return false;
    }
    numbers[i] = *v;
  }
  return true;
}

constexpr std::size_t kNoWord = 99;

}  // namespace

BandSettings WithinRanges(const BandSettings& band) {
  BandSettings b = band;
  b.noise.snrDb = std::clamp(b.noise.snrDb, kLowestSnrDb, kHighestSnrDb);
  b.filter.bandwidthHz = std::clamp(b.filter.bandwidthHz, kNarrowestFilterHz, kWidestFilterHz);
  b.fading.depthDb = std::clamp(b.fading.depthDb, 0.0, kDeepestFadingDb);
  b.fading.rateHz = std::clamp(b.fading.rateHz, kSlowestFadingHz, kFastestFadingHz);
  if (b.fading.flutterHz != 0) {
    b.fading.flutterHz = std::clamp(b.fading.flutterHz, kSlowestFlutterHz, kFastestFlutterHz);
  }
  b.qrn.burstsPerSecond = std::clamp(b.qrn.burstsPerSecond, 0.0, kMostStaticPerSecond);
  b.qrn.levelDb = std::clamp(b.qrn.levelDb, kLowestStaticDb, kHighestStaticDb);
  b.stations = std::clamp(b.stations, 0, kMostStations);
  for (StationSettings& s : b.station) {
    const double away = std::clamp(std::abs(s.offsetHz), kNearestStationHz, kFarthestStationHz);
    s.offsetHz = s.offsetHz < 0 ? -away : away;
    s.levelDb = std::clamp(s.levelDb, kWeakestStationDb, kStrongestStationDb);
    s.wpm = std::clamp(s.wpm, kSlowestStationWpm, kFastestStationWpm);
  }
  b.fist.timingSpreadPercent =
      std::clamp(b.fist.timingSpreadPercent, 0.0, kWidestFistSpreadPercent);
  b.fist.dahStretchPercent = std::clamp(b.fist.dahStretchPercent, 0.0, kLongestDahStretchPercent);
  b.fist.chirpHz = std::clamp(b.fist.chirpHz, 0.0, kWidestChirpHz);
  return b;
}

std::string BandSettingsText(const BandSettings& band) {
  std::vector<std::string> words;
  if (band.noise.on) {
    words.push_back("snr=" + Number(band.noise.snrDb));
  }
  if (band.filter.on) {
    words.push_back("filter=" + Number(band.filter.bandwidthHz));
  }
  if (band.fading.on) {
    words.push_back("qsb=" + Number(band.fading.depthDb) + ':' + Number(band.fading.rateHz) + ':' +
                    Number(band.fading.flutterHz));
  }
  if (band.qrn.on) {
    words.push_back("qrn=" + Number(band.qrn.burstsPerSecond) + ':' + Number(band.qrn.levelDb));
  }
  for (std::int32_t i = 0; i < std::clamp(band.stations, 0, kMostStations); ++i) {
    const StationSettings& s = band.station[static_cast<std::size_t>(i)];
    words.push_back("qrm=" + Number(s.offsetHz) + ':' + Number(s.levelDb) + ':' +
                    std::to_string(s.wpm) + ':' +
                    (s.traffic == Traffic::kPileUp ? "pileup" : "qso"));
  }
  if (!band.fist.IsMachine() || band.fist.key == FistKey::kBug) {
    const FistSettings& f = band.fist;
    words.push_back("fist=" + Number(f.timingSpreadPercent) + ':' +
                    (f.key == FistKey::kBug ? "bug" : "straight") + ':' +
                    Number(f.dahStretchPercent) + ':' + Number(f.chirpHz) + ':' +
                    (f.clicks ? "1" : "0"));
  }
  std::string text;
  for (const std::string& w : words) {
    text += (text.empty() ? "" : " ") + w;
  }
  return text;
}

std::optional<BandSettings> ParseBandSettingsText(std::string_view text) {
  BandSettings b;
  b.stations = 0;
  for (const std::string_view token : Split(text, ' ')) {
    if (token.empty()) {
      continue;
    }
    const std::size_t eq = token.find('=');
    if (eq == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view key = token.substr(0, eq);
    const std::string_view value = token.substr(eq + 1);
    std::array<double, 5> n{};
    std::string_view word;
    if (key == "snr" && ReadFields(value, 1, n, kNoWord, word)) {
      b.noise = {true, n[0]};
    } else if (key == "filter" && ReadFields(value, 1, n, kNoWord, word)) {
      b.filter = {true, n[0]};
    } else if (key == "qsb" && ReadFields(value, 3, n, kNoWord, word)) {
      b.fading = {true, n[0], n[1], n[2]};
    } else if (key == "qrn" && ReadFields(value, 2, n, kNoWord, word)) {
      b.qrn = {true, n[0], n[1]};
    } else if (key == "qrm" && ReadFields(value, 4, n, 3, word) && b.stations < kMostStations &&
               (word == "qso" || word == "pileup")) {
      b.station[static_cast<std::size_t>(b.stations++)] = {
          n[0], n[1], static_cast<std::int32_t>(std::clamp(n[2], 1.0, 100.0)),
          word == "pileup" ? Traffic::kPileUp : Traffic::kQso};
    } else if (key == "fist" && ReadFields(value, 5, n, 1, word) &&
               (word == "straight" || word == "bug")) {
      b.fist = {n[0], word == "bug" ? FistKey::kBug : FistKey::kStraight, n[2], n[3], n[4] != 0};
    } else {
      return std::nullopt;
    }
  }
  return WithinRanges(b);
}

}  // namespace vardoke::channel
