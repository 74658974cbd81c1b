#include "export/ExportCommandLine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ExportTestSupport.h"
#include "channel/BandPresets.h"
#include "course/KochCourse.h"
#include "export/ExportReport.h"
#include "text/Cp1251.h"

namespace vardoke::exporting {
namespace {

using Action = ParsedCommandLine::Action;
using Args = std::vector<std::string>;

TEST(ExportCommandLineTest, DefaultsAreTheTrainersFirstRunSettings) {
  const ParsedCommandLine p = ParseExportCommandLine({"-o", "out.wav"});
  ASSERT_EQ(p.action, Action::kExport) << p.error;
  const ExportOptions& o = p.options;
  EXPECT_EQ(o.output, "out.wav");
  EXPECT_EQ(o.testType, text::kDigits);
  EXPECT_EQ(o.groups, 10);
  EXPECT_FALSE(o.preamble);
  EXPECT_EQ(o.wpm, 12);
  EXPECT_EQ(o.spacing, 0);
  EXPECT_EQ(o.pitchHz, 800);
  EXPECT_EQ(o.level, 8);
  EXPECT_FALSE(o.seed);
  EXPECT_EQ(o.answers, "");
  EXPECT_EQ(o.format, AudioFileFormat::kWav);
}

TEST(ExportCommandLineTest, EveryOptionInBothSpellings) {
  const Args forms[] = {
      {"-o",
       "x.bin",
       "--type",
       "russian",
       "--groups",
       "500",
       "--preamble",
       "--wpm",
       "80",
       "--spacing",
       "7",
       "--pitch",
       "1600",
       "--level",
       "0",
       "--seed",
       "18446744073709551615",
       "--answers",
       "a.txt",
       "--format",
       "OGG",
       "--quiet"},
      {"-ox.bin", "--type=russian", "--groups=500", "--preamble", "--wpm=80", "--spacing=7",
       "--pitch=1600", "--level=0", "--seed=18446744073709551615", "--answers=a.txt",
       "--format=ogg", "-q"},
  };
  for (const Args& args : forms) {
    const ParsedCommandLine p = ParseExportCommandLine(args);
    ASSERT_EQ(p.action, Action::kExport) << p.error;
    const ExportOptions& o = p.options;
    EXPECT_EQ(o.output, "x.bin");
    EXPECT_EQ(o.testType, text::kRussianLetters);
    EXPECT_EQ(o.groups, 500);
    EXPECT_TRUE(o.preamble);
    EXPECT_EQ(o.wpm, 80);
    EXPECT_EQ(o.spacing, 7);
    EXPECT_EQ(o.pitchHz, 1600);
    EXPECT_EQ(o.level, 0);
    EXPECT_EQ(o.seed, UINT64_MAX);
    EXPECT_EQ(o.answers, "a.txt");
    EXPECT_EQ(o.format, AudioFileFormat::kOgg);
    EXPECT_TRUE(o.quiet);
  }
}

TEST(ExportCommandLineTest, TypesAndFormats) {
  struct Case {
    Args args;
    int testType;
    AudioFileFormat format;
  };
  const Case cases[] = {
      {{"-o", "a.flac", "--type", "latin"}, text::kLatinLetters, AudioFileFormat::kFlac},
      {{"-o", "a.MP3", "--type", "digits"}, text::kDigits, AudioFileFormat::kMp3},
      {{"-o", "a.oga", "--type", "file", "--file", "t.txt"},
       text::kTextFile,
       AudioFileFormat::kOgg},
      {{"-o", "a.wav", "--file", "t.txt"}, text::kTextFile, AudioFileFormat::kWav},
      {{"-o", "a.wav", "--format", "flac"}, text::kDigits, AudioFileFormat::kFlac},
      {{"-o", "-", "--format", "mp3"}, text::kDigits, AudioFileFormat::kMp3},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine p = ParseExportCommandLine(c.args);
    ASSERT_EQ(p.action, Action::kExport) << c.args[1] << ": " << p.error;
    EXPECT_EQ(p.options.testType, c.testType) << c.args[1];
    EXPECT_EQ(p.options.format, c.format) << c.args[1];
  }
}

// The exercises and their options: the word course's order follows the language unless one is
// given, and draws from the whole list unless --most-common says otherwise.
TEST(ExportCommandLineTest, ExercisesAndTheirOptions) {
  using exercises::Language;
  using exercises::QsoKind;
  struct Case {
    Args args;
    Exercise exercise;
    Language language;
    std::int32_t mostCommon;
    bool wordCourse;
    std::string order;  // Windows-1251; empty: none
    QsoKind exchange = QsoKind::ContestSerial;
  };
  const std::string lcwo = course::BuiltInOrder(course::KochOrder::Lcwo);
  const std::string russian = course::BuiltInOrder(course::KochOrder::Russian);
  const Case cases[] = {
      {{"--type", "words"}, Exercise::kWords, Language::English, 100, false, ""},
      {{"--type=words", "--language=ru", "--most-common=2000"},
       Exercise::kWords,
       Language::Russian,
       2000,
       false,
       ""},
      {{"--type", "words", "--lesson", "7"}, Exercise::kWords, Language::English, 0, true, lcwo},
      {{"--type", "words", "--language", "ru", "--lesson", "7"},
       Exercise::kWords,
       Language::Russian,
       0,
       true,
       russian},
      {{"--type", "words", "--lesson", "2", "--order-chars", "тес", "--most-common", "50"},
       Exercise::kWords,
       Language::English,
       50,
       true,
       *text::Utf8ToCp1251("ТЕС", text::kUnmappableByte)},
      {{"--type", "callsigns", "--groups", "50"},
       Exercise::kCallsigns,
       Language::English,
       100,
       false,
       ""},
      {{"--type", "qso", "--language", "ru"}, Exercise::kQso, Language::Russian, 100, false, ""},
      {{"--type", "exchange", "--exchange", "zone"},
       Exercise::kExchange,
       Language::English,
       100,
       false,
       "",
       QsoKind::ContestZone},
      {{"--type", "exchange"}, Exercise::kExchange, Language::English, 100, false, ""},
      {{"--type", "latin"}, Exercise::kNone, Language::English, 100, false, ""},
  };
  for (const Case& c : cases) {
    Args args = {"-o", "a.wav"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ParsedCommandLine p = ParseExportCommandLine(args);
    ASSERT_EQ(p.action, Action::kExport) << c.args[1] << ": " << p.error;
    const ExportOptions& o = p.options;
    EXPECT_EQ(o.exercise, c.exercise) << c.args[1];
    EXPECT_EQ(o.language, c.language) << c.args[1];
    EXPECT_EQ(o.mostCommon, c.mostCommon) << c.args[1];
    EXPECT_EQ(o.wordCourse, c.wordCourse) << c.args[1];
    EXPECT_EQ(o.kochOrder, c.order) << c.args[1];
    EXPECT_EQ(o.exchange, c.exchange) << c.args[1];
    EXPECT_FALSE(o.koch) << c.args[1];
  }
}

// Every option the help names is in the manual page too.
TEST(ExportCommandLineTest, EveryOptionOfTheHelpIsInTheManual) {
  const std::string help = ExportUsage();
  std::string manual = test::ReadBytes(VARDOKE_EXPORT_MANUAL);
  ASSERT_FALSE(manual.empty());
  manual = std::regex_replace(manual, std::regex(R"(\\-)"), "-");
  std::set<std::string> options;
  const std::regex option(R"(--[a-z][a-z-]*)");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it) {
    options.insert(it->str());
  }
  for (const char* added : {"--language", "--most-common", "--exchange"}) {
    EXPECT_TRUE(options.count(added)) << added;
  }
  for (const std::string& name : options) {
    EXPECT_NE(manual.find(name), std::string::npos) << name;
  }
  for (const char* type : {"words", "callsigns", "qso", "exchange", "serial|zone", "en|ru"}) {
    EXPECT_NE(help.find(type), std::string::npos) << type;
  }
}

// A Koch lesson: a built-in order by name, a list of one's own by --order-chars, and the
// effective speed with any type.
TEST(ExportCommandLineTest, KochLessonsAndEffectiveSpeed) {
  struct Case {
    Args args;
    std::string order;  // Windows-1251
    std::int32_t lesson;
    std::optional<std::int32_t> effectiveWpm;
  };
  const std::string lcwo = course::BuiltInOrder(course::KochOrder::Lcwo);
  const Case cases[] = {
      {{"--type", "koch"}, lcwo, 1, std::nullopt},
      {{"--type=koch", "--lesson=40", "--wpm", "25", "--effective-wpm", "4"}, lcwo, 40, 4},
      {{"--lesson", "12", "--order", "finley", "--type", "koch"},
       course::BuiltInOrder(course::KochOrder::Finley),
       12,
       std::nullopt},
      {{"--type", "koch", "--order", "russian", "--lesson", "45"},
       course::BuiltInOrder(course::KochOrder::Russian),
       45,
       std::nullopt},
      {{"--type", "koch", "--order-chars", "жчш ж?", "--lesson", "3"},
       *text::Utf8ToCp1251("ЖЧШ?", text::kUnmappableByte),
       3,
       std::nullopt},
      {{"--type", "koch", "--order", "LCWO"}, lcwo, 1, std::nullopt},  // names in any case
      {{"--wpm", "18", "--effective-wpm", "18"}, "", 1, 18},
  };
  for (const Case& c : cases) {
    Args args = c.args;
    args.insert(args.end(), {"-o", "a.wav"});
    const ParsedCommandLine p = ParseExportCommandLine(args);
    ASSERT_EQ(p.action, Action::kExport) << c.args[1] << ": " << p.error;
    EXPECT_EQ(p.options.koch, !c.order.empty()) << c.args[1];
    EXPECT_EQ(p.options.kochOrder, c.order) << c.args[1];
    EXPECT_EQ(p.options.lesson, c.lesson) << c.args[1];
    EXPECT_EQ(p.options.effectiveWpm, c.effectiveWpm) << c.args[1];
  }
}

// Order names match in any case; anything else is refused with the names, never taken as a
// list of characters (which has its own option).
TEST(ExportCommandLineTest, OrderNamesInAnyCaseAndOwnListsApart) {
  const std::pair<std::string, course::KochOrder> names[] = {
      {"LCWO", course::KochOrder::Lcwo},       {"Lcwo", course::KochOrder::Lcwo},
      {"Russian", course::KochOrder::Russian}, {"FINLEY", course::KochOrder::Finley},
      {"cwops", course::KochOrder::Cwops},     {"CWops", course::KochOrder::Cwops},
  };
  for (const auto& [name, order] : names) {
    const ParsedCommandLine p =
        ParseExportCommandLine({"-o", "a.wav", "--type", "koch", "--order", name});
    ASSERT_EQ(p.action, Action::kExport) << name << ": " << p.error;
    EXPECT_EQ(p.options.kochOrder, course::BuiltInOrder(order)) << name;
  }
  const std::string namesHint =
      "' is not one of lcwo|finley|russian|cwops; a list of your own goes in --order-chars";
  const std::pair<Args, std::string> refused[] = {
      {{"--order", "KMRSU"}, "--order: 'KMRSU" + namesHint},
      {{"--order", "custom"}, "--order: 'custom" + namesHint},
      {{"--order", "lcw"}, "--order: 'lcw" + namesHint},
      {{"--order", ""}, "--order: '" + namesHint},
      {{"--order", "lcwo", "--order-chars", "KMRSU"}, "give --order or --order-chars, not both"},
      {{"--order-chars", "KM", "--order", "lcwo"}, "give --order or --order-chars, not both"},
  };
  for (const auto& [args, error] : refused) {
    Args all = {"-o", "a.wav", "--type", "koch"};
    all.insert(all.end(), args.begin(), args.end());
    const ParsedCommandLine p = ParseExportCommandLine(all);
    EXPECT_EQ(p.action, Action::kError) << error;
    EXPECT_EQ(p.error, error);
  }
  EXPECT_EQ(ParseExportCommandLine({"-o", "a.wav", "--order-chars", "KM"}).error,
            "--order-chars needs --type koch or words");
}

// Extra spacing slows the words below the effective speed asked, and at low character speeds
// leaves no room to stretch the gaps: the speed sent is said on stderr, even with --quiet.
TEST(ExportCommandLineTest, SaysTheEffectiveSpeedSentWhenItIsNotTheOneAsked) {
  test::TempDir dir;
  const std::pair<Args, std::string> cases[] = {
      {{"--wpm", "5", "--spacing", "7", "--effective-wpm", "3"},
       "vardoke2-export: --effective-wpm 3: words are sent at 2.7 wpm, with --spacing 7 at --wpm "
       "5\n"},
      {{"--wpm", "5", "--spacing", "7", "--effective-wpm", "4"},
       "vardoke2-export: --effective-wpm 4: words are sent at 2.7 wpm, with --spacing 7 at --wpm "
       "5\n"},
      {{"--wpm", "25", "--spacing", "2", "--effective-wpm", "10"},
       "vardoke2-export: --effective-wpm 10: words are sent at 9.1 wpm, with --spacing 2 at --wpm "
       "25\n"},
      {{"--wpm", "25", "--effective-wpm", "4"}, ""},
      {{"--wpm", "5", "--effective-wpm", "3"}, ""},
      {{"--wpm", "5", "--spacing", "7"}, ""},  // no effective speed asked
  };
  for (const auto& [args, message] : cases) {
    Args all = {"-q", "-o", dir / "a.wav", "--groups", "1"};
    all.insert(all.end(), args.begin(), args.end());
    std::ostringstream out, err;
    EXPECT_EQ(RunExportProgram(all, out, err), 0) << err.str();
    EXPECT_EQ(err.str(), message);
  }
}

TEST(ExportCommandLineTest, BadArgumentsSayWhatIsWrong) {
  struct Case {
    Args args;
    std::string error;
  };
  const Case cases[] = {
      {{}, "no output file: give -o OUT"},
      {{"--wpm", "20"}, "no output file: give -o OUT"},
      {{"-o"}, "-o needs a value"},
      {{"-o", "a.wav", "--wpm"}, "--wpm needs a value"},
      {{"-o", "a.wav", "--wpm", "4"}, "--wpm: '4' is not a whole number from 5 to 80"},
      {{"-o", "a.wav", "--wpm", "81"}, "--wpm: '81' is not a whole number from 5 to 80"},
      {{"-o", "a.wav", "--wpm", "12.5"}, "--wpm: '12.5' is not a whole number from 5 to 80"},
      {{"-o", "a.wav", "--wpm", ""}, "--wpm: '' is not a whole number from 5 to 80"},
      {{"-o", "a.wav", "--wpm=+12"}, "--wpm: '+12' is not a whole number from 5 to 80"},
      {{"-o", "a.wav", "--spacing", "8"}, "--spacing: '8' is not a whole number from 0 to 7"},
      {{"-o", "a.wav", "--spacing", "-1"}, "--spacing: '-1' is not a whole number from 0 to 7"},
      {{"-o", "a.wav", "--pitch", "350"}, "--pitch: '350' is not a whole number from 400 to 1600"},
      {{"-o", "a.wav", "--pitch", "850"}, "--pitch: '850' is not a multiple of 100"},
      {{"-o", "a.wav", "--level", "9"}, "--level: '9' is not a whole number from 0 to 8"},
      {{"-o", "a.wav", "--groups", "0"}, "--groups: '0' is not a whole number from 1 to 100000"},
      {{"-o", "a.wav", "--groups", "99999999999999999999"},
       "--groups: '99999999999999999999' is not a whole number from 1 to 100000"},
      {{"-o", "a.wav", "--seed", "-1"},
       "--seed: '-1' is not a whole number from 0 to 18446744073709551615"},
      {{"-o", "a.wav", "--type", "letters"},
       "--type: 'letters' is not one of "
       "digits|latin|russian|file|koch|words|callsigns|qso|exchange"},
      {{"-o", "a.wav", "--effective-wpm", "2"},
       "--effective-wpm: '2' is not a whole number from 3 to 80"},
      {{"-o", "a.wav", "--wpm", "20", "--effective-wpm", "25"},
       "--effective-wpm: 25 is above the character speed, --wpm 20"},
      {{"-o", "a.wav", "--order", "lcwo"}, "--order needs --type koch or words"},
      {{"-o", "a.wav", "--type", "latin", "--lesson", "2"}, "--lesson needs --type koch or words"},
      {{"-o", "a.wav", "--type", "callsigns", "--lesson", "2"},
       "--lesson needs --type koch or words"},
      {{"-o", "a.wav", "--type", "words", "--order", "lcwo"},
       "--order needs --lesson with --type words"},
      {{"-o", "a.wav", "--type", "words", "--lesson", "41"},
       "--lesson: '41' is not a lesson of the order, 1 to 40"},
      {{"-o", "a.wav", "--type", "words", "--language", "ru", "--lesson", "46"},
       "--lesson: '46' is not a lesson of the order, 1 to 45"},
      {{"-o", "a.wav", "--type", "words", "--language", "de"},
       "--language: 'de' is not one of en|ru"},
      {{"-o", "a.wav", "--type", "callsigns", "--language", "ru"},
       "--language needs --type words, qso or exchange"},
      {{"-o", "a.wav", "--language", "en"}, "--language needs --type words, qso or exchange"},
      {{"-o", "a.wav", "--type", "words", "--most-common", "0"},
       "--most-common: '0' is not a whole number from 1 to 100000"},
      {{"-o", "a.wav", "--type", "qso", "--most-common", "10"}, "--most-common needs --type words"},
      {{"-o", "a.wav", "--type", "exchange", "--exchange", "name"},
       "--exchange: 'name' is not one of serial|zone"},
      {{"-o", "a.wav", "--type", "qso", "--exchange", "zone"}, "--exchange needs --type exchange"},
      {{"-o", "a.wav", "--type", "qso", "--groups", "2"},
       "--groups does not apply to --type qso: one contact is sent"},
      {{"-o", "a.wav", "--type", "exchange", "--groups", "2"},
       "--groups does not apply to --type exchange: one contact is sent"},
      {{"-o", "a.wav", "--type", "words", "--spoken-answers", "en"},
       "--spoken-answers: spoken groups are not available with an exercise (--type words)"},
      {{"-o", "a.wav", "--type", "koch", "--order-chars", "ж-ж"},
       "--order-chars: 'ж-ж' is not a list of two or more characters that have a Morse code"},
      {{"-o", "a.wav", "--type", "koch", "--lesson", "41"},
       "--lesson: '41' is not a lesson of the order, 1 to 40"},
      {{"-o", "a.wav", "--type", "koch", "--lesson", "0"},
       "--lesson: '0' is not a lesson of the order, 1 to 40"},
      {{"-o", "a.wav", "--type", "koch", "--order", "russian", "--lesson", "x"},
       "--lesson: 'x' is not a lesson of the order, 1 to 45"},
      {{"-o", "a.wav", "--type", "koch", "--file", "t.txt"}, "--file needs --type file"},
      {{"-o", "a.wav", "--format", "aiff"}, "--format: 'aiff' is not one of wav|flac|ogg|mp3"},
      {{"-o", "lesson"},
       "cannot tell the format from the name 'lesson': give --format "
       "wav|flac|ogg|mp3"},
      {{"-o", "a.wav", "--type", "file"}, "--type file needs --file PATH"},
      {{"-o", "a.wav", "--type", "latin", "--file", "t.txt"}, "--file needs --type file"},
      {{"-o", "a.wav", "--file", "t.txt", "--groups", "20"},
       "--groups does not apply to --type file: a file is sent whole"},
      {{"-o", "a.wav", "--spoken-answers", "de"}, "--spoken-answers: 'de' is not one of ru|en"},
      {{"-o", "a.wav", "--spoken-answers", "en", "--answer-pause", "60001"},
       "--answer-pause: '60001' is not a whole number from 0 to 60000"},
      {{"-o", "a.wav", "--answer-pause", "500"}, "--answer-pause needs --spoken-answers"},
      {{"-o", "a.wav", "--answers", "a.wav"}, "--answers and -o name the same file"},
      {{"-o", "a.wav", "--answers="}, "--answers: the file name is empty"},
      {{"-o", "a.wav", "--file", ""}, "--file: the file name is empty"},
      {{"-o", "a.wav", "--type", "koch", "--lesson", ""},
       "--lesson: '' is not a lesson of the order, 1 to 40"},
      {{"-o", "a.wav", "--preamble=yes"}, "--preamble takes no value"},
      {{"-o", "a.wav", "--speed", "20"}, "unknown option '--speed'"},
      {{"-o", "a.wav", "-x"}, "unknown option '-x'"},
      {{"-o", "a.wav", "extra.txt"}, "unexpected argument 'extra.txt'"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine p = ParseExportCommandLine(c.args);
    EXPECT_EQ(p.action, Action::kError) << c.error;
    EXPECT_EQ(p.error, c.error);
  }
}

// The forms of the option syntax: -o's long name, a value attached or apart, -q and -o in one
// argument, and "--", after which nothing may follow. Long names count only when whole: a
// prefix that is unique today would turn ambiguous, or mean another option, once one is added.
TEST(ExportCommandLineTest, OptionSyntax) {
  struct Case {
    Args args;
    std::string error;  // empty: accepted, writing a.wav quietly or not
  };
  const Case cases[] = {
      {{"--output", "a.wav"}, ""},
      {{"--output=a.wav"}, ""},
      {{"-oa.wav", "--"}, ""},
      {{"-qo", "a.wav"}, ""},
      {{"-o", "a.wav", "-q"}, ""},
      {{"--output"}, "--output needs a value"},
      {{"-o", "a.wav", "--", "--wpm", "20"}, "unexpected argument '--wpm'"},
      {{"--", "-o", "a.wav"}, "unexpected argument '-o'"},
      {{"-o", "a.wav", "-"}, "unknown option '-'"},
      {{"-o", "a.wav", "--outp", "b.wav"}, "unknown option '--outp'"},
      {{"-o", "a.wav", "--pre"}, "unknown option '--pre'"},
      {{"-o", "a.wav", "--wp=20"}, "unknown option '--wp=20'"},
      {{"-o", "a.wav", "--=20"}, "unknown option '--=20'"},
      {{"-o", "a.wav", "-qx"}, "unknown option '-qx'"},
      {{"-o", "a.wav", "--quiet=yes"}, "--quiet takes no value"},
      {{"-o", "a.wav", "--help=1"}, "--help takes no value"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine p = ParseExportCommandLine(c.args);
    SCOPED_TRACE(c.args[0]);
    if (c.error.empty()) {
      ASSERT_EQ(p.action, Action::kExport) << p.error;
      EXPECT_EQ(p.options.output, "a.wav");
      EXPECT_EQ(p.options.quiet, c.args[0].starts_with("-q") || c.args.back() == "-q");
    } else {
      EXPECT_EQ(p.action, Action::kError);
      EXPECT_EQ(p.error, c.error);
    }
  }
}

TEST(ExportCommandLineTest, HelpAndVersionWinOverEverythingElse) {
  EXPECT_EQ(ParseExportCommandLine({"--help"}).action, Action::kHelp);
  EXPECT_EQ(ParseExportCommandLine({"--version"}).action, Action::kVersion);
  EXPECT_EQ(ParseExportCommandLine({"--wpm", "20", "--version", "--help"}).action, Action::kHelp);
  std::ostringstream out, err;
  EXPECT_EQ(RunExportProgram({"--help"}, out, err), 0);
  EXPECT_NE(out.str().find("Usage: vardoke2-export -o OUT"), std::string::npos);
  for (const char* option :
       {"--type", "--file", "--groups", "--preamble", "--wpm", "--spacing", "--pitch", "--level",
        "--seed", "--answers", "--format", "--effective-wpm", "--order", "--lesson", "koch"}) {
    EXPECT_NE(out.str().find(option), std::string::npos) << option;
  }
  EXPECT_EQ(err.str(), "");
}

// Each failure is one line on stderr naming the problem, and leaves no file: every file named is
// looked at before anything is written.
TEST(ExportCommandLineTest, FailuresAreOneLineAndLeaveNothing) {
  test::TempDir dir;
  ::mkdir((dir / "folder").c_str(), 0755);
  ::mkfifo((dir / "fifo").c_str(), 0644);
  test::WriteBytes(dir / "empty.txt", "");
  test::WriteBytes(dir / "blank.txt", " \r\n\t \n  ");
  const std::vector<std::string> names = {"blank.txt", "empty.txt", "fifo", "folder"};
  struct Case {
    Args args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"-o", dir / "a.wav", "--wpm", "3"},
       2,
       "vardoke2-export: --wpm: '3' is not a whole number from 5 to 80 (see --help)"},
      {{"-o", dir / "a.wav", "--file", dir / "none.txt", "--answers", dir / "a.txt"},
       1,
       "vardoke2-export: " + (dir / "none.txt") + ": File not found"},
      {{"-o", dir / "a.wav", "--file", dir / "folder"},
       1,
       "vardoke2-export: " + (dir / "folder") + ": is a folder, not a text file"},
      {{"-o", dir / "a.wav", "--file", dir / "fifo"},
       1,
       "vardoke2-export: " + (dir / "fifo") + ": is a FIFO, not a text file"},
      {{"-o", dir / "a.wav", "--file", dir / "empty.txt"},
       1,
       "vardoke2-export: " + (dir / "empty.txt") +
           ": the file holds no lines, so the test sends nothing"},
      {{"-o", dir / "a.wav", "--file", dir / "blank.txt", "--preamble"},
       1,
       "vardoke2-export: " + (dir / "blank.txt") +
           ": the file holds no character that has a Morse code, so the test sends nothing"},
      {{"-o", dir / "no/a.wav"},
       1,
       "vardoke2-export: " + (dir / "no/a.wav") + ": No such file or directory"},
      {{"-o", dir / "folder", "--format", "wav"},
       1,
       "vardoke2-export: " + (dir / "folder") + ": Is a directory"},
      // The answers file is kept back until the sound is written, and the other way round.
      {{"-o", dir / "no/a.wav", "--answers", dir / "a.txt"},
       1,
       "vardoke2-export: " + (dir / "no/a.wav") + ": No such file or directory"},
      {{"-o", dir / "a.wav", "--answers", dir / "no/a.txt"},
       1,
       "vardoke2-export: " + (dir / "no/a.txt") + ": No such file or directory"},
      {{"-o", dir / "a.wav", "--answers", dir / "folder"},
       1,
       "vardoke2-export: " + (dir / "folder") + ": Is a directory"},
      // One file however it is spelled: the input is never written over.
      {{"-o", dir / "blank.txt", "--format", "wav", "--file", dir / "blank.txt"},
       2,
       "vardoke2-export: -o and --file name the same file (see --help)"},
      {{"-o", dir / "a.wav", "--answers", dir / "folder/../blank.txt", "--file", dir / "blank.txt"},
       2,
       "vardoke2-export: --answers and --file name the same file (see --help)"},
      {{"-o", dir / "a.wav", "--answers", dir.Path() + "/./a.wav"},
       2,
       "vardoke2-export: --answers and -o name the same file (see --help)"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunExportProgram(c.args, out, err), c.status) << c.message;
    EXPECT_EQ(err.str(), c.message + "\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(dir.Names(), names) << c.message;
  }
}

// Without --quiet, a written export ends with one line on stderr: how long the sound lasts and
// how large the file is.
TEST(ExportCommandLineTest, SummaryTellsDurationAndSize) {
  test::TempDir dir;
  const Args args = {"-o", dir / "a.wav", "--groups", "1", "--answers", dir / "a.txt"};
  std::ostringstream out, err;
  ASSERT_EQ(RunExportProgram(args, out, err), 0) << err.str();
  const std::size_t bytes = test::ReadBytes(dir / "a.wav").size();
  const std::string line = err.str();
  const std::string start = "vardoke2-export: " + (dir / "a.wav") + ": " +
                            ExportReport::Duration(static_cast<std::int64_t>(bytes - 44) / 2) +
                            " of sound, ";
  EXPECT_EQ(line.rfind(start, 0), 0u) << line;
  EXPECT_NE(
      line.find(" KiB (" + std::to_string(bytes) + " bytes), answers in " + (dir / "a.txt") + "\n"),
      std::string::npos)
      << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  EXPECT_EQ(out.str(), "");
  std::ostringstream quietOut, quietErr;
  Args quiet = args;
  quiet.push_back("--quiet");
  ASSERT_EQ(RunExportProgram(quiet, quietOut, quietErr), 0);
  EXPECT_EQ(quietErr.str(), "");
}

}  // namespace
}  // namespace vardoke::exporting

namespace vardoke::exporting {
namespace {

// The band's options: each turns its part on with its value, a preset is a start the options
// after it change, every option is in --help, and a bad value is one line naming it.
TEST(ExportCommandLineBandTest, OptionsSetTheBandAndBadValuesAreRefused) {
  EXPECT_FALSE(ParseExportCommandLine({"-o", "a.wav"}).options.band.has_value());

  const ParsedCommandLine all = ParseExportCommandLine(
      {"-o", "a.wav", "--snr", "-6.5", "--bandwidth=300", "--qsb", "12:0.5", "--qrn", "1.5",
       "--qrm", "2:-10", "--fist", "15", "--chirp", "--clicks", "--band-seed", "77"});
  ASSERT_EQ(all.action, Action::kExport) << all.error;
  ASSERT_TRUE(all.options.band.has_value());
  const channel::BandSettings& b = *all.options.band;
  EXPECT_EQ(b.noise, (channel::BandSettings::Noise{true, -6.5}));
  EXPECT_EQ(b.filter, (channel::BandSettings::Filter{true, 300}));
  EXPECT_TRUE(b.fading.on);
  EXPECT_EQ(b.fading.depthDb, 12);
  EXPECT_EQ(b.fading.rateHz, 0.5);
  EXPECT_TRUE(b.qrn.on);
  EXPECT_EQ(b.qrn.burstsPerSecond, 1.5);
  EXPECT_EQ(b.stations, 2);
  EXPECT_EQ(b.station[1].levelDb, -10);
  EXPECT_NE(b.station[0].offsetHz, b.station[1].offsetHz);
  EXPECT_EQ(b.fist.timingSpreadPercent, 15);
  EXPECT_GT(b.fist.chirpHz, 0);
  EXPECT_TRUE(b.fist.clicks);
  EXPECT_EQ(all.options.bandSeed, 77u);

  const ParsedCommandLine preset =
      ParseExportCommandLine({"-o", "a.wav", "--band", "pile-up", "--snr", "5"});
  ASSERT_TRUE(preset.options.band.has_value());
  channel::BandSettings expected = *channel::BandPresetNamed("pile-up");
  expected.noise.snrDb = 5;
  EXPECT_EQ(*preset.options.band, expected);
  EXPECT_EQ(ParseExportCommandLine({"-o", "a.wav", "--qsb", "6"}).options.band->fading.rateHz,
            channel::BandSettings{}.fading.rateHz);

  struct Case {
    Args args;
    std::string error;
  };
  const Case cases[] = {
      {{"--snr", "31"}, "--snr: '31' is not a signal-to-noise ratio in dB from -10 to 30"},
      {{"--snr", "loud"}, "--snr: 'loud' is not a signal-to-noise ratio in dB from -10 to 30"},
      {{"--snr", "nan"}, "--snr: 'nan' is not a signal-to-noise ratio in dB from -10 to 30"},
      {{"--bandwidth", "50"}, "--bandwidth: '50' is not a bandwidth in Hz from 100 to 2400"},
      {{"--qsb", "40"}, "--qsb: '40' is not a fading depth in dB from 0 to 30"},
      {{"--qsb", "10:3"}, "--qsb: '3' is not a fading rate in Hz from 0.05 to 2"},
      {{"--qsb", "10:"}, "--qsb: '' is not a fading rate in Hz from 0.05 to 2"},
      {{"--qrn", "-1"}, "--qrn: '-1' is not a rate of static bursts per second from 0 to 10"},
      {{"--qrm", "4"}, "--qrm: '4' is not a whole number from 0 to 3"},
      {{"--qrm", "1:30"}, "--qrm: '30' is not a station level in dB from -30 to 20"},
      {{"--fist", "30"}, "--fist: '30' is not a timing spread in percent from 0 to 25"},
      {{"--chirp=1"}, "--chirp takes no value"},
      {{"--band", "contest"}, "--band: 'contest' is not one of clean|weak|summer-40m|pile-up"},
      {{"--band-seed", "-3"},
       "--band-seed: '-3' is not a whole number from 0 to 18446744073709551615"},
      {{"--band-seed", "3"},
       "--band-seed needs the band: --band, --snr, --bandwidth, --qsb, --qrn, --qrm, --fist, "
       "--chirp or --clicks"},
  };
  for (const Case& c : cases) {
    Args args = {"-o", "a.wav"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ParsedCommandLine p = ParseExportCommandLine(args);
    EXPECT_EQ(p.action, Action::kError) << c.error;
    EXPECT_EQ(p.error, c.error);
  }

  std::ostringstream out, err;
  EXPECT_EQ(RunExportProgram({"--help"}, out, err), 0);
  for (const char* option : {"--band ", "--snr", "--bandwidth", "--qsb", "--qrn", "--qrm", "--fist",
                             "--chirp", "--clicks", "--band-seed", "500 Hz"}) {
    EXPECT_NE(out.str().find(option), std::string::npos) << option;
  }
}

// The same seed gives the same file; the seed is told in the summary when it was drawn.
TEST(ExportCommandLineBandTest, BandSeedGivesTheSameSoundAndADrawnOneIsTold) {
  const test::TempDir dir;
  const auto run = [&](const std::string& name, Args band) {
    Args args = {"-o", dir / name, "--groups", "3", "--seed", "5", "--snr", "0", "--fist", "10"};
    args.insert(args.end(), band.begin(), band.end());
    std::ostringstream out, err;
    EXPECT_EQ(RunExportProgram(args, out, err), 0) << err.str();
    return err.str();
  };
  run("a.wav", {"--band-seed", "9"});
  run("b.wav", {"--band-seed", "9"});
  run("c.wav", {"--band-seed", "10"});
  const std::string told = run("d.wav", {});
  EXPECT_EQ(test::ReadBytes(dir / "a.wav"), test::ReadBytes(dir / "b.wav"));
  EXPECT_NE(test::ReadBytes(dir / "a.wav"), test::ReadBytes(dir / "c.wav"));
  const std::size_t at = told.find("band seed ");
  ASSERT_NE(at, std::string::npos) << told;
  const std::string seed = told.substr(at + 10, told.find('\n', at) - at - 10);
  run("e.wav", {"--band-seed", seed});
  EXPECT_EQ(test::ReadBytes(dir / "d.wav"), test::ReadBytes(dir / "e.wav"));
}

}  // namespace
}  // namespace vardoke::exporting
