#include "export/AudioFileWriter.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <thread>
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

// A disk that fills up while the file is written, in every format: the write fails with the
// system's reason, the older file is kept and no temporary is left. (The MP3 encoder does not
// pass its own write errors on.)
TEST(AudioFileWriterTest, FullDiskKeepsTheOlderFileInEveryFormat) {
  TempDir dir;
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  for (const AudioFileFormat format : kAudioFileFormats) {
    const std::string path = dir / ("long" + std::string(AudioFileFormatExtension(format)));
    test::WriteBytes(path, "older");
    struct rlimit small = saved;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
      WriteFile(path, format, Ramp(400000));
    } catch (const ExportError& e) {
      message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(message, path + ": File too large");
    EXPECT_EQ(test::ReadBytes(path), "older");
  }
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"long.flac", "long.mp3", "long.ogg", "long.wav"}));
}

// Into a pipe, WAV is byte for byte the file, FLAC and Ogg Vorbis hold the same sound, and MP3
// is refused before anything is written.
TEST(AudioFileWriterTest, StreamsHoldWhatTheFileHolds) {
  TempDir dir;
  const std::vector<std::int16_t> samples = Ramp(30000);
  for (const AudioFileFormat format : kAudioFileFormats) {
    const std::string name = "a" + std::string(AudioFileFormatExtension(format));
    WriteFile(dir / name, format, samples);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string streamed;
    std::thread reader([&] {
      char block[4096];
      for (ssize_t n; (n = ::read(ends[0], block, sizeof block)) > 0;) {
        streamed.append(block, static_cast<std::size_t>(n));
      }
    });
    const std::string pipePath = "/proc/self/fd/" + std::to_string(ends[1]);
    std::string message;
    try {
      WriteFile(pipePath, format, samples);
    } catch (const ExportError& e) {
      message = e.what();
    }
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    if (format == AudioFileFormat::kMp3) {
      EXPECT_EQ(message, pipePath +
                             ": MP3 cannot be written into a stream (standard output, a pipe, a "
                             "device): write it to a file, or choose WAV, FLAC or Ogg Vorbis");
      EXPECT_EQ(streamed, "");
      continue;
    }
    EXPECT_EQ(message, "") << name;
    if (format == AudioFileFormat::kWav) {
      EXPECT_EQ(streamed, test::ReadBytes(dir / name));
    }
    test::WriteBytes(dir / ("streamed-" + name), streamed);
    const test::Sound sound = ReadSound(dir / ("streamed-" + name));
    ASSERT_TRUE(sound.opened) << name;
    EXPECT_EQ(sound.samples, ReadSound(dir / name).samples) << name;
  }
}

TEST(AudioFileWriterTest, WavBeyondFourGibibytesIsRf64) {
  const std::int64_t riffLimit = 0xFFFFFFFFll;
  EXPECT_FALSE(AudioFileWriter::NeedsRf64(AudioFileFormat::kWav, 3600ll * 8000 * 24));
  EXPECT_TRUE(AudioFileWriter::NeedsRf64(AudioFileFormat::kWav, riffLimit / 2));
  EXPECT_FALSE(AudioFileWriter::NeedsRf64(AudioFileFormat::kFlac, riffLimit));

  // A stream's RF64 header is libsndfile's for an RF64 file, with the 64-bit sizes of its own.
  TempDir dir;
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open((dir / "rf64.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  const std::vector<std::int16_t> ten = Ramp(10);
  sf_write_short(file, ten.data(), 10);
  sf_close(file);
  const std::string theirs = test::ReadBytes(dir / "rf64.wav").substr(0, 104);
  const std::int64_t samples = riffLimit;
  std::string ours = AudioFileWriter::WavHeader(samples);
  ASSERT_EQ(ours.size(), theirs.size());
  auto at64 = [&ours](std::size_t offset) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      v |= std::uint64_t{static_cast<unsigned char>(ours[offset + i])} << (8 * i);
    }
    return v;
  };
  EXPECT_EQ(at64(20), 104 - 8 + 2 * static_cast<std::uint64_t>(samples));  // RIFF size
  EXPECT_EQ(at64(28), 2 * static_cast<std::uint64_t>(samples));            // data size
  EXPECT_EQ(at64(36), static_cast<std::uint64_t>(samples));                // sample count
  EXPECT_EQ(ours.substr(0, 20), theirs.substr(0, 20));
  EXPECT_EQ(ours.substr(44), theirs.substr(44));
}

}  // namespace
}  // namespace vardoke::exporting
