#pragma once
// Realistic amateur call signs: a country drawn by how often it is heard on the air, then one
// of the call forms issued there, now and then a visitor's call behind the country's prefix
// ("DL/G4ABC") or a suffix (/P, /M, /QRP). The countries, their ITU series, call forms and
// weights are the data of data/exercises/callsign-prefixes.txt. All text is Windows-1251
// (ASCII) bytes.
//
// A call form is a pattern: a literal character, "#" any digit, "@" any letter, "[...]" one of
// the characters listed (ranges like A-F allowed). Each character is one draw.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/TestTextGenerator.h"

namespace vardoke::exercises {

struct CallForm {
  std::vector<std::string> places;  // the characters each place may take
  std::int32_t weight = 0;          // [tenths]
};

struct Country {
  std::string name;
  std::vector<std::string> ituSeries;  // "DA-DR", "K"
  std::vector<CallForm> forms;
  std::int32_t weight = 0;                // [tenths of a per cent]
  std::optional<CallForm> visitorPrefix;  // none: visitors' calls are not generated there
  std::vector<std::int32_t> cqZones;
  std::vector<std::string> towns;
};

// Parses the prefix table's data (UTF-8). DataError for a malformed line.
std::vector<Country> ParseCountries(std::string_view utf8);
// The built-in table.
const std::vector<Country>& Countries();
// The index of a country by name in Countries(); none when it is not there.
std::optional<std::size_t> CountryNamed(std::string_view name);

struct Callsign {
  std::string text;      // "DL/G4ABC/P"
  std::size_t country;   // where the station is: index in the table it was drawn from
  std::string homeCall;  // the call without the visitor's prefix and suffix: "G4ABC"
};

// How often a call carries a visitor's prefix or a suffix [per mille].
inline constexpr std::int32_t kVisitorPerMille = 30;
inline constexpr std::int32_t kPortablePerMille = 30;  // /P
inline constexpr std::int32_t kMobilePerMille = 15;    // /M
inline constexpr std::int32_t kQrpPerMille = 10;       // /QRP

// A call of a country drawn by weight from `countries`.
Callsign RandomCallsign(const std::vector<Country>& countries, text::RandomSource& random);
// A plain call (no visitor's prefix, no suffix) of the given country.
Callsign RandomCallsignOf(const std::vector<Country>& countries, std::size_t country,
                          text::RandomSource& random);

// A test of `callCountText` calls from the built-in table, each followed by a space, in the form
// of every other test text; `lines` tells where the one line of calls lies.
void GenerateCallsignTestText(const std::string& callCountText, bool preamble,
                              text::RandomSource& random, std::string& TestText,
                              std::int32_t& TextPos, text::TestTextLines& lines);

}  // namespace vardoke::exercises
