#include "export/Answers.h"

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

}  // namespace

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
