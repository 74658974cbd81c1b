#include "export/ExportCommandLine.h"

#include <getopt.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <random>
#include <sstream>
#include <string_view>
#include <utility>

#include "channel/BandPresets.h"
#include "exercises/Callsigns.h"
#include "exercises/Exercise.h"
#include "exercises/Prosigns.h"
#include "export/AudioFileWriter.h"
#include "export/ExportReport.h"
#include "export/FileIdentity.h"
#include "export/OutputFile.h"
#include "export/TestExport.h"
#include "render/EffectiveSpeed.h"
#include "render/MorseTable.h"
#include "speech/GroupSpeaker.h"
#include "speech/SpokenAnswers.h"
#include "text/Cp1251.h"
#include "text/TestTypes.h"

#ifndef VARDOKE_VERSION
#define VARDOKE_VERSION "unknown"
#endif

namespace vardoke::exporting {

namespace {

using Action = ParsedCommandLine::Action;

enum class Option {
  kOutput,
  kType,
  kFile,
  kGroups,
  kPreamble,
  kWpm,
  kSpacing,
  kPitch,
  kLevel,
  kSeed,
  kAnswers,
  kFormat,
  kEffectiveWpm,
  kOrder,
  kOrderChars,
  kLesson,
  kSpokenAnswers,
  kAnswerPause,
  kLanguage,
  kMostCommon,
  kExchange,
  kQuiet,
  kHelp,
  kVersion,
  kBand,
  kSnr,
  kBandwidth,
  kQsb,
  kQrn,
  kQrm,
  kFist,
  kChirp,
  kClicks,
  kBandSeed
};

struct OptionEntry {
  Option option;
  const char* longName;  // without "--"
  char shortName;        // 0: none
  bool takesValue;
};

constexpr std::array<OptionEntry, 34> kOptions = {{
    {Option::kOutput, "output", 'o', true},
    {Option::kType, "type", 0, true},
    {Option::kFile, "file", 0, true},
    {Option::kGroups, "groups", 0, true},
    {Option::kPreamble, "preamble", 0, false},
    {Option::kWpm, "wpm", 0, true},
    {Option::kSpacing, "spacing", 0, true},
    {Option::kPitch, "pitch", 0, true},
    {Option::kLevel, "level", 0, true},
    {Option::kSeed, "seed", 0, true},
    {Option::kAnswers, "answers", 0, true},
    {Option::kFormat, "format", 0, true},
    {Option::kEffectiveWpm, "effective-wpm", 0, true},
    {Option::kOrder, "order", 0, true},
    {Option::kOrderChars, "order-chars", 0, true},
    {Option::kLesson, "lesson", 0, true},
    {Option::kSpokenAnswers, "spoken-answers", 0, true},
    {Option::kAnswerPause, "answer-pause", 0, true},
    {Option::kLanguage, "language", 0, true},
    {Option::kMostCommon, "most-common", 0, true},
    {Option::kExchange, "exchange", 0, true},
    {Option::kQuiet, "quiet", 'q', false},
    {Option::kHelp, "help", 0, false},
    {Option::kVersion, "version", 0, false},
    {Option::kBand, "band", 0, true},
    {Option::kSnr, "snr", 0, true},
    {Option::kBandwidth, "bandwidth", 0, true},
    {Option::kQsb, "qsb", 0, true},
    {Option::kQrn, "qrn", 0, true},
    {Option::kQrm, "qrm", 0, true},
    {Option::kFist, "fist", 0, true},
    {Option::kChirp, "chirp", 0, false},
    {Option::kClicks, "clicks", 0, false},
    {Option::kBandSeed, "band-seed", 0, true},
}};

// What --chirp and --clicks give, and the stations --qrm puts on the air: each at its own
// offset and speed, as on a busy band.
constexpr double kChirpHz = 40;
constexpr std::array<channel::StationSettings, channel::kMostStations> kQrmStations = {{
    {320, -6, 22, channel::Traffic::kQso},
    {-210, -6, 18, channel::Traffic::kQso},
    {470, -6, 27, channel::Traffic::kQso},
}};

struct TypeEntry {
  std::string_view name;
  int testType;
  Exercise exercise;
};
// A Koch lesson's test and the exercises are no test type of the window's selector.
constexpr int kKochType = -2;
constexpr int kExerciseType = -3;
// Every test type of the window's selector by its command-line name, then the Koch course and
// the exercises.
constexpr std::array<TypeEntry, text::kTestTypes.size() + 5> kTypes = [] {
  std::array<TypeEntry, text::kTestTypes.size() + 5> types{};
  std::size_t i = 0;
  for (const text::TestTypeInfo& type : text::kTestTypes) {
    types[i++] = {type.commandLineName, type.type, Exercise::kNone};
  }
  types[i++] = {"koch", kKochType, Exercise::kNone};
  types[i++] = {"words", kExerciseType, Exercise::kWords};
  types[i++] = {"callsigns", kExerciseType, Exercise::kCallsigns};
  types[i++] = {"qso", kExerciseType, Exercise::kQso};
  types[i++] = {"exchange", kExerciseType, Exercise::kExchange};
  return types;
}();

std::string TypeChoices() {
  std::string choices;
  for (const TypeEntry& type : kTypes) {
    if (!choices.empty()) {
      choices += '|';
    }
    choices += type.name;
  }
  return choices;
}

std::string_view TypeName(Exercise exercise) {
  for (const TypeEntry& type : kTypes) {
    if (type.exercise == exercise) {
      return type.name;
    }
  }
  return {};
}

// getopt_long gives a long option back as kLongOptionBase + its index in kOptions, above every
// short option's character.
constexpr int kLongOptionBase = 256;
// "-": an argument that is no option comes back in its place as 1, so that the first wrong
// argument is the one reported; ":": a missing value comes back as ':', not '?'.
constexpr const char* kShortOptions = "-:o:q";

const std::array<option, kOptions.size() + 1>& LongOptions() {
  static const std::array<option, kOptions.size() + 1> options = [] {
    std::array<option, kOptions.size() + 1> table{};  // ends with the all-zero entry
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
      table[i] = {kOptions[i].longName, kOptions[i].takesValue ? required_argument : no_argument,
                  nullptr, kLongOptionBase + static_cast<int>(i)};
    }
    return table;
  }();
  return options;
}

// The entry of a long option spelled in full; getopt_long would also take a unique prefix, but
// a prefix that is unique today is ambiguous once an option is added (--order, --order-chars),
// so only whole names are options here.
const OptionEntry* FindLong(std::string_view name) {
  for (const OptionEntry& entry : kOptions) {
    if (entry.longName == name) {
      return &entry;
    }
  }
  return nullptr;
}

const OptionEntry* FindShort(int name) {
  for (const OptionEntry& entry : kOptions) {
    if (entry.shortName != 0 && entry.shortName == name) {
      return &entry;
    }
  }
  return nullptr;
}

template <typename T>
std::optional<T> WholeNumber(std::string_view value) {
  T number{};
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
    return std::nullopt;
  }
  return number;
}

// Parses a whole number in [lo, hi] into `out`; the error names the option otherwise.
bool NumberIn(std::string_view spelled, std::string_view value, std::int32_t lo, std::int32_t hi,
              std::int32_t& out, std::string& error) {
  const auto number = WholeNumber<std::int64_t>(value);
  if (!number || *number < lo || *number > hi) {
    error = std::string(spelled) + ": '" + std::string(value) + "' is not a whole number from " +
            std::to_string(lo) + " to " + std::to_string(hi);
    return false;
  }
  out = static_cast<std::int32_t>(*number);
  return true;
}

// Parses a decimal number in [lo, hi]; the error names the option and the range otherwise.
bool DecimalIn(std::string_view spelled, std::string_view value, double lo, double hi, double& out,
               std::string& error, std::string_view what = "a number") {
  double number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() ||
      !std::isfinite(number) || number < lo || number > hi) {
    std::ostringstream range;
    range << lo << " to " << hi;
    error = std::string(spelled) + ": '" + std::string(value) + "' is not " + std::string(what) +
            " from " + range.str();
    return false;
  }
  out = number;
  return true;
}

// "A" or "A:B": the part before the colon and, when there is one, after it.
std::pair<std::string_view, std::optional<std::string_view>> SplitPair(std::string_view value) {
  const std::size_t colon = value.find(':');
  if (colon == std::string_view::npos) {
    return {value, std::nullopt};
  }
  return {value.substr(0, colon), value.substr(colon + 1)};
}

std::string BandChoices() {
  std::string choices;
  for (const channel::BandPreset& preset : channel::kBandPresets) {
    choices += (choices.empty() ? "" : "|") + std::string(preset.name);
  }
  return choices;
}

// One of the band's options; the band starts clean, or from --band's preset.
bool ApplyBand(Option option, std::string_view spelled, std::string_view value, ExportOptions& o,
               std::string& error) {
  if (!o.band) {
    o.band.emplace();
  }
  channel::BandSettings& b = *o.band;
  switch (option) {
    case Option::kBand:
      if (const std::optional<channel::BandSettings> preset = channel::BandPresetNamed(value)) {
        b = *preset;  // what the options before it set is replaced
        return true;
      }
      error = "--band: '" + std::string(value) + "' is not one of " + BandChoices();
      return false;
    case Option::kSnr:
      b.noise.on = true;
      return DecimalIn(spelled, value, channel::kLowestSnrDb, channel::kHighestSnrDb, b.noise.snrDb,
                       error, "a signal-to-noise ratio in dB");
    case Option::kBandwidth:
      b.filter.on = true;
      return DecimalIn(spelled, value, channel::kNarrowestFilterHz, channel::kWidestFilterHz,
                       b.filter.bandwidthHz, error, "a bandwidth in Hz");
    case Option::kQsb: {
      const auto [depth, rate] = SplitPair(value);
      b.fading.on = true;
      if (!DecimalIn(spelled, depth, 0, channel::kDeepestFadingDb, b.fading.depthDb, error,
                     "a fading depth in dB")) {
        return false;
      }
      return !rate ||
             DecimalIn(spelled, *rate, channel::kSlowestFadingHz, channel::kFastestFadingHz,
                       b.fading.rateHz, error, "a fading rate in Hz");
    }
    case Option::kQrn:
      b.qrn.on = true;
      return DecimalIn(spelled, value, 0, channel::kMostStaticPerSecond, b.qrn.burstsPerSecond,
                       error, "a rate of static bursts per second");
    case Option::kQrm: {
      const auto [count, level] = SplitPair(value);
      if (!NumberIn(spelled, count, 0, channel::kMostStations, b.stations, error)) {
        return false;
      }
      double levelDb = kQrmStations[0].levelDb;
      if (level &&
          !DecimalIn(spelled, *level, channel::kWeakestStationDb, channel::kStrongestStationDb,
                     levelDb, error, "a station level in dB")) {
        return false;
      }
      for (std::size_t i = 0; i < kQrmStations.size(); ++i) {
        b.station[i] = kQrmStations[i];
        b.station[i].levelDb = levelDb;
      }
      return true;
    }
    case Option::kFist:
      return DecimalIn(spelled, value, 0, channel::kWidestFistSpreadPercent,
                       b.fist.timingSpreadPercent, error, "a timing spread in percent");
    case Option::kChirp:
      b.fist.chirpHz = kChirpHz;
      return true;
    case Option::kClicks:
      b.fist.clicks = true;
      return true;
    default:
      return false;
  }
}

std::string FormatChoices() {
  std::string choices;
  for (const AudioFileFormat format : kAudioFileFormats) {
    if (!choices.empty()) {
      choices += '|';
    }
    choices += AudioFileFormatName(format);
  }
  return choices;
}

std::string OrderChoices() {
  std::string choices;
  for (const course::KochOrder order : course::kBuiltInOrders) {
    if (!choices.empty()) {
      choices += '|';
    }
    choices += course::KochOrderName(order);
  }
  return choices;
}

bool SameLettersIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

struct Seen {
  bool type = false;
  bool language = false;
  bool mostCommon = false;
  bool exchange = false;
  bool groups = false;
  bool format = false;
  std::string order;                  // "--order" or "--order-chars" when one was given
  std::optional<std::string> lesson;  // --lesson as given
  bool answerPause = false;
};

// Applies one option, spelled as given, and its value; false with `error` set when the value is
// not allowed.
bool Apply(const OptionEntry& entry, std::string_view spelled, std::string_view value,
           ParsedCommandLine& parsed, Seen& seen) {
  ExportOptions& o = parsed.options;
  std::string& error = parsed.error;
  switch (entry.option) {
    case Option::kOutput:
      o.output = value;
      return true;
    case Option::kType:
      for (const TypeEntry& type : kTypes) {
        if (type.name == value) {
          o.koch = type.testType == kKochType;
          o.exercise = type.exercise;
          o.testType = type.testType < 0 ? text::kDigits : type.testType;
          seen.type = true;
          return true;
        }
      }
      error = "--type: '" + std::string(value) + "' is not one of " + TypeChoices();
      return false;
    case Option::kFile:
      o.file = value;
      if (o.file.empty()) {
        error = "--file: the file name is empty";
        return false;
      }
      return true;
    case Option::kGroups:
      seen.groups = true;
      return NumberIn(spelled, value, 1, kMaxGroups, o.groups, error);
    case Option::kPreamble:
      o.preamble = true;
      return true;
    case Option::kWpm:
      return NumberIn(spelled, value, kMinWpm, kMaxWpm, o.wpm, error);
    case Option::kSpacing:
      return NumberIn(spelled, value, 0, kMaxSpacing, o.spacing, error);
    case Option::kPitch:
      if (!NumberIn(spelled, value, kMinPitchHz, kMaxPitchHz, o.pitchHz, error)) {
        return false;
      }
      if (o.pitchHz % kPitchStepHz != 0) {
        error = "--pitch: '" + std::string(value) + "' is not a multiple of 100";
        return false;
      }
      return true;
    case Option::kLevel:
      return NumberIn(spelled, value, 0, kMaxLevel, o.level, error);
    case Option::kSeed:
      if (const auto seed = WholeNumber<std::uint64_t>(value)) {
        o.seed = *seed;
        return true;
      }
      error = "--seed: '" + std::string(value) + "' is not a whole number from 0 to " +
              std::to_string(UINT64_MAX);
      return false;
    case Option::kAnswers:
      o.answers = value;
      if (o.answers.empty()) {
        error = "--answers: the file name is empty";
        return false;
      }
      return true;
    case Option::kFormat:
      if (const auto format = AudioFileFormatFromName(value)) {
        o.format = *format;
        seen.format = true;
        return true;
      }
      error = "--format: '" + std::string(value) + "' is not one of " + FormatChoices();
      return false;
    case Option::kEffectiveWpm: {
      std::int32_t wpm = 0;
      if (!NumberIn(spelled, value, render::kSlowestEffectiveWpm, kMaxWpm, wpm, error)) {
        return false;
      }
      o.effectiveWpm = wpm;
      return true;
    }
    case Option::kOrder:
    case Option::kOrderChars:
      if (!seen.order.empty() && seen.order != spelled) {
        error = "give --order or --order-chars, not both";
        return false;
      }
      seen.order = spelled;
      if (entry.option == Option::kOrder) {
        for (const course::KochOrder order : course::kBuiltInOrders) {
          if (SameLettersIgnoringCase(course::KochOrderName(order), value)) {
            o.kochOrder = course::BuiltInOrder(order);
            return true;
          }
        }
        error = "--order: '" + std::string(value) + "' is not one of " + OrderChoices() +
                "; a list of your own goes in --order-chars";
        return false;
      }
      if (const auto cp1251 = text::Utf8ToCp1251(value, text::kUnmappableByte)) {
        o.kochOrder = course::CleanCustomOrder(*cp1251);
        if (course::LessonCount(o.kochOrder) > 0) {
          return true;
        }
      }
      error = "--order-chars: '" + std::string(value) +
              "' is not a list of two or more characters that have a Morse code";
      return false;
    case Option::kLesson:
      seen.lesson = value;
      return true;  // checked against the order once all options are read
    case Option::kSpokenAnswers:
      if (value == "ru") {
        o.spokenAnswers = speech::SpellingLanguage::Russian;
      } else if (value == "en") {
        o.spokenAnswers = speech::SpellingLanguage::English;
      } else {
        error = "--spoken-answers: '" + std::string(value) + "' is not one of ru|en";
        return false;
      }
      return true;
    case Option::kAnswerPause:
      seen.answerPause = true;
      return NumberIn(spelled, value, 0, kMaxAnswerPauseMs, o.answerPauseMs, error);
    case Option::kLanguage:
      if (const auto language = exercises::LanguageFromName(value)) {
        o.language = *language;
        seen.language = true;
        return true;
      }
      error = "--language: '" + std::string(value) + "' is not one of en|ru";
      return false;
    case Option::kMostCommon:
      seen.mostCommon = true;
      return NumberIn(spelled, value, 1, kMaxGroups, o.mostCommon, error);
    case Option::kExchange:
      seen.exchange = true;
      if (value == "serial") {
        o.exchange = exercises::QsoKind::ContestSerial;
      } else if (value == "zone") {
        o.exchange = exercises::QsoKind::ContestZone;
      } else {
        error = "--exchange: '" + std::string(value) + "' is not one of serial|zone";
        return false;
      }
      return true;
    case Option::kQuiet:
      o.quiet = true;
      return true;
    case Option::kHelp:
      parsed.action = Action::kHelp;
      return true;
    case Option::kVersion:
      if (parsed.action != Action::kHelp) {
        parsed.action = Action::kVersion;
      }
      return true;
    case Option::kBandSeed:
      if (const auto seed = WholeNumber<std::uint64_t>(value)) {
        o.bandSeed = *seed;
        return true;
      }
      error = "--band-seed: '" + std::string(value) + "' is not a whole number from 0 to " +
              std::to_string(UINT64_MAX);
      return false;
    case Option::kBand:
    case Option::kSnr:
    case Option::kBandwidth:
    case Option::kQsb:
    case Option::kQrn:
    case Option::kQrm:
    case Option::kFist:
    case Option::kChirp:
    case Option::kClicks:
      return ApplyBand(entry.option, spelled, value, o, error);
  }
  return false;
}

// The checks between options, once all have been read.
bool CheckTogether(ParsedCommandLine& parsed, const Seen& seen) {
  ExportOptions& o = parsed.options;
  std::string& error = parsed.error;
  if (!o.file.empty() && !seen.type) {
    o.testType = text::kTextFile;
  }
  if (o.output.empty()) {
    error = "no output file: give -o OUT";
    return false;
  }
  if (o.testType == text::kTextFile) {
    if (o.file.empty()) {
      error = "--type file needs --file PATH";
      return false;
    }
    if (seen.groups) {
      error = "--groups does not apply to --type file: a file is sent whole";
      return false;
    }
  } else if (seen.groups && (o.exercise == Exercise::kQso || o.exercise == Exercise::kExchange)) {
    error = "--groups does not apply to --type " + std::string(TypeName(o.exercise)) +
            ": one contact is sent";
    return false;
  } else if (!o.file.empty()) {
    error = "--file needs --type file";
    return false;
  }
  if (!seen.format) {
    const auto format = AudioFileFormatFromPath(o.output);
    if (!format) {
      error = "cannot tell the format from the name '" + o.output + "': give --format " +
              FormatChoices();
      return false;
    }
    o.format = *format;
  }
  const bool words = o.exercise == Exercise::kWords;
  if (!o.koch && !words && (!seen.order.empty() || seen.lesson)) {
    error =
        (seen.order.empty() ? std::string("--lesson") : seen.order) + " needs --type koch or words";
    return false;
  }
  if (words && !seen.order.empty() && !seen.lesson) {
    error = seen.order + " needs --lesson with --type words";
    return false;
  }
  if (seen.language && (o.exercise == Exercise::kNone || o.exercise == Exercise::kCallsigns)) {
    error = "--language needs --type words, qso or exchange";
    return false;
  }
  if (seen.mostCommon && !words) {
    error = "--most-common needs --type words";
    return false;
  }
  if (seen.exchange && o.exercise != Exercise::kExchange) {
    error = "--exchange needs --type exchange";
    return false;
  }
  if (o.spokenAnswers && o.exercise != Exercise::kNone) {
    // As in the trainer, where "Озвучивать группы" cannot be on while an exercise is chosen.
    error = "--spoken-answers: spoken groups are not available with an exercise (--type " +
            std::string(TypeName(o.exercise)) + ")";
    return false;
  }
  if (words && seen.lesson) {
    // The word course: without an order of its own, the language's.
    o.wordCourse = true;
    if (!seen.mostCommon) {
      o.mostCommon = 0;
    }
  }
  if (o.koch || o.wordCourse) {
    if (o.kochOrder.empty()) {
      o.kochOrder = course::BuiltInOrder(o.wordCourse && o.language == exercises::Language::Russian
                                             ? course::KochOrder::Russian
                                             : course::KochOrder::Lcwo);
    }
    if (seen.lesson) {
      const auto lesson = WholeNumber<std::int64_t>(*seen.lesson);
      const std::int32_t last = course::LessonCount(o.kochOrder);
      if (!lesson || *lesson < 1 || *lesson > last) {
        error = "--lesson: '" + *seen.lesson + "' is not a lesson of the order, 1 to " +
                std::to_string(last);
        return false;
      }
      o.lesson = static_cast<std::int32_t>(*lesson);
    }
  }
  if (o.effectiveWpm && *o.effectiveWpm > o.wpm) {
    error = "--effective-wpm: " + std::to_string(*o.effectiveWpm) +
            " is above the character speed, --wpm " + std::to_string(o.wpm);
    return false;
  }
  if (seen.answerPause && !o.spokenAnswers) {
    error = "--answer-pause needs --spoken-answers";
    return false;
  }
  if (o.bandSeed && !o.band) {
    error =
        "--band-seed needs the band: --band, --snr, --bandwidth, --qsb, --qrn, --qrm, --fist, "
        "--chirp or --clicks";
    return false;
  }
  if (!o.answers.empty() && o.answers == o.output) {
    error = "--answers and -o name the same file";
    return false;
  }
  return true;
}

// Two outputs, or an output and the input, that are one file however they are spelled: by
// device and inode, so that "out.wav" and "./out.wav", a link and what it names, are one.
std::string Collision(const ExportOptions& o) {
  const auto output = IdentityOf(o.output);
  const auto answers = o.answers.empty() ? std::nullopt : IdentityOf(o.answers);
  const auto input = o.testType == text::kTextFile ? IdentityOf(o.file) : std::nullopt;
  if (input && output && *input == *output) {
    return "-o and --file name the same file";
  }
  if (input && answers && *input == *answers) {
    return "--answers and --file name the same file";
  }
  if (output && answers && *output == *answers) {
    return "--answers and -o name the same file";
  }
  return {};
}

// "PATH: is a folder, not a text file" and the like; empty for a file, or for a name the read
// will report on itself (a missing file).
std::string NotATextFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
    return {};
  }
  const char* what = S_ISDIR(st.st_mode)    ? "a folder"
                     : S_ISFIFO(st.st_mode) ? "a FIFO"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                                            : "a device";
  return path + ": is " + what + ", not a text file";
}

// Whether the test text after its preamble holds a character that sounds.
bool SendsSomething(std::string_view testText, std::size_t preambleBytes) {
  for (std::size_t i = preambleBytes; i < testText.size(); ++i) {
    const auto c = static_cast<unsigned char>(testText[i]);
    if (c != ' ' && !render::MorseCodeFor(c).empty()) {
      return true;
    }
  }
  return false;
}

// The effective speed that `timing` sends, to one decimal where it is not whole, when that is
// not the asked one: extra spacing slows the words further, and at low character speeds it
// leaves no room to stretch the gaps (render/EffectiveSpeed.h, item 4); empty otherwise.
std::string SentEffectiveSpeed(const render::MorseTiming& timing, std::int32_t askedWpm) {
  const long tenths = std::lround(render::EffectiveWpm(timing) * 10);
  if (tenths == 10L * askedWpm) {
    return {};
  }
  std::string sent = std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    sent += '.' + std::to_string(tenths % 10);
  }
  return sent;
}

// The text of an exercise; for a word course whose lesson has no word, the line that says so.
std::string ExerciseText(const ExportOptions& o, text::RandomSource& random, std::string& testText,
                         std::int32_t& textPos, text::TestTextLines& lines) {
  exercises::ExerciseChoice choice;
  switch (o.exercise) {
    case Exercise::kWords:
      choice.kind = exercises::ExerciseKind::Words;
      break;
    case Exercise::kCallsigns:
      choice.kind = exercises::ExerciseKind::Callsigns;
      break;
    case Exercise::kQso:
      choice.kind = exercises::ExerciseKind::Qso;
      break;
    case Exercise::kExchange:
      choice.kind = exercises::ExerciseKind::Exchange;
      break;
    case Exercise::kNone:
      return {};
  }
  choice.language = o.language;
  choice.mostCommon = o.mostCommon;
  choice.exchange = o.exchange;
  if (o.wordCourse) {
    choice.lessonCharacters = course::LessonCharacters(o.kochOrder, o.lesson);
  }
  if (!exercises::GenerateExerciseText(choice, std::to_string(o.groups), o.preamble, random,
                                       testText, textPos, lines)) {
    return {};
  }
  const std::string language = o.language == exercises::Language::Russian ? "Russian" : "English";
  const std::string which = o.mostCommon > 0 ? "none of the " + std::to_string(o.mostCommon) +
                                                   " most common " + language + " words is"
                                             : "no " + language + " word is";
  return "--lesson " + std::to_string(o.lesson) + ": " + which +
         " made of the lesson's characters only, " + text::Cp1251ToUtf8(choice.lessonCharacters);
}

}  // namespace

ParsedCommandLine ParseExportCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  parsed.action = Action::kExport;
  Seen seen;
  std::vector<std::string> strings;
  strings.reserve(args.size() + 1);
  strings.emplace_back(kExportProgramName);
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : strings) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  const int argc = static_cast<int>(strings.size());
  const auto fail = [&parsed](std::string error) {
    parsed.action = Action::kError;
    parsed.error = std::move(error);
    return parsed;
  };

  // getopt_long keeps its place in globals: optind 0 makes glibc start afresh (a process may
  // parse many command lines), and opterr 0 leaves every message to us.
  opterr = 0;
  optind = 0;
  for (;;) {
    // The argument being read (a value given apart follows it).
    const int at = std::max(optind, 1);
    const int got = getopt_long(argc, argv.data(), kShortOptions, LongOptions().data(), nullptr);
    if (got == -1) {
      break;
    }
    const std::string_view arg =
        at < argc ? std::string_view(strings[static_cast<std::size_t>(at)]) : std::string_view();
    if (got == 1) {
      // "-" alone is no option, nor an argument we take.
      return fail(arg.starts_with("-") ? "unknown option '" + std::string(arg) + "'"
                                       : "unexpected argument '" + std::string(arg) + "'");
    }
    // A long option by its whole name, up to any "=VALUE".
    const OptionEntry* entry = nullptr;
    std::string spelled;
    if (arg.starts_with("--")) {
      const std::size_t eq = arg.find('=');
      const std::string_view name = arg.substr(2, eq == arg.npos ? arg.npos : eq - 2);
      entry = FindLong(name);
      if (entry == nullptr) {
        return fail("unknown option '" + std::string(arg) + "'");
      }
      spelled = "--" + std::string(name);
    } else {
      entry = FindShort(got == '?' || got == ':' ? optopt : got);
      if (entry == nullptr) {
        return fail("unknown option '" + std::string(arg) + "'");
      }
      spelled = std::string("-") + entry->shortName;
    }
    if (got == ':') {
      return fail(spelled + " needs a value");
    }
    if (got == '?') {  // a whole long name that takes no value, given one
      return fail(spelled + " takes no value");
    }
    if (!Apply(*entry, spelled, optarg != nullptr ? optarg : "", parsed, seen)) {
      parsed.action = Action::kError;
      return parsed;
    }
  }
  // After "--", every argument is an operand, and there is none to give.
  if (optind < argc) {
    return fail("unexpected argument '" + strings[static_cast<std::size_t>(optind)] + "'");
  }
  if (parsed.action == Action::kExport && !CheckTogether(parsed, seen)) {
    parsed.action = Action::kError;
  }
  return parsed;
}

std::string ExportUsage() {
  return std::string("Usage: ") + kExportProgramName +
         " -o OUT [options]\n"
         "Writes a Morse receiving test as an audio file, sample for sample the sound that the\n"
         "trainer vardoke2 plays for it (8000 Hz, 16-bit, mono).\n"
         "\n"
         "  -o, --output OUT         the audio file to write; - for standard output (WAV,\n"
         "                           FLAC, Ogg Vorbis: an MP3 file needs a file name)\n"
         "  --type digits|latin|russian|file|koch|words|callsigns|qso|exchange\n"
         "                           five-character groups of digits, Latin or Russian\n"
         "                           letters, a text file, a Koch course lesson's test,\n"
         "                           common words, call signs, a contact (QSO) or a\n"
         "                           contest exchange (default digits)\n"
         "  --file PATH              the text file for --type file (implies it)\n"
         "  --groups N               number of groups, 1 to 100000 (default 10); the\n"
         "                           words or calls for --type words or callsigns\n"
         "  --language en|ru         the language of the words or contact (default en)\n"
         "  --most-common N          words from the N most common, 1 to 100000 (default\n"
         "                           100; with --lesson, the whole list)\n"
         "  --exchange serial|zone   --type exchange: report and serial number, or report\n"
         "                           and CQ zone (default serial)\n"
         "  --preamble               send the tuning sequence VVV VVV first\n"
         "  --wpm 5..80              speed in words per minute (default 12)\n"
         "  --spacing 0..7           extra units between characters (default 0)\n"
         "  --effective-wpm 3..WPM   effective (Farnsworth) speed: characters at --wpm, the\n"
         "                           gaps stretched so that words come at this speed\n"
         "                           (default: the character speed)\n"
         "  --order lcwo|finley|russian|cwops\n"
         "                           the Koch course's order, in any case (default lcwo;\n"
         "                           russian for Russian words)\n"
         "  --order-chars CHARS      your own order: the characters to learn, in order\n"
         "  --lesson N               the Koch lesson: its first N + 1 characters (default 1)\n"
         "                           (--type words: only words made of them)\n"
         "  --pitch 400..1600        tone in Hz, in steps of 100 (default 800)\n"
         "  --level 0..8             amplitude in eighths of full scale (default 8)\n"
         "  --seed N                 draw the same groups for the same N\n"
         "  --spoken-answers ru|en   after each group, say it (Russian letters in Russian;\n"
         "                           Latin letters and digits named in Russian or English)\n"
         "  --answer-pause 0..60000  silence after each spoken group, in ms (default 1000)\n"
         "  --answers FILE           also write the test's text (UTF-8, one line per line of\n"
         "                           the test, without the tuning sequence; prosigns\n"
         "                           written <AR>, <BT>, <SK>, <KN>, <BK>; with a band, a\n"
         "                           last line '# band seed=N ...' with the band)\n"
         "The band (all off unless asked for; levels against the wanted signal):\n"
         "  --band clean|weak|summer-40m|pile-up\n"
         "                           start from a named band; the band options after it\n"
         "                           change it\n"
         "  --snr -10..30            white noise at this signal-to-noise ratio in dB, the\n"
         "                           noise measured in 500 Hz\n"
         "  --bandwidth 100..2400    the receiver's band-pass filter, in Hz between its\n"
         "                           -3 dB points\n"
         "  --qsb DEPTH_DB[:RATE_HZ] fading, 0..30 dB deep, 0.05..2 fades per second (0.2)\n"
         "  --qrn 0..10              static bursts per second\n"
         "  --qrm N[:LEVEL_DB]       0..3 interfering stations, each -30..20 dB (-6)\n"
         "  --fist 0..25             the sender's timing spread, in percent\n"
         "  --chirp                  the tone chirps at each key-down\n"
         "  --clicks                 hard keying: key clicks\n"
         "  --band-seed N            the band's random choices from N (default: at random,\n"
         "                           shown in the summary)\n"
         "  -q, --quiet              no summary at the end\n"
         "  --format " +
         FormatChoices() +
         "\n"
         "                           the file format (default: from OUT's extension)\n"
         "  --help                   show this help and exit\n"
         "  --version                show the version and exit\n"
         "Long options are written in full; a value follows after a space or '='.\n";
}

int RunExportProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const ExportEnvironment& environment) {
  const std::string prefix = std::string(kExportProgramName) + ": ";
  const ParsedCommandLine parsed = ParseExportCommandLine(args);
  switch (parsed.action) {
    case Action::kHelp:
      out << ExportUsage();
      return 0;
    case Action::kVersion:
      out << kExportProgramName << ' ' << VARDOKE_VERSION << '\n';
      return 0;
    case Action::kError:
      err << prefix << parsed.error << " (see --help)\n";
      return 2;
    case Action::kExport:
      break;
  }
  const ExportOptions& o = parsed.options;
  if (const std::string collision = Collision(o); !collision.empty()) {
    err << prefix << collision << " (see --help)\n";
    return 2;
  }
  if (!AudioFileWriter::CanWrite(o.format)) {
    err << prefix << "this system's libsndfile cannot write " << AudioFileFormatTitle(o.format)
        << " files\n";
    return 1;
  }
  if (o.testType == text::kTextFile) {
    if (const std::string notText = NotATextFile(o.file); !notText.empty()) {
      err << prefix << notText << '\n';
      return 1;
    }
  }
  text::TestTextInputs inputs;
  inputs.testType = o.testType;
  inputs.groupCountText = std::to_string(o.groups);
  inputs.preamble = o.preamble;
  inputs.testFileName = o.file;
  text::RandomSource random;
  if (o.seed) {
    random.Seed(*o.seed);
  }
  std::string testText;
  std::int32_t textPos = 0;
  text::TestTextLines lines;
  try {
    if (o.exercise != Exercise::kNone) {
      if (const std::string none = ExerciseText(o, random, testText, textPos, lines);
          !none.empty()) {
        err << prefix << none << " (see --help)\n";
        return 2;
      }
    } else if (o.koch) {
      course::KochTestInputs koch;
      koch.order = o.kochOrder;
      koch.lesson = o.lesson;
      koch.groupCountText = inputs.groupCountText;
      koch.preamble = o.preamble;
      course::GenerateKochTestText(koch, random, testText, textPos, lines);
    } else {
      text::GenerateTestText(inputs, random, testText, textPos, lines);
    }
  } catch (const text::InOutError& e) {
    err << prefix << o.file << ": " << e.what() << '\n';
    return 1;
  }
  if (testText.empty()) {
    err << prefix << o.file << ": the file holds no lines, so the test sends nothing\n";
    return 1;
  }
  if (!SendsSomething(testText, lines.preambleBytes)) {
    err << prefix << o.file
        << ": the file holds no character that has a Morse code, so the test sends nothing\n";
    return 1;
  }
  SoundSettings settings;
  settings.timing.DotSamples = render::DotSamplesAtSpeed(o.wpm);
  settings.timing.ExtraSpacing = o.spacing;
  if (o.exercise != Exercise::kNone) {
    settings.timing.Codes = &exercises::ExerciseCodeFor;  // BK has a code of its own
  }
  render::ApplyEffectiveSpeed(settings.timing, o.wpm, o.effectiveWpm.value_or(o.wpm));
  if (o.effectiveWpm) {
    if (const std::string sent = SentEffectiveSpeed(settings.timing, *o.effectiveWpm);
        !sent.empty()) {
      err << prefix << "--effective-wpm " << *o.effectiveWpm << ": words are sent at " << sent
          << " wpm, with --spacing " << o.spacing << " at --wpm " << o.wpm << '\n';
    }
  }
  settings.toneFrequency = static_cast<long double>(o.pitchHz);
  settings.volumeLevel = o.level;
  if (o.band) {
    settings.band = o.band;
    settings.bandSeed =
        o.bandSeed ? *o.bandSeed
                   : (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
  }
  render::AnswerSource answers;
  if (o.spokenAnswers) {
    try {
      const std::int32_t level = o.level;
      answers = speech::MakeSpokenAnswers(speech::GroupSpeaker::Get(), *o.spokenAnswers,
                                          o.answerPauseMs, [level] { return level; });
    } catch (const speech::SpeechUnavailable& e) {
      err << prefix << "--spoken-answers: the voice cannot be had: " << e.what() << '\n';
      return 1;
    }
  }
  ExportReport report(err, environment.errIsTerminal);
  ExportSummary summary;
  try {
    ExportTestFiles(
        testText, lines, settings, o.output, o.format, o.answers,
        [&report](std::int64_t written, std::int64_t total) {
          report.Progress(written, total);
          return true;
        },
        answers, &summary, o.exercise != Exercise::kNone ? &exercises::ShownText : nullptr);
  } catch (const ExportError& e) {
    report.Finish();
    err << prefix << e.what() << '\n';
    return 1;
  }
  report.Finish();
  if (!o.quiet) {
    err << ExportReport::Summary(o.output, summary.samples, summary.soundBytes, o.answers) << '\n';
    if (settings.band) {
      err << "band seed " << settings.bandSeed << '\n';
    }
  }
  return 0;
}

}  // namespace vardoke::exporting
