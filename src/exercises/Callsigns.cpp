#include "exercises/Callsigns.h"

#include <charconv>
#include <cmath>

#include "exercises/DataFile.h"

namespace vardoke::exercises {
namespace {

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// "DL#@@@" as its places.
std::vector<std::string> ParsePattern(std::string_view pattern) {
  std::vector<std::string> places;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '#') {
      places.emplace_back(kDigits);
    } else if (c == '@') {
      places.emplace_back(kLetters);
    } else if (c == '[') {
      const std::size_t close = pattern.find(']', i);
      if (close == std::string_view::npos) {
        throw DataError("an unclosed [ in the call form " + std::string(pattern));
      }
      std::string set;
      for (std::size_t k = i + 1; k < close; ++k) {
        if (k + 2 < close && pattern[k + 1] == '-') {
          for (char r = pattern[k]; r <= pattern[k + 2]; ++r) {
            set += r;
          }
          k += 2;
        } else {
          set += pattern[k];
        }
      }
      places.push_back(set);
      i = close;
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      places.emplace_back(1, c);
    } else {
      throw DataError("a character other than A-Z, 0-9, #, @ and [] in " + std::string(pattern));
    }
  }
  if (places.empty()) {
    throw DataError("an empty call form");
  }
  return places;
}

// "12.5" as tenths.
std::int32_t Tenths(std::string_view number, std::string_view line) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size() || value < 0.0) {
    throw DataError("not a weight: " + std::string(number) + " in " + std::string(line));
  }
  return static_cast<std::int32_t>(std::lround(value * 10.0));
}

std::string Expand(const CallForm& form, text::RandomSource& random) {
  std::string call;
  for (const std::string& place : form.places) {
    call += place.size() == 1 ? place[0]
                              : place[static_cast<std::size_t>(
                                    random.RandomIndex(static_cast<std::int32_t>(place.size())))];
  }
  return call;
}

// One draw: an index by weight.
template <typename T, typename Weight>
std::size_t ByWeight(const std::vector<T>& items, Weight weight, text::RandomSource& random) {
  std::int32_t total = 0;
  for (const T& item : items) {
    total += weight(item);
  }
  std::int32_t slot = random.RandomIndex(total);
  for (std::size_t i = 0; i < items.size(); ++i) {
    slot -= weight(items[i]);
    if (slot < 0) {
      return i;
    }
  }
  return items.size() - 1;
}

}  // namespace

std::vector<Country> ParseCountries(std::string_view utf8) {
  std::vector<Country> countries;
  for (const std::string& line : ContentLines(utf8)) {
    const std::vector<std::string> columns = Split(line, " | ");
    if (columns.size() != 7) {
      throw DataError("not 7 columns: " + line);
    }
    Country country;
    country.name = columns[0];
    country.ituSeries = Split(columns[1], " ");
    for (const std::string& entry : Split(columns[2], " ")) {
      const std::size_t colon = entry.find(':');
      if (colon == std::string::npos) {
        throw DataError("a call form without its weight: " + entry);
      }
      country.forms.push_back(CallForm{ParsePattern(std::string_view(entry).substr(0, colon)),
                                       Tenths(std::string_view(entry).substr(colon + 1), line)});
    }
    country.weight = Tenths(columns[3], line);
    if (columns[4] != "-") {
      country.visitorPrefix = CallForm{ParsePattern(columns[4]), 1};
    }
    for (const std::string& zone : Split(columns[5], " ")) {
      country.cqZones.push_back(std::stoi(zone));
    }
    country.towns = Split(columns[6], ",");
    countries.push_back(std::move(country));
  }
  return countries;
}

const std::vector<Country>& Countries() {
  static const std::vector<Country> countries = ParseCountries(data::kCallsignPrefixes);
  return countries;
}

std::optional<std::size_t> CountryNamed(std::string_view name) {
  const std::vector<Country>& countries = Countries();
  for (std::size_t i = 0; i < countries.size(); ++i) {
    if (countries[i].name == name) {
      return i;
    }
  }
  return std::nullopt;
}

Callsign RandomCallsignOf(const std::vector<Country>& countries, std::size_t country,
                          text::RandomSource& random) {
  const std::vector<CallForm>& forms = countries[country].forms;
  std::string call = Expand(forms[ByWeight(
                                forms, [](const CallForm& f) { return f.weight; }, random)],
                            random);
  return Callsign{call, country, call};
}

Callsign RandomCallsign(const std::vector<Country>& countries, text::RandomSource& random) {
  const std::size_t country = ByWeight(
      countries, [](const Country& c) { return c.weight; }, random);
  Callsign call = RandomCallsignOf(countries, country, random);
  if (countries[country].visitorPrefix && random.RandomIndex(1000) < kVisitorPerMille) {
    // A visitor from another country that lets its operators travel with their calls.
    std::size_t home = country;
    while (home == country) {
      home = ByWeight(
          countries, [](const Country& c) { return c.weight; }, random);
    }
    call.homeCall = RandomCallsignOf(countries, home, random).text;
    call.text = Expand(*countries[country].visitorPrefix, random) + "/" + call.homeCall;
  }
  const std::int32_t suffix = random.RandomIndex(1000);
  if (suffix < kPortablePerMille) {
    call.text += "/P";
  } else if (suffix < kPortablePerMille + kMobilePerMille) {
    call.text += "/M";
  } else if (suffix < kPortablePerMille + kMobilePerMille + kQrpPerMille) {
    call.text += "/QRP";
  }
  return call;
}

void GenerateCallsignTestText(const std::string& callCountText, bool preamble,
                              text::RandomSource& random, std::string& TestText,
                              std::int32_t& TextPos, text::TestTextLines& lines) {
  std::string().swap(TestText);
  lines = text::TestTextLines();
  const std::int32_t count = text::ParseGroupCount(callCountText);
  for (std::int32_t k = 0; k < count; ++k) {
    TestText += RandomCallsign(Countries(), random).text;
    TestText += ' ';
  }
  if (TestText.empty()) {
    return;
  }
  text::CompleteTestText(preamble, TestText, TextPos);
  lines.preambleBytes = preamble ? text::kPreamble.size() : 0;
  lines.lineEnds.push_back(TestText.size() - (preamble ? 3 : 2));
}

}  // namespace vardoke::exercises
