#include "export/Answers.h"

#include "export/OutputFile.h"
#include "text/Cp1251.h"

namespace vardoke::exporting {

std::string AnswersText(std::string_view testText, const text::TestTextLines& lines,
                        AnswersLineShape shape) {
  std::string answers;
  std::size_t begin = lines.preambleBytes;
  for (const std::size_t end : lines.lineEnds) {
    if (end < begin || end > testText.size()) {
      break;
    }
    const std::string_view line = testText.substr(begin, end - begin);
    answers += text::Cp1251ToUtf8(shape != nullptr ? shape(line) : std::string(line));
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
