#include "export/AudioFileFormat.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace vardoke::exporting {

namespace {

struct FormatEntry {
  AudioFileFormat format;
  std::string_view name;
  std::string_view extension;
  std::string_view title;
};

constexpr std::array<FormatEntry, 4> kEntries = {{
    {AudioFileFormat::kWav, "wav", ".wav", "WAV"},
    {AudioFileFormat::kFlac, "flac", ".flac", "FLAC"},
    {AudioFileFormat::kOgg, "ogg", ".ogg", "Ogg Vorbis"},
    {AudioFileFormat::kMp3, "mp3", ".mp3", "MP3"},
}};

const FormatEntry& EntryFor(AudioFileFormat format) {
  return kEntries[static_cast<std::size_t>(format)];
}

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return out;
}

}  // namespace

std::string_view AudioFileFormatName(AudioFileFormat format) {
  return EntryFor(format).name;
}

std::string_view AudioFileFormatExtension(AudioFileFormat format) {
  return EntryFor(format).extension;
}

std::string_view AudioFileFormatTitle(AudioFileFormat format) {
  return EntryFor(format).title;
}

std::optional<AudioFileFormat> AudioFileFormatFromName(std::string_view name) {
  const std::string lower = Lower(name);
  for (const FormatEntry& entry : kEntries) {
    if (lower == entry.name) {
      return entry.format;
    }
  }
  return std::nullopt;
}

std::optional<AudioFileFormat> AudioFileFormatFromPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    return std::nullopt;
  }
  const std::string extension = Lower(name.substr(dot));
  if (extension == ".oga") {
    return AudioFileFormat::kOgg;
  }
  for (const FormatEntry& entry : kEntries) {
    if (extension == entry.extension) {
      return entry.format;
    }
  }
  return std::nullopt;
}

}  // namespace vardoke::exporting
