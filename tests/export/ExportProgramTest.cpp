// The real vardoke2-export program, run as a user runs it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "ExportTestSupport.h"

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
