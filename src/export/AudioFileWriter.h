#pragma once
// Writes the trainer's samples (8000 per second, signed 16-bit, mono) to an audio file through
// libsndfile, into a ReplacingFile: the file appears under its name only once Commit has
// succeeded, and an error or a destruction without Commit leaves nothing behind.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "export/AudioFileFormat.h"

namespace vardoke::exporting {

class AudioFileWriter {
 public:
  // expectedSamples: how many samples will be written. A WAV file whose data would not fit the
  // 4 GiB of a RIFF header is written as RF64 instead. Throws ExportError when the file cannot
  // be created or libsndfile refuses the format.
  AudioFileWriter(const std::string& path, AudioFileFormat format, std::int64_t expectedSamples);
  ~AudioFileWriter();
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  // Appends samples; throws ExportError when they cannot all be written (a full disk).
  void Write(const std::int16_t* samples, std::size_t count);
  // Finishes the file (header, encoder flush) and gives it its name; throws ExportError.
  void Commit();

  // Whether the libsndfile in use can write `format` at 8000 Hz, 16-bit mono.
  static bool CanWrite(AudioFileFormat format);
  // True when `format` would be written as RF64 for that many samples.
  static bool NeedsRf64(AudioFileFormat format, std::int64_t samples);

 private:
  struct Data;
  std::unique_ptr<Data> d_;
};

}  // namespace vardoke::exporting
