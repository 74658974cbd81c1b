// The real vardoke2-export program, run as a user runs it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <cstring>
#include <filesystem>

#include "ExportTestSupport.h"
#include "course/KochCourse.h"
#include "exercises/Prosigns.h"
#include "render/EffectiveSpeed.h"
#include "text/Cp1251.h"

namespace vardoke::exporting {
namespace {

using test::TempDir;

struct Outcome {
  int status = -1;
  std::string output;  // stdout and stderr
};

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) {
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return q + "'";
}

Outcome RunCommand(const std::string& command) {
  Outcome run;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    return run;
  }
  std::array<char, 4096> block;
  for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), pipe)) > 0;) {
    run.output.append(block.data(), n);
  }
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

Outcome Export(const std::vector<std::string>& args) {
  std::string command = Quoted(VARDOKE_EXPORT_PROGRAM);
  for (const std::string& arg : args) {
    command += ' ' + Quoted(arg);
  }
  return RunCommand(command);
}

// A seeded random test: the same file every time, and the sound decodes to its answers file.
TEST(ExportProgramTest, SeededTestIsReproducibleAndSoundsItsAnswers) {
  struct Case {
    std::vector<std::string> options;
    render::MorseTiming timing;
    std::string alphabet;
    std::string decodedPrefix;  // the tuning preamble is sent but is not an answer
  };
  const Case cases[] = {
      {{"--groups", "30"}, {800, 0}, "0123456789", ""},
      {{"--groups", "20", "--wpm", "40", "--spacing", "3", "--pitch", "600", "--level", "2",
        "--preamble"},
       {240, 3},
       "0123456789V",
       "VVV VVV "},
      {{"--type", "latin", "--groups", "20", "--wpm", "25"},
       {384, 0},
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
       ""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--seed", "20261221"});
    std::vector<std::string> first = args, second = args;
    first.insert(first.end(), {"-o", dir / "1.wav", "--answers", dir / "1.txt"});
    second.insert(second.end(), {"-o", dir / "2.wav", "--answers", dir / "2.txt"});
    ASSERT_EQ(Export(first).status, 0) << Export(first).output;
    ASSERT_EQ(Export(second).status, 0);
    EXPECT_EQ(test::ReadBytes(dir / "1.wav"), test::ReadBytes(dir / "2.wav"));
    const std::string answers = test::ReadBytes(dir / "1.txt");
    EXPECT_EQ(answers, test::ReadBytes(dir / "2.txt"));
    const test::Sound sound = test::ReadSound(dir / "1.wav");
    ASSERT_TRUE(sound.opened);
    EXPECT_EQ(test::DecodeMorse(sound.samples, c.timing, c.alphabet) + "\n",
              c.decodedPrefix + answers);
  }
}

// A Koch lesson's test: its answers hold the new character on its own, then groups of the
// lesson's characters only, and the sound decodes to them.
TEST(ExportProgramTest, KochLessonSoundsItsAnswers) {
  struct Case {
    std::vector<std::string> options;
    std::string lessonUtf8;  // the lesson's characters, the newest last
  };
  const Case cases[] = {
      {{"--lesson", "1"}, "KM"},
      {{"--order", "russian", "--lesson", "3"}, "КМРО"},
      {{"--order", "finley", "--lesson", "5", "--preamble"}, "KMRSUA"},
      {{"--order-chars", "эюя", "--lesson", "2"}, "ЭЮЯ"},
      {{"--order", "CWops", "--lesson", "4"}, "TEANO"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--type", "koch", "--groups",    "40",        "--seed",
                                     "7",      "-o",   dir / "k.wav", "--answers", dir / "k.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome run = Export(args);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string answers = test::ReadBytes(dir / "k.txt");
    const std::string lesson = *text::Utf8ToCp1251(c.lessonUtf8, text::kUnmappableByte);
    const std::string sent = *text::Utf8ToCp1251(answers, text::kUnmappableByte);
    const std::string newest(5, lesson.back());
    const std::size_t intro = lesson.size() == 2 ? 12 : 6;
    EXPECT_EQ(sent.substr(intro - 6, 6), newest + " ") << c.lessonUtf8;
    EXPECT_EQ(sent.size(), intro + 40 * 6) << "one line, ending in a line end";
    for (const char ch : sent.substr(intro, sent.size() - intro - 1)) {
      EXPECT_TRUE(ch == ' ' || lesson.find(ch) != std::string::npos)
          << c.lessonUtf8 << ": " << answers;
    }
    const test::Sound sound = test::ReadSound(dir / "k.wav");
    ASSERT_TRUE(sound.opened);
    const bool preamble = c.options.back() == "--preamble";
    EXPECT_EQ(text::Cp1251ToUtf8(test::DecodeMorse(sound.samples, {800, 0}, lesson + "V")) + "\n",
              (preamble ? "VVV VVV " : "") + answers)
        << c.lessonUtf8;
  }
}

// What an exercise's answers file says was sent, as the test text's bytes: prosigns as their
// bytes, the lines (each over of a contact) one after another with a space between.
std::string SentText(const std::string& answersUtf8) {
  std::string sent =
      *text::Utf8ToCp1251(exercises::ProsignBytes(answersUtf8), text::kUnmappableByte);
  if (!sent.empty() && sent.back() == '\n') {
    sent.pop_back();
  }
  std::replace(sent.begin(), sent.end(), '\n', ' ');
  return sent;
}

// Each character as the first one of `alphabet` with the same code: what the decoder reads for
// it where alphabets share codes (a Russian contact holds Latin calls).
std::string AsDecoded(const std::string& text, const std::string& alphabet,
                      render::CodeLookup codes) {
  std::string decoded;
  for (const char c : text) {
    const std::string_view code = codes(static_cast<unsigned char>(c));
    const auto same = std::find_if(alphabet.begin(), alphabet.end(), [&](char a) {
      return codes(static_cast<unsigned char>(a)) == code;
    });
    decoded += c == ' ' || same == alphabet.end() ? c : *same;
  }
  return decoded;
}

// Every exercise: a seed gives the same files every time, the answers show the prosigns in
// brackets, and the sound (BK with the exercises' own code) decodes to the answers.
TEST(ExportProgramTest, ExercisesAreReproducibleAndSoundTheirAnswers) {
  const std::string latin = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/?.,+=$#\x87";
  const std::string russian =
      *text::Utf8ToCp1251("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЫЭЮЯ", text::kUnmappableByte) + latin;
  struct Case {
    std::vector<std::string> options;
    const std::string& alphabet;
    std::size_t lines;
    std::string shows;  // a part of the answers that every such exercise holds
  };
  const Case cases[] = {
      {{"--type", "words", "--groups", "30"}, latin, 1, ""},
      {{"--type", "words", "--language", "ru", "--most-common", "1000", "--preamble"},
       russian,
       1,
       ""},
      {{"--type", "callsigns", "--groups", "25", "--wpm", "30"}, latin, 1, ""},
      {{"--type", "qso"}, latin, 6, "<SK>"},
      {{"--type", "qso", "--language", "ru", "--wpm", "20"}, russian, 6, "<SK>"},
      {{"--type", "exchange"}, latin, 0, "5NN"},
      {{"--type", "exchange", "--exchange", "zone", "--spacing", "2"}, latin, 0, "5NN"},
  };
  TempDir dir;
  bool breakSent = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[1] + " " + std::to_string(c.options.size()));
    std::vector<std::string> first = c.options, second = c.options;
    first.insert(first.end(), {"--seed", "73", "-o", dir / "1.wav", "--answers", dir / "1.txt"});
    second.insert(second.end(), {"--seed", "73", "-o", dir / "2.wav", "--answers", dir / "2.txt"});
    const Outcome run = Export(first);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(Export(second).status, 0);
    EXPECT_EQ(test::ReadBytes(dir / "1.wav"), test::ReadBytes(dir / "2.wav"));
    const std::string answers = test::ReadBytes(dir / "1.txt");
    EXPECT_EQ(answers, test::ReadBytes(dir / "2.txt"));
    if (c.lines > 0) {
      EXPECT_EQ(static_cast<std::size_t>(std::count(answers.begin(), answers.end(), '\n')), c.lines)
          << answers;
    }
    EXPECT_NE(answers.find(c.shows), std::string::npos) << answers;
    const std::string sent = SentText(answers);
    EXPECT_EQ(sent.find_first_of("<>"), std::string::npos) << "an unknown prosign: " << answers;
    breakSent = breakSent || sent.find(exercises::kBreakByte) != std::string::npos;

    render::MorseTiming timing{render::DotSamplesAtSpeed(12), 0};
    for (std::size_t k = 0; k + 1 < c.options.size(); ++k) {
      if (c.options[k] == "--wpm") {
        timing.DotSamples = render::DotSamplesAtSpeed(std::stoi(c.options[k + 1]));
      } else if (c.options[k] == "--spacing") {
        timing.ExtraSpacing = std::stoi(c.options[k + 1]);
      }
    }
    timing.Codes = &exercises::ExerciseCodeFor;
    const bool preamble = c.options.back() == "--preamble";
    const test::Sound sound = test::ReadSound(dir / "1.wav");
    ASSERT_TRUE(sound.opened);
    EXPECT_EQ(text::Cp1251ToUtf8(test::DecodeMorse(sound.samples, timing, c.alphabet)),
              text::Cp1251ToUtf8(
                  AsDecoded((preamble ? "VVV VVV " : "") + sent, c.alphabet, timing.Codes)))
        << answers;
  }
  EXPECT_TRUE(breakSent) << "no contact sent BK: the seed shows nothing of its code";
}

// The word course: every word uses only the lesson's characters, in either language, and a
// lesson without a word is refused.
TEST(ExportProgramTest, WordCourseSendsOnlyTheLessonsCharacters) {
  struct Case {
    std::vector<std::string> options;
    std::string order;  // Windows-1251
    std::int32_t lesson;
  };
  const Case cases[] = {
      {{"--lesson", "5"}, course::BuiltInOrder(course::KochOrder::Lcwo), 5},
      {{"--lesson", "12", "--order", "finley", "--most-common", "300"},
       course::BuiltInOrder(course::KochOrder::Finley),
       12},
      {{"--language", "ru", "--lesson", "9"}, course::BuiltInOrder(course::KochOrder::Russian), 9},
      {{"--lesson", "3", "--order-chars", "TEAN"}, "TEAN", 3},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--type", "words",       "--groups",  "200",
                                     "-o",     dir / "w.wav", "--answers", dir / "w.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome run = Export(args);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string lesson(course::LessonCharacters(c.order, c.lesson));
    const std::string sent = SentText(test::ReadBytes(dir / "w.txt"));
    EXPECT_EQ(std::count(sent.begin(), sent.end(), ' '), 199) << sent;
    for (const char ch : sent) {
      EXPECT_TRUE(ch == ' ' || lesson.find(ch) != std::string::npos)
          << text::Cp1251ToUtf8(lesson) << ": " << text::Cp1251ToUtf8(sent);
    }
  }
  const Outcome none = Export({"--type", "words", "--lesson", "1", "-o", dir / "w.wav"});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.output,
            "vardoke2-export: --lesson 1: no English word is made of the lesson's characters "
            "only, KM (see --help)\n");
  const Outcome fewer =
      Export({"--type", "words", "--lesson", "2", "--most-common", "5", "-o", dir / "w.wav"});
  EXPECT_EQ(fewer.status, 2);
  EXPECT_EQ(fewer.output,
            "vardoke2-export: --lesson 2: none of the 5 most common English words is made of the "
            "lesson's characters only, KMU (see --help)\n");
}

// With an effective speed, the file holds what the trainer plays with the stretched gaps.
TEST(ExportProgramTest, EffectiveSpeedStretchesTheGapsAsTheTrainerDoes) {
  TempDir dir;
  const Outcome run = Export({"--wpm", "25", "--effective-wpm", "4", "--groups", "3", "--seed", "3",
                              "-o", dir / "e.wav", "--answers", dir / "e.txt"});
  ASSERT_EQ(run.status, 0) << run.output;
  std::string text = test::ReadBytes(dir / "e.txt");
  ASSERT_EQ(text.size(), 18u);
  text.back() = ' ';  // the groups, each closed by a space, then the closing space
  text += ' ';
  render::MorseTiming timing{384, 0};
  render::ApplyEffectiveSpeed(timing, 25, 4);
  ASSERT_GT(timing.CharacterGapExtraSamples, 0);
  const std::vector<std::int16_t> played = test::PlayedSamples(text, text.size(), timing, 800, 8);
  const test::Sound sound = test::ReadSound(dir / "e.wav");
  ASSERT_TRUE(sound.opened);
  ASSERT_GE(played.size(), sound.samples.size());
  EXPECT_TRUE(std::equal(sound.samples.begin(), sound.samples.end(), played.begin()));
  // Each group and its space is a word at 4 wpm: 15 s for PARIS, a little more for five digits,
  // whose codes are longer.
  const double seconds = static_cast<double>(sound.samples.size()) / 8000;
  EXPECT_GT(seconds, 3 * 15.0);
  EXPECT_LT(seconds, 3 * 15.0 * 1.3);
}

TEST(ExportProgramTest, WithoutASeedEveryTestIsNew) {
  TempDir dir;
  ASSERT_EQ(Export({"-o", dir / "1.flac", "--answers", dir / "1.txt"}).status, 0);
  ASSERT_EQ(Export({"-o", dir / "2.flac", "--answers", dir / "2.txt"}).status, 0);
  EXPECT_EQ(test::ReadBytes(dir / "1.txt").size(), 60u);  // 10 groups and the line end
  EXPECT_NE(test::ReadBytes(dir / "1.txt"), test::ReadBytes(dir / "2.txt"));
}

// Every format opens in the standard tools at the trainer's format.
TEST(ExportProgramTest, FilesOpenInStandardTools) {
  TempDir dir;
  test::WriteBytes(dir / "text.txt", "cq de vrd\r\nparis 73\r\n");
  for (const char* name : {"a.wav", "a.flac", "a.ogg", "a.mp3"}) {
    ASSERT_EQ(Export({"-o", dir / name, "--file", dir / "text.txt"}).status, 0) << name;
    const Outcome info = RunCommand("sndfile-info " + Quoted(dir / name));
    EXPECT_EQ(info.status, 0) << name << info.output;
    EXPECT_NE(info.output.find("Sample Rate : 8000"), std::string::npos) << name << info.output;
    EXPECT_NE(info.output.find("Channels    : 1"), std::string::npos) << name << info.output;
    const Outcome soxi = RunCommand("soxi " + Quoted(dir / name));
    EXPECT_EQ(soxi.status, 0) << name << soxi.output;
    EXPECT_NE(soxi.output.find("Sample Rate    : 8000"), std::string::npos) << name << soxi.output;
    EXPECT_NE(soxi.output.find("Channels       : 1"), std::string::npos) << name << soxi.output;
  }
}

TEST(ExportProgramTest, ExitStatusAndMessages) {
  TempDir dir;
  const Outcome version = Export({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("vardoke2-export ", 0), 0u) << version.output;
  EXPECT_EQ(Export({"--help"}).status, 0);
  const Outcome bad = Export({"-o", dir / "a.wav", "--level", "11"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.output,
            "vardoke2-export: --level: '11' is not a whole number from 0 to 8 (see --help)\n");
  const Outcome missing = Export({"-o", dir / "a.wav", "--file", dir / "gone.txt"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output, "vardoke2-export: " + (dir / "gone.txt") + ": File not found\n");
  EXPECT_TRUE(dir.Names().empty());
}

// The option parser prints nothing of its own: a wrong option is our one line, in the real
// process's stderr.
TEST(ExportProgramTest, OptionErrorsAreOneLineOfOurOwn) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-o", "a.wav", "--bogus"}, "unknown option '--bogus'"},
      {{"-o", "a.wav", "-x"}, "unknown option '-x'"},
      {{"-o"}, "-o needs a value"},
      {{"-o", "a.wav", "--quiet=1"}, "--quiet takes no value"},
      {{"-o", "a.wav", "--wp", "20"}, "unknown option '--wp'"},
  };
  for (const auto& [args, error] : cases) {
    const Outcome run = Export(args);
    EXPECT_EQ(run.status, 2) << error;
    EXPECT_EQ(run.output, "vardoke2-export: " + error + " (see --help)\n");
  }
}

// The sound named "-", or a FIFO, a link to the standard output, goes into it as a stream: the
// very bytes of the WAV file, the same sound in FLAC; nothing is replaced.
TEST(ExportProgramTest, StreamsGoWhereTheyAreNamed) {
  TempDir dir;
  const std::string program = Quoted(VARDOKE_EXPORT_PROGRAM) + " --seed 5 --groups 20 -q ";
  ASSERT_EQ(Export({"--seed", "5", "--groups", "20", "-o", dir / "file.wav"}).status, 0);
  ASSERT_EQ(Export({"--seed", "5", "--groups", "20", "-o", dir / "file.flac"}).status, 0);
  ASSERT_EQ(::symlink("/proc/self/fd/1", (dir / "stdout").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  const std::string cases[] = {
      program + "--format wav -o - | cat > " + Quoted(dir / "piped.wav"),
      program + "--format wav -o - > " + Quoted(dir / "redirected.wav"),
      program + "--format wav -o " + Quoted(dir / "stdout") + " | cat > " +
          Quoted(dir / "linked.wav"),
      "cat " + Quoted(dir / "fifo") + " > " + Quoted(dir / "fifo.wav") + " & sleep 0.2; " +
          program + "--format wav -o " + Quoted(dir / "fifo") + "; wait",
  };
  for (const std::string& command : cases) {
    const Outcome run = RunCommand("(" + command + ")");
    EXPECT_EQ(run.status, 0) << command << run.output;
    EXPECT_EQ(run.output, "") << command;
  }
  const std::string file = test::ReadBytes(dir / "file.wav");
  for (const char* name : {"piped.wav", "redirected.wav", "linked.wav", "fifo.wav"}) {
    EXPECT_EQ(test::ReadBytes(dir / name), file) << name;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "stdout"));
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));

  const Outcome flac = RunCommand(program + "--format flac -o - | cat > " + Quoted(dir / "s.flac"));
  ASSERT_EQ(flac.status, 0) << flac.output;
  EXPECT_EQ(test::ReadSound(dir / "s.flac").samples, test::ReadSound(dir / "file.flac").samples);
  const Outcome mp3 = RunCommand("(" + program + "--format mp3 -o - | wc -c)");
  EXPECT_EQ(
      mp3.output,
      "vardoke2-export: standard output: MP3 cannot be written into a stream (standard "
      "output, a pipe, a device): write it to a file, or choose WAV, FLAC or Ogg Vorbis\n0\n");
  const Outcome full = RunCommand("(" + program + "--format wav -o - > /dev/full)");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.output, "vardoke2-export: standard output: No space left on device\n");
}

// Starts the program with `args`, its stdout and stderr on /dev/null (or stderr on `errFd`).
pid_t Start(const std::vector<std::string>& args, int errFd = -1) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(errFd >= 0 ? errFd : null, 2);
    std::vector<char*> argv{const_cast<char*>(VARDOKE_EXPORT_PROGRAM)};
    for (const std::string& arg : args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

bool HasTemporary(const TempDir& dir) {
  const std::vector<std::string> names = dir.Names();
  return std::any_of(names.begin(), names.end(),
                     [](const std::string& name) { return name.ends_with(".part"); });
}

// Interrupted, terminated or hung up on, an export removes its temporary files; one killed
// outright leaves them, and the next export into the folder removes them.
TEST(ExportProgramTest, SignalsLeaveNoTemporaryFile) {
  const std::vector<std::string> longTest = {"--groups", "100000",   "--wpm",
                                             "80",       "--format", "flac"};
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    TempDir dir;
    std::vector<std::string> args = longTest;
    args.insert(args.end(), {"-o", dir / "long.flac", "--answers", dir / "long.txt"});
    const pid_t pid = Start(args);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (dir.Names().size() < 2 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(dir.Names().size(), 2u) << "both temporaries, before the sound is done";
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    if (signal != SIGKILL) {
      EXPECT_EQ(dir.Names(), std::vector<std::string>{}) << signal;
      continue;
    }
    EXPECT_TRUE(HasTemporary(dir));
    ASSERT_EQ(Export({"-q", "-o", dir / "short.wav"}).status, 0);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"short.wav"});
  }
}

// On a terminal, an export that takes more than a second shows how far it has come, then takes
// that line away for its summary.
TEST(ExportProgramTest, ProgressOnATerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // FLAC's encoder takes a few seconds over this test.
  const pid_t pid =
      Start({"--groups", "5000", "--wpm", "20", "--format", "flac", "-o", "/dev/null"}, slave);
  ::close(slave);
  std::string shown;
  char block[4096];
  for (ssize_t n; (n = ::read(master, block, sizeof block)) > 0;) {
    shown.append(block, static_cast<std::size_t>(n));
  }
  ::close(master);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 0) << shown;
  EXPECT_EQ(shown.rfind("\rvardoke2-export: ", 0), 0u) << shown;
  EXPECT_NE(shown.find("% of "), std::string::npos) << shown;
  const std::size_t summary = shown.find("\r\33[Kvardoke2-export: /dev/null: ");
  ASSERT_NE(summary, std::string::npos) << shown;
  EXPECT_NE(shown.find(" of sound, ", summary), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\r', summary + 1), shown.size() - 2) << "one line, after the progress";
}

// A disk that fills up (a small tmpfs, mounted when the test may): each format fails with the
// system's reason, keeps the older file and leaves no temporary.
TEST(ExportProgramTest, FullDiskKeepsTheOlderFile) {
  TempDir dir;
  if (::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  for (const char* name : {"old.wav", "old.flac", "old.ogg", "old.mp3"}) {
    test::WriteBytes(dir / name, "older");
    const Outcome run = Export({"--groups", "2000", "-o", dir / name, "--answers", dir / "a.txt"});
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.output, "vardoke2-export: " + (dir / name) + ": No space left on device\n");
    EXPECT_EQ(test::ReadBytes(dir / name), "older");
    EXPECT_FALSE(HasTemporary(dir)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "a.txt"));
  ::umount(dir.Path().c_str());
}

}  // namespace
}  // namespace vardoke::exporting
