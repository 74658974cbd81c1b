#include "exercises/Qso.h"

#include <map>
#include <utility>

#include "exercises/Callsigns.h"
#include "exercises/DataFile.h"
#include "exercises/Prosigns.h"

namespace vardoke::exercises {
namespace {

constexpr std::array<std::string_view, kQsoFieldCount> kFieldNames = {
    "call", "rst", "name", "qth", "rig", "power", "antenna", "weather", "temperature", "number"};

// Marks in the text being built, taken out when it is finished: a field's value starts after
// kValueStart and the byte naming its entry, and ends at kValueEnd; kOverEnd closes an over.
constexpr char kValueStart = '\x01';
constexpr char kValueEnd = '\x02';
constexpr char kOverEnd = '\x03';

struct PhraseBook {
  std::map<std::string, std::vector<std::string>, std::less<>> sections;  // Windows-1251
  std::vector<std::pair<std::size_t, std::vector<std::string>>> towns;    // by country
  std::string unit;

  const std::vector<std::string>& Section(std::string_view name) const {
    const auto it = sections.find(name);
    if (it == sections.end() || it->second.empty()) {
      throw DataError("no section [" + std::string(name) + "] in the phrases");
    }
    return it->second;
  }
};

PhraseBook ParsePhraseBook(std::string_view utf8) {
  PhraseBook book;
  for (const auto& [name, lines] : Sections(utf8)) {
    if (name == "towns") {
      for (const std::string& line : lines) {
        std::vector<std::string> columns = Split(line, "|");
        const std::optional<std::size_t> country = CountryNamed(columns.front());
        if (!country) {
          throw DataError("a country not in the prefix table: " + line);
        }
        columns.erase(columns.begin());
        for (std::string& town : columns) {
          town = ToCp1251(town, "the towns");
        }
        book.towns.emplace_back(*country, std::move(columns));
      }
      continue;
    }
    std::vector<std::string>& section = book.sections[name];
    for (const std::string& line : lines) {
      section.push_back(ToCp1251(ProsignBytes(line), "the phrases"));
    }
  }
  const std::vector<std::string>& unit = book.Section("unit");
  book.unit = unit.front() == "-" ? std::string() : unit.front();
  return book;
}

const PhraseBook& Book(Language language) {
  static const std::array<PhraseBook, 2> books = {ParsePhraseBook(data::kQsoEnglish),
                                                  ParsePhraseBook(data::kQsoRussian)};
  return books[language == Language::Russian ? 1 : 0];
}

struct Station {
  std::size_t country = 0;
  std::array<std::string, kQsoFieldCount> values;
};

const std::string& Pick(const std::vector<std::string>& list, text::RandomSource& random) {
  return list[static_cast<std::size_t>(random.RandomIndex(static_cast<std::int32_t>(list.size())))];
}

std::string& Value(Station& s, QsoField f) {
  return s.values[static_cast<std::size_t>(f)];
}

std::optional<QsoField> PlaceField(std::string_view place) {
  static constexpr std::array<std::pair<std::string_view, QsoField>, 10> kPlaces = {{
      {"MY", QsoField::Call},
      {"HIS", QsoField::Call},
      {"RST", QsoField::Rst},
      {"NAME", QsoField::Name},
      {"QTH", QsoField::Qth},
      {"RIG", QsoField::Rig},
      {"PWR", QsoField::Power},
      {"ANT", QsoField::Antenna},
      {"WX", QsoField::Weather},
      {"TEMP", QsoField::Temperature},
  }};
  for (const auto& [name, field] : kPlaces) {
    if (name == place) {
      return field;
    }
  }
  if (place == "NR") {
    return QsoField::Number;
  }
  return std::nullopt;
}

// Builds a contact's text over by over, with the fields marked, and finishes it.
class Builder {
 public:
  Builder(std::array<Station, 2>& stations, text::RandomSource& random)
      : stations_(stations), random_(random) {}

  // One phrase sent by `sender` (0 or 1): its choices made, its places filled.
  void Phrase(std::string_view phrase, std::size_t sender) {
    Expand(phrase, sender);
    raw_ += ' ';
  }

  void EndOver() { raw_ += kOverEnd; }

  Qso Finish() {
    Qso qso;
    qso.countries = {stations_[0].country, stations_[1].country};
    qso.fields = std::move(entries_);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < raw_.size(); ++i) {
      const char c = raw_[i];
      if (c == kValueStart) {
        open.push_back(static_cast<unsigned char>(raw_[++i]));
        qso.fields[open.back()].spans.push_back(TextSpan{qso.text.size(), 0});
      } else if (c == kValueEnd) {
        qso.fields[open.back()].spans.back().end = qso.text.size();
        open.pop_back();
      } else if (c == kOverEnd) {
        if (qso.text.empty() || qso.text.back() != ' ') {
          qso.text += ' ';
        }
        qso.overEnds.push_back(qso.text.size() - 1);
      } else if (c != ' ' || (!qso.text.empty() && qso.text.back() != ' ')) {
        qso.text += c;
      }
    }
    return qso;
  }

 private:
  void Expand(std::string_view phrase, std::size_t sender) {
    for (std::size_t i = 0; i < phrase.size(); ++i) {
      const char c = phrase[i];
      if (c == '(') {
        const std::size_t close = phrase.find(')', i);
        if (close == std::string_view::npos) {
          throw DataError("an unclosed ( in a phrase: " + std::string(phrase));
        }
        const std::vector<std::string> choices = Split(phrase.substr(i + 1, close - i - 1), "|");
        Expand(Pick(choices, random_), sender);
        i = close;
      } else if (c == '{') {
        const std::size_t close = phrase.find('}', i);
        const std::optional<QsoField> field = close == std::string_view::npos
                                                  ? std::nullopt
                                                  : PlaceField(phrase.substr(i + 1, close - i - 1));
        if (!field) {
          throw DataError("an unknown place in a phrase: " + std::string(phrase));
        }
        const bool his = phrase.substr(i + 1, 3) == "HIS";
        Place(*field, his ? 1 - sender : sender);
        i = close;
      } else {
        raw_ += c;
      }
    }
  }

  void Place(QsoField field, std::size_t station) {
    const auto key = std::pair{field, station};
    auto it = index_.find(key);
    if (it == index_.end()) {
      it = index_.emplace(key, entries_.size()).first;
      entries_.push_back(QsoEntry{
          field, static_cast<std::int32_t>(station) + 1, Value(stations_[station], field), {}});
    }
    raw_ += kValueStart;
    raw_ += static_cast<char>(it->second);
    raw_ += stations_[station].values[static_cast<std::size_t>(field)];
    raw_ += kValueEnd;
  }

  std::array<Station, 2>& stations_;
  text::RandomSource& random_;
  std::string raw_;
  std::vector<QsoEntry> entries_;
  std::map<std::pair<QsoField, std::size_t>, std::size_t> index_;
};

void Shuffle(std::vector<std::string_view>& items, text::RandomSource& random) {
  for (std::size_t i = items.size(); i > 1; --i) {
    const auto j = static_cast<std::size_t>(random.RandomIndex(static_cast<std::int32_t>(i)));
    std::swap(items[i - 1], items[j]);
  }
}

// Two stations of different calls: for a Russian contact, from the countries whose towns the
// Russian phrases list.
std::array<Station, 2> MakeStations(const QsoInputs& in, text::RandomSource& random) {
  const std::vector<Country>& countries = Countries();
  const PhraseBook& book = Book(in.language);
  const PhraseBook& values = Book(Language::English);
  std::array<Station, 2> stations;
  for (std::size_t s = 0; s < 2; ++s) {
    Station& station = stations[s];
    do {
      Callsign call;
      if (in.language == Language::Russian) {
        std::vector<Country> russian;
        for (const auto& [country, towns] : book.towns) {
          russian.push_back(countries[country]);
        }
        // The weights of the listed countries among themselves.
        const std::size_t pick = RandomCallsign(russian, random).country;
        const std::size_t country = book.towns[pick].first;
        call = RandomCallsignOf(countries, country, random);
        Value(station, QsoField::Qth) = Pick(book.towns[pick].second, random);
      } else {
        call = RandomCallsign(countries, random);
        Value(station, QsoField::Qth) = Pick(countries[call.country].towns, random);
      }
      station.country = call.country;
      Value(station, QsoField::Call) = call.text;
    } while (s == 1 && Value(stations[1], QsoField::Call) == Value(stations[0], QsoField::Call));
    const PhraseBook& own = in.language == Language::Russian ? book : values;
    Value(station, QsoField::Name) = Pick(own.Section("names"), random);
    Value(station, QsoField::Rig) = Pick(own.Section("rigs"), random);
    Value(station, QsoField::Power) = Pick(own.Section("powers"), random);
    Value(station, QsoField::Antenna) = Pick(own.Section("antennas"), random);
    Value(station, QsoField::Weather) = Pick(own.Section("weather"), random);
    Value(station, QsoField::Temperature) = std::to_string(random.RandomIndex(31)) + own.unit;
    if (in.kind == QsoKind::Ragchew) {
      Value(station, QsoField::Rst) = Pick(own.Section("rsts"), random);
    } else if (in.kind == QsoKind::ContestSerial) {
      Value(station, QsoField::Rst) = "5NN";
      std::string serial = std::to_string(random.RandomIndex(1200) + 1);
      Value(station, QsoField::Number) =
          std::string(serial.size() < 3 ? 3 - serial.size() : 0, '0') + serial;
    } else {
      Value(station, QsoField::Rst) = "5NN";
      const std::vector<std::int32_t>& zones = countries[station.country].cqZones;
      Value(station, QsoField::Number) = std::to_string(zones[static_cast<std::size_t>(
          random.RandomIndex(static_cast<std::int32_t>(zones.size())))]);
    }
  }
  return stations;
}

}  // namespace

std::string_view QsoFieldName(QsoField field) {
  const auto index = static_cast<std::size_t>(field);
  return index < kFieldNames.size() ? kFieldNames[index] : std::string_view();
}

const QsoEntry* Qso::Find(QsoField field, std::int32_t station) const {
  for (const QsoEntry& entry : fields) {
    if (entry.field == field && entry.station == station) {
      return &entry;
    }
  }
  return nullptr;
}

Qso GenerateQso(const QsoInputs& in, text::RandomSource& random) {
  std::array<Station, 2> stations = MakeStations(in, random);
  Builder b(stations, random);
  const PhraseBook& book = Book(in.language);
  const auto over = [&](std::size_t sender, std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) {
      b.Phrase(Pick(book.Section(part), random), sender);
    }
  };
  if (in.kind != QsoKind::Ragchew) {
    const PhraseBook& contest = Book(Language::English);
    for (const auto& [sender, part] :
         std::array<std::pair<std::size_t, std::string_view>, 5>{{{0, "contest-cq"},
                                                                  {1, "contest-call"},
                                                                  {0, "contest-report"},
                                                                  {1, "contest-reply"},
                                                                  {0, "contest-end"}}}) {
      b.Phrase(Pick(contest.Section(part), random), sender);
      b.EndOver();
    }
    return b.Finish();
  }
  const auto body = [&](std::size_t sender, std::vector<std::string_view> items) {
    Shuffle(items, random);
    for (const std::string_view item : items) {
      b.Phrase(Pick(book.Section(item), random), sender);
    }
  };
  over(0, {"cq"});
  b.EndOver();
  over(1, {"answer"});
  b.EndOver();
  over(0, {"greet"});
  body(0, {"rst", "name", "qth"});
  over(0, {"over"});
  b.EndOver();
  // Station 2 tells most of its station; station 1 all of its own, or what it had left.
  std::vector<std::string_view> second = {"rst", "name", "qth"};
  std::vector<std::string_view> first;
  for (const std::string_view item : {"rig", "ant", "wx"}) {
    if (random.RandomIndex(5) != 0) {
      second.push_back(item);
    }
    if (random.RandomIndex(5) != 0 || first.empty()) {
      first.push_back(item);
    }
  }
  over(1, {"reply"});
  body(1, second);
  over(1, {"over"});
  b.EndOver();
  over(0, {"reply"});
  body(0, first);
  over(0, {"closing"});
  b.EndOver();
  over(1, {"final"});
  b.EndOver();
  return b.Finish();
}

void GenerateQsoTestText(const QsoInputs& in, bool preamble, text::RandomSource& random,
                         std::string& TestText, std::int32_t& TextPos, text::TestTextLines& lines,
                         Qso* qso) {
  Qso made = GenerateQso(in, random);
  TestText = made.text;
  text::CompleteTestText(preamble, TestText, TextPos);
  lines = text::TestTextLines();
  lines.preambleBytes = preamble ? text::kPreamble.size() : 0;
  for (std::size_t& end : made.overEnds) {
    end += lines.preambleBytes;
    lines.lineEnds.push_back(end);
  }
  for (QsoEntry& entry : made.fields) {
    for (TextSpan& span : entry.spans) {
      span.begin += lines.preambleBytes;
      span.end += lines.preambleBytes;
    }
  }
  if (qso != nullptr) {
    made.text = TestText;
    *qso = std::move(made);
  }
}

}  // namespace vardoke::exercises
