#pragma once
// Writes the trainer's samples (8000 per second, signed 16-bit, mono) to an audio file through
// libsndfile, into an OutputFile: a file appears under its name only once Commit has succeeded,
// and an error or a destruction without Commit leaves nothing behind.
//
// libsndfile writes through our own calls (its virtual I/O), so that every failing write is
// seen with the system's reason, whichever encoder made it: some encoders do not pass their
// write errors on. Into a stream (standard output, a FIFO, a device), where there is no going
// back:
//  - WAV gets its header first, with the sizes it will have (the number of samples is known
//    before the first one is written), then the samples: the very bytes of the WAV file.
//  - FLAC and Ogg Vorbis are written in order; FLAC's header then gives no length, as in any
//    FLAC stream, since the encoder cannot go back to fill it in.
//  - MP3 is refused: its encoder goes back to the start to finish the file.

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
  // be created, libsndfile refuses the format or the format cannot go into that stream.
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
  // Whether `format` can be written into a stream.
  static bool CanStream(AudioFileFormat format);
  // The header of a WAV (or RF64) file of that many samples at the trainer's format.
  static std::string WavHeader(std::int64_t samples);
  // The bytes that went out so far (all of them once committed).
  std::int64_t Size() const;
  // True when `format` would be written as RF64 for that many samples.
  static bool NeedsRf64(AudioFileFormat format, std::int64_t samples);

 private:
  struct Data;
  std::unique_ptr<Data> d_;
};

}  // namespace vardoke::exporting
