#pragma once
// Generated contacts (QSOs) as heard on the air, in English or in the Russian ragchew form, and
// the contest exchange as their short form. The phrases are the data of data/exercises/qso-en.txt
// and qso-ru.txt; the calls come from the call sign generator, the values (names, radios,
// antennas, weather) from the phrase files. Each contact keeps its fields: what each station
// sent as its call, report, name, town and the rest, and where in the text each was sent, so
// that a copy can be scored field by field (QsoScore.h). All text is Windows-1251 bytes, with
// prosigns as their bytes (Prosigns.h).
//
// A ragchew, over by over: station 1 calls CQ; station 2 answers; station 1 greets and sends
// report, name and town in a random order; station 2 replies with its report, name, town, and
// most of radio, antenna and weather, in a random order; station 1 sends its radio, antenna and
// weather and closes; station 2 ends the contact. Every part is one of several phrasings, each
// with its own choices of words.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exercises/Words.h"
#include "text/TestTextGenerator.h"

namespace vardoke::exercises {

enum class QsoField : std::int32_t {
  Call,
  Rst,
  Name,
  Qth,
  Rig,
  Power,
  Antenna,
  Weather,
  Temperature,
  Number,  // a contest's serial number or zone
};
inline constexpr std::int32_t kQsoFieldCount = 10;

// "call", "rst", "name", "qth", "rig", "power", "antenna", "weather", "temperature", "number".
std::string_view QsoFieldName(QsoField field);

enum class QsoKind : std::int32_t { Ragchew = 0, ContestSerial = 1, ContestZone = 2 };

// Where a field's value stands in the text: bytes [begin, end).
struct TextSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// One field of one station, with every place it was sent.
struct QsoEntry {
  QsoField field = QsoField::Call;
  std::int32_t station = 1;  // 1 called CQ (or ran the contest), 2 answered
  std::string value;         // Windows-1251
  std::vector<TextSpan> spans;
};

struct Qso {
  // The overs in order, each followed by one space (the separator of a test text's line).
  std::string text;
  std::vector<std::size_t> overEnds;       // index of each over's separator in `text`
  std::vector<QsoEntry> fields;            // in the order first sent
  std::array<std::size_t, 2> countries{};  // of stations 1 and 2, in Countries()

  // The entry of a station's field; none when the contact did not send it.
  const QsoEntry* Find(QsoField field, std::int32_t station) const;
};

struct QsoInputs {
  Language language = Language::English;
  QsoKind kind = QsoKind::Ragchew;
};

Qso GenerateQso(const QsoInputs& in, text::RandomSource& random);

// Replaces TestText with one contact, each over a line of it, in the form of every other test
// text, and sets TextPos as text::GenerateTestText does; the contact, with its fields placed in
// TestText (the preamble counted), goes to `qso` when given.
void GenerateQsoTestText(const QsoInputs& in, bool preamble, text::RandomSource& random,
                         std::string& TestText, std::int32_t& TextPos, text::TestTextLines& lines,
                         Qso* qso = nullptr);

}  // namespace vardoke::exercises
