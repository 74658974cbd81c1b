// The real vardoke2-export program, run as a user runs it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "ExportTestSupport.h"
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
      {{"--order", "эюя", "--lesson", "2"}, "ЭЮЯ"},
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

}  // namespace
}  // namespace vardoke::exporting
