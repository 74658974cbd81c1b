#pragma once
// The command line of vardoke2-export: its options, their checks and the run that writes the
// files. Kept apart from main() so that the tests run it in process.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "channel/BandSettings.h"
#include "course/KochCourse.h"
#include "exercises/Qso.h"
#include "exercises/Words.h"
#include "export/AudioFileFormat.h"
#include "speech/Spelling.h"
#include "text/TestTextGenerator.h"

namespace vardoke::exporting {

inline constexpr const char* kExportProgramName = "vardoke2-export";

// Limits of the options; the defaults are the trainer's settings at its first run.
inline constexpr std::int32_t kMinWpm = 5, kMaxWpm = 80, kDefaultWpm = 12;
inline constexpr std::int32_t kMaxSpacing = 7;
inline constexpr std::int32_t kMinPitchHz = 400, kMaxPitchHz = 1600, kPitchStepHz = 100;
inline constexpr std::int32_t kDefaultPitchHz = 800;
inline constexpr std::int32_t kMaxLevel = 8;
inline constexpr std::int32_t kDefaultGroups = 10, kMaxGroups = 100000;
inline constexpr std::int32_t kDefaultAnswerPauseMs = 1000, kMaxAnswerPauseMs = 60000;
inline constexpr std::int32_t kDefaultMostCommon = 100;

// The exercises that --type sends in place of groups.
enum class Exercise { kNone, kWords, kCallsigns, kQso, kExchange };

struct ExportOptions {
  std::string output;                              // -o OUT
  int testType = text::kDigits;                    // --type
  std::string file;                                // --file, for the file test
  std::int32_t groups = kDefaultGroups;            // --groups
  bool preamble = false;                           // --preamble
  std::int32_t wpm = kDefaultWpm;                  // --wpm
  std::int32_t spacing = 0;                        // --spacing [units]
  std::int32_t pitchHz = kDefaultPitchHz;          // --pitch
  std::int32_t level = kMaxLevel;                  // --level [eighths]
  std::optional<std::uint64_t> seed;               // --seed
  std::string answers;                             // --answers FILE; empty: none
  AudioFileFormat format = AudioFileFormat::kWav;  // --format, or from OUT's extension
  // --effective-wpm: words at this speed, characters at --wpm; none: the character speed.
  std::optional<std::int32_t> effectiveWpm;
  bool koch = false;        // --type koch: a Koch course lesson's test
  std::string kochOrder;    // --order, Windows-1251 characters (LCWO's by default)
  std::int32_t lesson = 1;  // --lesson
  // --spoken-answers: each group said after it in this naming language; none: no answers.
  std::optional<speech::SpellingLanguage> spokenAnswers;
  std::int32_t answerPauseMs = kDefaultAnswerPauseMs;  // --answer-pause [ms]
  Exercise exercise = Exercise::kNone;                 // --type words|callsigns|qso|exchange
  exercises::Language language = exercises::Language::English;  // --language
  // --most-common: words drawn from the most common N; 0: the whole list.
  std::int32_t mostCommon = kDefaultMostCommon;
  bool wordCourse = false;  // --lesson with --type words: only the lesson's characters
  exercises::QsoKind exchange = exercises::QsoKind::ContestSerial;  // --exchange
  bool quiet = false;                                  // --quiet: no summary at the end
  // The band the test is heard through (--band, --snr, --bandwidth, --qsb, --qrn, --qrm, --fist,
  // --chirp, --clicks); none: the clean sound.
  std::optional<channel::BandSettings> band;
  std::optional<std::uint64_t> bandSeed;  // --band-seed; drawn at random when not given
};

struct ParsedCommandLine {
  enum class Action { kExport, kHelp, kVersion, kError };
  Action action = Action::kError;
  ExportOptions options;
  std::string error;  // for kError: one line, without the program's name
};

// args: the arguments after the program's name.
ParsedCommandLine ParseExportCommandLine(const std::vector<std::string>& args);

// The text of --help.
std::string ExportUsage();

// Where the program runs.
struct ExportEnvironment {
  bool errIsTerminal = false;  // stderr is a terminal: the progress is shown on it
};

// The whole program: parses args, writes the files, reports on out (help, version) and err
// (one line per error, "vardoke2-export: ...", and the summary), and returns the exit status: 0
// on success, 1 when a file cannot be read or written, 2 for bad arguments. The sound and the
// answers named "-" go to the process's standard output, not to `out`.
int RunExportProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const ExportEnvironment& environment = {});

}  // namespace vardoke::exporting
