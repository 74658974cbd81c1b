// The audio export with spoken answers: the same samples the playback engine writes to the
// wave device for the same test and the same answers, each answer between its group's closing
// space and the next group, and the option of vardoke2-export that turns them on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ExportTestSupport.h"
#include "export/ExportCommandLine.h"
#include "export/TestExport.h"
#include "platform/VirtualWaveDevice.h"
#include "platform/WaveDevice.h"
#include "playback/FakePlaybackView.h"
#include "playback/PlaybackEngine.h"
#include "render/TestSound.h"
#include "speech/GroupSpeaker.h"
#include "speech/SpokenAnswers.h"
#include "text/TestTextGenerator.h"

namespace vardoke::exporting {
namespace {

using speech::SpellingLanguage;

constexpr std::int32_t kLevel = 5;
constexpr long double kHz = 700;

render::AnswerSource Voice(SpellingLanguage language, int pauseMs) {
  return speech::MakeSpokenAnswers(speech::GroupSpeaker::Get(), language, pauseMs,
                                   [] { return kLevel; });
}

// What the trainer plays for testText with these answers, to its end, on the virtual device.
std::vector<std::int16_t> EnginePlays(const std::string& testText,
                                      const render::MorseTiming& timing,
                                      const render::AnswerSource& answers) {
  render::ToneSynthesizer synth;
  EXPECT_TRUE(synth.AcquireSineTable());
  synth.SetToneFrequency(kHz);
  synth.SetVolumeLevel(kLevel);
  synth.BuildSineTable();
  platform::VirtualWaveDevice device;
  platform::SelectWaveDevice(&device);
  std::vector<std::int16_t> played;
  {
    playback::test_support::FakePlaybackView view(device);
    playback::PlaybackEngine engine(view, synth);
    view.Attach(engine);
    EXPECT_TRUE(engine.AcquireResources());
    engine.ClearFlags();
    engine.SetTiming(timing);
    engine.SetSpokenAnswers(answers);
    engine.Start(testText, 1);
    view.Pump();
    while (device.CompleteNext()) {
      view.Pump();
    }
    EXPECT_FALSE(engine.Playing());
    played = device.PlayedSamples();
    engine.ReleaseResources();
  }
  platform::SelectWaveDevice(nullptr);
  return played;
}

std::vector<std::int16_t> Exported(const std::string& testText, const SoundSettings& settings,
                                   const render::AnswerSource& answers) {
  std::vector<std::int16_t> out;
  EXPECT_TRUE(RenderTestSound(
      testText, settings,
      [&](const std::int16_t* samples, std::size_t count) {
        out.insert(out.end(), samples, samples + count);
        return true;
      },
      answers));
  return out;
}

struct Case {
  const char* name;
  std::string text;  // Windows-1251
  SpellingLanguage language;
  int pauseMs;
};

// Latin, digits and Russian letters, a tuning sequence, and a pause long enough that one answer
// takes more than one buffer.
const Case kCases[] = {
    {"latin in English", "PARIS 73TU  ", SpellingLanguage::English, 500},
    {"digits in Russian", "12345 67890  ", SpellingLanguage::Russian, 1000},
    {"russian letters", "\xC0\xC1\xC2 \xDD\xDE\xDF  ", SpellingLanguage::English, 0},
    {"tuning sequence, long pause", "VVV  VVV  \r\nAB1  ", SpellingLanguage::Russian, 9000},
};

TEST(SpokenAnswersExportTest, ExportIsWhatTheEnginePlaysWithTheSameAnswers) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const render::AnswerSource answers = Voice(c.language, c.pauseMs);
    const SoundSettings settings{{render::DotSamplesAtSpeed(18), 1}, kHz, kLevel};
    const std::vector<std::int16_t> exported = Exported(c.text, settings, answers);
    EXPECT_EQ(exported, EnginePlays(c.text, settings.timing, answers));
    EXPECT_EQ(TestSoundSamples(c.text, settings, answers),
              static_cast<std::int64_t>(exported.size()));

    // Laid out piece by piece: each character's buffer, and right behind each closing space
    // that group's answer, the voice (not silence) then the pause; the next group follows.
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < c.text.size(); ++i) {
      const auto character =
          test::PlayedSamples(c.text.substr(i, 1), 1, settings.timing, kHz, kLevel);
      ASSERT_LE(at + character.size(), exported.size());
      ASSERT_TRUE(std::equal(character.begin(), character.end(),
                             exported.begin() + static_cast<std::ptrdiff_t>(at)))
          << "character " << i;
      at += character.size();
      const std::string_view group = render::GroupClosedAt(c.text, i);
      if (group.empty()) {
        continue;
      }
      std::vector<std::int16_t> answer;
      answers(group, answer);
      const std::size_t pause = static_cast<std::size_t>(c.pauseMs) * 8;
      ASSERT_GT(answer.size(), pause) << "group " << group;
      EXPECT_TRUE(std::any_of(answer.begin(), answer.end() - static_cast<std::ptrdiff_t>(pause),
                              [](std::int16_t s) { return s != 0; }))
          << "group " << group << " is not said";
      ASSERT_LE(at + answer.size(), exported.size());
      EXPECT_TRUE(std::equal(answer.begin(), answer.end(),
                             exported.begin() + static_cast<std::ptrdiff_t>(at)))
          << "answer of " << group;
      at += answer.size();
    }
    EXPECT_EQ(at, exported.size());
  }
}

// The program's option: the file holds the test with its answers, as RenderTestSound makes it.
TEST(SpokenAnswersExportTest, ProgramOptionWritesTheAnswers) {
  const test::TempDir dir;
  const auto run = [&](const std::vector<std::string>& extra, const std::string& name) {
    std::vector<std::string> args = {"-o",       dir / name, "--type",    "latin",
                                     "--groups", "3",        "--seed",    "7",
                                     "--level",  "6",        "--answers", dir / (name + ".txt")};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    EXPECT_EQ(RunExportProgram(args, out, err), 0) << err.str();
    return test::ReadSound(dir / name).samples;
  };
  const auto plain = run({}, "plain.wav");
  const auto spoken = run({"--spoken-answers", "en", "--answer-pause", "300"}, "spoken.wav");
  // The answers file is as without spoken answers.
  EXPECT_EQ(test::ReadBytes(dir / "plain.wav.txt"), test::ReadBytes(dir / "spoken.wav.txt"));

  // The test the program drew for that seed.
  text::TestTextInputs inputs;
  inputs.testType = text::kLatinLetters;
  inputs.groupCountText = "3";
  text::RandomSource random;
  random.Seed(7);
  std::string testText;
  std::int32_t textPos = 0;
  text::TestTextLines lines;
  text::GenerateTestText(inputs, random, testText, textPos, lines);
  const SoundSettings settings{{render::DotSamplesAtSpeed(kDefaultWpm), 0}, kDefaultPitchHz, 6};
  const auto answers = speech::MakeSpokenAnswers(speech::GroupSpeaker::Get(),
                                                 SpellingLanguage::English, 300, [] { return 6; });
  EXPECT_EQ(plain, Exported(testText, settings, {}));
  EXPECT_EQ(spoken, Exported(testText, settings, answers));
  EXPECT_GT(spoken.size(), plain.size());
}

}  // namespace
}  // namespace vardoke::exporting
