#include "export/AudioFileWriter.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <vector>

#include "ExportTestSupport.h"
#include "export/OutputFile.h"

namespace vardoke::exporting {
namespace {

using test::ReadSound;
using test::TempDir;

std::vector<std::int16_t> Ramp(std::size_t n) {
  std::vector<std::int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i) {
    s[i] = static_cast<std::int16_t>((i * 7919) % 65536 - 32768);
  }
  return s;
}

void WriteFile(const std::string& path, AudioFileFormat format,
               const std::vector<std::int16_t>& samples) {
  AudioFileWriter writer(path, format, static_cast<std::int64_t>(samples.size()));
  // In two parts, as an export writes chunk by chunk.
  const std::size_t half = samples.size() / 2;
  writer.Write(samples.data(), half);
  writer.Write(samples.data() + half, samples.size() - half);
  writer.Commit();
}

TEST(AudioFileWriterTest, EveryFormatOpensAtTheTrainersRate) {
  struct Case {
    AudioFileFormat format;
    int majorFormat;
    bool lossless;
  };
  const Case cases[] = {
      {AudioFileFormat::kWav, SF_FORMAT_WAV, true},
      {AudioFileFormat::kFlac, SF_FORMAT_FLAC, true},
      {AudioFileFormat::kOgg, SF_FORMAT_OGG, false},
      {AudioFileFormat::kMp3, SF_FORMAT_MPEG, false},
  };
  TempDir dir;
  const std::vector<std::int16_t> samples = Ramp(20000);
  for (const Case& c : cases) {
    const std::string name = "out" + std::string(AudioFileFormatExtension(c.format));
    ASSERT_TRUE(AudioFileWriter::CanWrite(c.format)) << name;
    WriteFile(dir / name, c.format, samples);
    const test::Sound sound = ReadSound(dir / name);
    ASSERT_TRUE(sound.opened) << name;
    EXPECT_EQ(sound.sampleRate, 8000) << name;
    EXPECT_EQ(sound.channels, 1) << name;
    EXPECT_EQ(sound.majorFormat, c.majorFormat) << name;
    if (c.lossless) {
      EXPECT_EQ(sound.samples, samples) << name;
    } else {
      // A lossy encoder may pad the end; it must not lose any of the sound.
      EXPECT_GE(sound.samples.size(), samples.size()) << name;
      EXPECT_LE(sound.samples.size(), samples.size() + 4096) << name;
    }
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"out.flac", "out.mp3", "out.ogg", "out.wav"}));
}

TEST(AudioFileWriterTest, NothingAppearsUntilCommitAndAnOlderFileIsKept) {
  TempDir dir;
  const std::string path = dir / "lesson.wav";
  test::WriteBytes(path, "older");
  {
    AudioFileWriter writer(path, AudioFileFormat::kWav, 100);
    const std::vector<std::int16_t> samples = Ramp(100);
    writer.Write(samples.data(), samples.size());
    EXPECT_EQ(test::ReadBytes(path), "older");
    EXPECT_EQ(dir.Names().size(), 2u);  // the file and its temporary beside it
  }
  EXPECT_EQ(test::ReadBytes(path), "older");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"lesson.wav"});
  WriteFile(path, AudioFileFormat::kWav, Ramp(100));
  EXPECT_EQ(ReadSound(path).samples, Ramp(100));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"lesson.wav"});
}

TEST(AudioFileWriterTest, NewFileHasTheUsualPermissions) {
  TempDir dir;
  const mode_t saved = ::umask(022);
  WriteFile(dir / "a.wav", AudioFileFormat::kWav, Ramp(10));
  ::umask(saved);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "a.wav").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(AudioFileWriterTest, FailuresNameThePathAndLeaveNothing) {
  TempDir dir;
  ::mkdir((dir / "folder.wav").c_str(), 0755);
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {dir / "missing/lesson.wav", "No such file or directory"},
      {dir / "folder.wav", "Is a directory"},
      {dir.Path() + "/", "Is a directory"},
  };
  for (const Case& c : cases) {
    std::string message;
    try {
      WriteFile(c.path, AudioFileFormat::kWav, Ramp(10));
    } catch (const ExportError& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.path + ": " + c.reason);
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"folder.wav"});
}

// A disk that fills up while the file is written: the write fails, and neither the file nor its
// temporary is left.
TEST(AudioFileWriterTest, FullDiskLeavesNothing) {
  TempDir dir;
  const std::string path = dir / "long.wav";
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  try {
    WriteFile(path, AudioFileFormat::kWav, Ramp(200000));
  } catch (const ExportError& e) {
    message = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(message, path + ": File too large");
  EXPECT_TRUE(dir.Names().empty());
}

TEST(AudioFileWriterTest, WavBeyondFourGibibytesIsRf64) {
  const std::int64_t riffLimit = 0xFFFFFFFFll;
  EXPECT_FALSE(AudioFileWriter::NeedsRf64(AudioFileFormat::kWav, 3600ll * 8000 * 24));
  EXPECT_TRUE(AudioFileWriter::NeedsRf64(AudioFileFormat::kWav, riffLimit / 2));
  EXPECT_FALSE(AudioFileWriter::NeedsRf64(AudioFileFormat::kFlac, riffLimit));
}

}  // namespace
}  // namespace vardoke::exporting
