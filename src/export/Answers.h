#pragma once
// The answers of a test: what a trainee should have copied from it, as a UTF-8 text file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "channel/BandSettings.h"

#include "text/TestTextGenerator.h"

namespace vardoke::exporting {

// How a line of the test (Windows-1251) is written in the answers, before it goes into UTF-8;
// null: as it is.
using AnswersLineShape = std::string (*)(std::string_view cp1251);

// One line per line of the test (a line of the text file, or the one line of a random test's
// groups, separated by single spaces), each ending in "\n", without the tuning preamble. The
// characters are the test text's own (upper-cased and cleaned), in UTF-8, each line in `shape`
// when one is given; without one, less the characters that make no sound (Ё, the hyphen...),
// which the copy check neither misses nor counts as extra.
std::string AnswersText(std::string_view testText, const text::TestTextLines& lines,
                        AnswersLineShape shape = nullptr);

// The line that ends the answers of a test heard through the band: the band (channel/BandText.h)
// and its seed, from which the same sound can be made again, after a "#" that no copy holds:
//   # band seed=N snr=10 filter=500 ...
std::string BandAnswersLine(const channel::BandSettings& band, std::uint64_t seed);
// The band and seed of such a line; none for any other line.
std::optional<std::pair<channel::BandSettings, std::uint64_t>> ParseBandAnswersLine(
    std::string_view line);

// Writes `contents` to `path` through an OutputFile; throws ExportError.
void WriteTextFile(const std::string& path, std::string_view contents);

}  // namespace vardoke::exporting
