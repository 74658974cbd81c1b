#include "export/TestExport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ExportTestSupport.h"
#include "channel/BandPresets.h"
#include "export/Answers.h"
#include "export/OutputFile.h"

namespace vardoke::exporting {
namespace {

using test::PlayedSamples;
using test::ReadSound;
using test::TempDir;

struct SettingsCase {
  const char* name;
  SoundSettings settings;
};

const SettingsCase kSettings[] = {
    {"first-run settings", {{800, 0}, 800, 8}},
    {"40 wpm, spacing 1, 700 Hz, level 7", {{240, 1}, 700, 7}},
    {"5 wpm, spacing 7, 1600 Hz, level 1", {{1920, 7}, 1600, 1}},
    {"level 0", {{120, 0}, 400, 0}},
};

// The tuning preamble's line break, a sign without a code, Cyrillic, a word gap and the
// closing spaces: every kind of buffer a test has.
const std::string kText = "VVV  VVV  \r\n09 AZ \xC0\xDF\xA6 PARIS  ";

TEST(TestExportTest, FileHoldsTheBuffersThePlaybackEngineWrites) {
  TempDir dir;
  for (const SettingsCase& c : kSettings) {
    const auto expected = PlayedSamples(kText, kText.size() - 1, c.settings.timing,
                                        c.settings.toneFrequency, c.settings.volumeLevel);
    EXPECT_EQ(TestSoundSamples(kText, c.settings), static_cast<std::int64_t>(expected.size()))
        << c.name;
    for (const AudioFileFormat format : {AudioFileFormat::kWav, AudioFileFormat::kFlac}) {
      const std::string path = dir / ("test" + std::string(AudioFileFormatExtension(format)));
      ASSERT_TRUE(ExportTestSound(kText, c.settings, path, format)) << c.name;
      EXPECT_EQ(ReadSound(path).samples, expected) << c.name << " " << path;
    }
  }
}

TEST(TestExportTest, ChunksAreWholeBuffersInOrder) {
  // A long test at the slowest speed spans several chunks.
  std::string text;
  for (int g = 0; g < 120; ++g) {
    text += "00000 ";
  }
  text += ' ';
  const SoundSettings settings{{1920, 7}, 600, 5};
  std::vector<std::int16_t> got;
  std::size_t chunks = 0;
  ASSERT_TRUE(RenderTestSound(text, settings, [&](const std::int16_t* s, std::size_t n) {
    EXPECT_LE(n, kChunkSamples);
    got.insert(got.end(), s, s + n);
    ++chunks;
    return true;
  }));
  EXPECT_GT(chunks, 2u);
  EXPECT_EQ(got, PlayedSamples(text, text.size() - 1, settings.timing, 600, 5));
}

TEST(TestExportTest, ProgressCountsUpToTheTotal) {
  TempDir dir;
  std::string text(4000, 'E');
  text += "  ";
  const SoundSettings settings{{1920, 0}, 800, 8};
  std::vector<std::int64_t> seen;
  std::int64_t total = -1;
  ASSERT_TRUE(ExportTestSound(text, settings, dir / "e.wav", AudioFileFormat::kWav,
                              [&](std::int64_t written, std::int64_t all) {
                                seen.push_back(written);
                                total = all;
                                return true;
                              }));
  EXPECT_EQ(total, TestSoundSamples(text, settings));
  ASSERT_GT(seen.size(), 2u);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), total);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(TestExportTest, CancelLeavesNothingAndKeepsAnOlderFile) {
  TempDir dir;
  const std::string path = dir / "lesson.wav";
  std::string text(4000, 'T');
  text += "  ";
  const SoundSettings settings{{1920, 0}, 800, 8};
  for (const int cancelAt : {0, 1, 3}) {
    int calls = 0;
    EXPECT_FALSE(ExportTestSound(text, settings, path, AudioFileFormat::kWav,
                                 [&](std::int64_t, std::int64_t) { return calls++ < cancelAt; }));
    EXPECT_TRUE(dir.Names().empty()) << cancelAt;
  }
  test::WriteBytes(path, "older");
  EXPECT_FALSE(ExportTestSound(text, settings, path, AudioFileFormat::kWav,
                               [](std::int64_t, std::int64_t) { return false; }));
  EXPECT_EQ(test::ReadBytes(path), "older");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"lesson.wav"});
}

// A test heard through the band ends its answers file with the band and seed, and those alone
// make the same sound again; a clean test's answers have no such line.
TEST(TestExportTest, TheAnswersOfABandTestMakeItsSoundAgain) {
  TempDir dir;
  const text::TestTextLines lines{12, {17}};
  const std::string testText = "VVV  VVV  \r\nABCDE   ";
  SoundSettings settings({240, 1}, 700, 6);
  ASSERT_TRUE(ExportTestFiles(testText, lines, settings, dir / "clean.wav", AudioFileFormat::kWav,
                              dir / "clean.txt", {}));
  EXPECT_EQ(test::ReadBytes(dir / "clean.txt"), "ABCDE\n");

  for (const char* preset : {"weak", "pile-up"}) {
    settings.band = channel::BandPresetNamed(preset);
    settings.bandSeed = 0xFEDCBA9876543210ULL;
    ASSERT_TRUE(ExportTestFiles(testText, lines, settings, dir / "band.wav", AudioFileFormat::kWav,
                                dir / "band.txt", {}));
    const std::string answers = test::ReadBytes(dir / "band.txt");
    ASSERT_TRUE(answers.starts_with("ABCDE\n# band seed=18364758544493064720 snr=")) << answers;
    const auto band = ParseBandAnswersLine(answers.substr(answers.find('#')));
    ASSERT_TRUE(band.has_value()) << answers;
    EXPECT_EQ(band->second, settings.bandSeed);
    SoundSettings again({240, 1}, 700, 6);
    again.band = band->first;
    again.bandSeed = band->second;
    ASSERT_TRUE(ExportTestSound(testText, again, dir / "again.wav", AudioFileFormat::kWav));
    EXPECT_EQ(test::ReadBytes(dir / "again.wav"), test::ReadBytes(dir / "band.wav")) << preset;
  }
}

TEST(TestExportTest, ShortestTestIsOneWordGap) {
  TempDir dir;
  const SoundSettings settings;
  ASSERT_TRUE(ExportTestSound("  ", settings, dir / "gap.wav", AudioFileFormat::kWav));
  EXPECT_EQ(ReadSound(dir / "gap.wav").samples, std::vector<std::int16_t>(5 * 800, 0));
}

}  // namespace
}  // namespace vardoke::exporting
