#include "export/AudioFileWriter.h"

#include <sndfile.h>

#include <cerrno>
#include <limits>

#include "export/ReplacingFile.h"

namespace vardoke::exporting {

namespace {

constexpr int kSampleRate = 8000;  // [samples/s]
// The largest data chunk a RIFF header can describe, less the header in front of it.
constexpr std::int64_t kRiffDataLimit = std::numeric_limits<std::uint32_t>::max() - 64;

int SndfileFormat(AudioFileFormat format, bool rf64) {
  switch (format) {
    case AudioFileFormat::kWav:
      return (rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    case AudioFileFormat::kFlac:
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioFileFormat::kOgg:
      return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case AudioFileFormat::kMp3:
      return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  }
  return 0;
}

SF_INFO InfoFor(AudioFileFormat format, bool rf64) {
  SF_INFO info{};
  info.samplerate = kSampleRate;
  info.channels = 1;
  info.format = SndfileFormat(format, rf64);
  return info;
}

}  // namespace

struct AudioFileWriter::Data {
  explicit Data(const std::string& path) : file(path) {}
  ReplacingFile file;
  SNDFILE* sound = nullptr;

  // The reason for the last libsndfile failure: the system's, when it left one.
  std::string Failure(int err) const {
    if (err != 0) {
      return ReplacingFile::Describe(file.Path(), err);
    }
    return file.Path() + ": " + sf_strerror(sound);
  }
};

bool AudioFileWriter::CanWrite(AudioFileFormat format) {
  SF_INFO info = InfoFor(format, false);
  return sf_format_check(&info) != 0;
}

bool AudioFileWriter::NeedsRf64(AudioFileFormat format, std::int64_t samples) {
  return format == AudioFileFormat::kWav && samples > kRiffDataLimit / 2;
}

AudioFileWriter::AudioFileWriter(const std::string& path, AudioFileFormat format,
                                 std::int64_t expectedSamples)
    : d_(std::make_unique<Data>(path)) {
  SF_INFO info = InfoFor(format, NeedsRf64(format, expectedSamples));
  if (sf_format_check(&info) == 0) {
    throw ExportError(path + ": this libsndfile cannot write " +
                      std::string(AudioFileFormatTitle(format)) + " files");
  }
  errno = 0;
  d_->sound = sf_open_fd(d_->file.Descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (d_->sound == nullptr) {
    throw ExportError(d_->Failure(errno));
  }
}

AudioFileWriter::~AudioFileWriter() {
  if (d_->sound != nullptr) {
    sf_close(d_->sound);
  }
}

void AudioFileWriter::Write(const std::int16_t* samples, std::size_t count) {
  while (count > 0) {
    errno = 0;
    const sf_count_t n = sf_write_short(d_->sound, samples, static_cast<sf_count_t>(count));
    if (n <= 0) {
      throw ExportError(d_->Failure(errno));
    }
    samples += n;
    count -= static_cast<std::size_t>(n);
  }
}

void AudioFileWriter::Commit() {
  errno = 0;
  SNDFILE* sound = d_->sound;
  d_->sound = nullptr;
  if (const int result = sf_close(sound); result != 0) {
    throw ExportError(d_->file.Path() + ": " + sf_error_number(result));
  }
  d_->file.Commit();
}

}  // namespace vardoke::exporting
