#include "exercises/Callsigns.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <regex>

#include "exercises/DataFile.h"

namespace vardoke::exercises {
namespace {

// The ITU's allocation of call sign series to each country's administration, transcribed here
// on its own so that a slip in the generator's table shows as a call outside its country.
struct Allocation {
  std::string_view country;
  std::string_view series;
};
constexpr std::array<Allocation, 68> kAllocations = {{
    {"United States", "AA-AL K N W"},
    {"Germany", "DA-DR"},
    {"European Russia", "R UA-UI"},
    {"Asiatic Russia", "R UA-UI"},
    {"Kaliningrad", "R UA-UI"},
    {"Italy", "I"},
    {"England", "2A-2Z G M"},
    {"Scotland", "2A-2Z G M"},
    {"Wales", "2A-2Z G M"},
    {"Spain", "AM-AO EA-EH"},
    {"Canary Islands", "AM-AO EA-EH"},
    {"France", "F HW-HY TH TK TM TO-TQ TV-TX"},
    {"Japan", "7J-7N 8J-8N JA-JS"},
    {"Poland", "3Z HF SN-SR"},
    {"Ukraine", "EM-EO UR-UZ"},
    {"Czech Republic", "OK-OL"},
    {"Netherlands", "PA-PI"},
    {"Belgium", "ON-OT"},
    {"Sweden", "7S 8S SA-SM"},
    {"Finland", "OF-OJ"},
    {"Norway", "JW-JX LA-LN 3Y"},
    {"Denmark", "5P-5Q OU-OZ XP"},
    {"Austria", "OE"},
    {"Switzerland", "HB HE"},
    {"Hungary", "HA HG"},
    {"Slovakia", "OM"},
    {"Croatia", "9A"},
    {"Slovenia", "S5"},
    {"Serbia", "YT-YU"},
    {"Romania", "YO-YR"},
    {"Bulgaria", "LZ"},
    {"Greece", "J4 SV-SZ"},
    {"Portugal", "CQ-CU"},
    {"Belarus", "EU-EW"},
    {"Lithuania", "LY"},
    {"Latvia", "YL"},
    {"Estonia", "ES"},
    {"Ireland", "EI-EJ"},
    {"Canada", "CF-CK CY-CZ VA-VG VO VX-VY XJ-XO"},
    {"Brazil", "PP-PY ZV-ZZ"},
    {"Argentina", "AY-AZ L2-L9 LO-LW"},
    {"Australia", "AX VH-VN VZ"},
    {"New Zealand", "ZK-ZM"},
    {"South Africa", "S8 ZR-ZU"},
    {"China", "B 3H-3U VR XS"},
    {"South Korea", "6K-6N D7-D9 DS-DT HL"},
    {"Kazakhstan", "UN-UQ"},
    {"Israel", "4X 4Z"},
    {"Asiatic Turkey", "TA-TC YM"},
    {"India", "8T-8Y AT-AW VT-VW"},
    {"Indonesia", "7A-7I 8A-8I JZ PK-PO YB-YH"},
    {"Cuba", "CL-CM CO T4"},
    {"Mexico", "4A-4C 6D-6J XA-XI"},
    {"Chile", "3G CA-CE XQ-XR"},
    {"Moldova", "ER"},
    {"Armenia", "EK"},
    {"Georgia", "4L"},
    {"Puerto Rico", "AA-AL K N W"},
    {"Hawaii", "AA-AL K N W"},
    {"Alaska", "AA-AL K N W"},
    {"Luxembourg", "LX"},
    {"Iceland", "TF"},
    {"Thailand", "E2 HS"},
    {"Philippines", "4D-4I DU-DZ"},
    {"Venezuela", "4M YV-YY"},
    {"Uruguay", "CV-CX"},
    {"Egypt", "6A-6B SS-SU"},
    {"Morocco", "5C-5G CN"},
}};

// The series a call or a visitor's prefix starts with: one letter where the ITU gives a whole
// letter to one country and a digit follows, else two characters.
std::string SeriesOf(std::string_view call) {
  const bool single = std::string_view("BFGIKMNRW").find(call[0]) != std::string_view::npos;
  return call.size() > 1 && (!single || !std::isdigit(static_cast<unsigned char>(call[1])))
             ? std::string(call.substr(0, 2))
             : std::string(call.substr(0, 1));
}

bool InSeries(const std::string& series, std::string_view allocation) {
  for (const std::string& item : Split(allocation, " ")) {
    if (item.size() == 1 && item[0] == series[0]) {
      return true;
    }
    if (series.size() == 2 && item.size() == 2 && item == series) {
      return true;
    }
    if (series.size() == 2 && item.size() == 5 && item[0] == series[0] && item[1] <= series[1] &&
        series[1] <= item[4]) {
      return true;
    }
  }
  return false;
}

std::string Join(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) {
    joined += (joined.empty() ? "" : " ") + item;
  }
  return joined;
}

std::string_view AllocationOf(std::string_view country) {
  for (const Allocation& a : kAllocations) {
    if (a.country == country) {
      return a.series;
    }
  }
  return {};
}

bool AllocatedAnywhere(const std::string& series) {
  return std::any_of(kAllocations.begin(), kAllocations.end(),
                     [&](const Allocation& a) { return InSeries(series, a.series); });
}

// An amateur call (ITU Radio Regulations No. 19.68): one of the whole-letter prefixes or two
// characters, one digit, then up to four characters ending in a letter.
const std::regex kAmateurCall("(?:[BFGIKMNRW]|[A-Z0-9]{2})[0-9][A-Z0-9]{0,3}[A-Z]");
const std::regex kVisitorPrefix("[A-Z0-9]{1,2}[0-9]?");

// Why `call` does not fit the ITU's rules for `country`; empty when it does.
std::string Fault(const std::string& call, std::string_view country) {
  std::vector<std::string> parts = Split(call, "/");
  if (parts.size() > 1 && (parts.back() == "P" || parts.back() == "M" || parts.back() == "QRP")) {
    parts.pop_back();
  }
  if (parts.empty() || parts.size() > 2) {
    return "not CALL, PREFIX/CALL or either with /P, /M or /QRP";
  }
  const std::string& home = parts.back();
  if (!std::regex_match(home, kAmateurCall)) {
    return "not an amateur call";
  }
  if (parts.size() == 2 && !std::regex_match(parts[0], kVisitorPrefix)) {
    return "not a prefix";
  }
  if (!AllocatedAnywhere(SeriesOf(home))) {
    return "a home call outside every allocation";
  }
  const std::string_view allocation = AllocationOf(country);
  if (allocation.empty()) {
    return "a country without an allocation";
  }
  if (!InSeries(SeriesOf(parts.front()), allocation)) {
    return "outside the country's series";
  }
  return {};
}

TEST(CallsignsTest, TheTableAndTheAllocationsNameTheSameCountriesAndSeries) {
  const std::vector<Country>& countries = Countries();
  ASSERT_EQ(countries.size(), kAllocations.size());
  std::int32_t total = 0;
  for (const Country& c : countries) {
    EXPECT_EQ(Join(c.ituSeries), AllocationOf(c.name)) << c.name;
    EXPECT_FALSE(c.forms.empty());
    EXPECT_FALSE(c.towns.empty());
    EXPECT_FALSE(c.cqZones.empty());
    total += c.weight;
  }
  EXPECT_EQ(total, 1000);  // tenths of a per cent
}

TEST(CallsignsTest, HundredThousandCallsFitTheirCountrysSeriesAndTheWeights) {
  const std::vector<Country>& countries = Countries();
  text::RandomSource random(2026);
  constexpr int kCalls = 100000;
  std::vector<int> counts(countries.size());
  int visitors = 0;
  for (int i = 0; i < kCalls; ++i) {
    const Callsign call = RandomCallsign(countries, random);
    ++counts[call.country];
    visitors += call.text.find('/') < call.text.find(call.homeCall) ? 1 : 0;
    const std::string fault = Fault(call.text, countries[call.country].name);
    ASSERT_EQ(fault, "") << call.text << " (" << countries[call.country].name << ")";
  }
  double largest = 0.0;
  double apart = 0.0;  // total variation distance
  for (std::size_t c = 0; c < countries.size(); ++c) {
    const double stated = countries[c].weight / 1000.0;
    const double seen = static_cast<double>(counts[c]) / kCalls;
    EXPECT_NEAR(seen, stated, 0.02 * stated + 0.002) << countries[c].name;
    largest = std::max(largest, std::abs(seen - stated));
    apart += std::abs(seen - stated) / 2.0;
  }
  EXPECT_LT(apart, 0.02);
  EXPECT_GT(visitors, kCalls / 100);
  RecordProperty("largest_share_difference", std::to_string(largest));
  RecordProperty("total_variation_distance", std::to_string(apart));
  std::printf("country mix: largest difference %.4f, total variation %.4f\n", largest, apart);
}

TEST(CallsignsTest, TheCheckItselfTellsBadCalls) {
  // A check that passes everything proves nothing: each of these breaks one rule.
  for (const auto& [call, country] : std::array<std::pair<const char*, const char*>, 7>{{
           {"DL1ABC", "France"},       // another country's series
           {"D1ABC", "Germany"},       // one letter that the ITU does not give whole
           {"DL1AB1", "Germany"},      // ends in a digit
           {"DLABC", "Germany"},       // no digit
           {"DL12ABCDE", "Germany"},   // too long a suffix
           {"DL/G4ABC/X", "Germany"},  // an unknown suffix
           {"F/DL1ABC", "Germany"},    // the visitor's prefix is where the station is
       }}) {
    EXPECT_NE(Fault(call, country), "") << call;
  }
  for (const auto& [call, country] : std::array<std::pair<const char*, const char*>, 5>{{
           {"K1ABC", "United States"},
           {"2E0ABC", "England"},
           {"DL/G4ABC/P", "Germany"},
           {"9A2AA", "Croatia"},
           {"IK2ABC/QRP", "Italy"},
       }}) {
    EXPECT_EQ(Fault(call, country), "") << call;
  }
}

TEST(CallsignsTest, MalformedTablesAreRefused) {
  const std::string good = "Germany | DA-DR | DL#@@@:4 | 9.2 | DL | 14 | BERLIN";
  EXPECT_EQ(ParseCountries(good).size(), 1u);
  for (const std::string& bad : {std::string("Germany | DA-DR | DL#@@@:4 | 9.2 | DL | 14"),
                                 std::string("Germany | DA-DR | DL#@@@ | 9.2 | DL | 14 | BERLIN"),
                                 std::string("Germany | DA-DR | DL#[AB:4 | 9.2 | DL | 14 | BERLIN"),
                                 std::string("Germany | DA-DR | dl#@@:4 | 9.2 | DL | 14 | BERLIN"),
                                 std::string("Germany | DA-DR | DL#@@:4 | x | DL | 14 | BERLIN")}) {
    EXPECT_THROW(ParseCountries(bad), DataError) << bad;
  }
}

TEST(CallsignsTest, SameSeedSameCalls) {
  const auto calls = [](std::uint64_t seed) {
    text::RandomSource random(seed);
    std::string test;
    std::int32_t pos = 0;
    text::TestTextLines lines;
    GenerateCallsignTestText("20", false, random, test, pos, lines);
    return test;
  };
  EXPECT_EQ(calls(9), calls(9));
  EXPECT_NE(calls(9), calls(10));
  EXPECT_TRUE(calls(9).ends_with("  "));
}

}  // namespace
}  // namespace vardoke::exercises
