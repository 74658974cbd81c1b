#pragma once
// The audio file formats an exported test can be written in, all through libsndfile at the
// trainer's own format (8000 samples per second, 16-bit, mono): WAV and FLAC hold the samples
// exactly; Ogg Vorbis and MP3 are lossy.

#include <array>
#include <optional>
#include <string_view>

namespace vardoke::exporting {

enum class AudioFileFormat { kWav, kFlac, kOgg, kMp3 };

inline constexpr std::array<AudioFileFormat, 4> kAudioFileFormats = {
    AudioFileFormat::kWav, AudioFileFormat::kFlac, AudioFileFormat::kOgg, AudioFileFormat::kMp3};

// "wav", "flac", "ogg", "mp3".
std::string_view AudioFileFormatName(AudioFileFormat format);
// The usual file name extension, with its dot: ".wav", ".flac", ".ogg", ".mp3".
std::string_view AudioFileFormatExtension(AudioFileFormat format);
// What a player calls it: "WAV", "FLAC", "Ogg Vorbis", "MP3".
std::string_view AudioFileFormatTitle(AudioFileFormat format);

// The format named `name` (as AudioFileFormatName, any letter case).
std::optional<AudioFileFormat> AudioFileFormatFromName(std::string_view name);
// The format that the extension of `path` stands for (".wav", ".flac", ".ogg" or ".oga",
// ".mp3", any letter case); none for another or no extension.
std::optional<AudioFileFormat> AudioFileFormatFromPath(std::string_view path);

}  // namespace vardoke::exporting
