#include "export/AudioFileFormat.h"

#include <gtest/gtest.h>

namespace vardoke::exporting {
namespace {

TEST(AudioFileFormatTest, FormatFromTheNameOfTheFile) {
  struct Case {
    const char* path;
    std::optional<AudioFileFormat> format;
  };
  const Case cases[] = {
      {"lesson.wav", AudioFileFormat::kWav},
      {"/home/me/Lesson 1.FLAC", AudioFileFormat::kFlac},
      {"a.b.ogg", AudioFileFormat::kOgg},
      {"a.oga", AudioFileFormat::kOgg},
      {"x.Mp3", AudioFileFormat::kMp3},
      {"lesson", std::nullopt},
      {"lesson.txt", std::nullopt},
      {"lesson.wav.part", std::nullopt},
      {".wav", std::nullopt},            // a hidden file without an extension
      {"dir.mp3/lesson", std::nullopt},  // the folder's extension does not count
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AudioFileFormatFromPath(c.path), c.format) << c.path;
  }
}

TEST(AudioFileFormatTest, NamesAndExtensionsGoBothWays) {
  for (const AudioFileFormat format : kAudioFileFormats) {
    EXPECT_EQ(AudioFileFormatFromName(AudioFileFormatName(format)), format);
    EXPECT_EQ(AudioFileFormatFromPath("x" + std::string(AudioFileFormatExtension(format))), format);
    EXPECT_FALSE(AudioFileFormatTitle(format).empty());
  }
  EXPECT_EQ(AudioFileFormatFromName("FLAC"), AudioFileFormat::kFlac);
  EXPECT_EQ(AudioFileFormatFromName("wave"), std::nullopt);
  EXPECT_EQ(AudioFileFormatFromName(""), std::nullopt);
}

}  // namespace
}  // namespace vardoke::exporting
