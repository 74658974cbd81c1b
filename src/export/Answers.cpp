#include "export/Answers.h"

#include <charconv>

#include "channel/BandText.h"
#include "export/OutputFile.h"
#include "render/MorseTable.h"
#include "text/Cp1251.h"

namespace vardoke::exporting {

namespace {

// The line without the characters that make no sound (Ё, the hyphen...): they are heard as a
// bare gap, and the copy check takes them neither as missed nor as extra. A space left double
// by one is one.
std::string SoundedPart(std::string_view line) {
  std::string sounded;
  sounded.reserve(line.size());
  bool dropped = false;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 32 && render::MorseCodeFor(byte).empty()) {
      dropped = true;
      continue;
    }
    if (byte == ' ' && dropped && (sounded.empty() || sounded.back() == ' ')) {
      continue;
    }
    dropped = false;
    sounded += c;
  }
  if (dropped && !sounded.empty() && sounded.back() == ' ') {
    sounded.pop_back();
  }
  return sounded;
}

constexpr std::string_view kBandLineStart = "# band seed=";

}  // namespace

std::string BandAnswersLine(const channel::BandSettings& band, std::uint64_t seed) {
  std::string line = std::string(kBandLineStart) + std::to_string(seed);
  const std::string text = channel::BandSettingsText(band);
  if (!text.empty()) {
    line += ' ' + text;
  }
  return line + '\n';
}

std::optional<std::pair<channel::BandSettings, std::uint64_t>> ParseBandAnswersLine(
    std::string_view line) {
  if (!line.empty() && line.back() == '\n') {
    line.remove_suffix(1);
  }
  if (!line.starts_with(kBandLineStart)) {
    return std::nullopt;
  }
  line.remove_prefix(kBandLineStart.size());
  std::uint64_t seed = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), seed);
  if (error != std::errc() || end == line.data() ||
      (end != line.data() + line.size() && *end != ' ')) {
    return std::nullopt;
  }
  line.remove_prefix(static_cast<std::size_t>(end - line.data()));
  if (!line.empty()) {
    line.remove_prefix(1);
  }
  const std::optional<channel::BandSettings> band = channel::ParseBandSettingsText(line);
  if (!band) {
    return std::nullopt;
  }
  return std::make_pair(*band, seed);
}

std::string AnswersText(std::string_view testText, const text::TestTextLines& lines,
                        AnswersLineShape shape) {
  std::string answers;
  std::size_t begin = lines.preambleBytes;
  for (const std::size_t end : lines.lineEnds) {
    if (end < begin || end > testText.size()) {
      break;
    }
    const std::string_view line = testText.substr(begin, end - begin);
    answers += text::Cp1251ToUtf8(shape != nullptr ? shape(line) : SoundedPart(line));
    answers += '\n';
    begin = end + 1;
  }
  return answers;
}

void WriteTextFile(const std::string& path, std::string_view contents) {
  OutputFile file(path);
  file.WriteAll(contents.data(), contents.size());
  file.Commit();
}

}  // namespace vardoke::exporting
