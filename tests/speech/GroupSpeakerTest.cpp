#include "speech/GroupSpeaker.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/MorseTable.h"

namespace vardoke::speech {
namespace {

namespace fs = std::filesystem;

constexpr SpellingLanguage kRussian = SpellingLanguage::Russian;
constexpr SpellingLanguage kEnglish = SpellingLanguage::English;

const GroupSpeaker& Speaker() {
  return GroupSpeaker::Get();
}

std::vector<std::int16_t> Join(std::initializer_list<std::vector<std::int16_t>> parts) {
  std::vector<std::int16_t> joined;
  for (const auto& part : parts) {
    if (!joined.empty()) {
      joined.insert(joined.end(), kLetterGapSamples, 0);
    }
    joined.insert(joined.end(), part.begin(), part.end());
  }
  return joined;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

struct ToolRun {
  int status = -1;
  std::vector<std::int16_t> samples;
  std::string errors;
};

// say_group in a process of its own, where espeak-ng is loaded afresh.
ToolRun SayInNewProcess(const std::vector<std::string>& args) {
  char errorsPath[] = "/tmp/say_group_errors_XXXXXX";
  const int errorsFd = mkstemp(errorsPath);
  EXPECT_GE(errorsFd, 0);
  close(errorsFd);
  std::string command = SAY_GROUP_PATH;
  for (const std::string& arg : args) {
    command += " " + Quoted(arg);
  }
  command += " 2>" + Quoted(errorsPath);
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::int16_t buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, sizeof buffer[0], std::size(buffer), pipe)) > 0) {
    run.samples.insert(run.samples.end(), buffer, buffer + got);
  }
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (FILE* errors = std::fopen(errorsPath, "r")) {
    char line[1024];
    while (std::fgets(line, sizeof line, errors) != nullptr) {
      run.errors += line;
    }
    std::fclose(errors);
  }
  std::remove(errorsPath);
  return run;
}

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/speech_data_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

TEST(GroupSpeakerTest, GroupIsItsCharactersNamesWithAGapBetweenThem) {
  const GroupSpeaker& speaker = Speaker();
  // "ЖQ7" in Windows-1251.
  EXPECT_EQ(speaker.Say("\xC6Q7", kRussian),
            Join({speaker.Say("\xC6", kRussian), speaker.Say("Q", kRussian),
                  speaker.Say("7", kRussian)}));
  std::vector<std::int16_t> appended = {1, 2, 3};
  speaker.AppendSaid("Q7", kEnglish, appended);
  std::vector<std::int16_t> expected = {1, 2, 3};
  const auto said = speaker.Say("Q7", kEnglish);
  expected.insert(expected.end(), said.begin(), said.end());
  EXPECT_EQ(appended, expected);
}

TEST(GroupSpeakerTest, CharactersWithoutANameArePassedOver) {
  const GroupSpeaker& speaker = Speaker();
  // A space, a control character, "¦" and a small "ж" have no Morse code and no spoken name.
  EXPECT_EQ(speaker.Say(" \x01Q\xA6\xE6"
                        "7 ",
                        kRussian),
            speaker.Say("Q7", kRussian));
  EXPECT_TRUE(speaker.Say("", kRussian).empty());
  EXPECT_TRUE(speaker.Say("  \x01\xA6", kEnglish).empty());
}

TEST(GroupSpeakerTest, OnlyLatinLettersDigitsAndSignsChangeWithTheLanguage) {
  const GroupSpeaker& speaker = Speaker();
  for (const char* russianLetter : {"\xC0", "\xC6", "\xDA", "\xDF"}) {
    EXPECT_EQ(speaker.Say(russianLetter, kRussian), speaker.Say(russianLetter, kEnglish));
  }
  for (const char* other : {"Q", "A", "7", "0", "?", "/"}) {
    EXPECT_NE(speaker.Say(other, kRussian), speaker.Say(other, kEnglish)) << other;
  }
}

TEST(GroupSpeakerTest, EveryNamedCharacterIsSpokenAndTrimmedToItsSound) {
  const GroupSpeaker& speaker = Speaker();
  for (const SpellingLanguage language : {kRussian, kEnglish}) {
    for (unsigned code = 33; code <= 223; ++code) {
      const auto character = static_cast<unsigned char>(code);
      if (render::MorseCodeFor(character).empty()) {
        continue;
      }
      SCOPED_TRACE(testing::Message() << "code " << code);
      const auto clip = speaker.Say(std::string(1, static_cast<char>(character)), language);
      // Between 0.1 and 2.5 seconds of sound, at a level that is heard beside the Morse.
      ASSERT_GE(clip.size(), 800U);
      ASSERT_LE(clip.size(), 20000U);
      const auto loud = [](std::int16_t s) { return std::abs(s) >= 256; };
      const auto peak = std::abs(*std::max_element(
          clip.begin(), clip.end(), [](auto a, auto b) { return std::abs(a) < std::abs(b); }));
      EXPECT_GE(peak, 4000);
      const auto first =
          static_cast<std::size_t>(std::find_if(clip.begin(), clip.end(), loud) - clip.begin());
      const auto last =
          static_cast<std::size_t>(clip.rend() - std::find_if(clip.rbegin(), clip.rend(), loud));
      EXPECT_LE(first, kClipMarginSamples);
      EXPECT_GE(last, clip.size() - kClipMarginSamples);
    }
  }
}

TEST(GroupSpeakerTest, SameGroupGivesTheSameSamplesWhateverWasSaidBefore) {
  // espeak-ng on its own says a letter a few samples differently after another utterance;
  // the trainer and an export must not differ for that.
  const std::string group = "\xC6Q7?";
  const auto here = Speaker().Say(group, kRussian);
  Speaker().Say("WXYZ", kEnglish);
  EXPECT_EQ(Speaker().Say(group, kRussian), here);
  const ToolRun fresh = SayInNewProcess({group});
  const ToolRun afterOthers = SayInNewProcess({"\xC0\xC1", "Q", "12345", group});
  ASSERT_EQ(fresh.status, 0) << fresh.errors;
  ASSERT_EQ(afterOthers.status, 0) << afterOthers.errors;
  EXPECT_EQ(fresh.samples, here);
  EXPECT_EQ(afterOthers.samples, here);
  const ToolRun english = SayInNewProcess({"--english", "Q7"});
  ASSERT_EQ(english.status, 0) << english.errors;
  EXPECT_EQ(english.samples, Speaker().Say("Q7", kEnglish));
}

TEST(GroupSpeakerTest, MissingSpeechDataIsReportedWithWhatIsMissing) {
  const fs::path systemData = GroupSpeaker::DataFolder();
  ASSERT_TRUE(fs::exists(systemData / "phontab")) << systemData;

  TempFolder empty;
  TempFolder withoutRussian;
  for (const auto& entry : fs::directory_iterator(systemData)) {
    if (entry.path().filename() != "ru_dict") {
      fs::create_symlink(entry.path(), withoutRussian.Path() / entry.path().filename());
    }
  }
  struct Case {
    fs::path folder;
    fs::path missing;
  };
  const Case cases[] = {
      {empty.Path(), empty.Path() / "phontab"},
      {withoutRussian.Path(), withoutRussian.Path() / "ru_dict"},
      {empty.Path() / "nowhere", empty.Path() / "nowhere" / "phontab"},
  };
  for (const Case& c : cases) {
    const ToolRun run = SayInNewProcess({"--data-dir", c.folder.string(), "Q"});
    EXPECT_EQ(run.status, 1) << c.folder;
    EXPECT_TRUE(run.samples.empty());
    EXPECT_NE(run.errors.find("Speech data not found: cannot read " + c.missing.string()),
              std::string::npos)
        << run.errors;
    // espeak-ng's own complaints stay out of sight; the message says it all.
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  }
}

}  // namespace
}  // namespace vardoke::speech
