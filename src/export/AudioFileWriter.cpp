#include "export/AudioFileWriter.h"

#include <sndfile.h>

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <utility>

#include "export/OutputFile.h"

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

// libsndfile's I/O on the output's descriptor. A file is gone back into as libsndfile likes; a
// stream can only go on at its end: a seek elsewhere fails, and what libsndfile writes until it
// comes back to the end (an encoder filling in a header) is dropped, since it can no longer
// reach the place it was meant for.
struct AudioFileWriter::Data {
  explicit Data(const std::string& path) : file(path) {}
  OutputFile file;
  SNDFILE* sound = nullptr;
  int writeError = 0;                // the first failed write's errno
  bool detached = false;             // a stream whose writer has gone back: writes are dropped
  std::int64_t wavSamplesLeft = -1;  // a WAV stream written by hand: the samples still to come

  // The reason for the last failure: the system's, when a write or libsndfile left one.
  std::string Failure(int err) const {
    if (writeError != 0) {
      return DescribeError(file.Path(), writeError);
    }
    if (err != 0) {
      return DescribeError(file.Path(), err);
    }
    return file.Path() + ": " + sf_strerror(sound);
  }

  static Data& Of(void* user) { return *static_cast<Data*>(user); }
  static sf_count_t Length(void* user) {
    Data& d = Of(user);
    if (d.file.IsStream()) {
      return d.file.Size();
    }
    struct stat st {};
    return ::fstat(d.file.Descriptor(), &st) == 0 ? st.st_size : -1;
  }
  static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    Data& d = Of(user);
    if (!d.file.IsStream()) {
      return ::lseek(d.file.Descriptor(), offset, whence);
    }
    const sf_count_t end = d.file.Size();
    const sf_count_t to = whence == SEEK_SET ? offset : end + offset;  // SEEK_CUR, SEEK_END
    d.detached = to != end;
    if (d.detached) {
      errno = ESPIPE;
      return -1;
    }
    return end;
  }
  static sf_count_t Read(void* buffer, sf_count_t count, void* user) {
    Data& d = Of(user);
    if (d.file.IsStream()) {
      return 0;
    }
    const ssize_t n = ::read(d.file.Descriptor(), buffer, static_cast<std::size_t>(count));
    return n < 0 ? 0 : n;
  }
  static sf_count_t Write(const void* buffer, sf_count_t count, void* user) {
    Data& d = Of(user);
    if (d.detached) {
      return count;
    }
    if (d.writeError != 0) {
      return 0;
    }
    d.writeError = d.file.TryWriteAll(buffer, static_cast<std::size_t>(count));
    return d.writeError == 0 ? count : 0;
  }
  static sf_count_t Tell(void* user) {
    Data& d = Of(user);
    return d.file.IsStream() ? d.file.Size() : ::lseek(d.file.Descriptor(), 0, SEEK_CUR);
  }
};

namespace {

void Put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}
void Put64(std::string& out, std::uint64_t v) {
  Put32(out, static_cast<std::uint32_t>(v & 0xFFFFFFFF));
  Put32(out, static_cast<std::uint32_t>(v >> 32));
}

}  // namespace

// The header libsndfile writes for the same file: the plain 44 bytes of a 16-bit PCM WAV file;
// for RF64, its 64-bit sizes (ds64) and an extensible format chunk.
std::string AudioFileWriter::WavHeader(std::int64_t samples) {
  const auto dataBytes = static_cast<std::uint64_t>(samples) * 2;
  std::string h;
  if (!NeedsRf64(AudioFileFormat::kWav, samples)) {
    h += "RIFF";
    Put32(h, static_cast<std::uint32_t>(36 + dataBytes));
    h += "WAVEfmt ";
    Put32(h, 16);
    Put16(h, 1);  // PCM
  } else {
    constexpr std::uint32_t kRf64HeaderBytes = 104;
    h += "RF64";
    Put32(h, 0xFFFFFFFF);
    h += "WAVEds64";
    Put32(h, 28);
    Put64(h, kRf64HeaderBytes - 8 + dataBytes);
    Put64(h, dataBytes);
    Put64(h, static_cast<std::uint64_t>(samples));
    Put32(h, 0);  // no table
    h += "fmt ";
    Put32(h, 40);
    Put16(h, 0xFFFE);  // extensible
  }
  Put16(h, 1);                // channels
  Put32(h, kSampleRate);      // [samples/s]
  Put32(h, kSampleRate * 2);  // [bytes/s]
  Put16(h, 2);                // bytes per sample
  Put16(h, 16);               // bits per sample
  if (NeedsRf64(AudioFileFormat::kWav, samples)) {
    Put16(h, 22);  // the extension's size
    Put16(h, 16);  // valid bits
    Put32(h, 4);   // the front centre speaker
    h += std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 16);
    h += "data";
    Put32(h, 0xFFFFFFFF);
  } else {
    h += "data";
    Put32(h, static_cast<std::uint32_t>(dataBytes));
  }
  return h;
}

bool AudioFileWriter::CanWrite(AudioFileFormat format) {
  SF_INFO info = InfoFor(format, false);
  return sf_format_check(&info) != 0;
}

bool AudioFileWriter::CanStream(AudioFileFormat format) {
  return format != AudioFileFormat::kMp3;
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
  if (d_->file.IsStream()) {
    if (!CanStream(format)) {
      throw ExportError(d_->file.Path() + ": " + std::string(AudioFileFormatTitle(format)) +
                        " cannot be written into a stream (standard output, a pipe, a device): "
                        "write it to a file, or choose WAV, FLAC or Ogg Vorbis");
    }
    if (format == AudioFileFormat::kWav) {
      d_->wavSamplesLeft = expectedSamples;
      const std::string header = WavHeader(expectedSamples);
      d_->file.WriteAll(header.data(), header.size());
      return;
    }
  }
  SF_VIRTUAL_IO io{&Data::Length, &Data::Seek, &Data::Read, &Data::Write, &Data::Tell};
  errno = 0;
  d_->sound = sf_open_virtual(&io, SFM_WRITE, &info, d_.get());
  if (d_->sound == nullptr) {
    throw ExportError(d_->Failure(errno));
  }
}

AudioFileWriter::~AudioFileWriter() {
  if (d_->sound != nullptr) {
    sf_close(d_->sound);
  }
}

std::int64_t AudioFileWriter::Size() const {
  return d_->file.Size();
}

void AudioFileWriter::Write(const std::int16_t* samples, std::size_t count) {
  if (d_->wavSamplesLeft >= 0) {
    if (static_cast<std::int64_t>(count) > d_->wavSamplesLeft) {
      throw ExportError(d_->file.Path() + ": more samples than the header announced");
    }
    if constexpr (std::endian::native == std::endian::little) {
      d_->file.WriteAll(samples, count * sizeof *samples);
    } else {
      std::string bytes;
      bytes.reserve(count * 2);
      for (std::size_t i = 0; i < count; ++i) {
        Put16(bytes, static_cast<std::uint16_t>(samples[i]));
      }
      d_->file.WriteAll(bytes.data(), bytes.size());
    }
    d_->wavSamplesLeft -= static_cast<std::int64_t>(count);
    return;
  }
  while (count > 0) {
    errno = 0;
    const sf_count_t n = sf_write_short(d_->sound, samples, static_cast<sf_count_t>(count));
    if (n <= 0 || d_->writeError != 0 || sf_error(d_->sound) != SF_ERR_NO_ERROR) {
      throw ExportError(d_->Failure(errno));
    }
    samples += n;
    count -= static_cast<std::size_t>(n);
  }
}

void AudioFileWriter::Commit() {
  if (d_->wavSamplesLeft > 0) {
    throw ExportError(d_->file.Path() + ": fewer samples than the header announced");
  }
  if (SNDFILE* sound = std::exchange(d_->sound, nullptr)) {
    errno = 0;
    const int result = sf_close(sound);
    if (d_->writeError != 0) {
      throw ExportError(d_->Failure(0));
    }
    if (result != 0) {
      throw ExportError(d_->file.Path() + ": " + sf_error_number(result));
    }
  }
  d_->file.Commit();
}

}  // namespace vardoke::exporting
