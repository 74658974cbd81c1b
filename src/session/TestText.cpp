#include "session/TestText.h"

#include "text/WeightedGroups.h"

namespace vardoke::session {

std::optional<std::string> BuildTestText(const TestSettings& settings, text::RandomSource& random,
                                         std::string& testText, std::int32_t& textPos,
                                         text::TestTextLines& lines, exercises::Qso* qso) {
  lines = text::TestTextLines();
  if (settings.exercise) {
    return exercises::GenerateExerciseText(*settings.exercise, settings.groupCountText,
                                           settings.preamble, random, testText, textPos, lines,
                                           qso);
  }
  if (settings.course) {
    course::KochTestInputs inputs;
    inputs.order = settings.course->characters;
    inputs.lesson = settings.course->lesson;
    inputs.groupCountText = settings.groupCountText;
    inputs.preamble = settings.preamble;
    auto status = course::GenerateKochTestText(inputs, random, testText, textPos);
    lines = OneLineOf(testText);
    return status;
  }
  if (!settings.weightedToward.empty() && settings.testType != text::kTextFile) {
    // Weighted toward the weak characters: the groups stay five characters of the chosen set.
    text::GenerateWeightedGroups(settings.testType, settings.GroupCount(), settings.weightedToward,
                                 settings.preamble, random, testText, textPos);
    return std::nullopt;
  }
  text::TestTextInputs inputs;
  inputs.testType = settings.testType;
  inputs.groupCountText = settings.groupCountText;
  inputs.preamble = settings.preamble;
  inputs.testFileName = settings.testFileName;
  return text::GenerateTestText(inputs, random, testText, textPos, lines);
}

text::TestTextLines OneLineOf(std::string_view testText) {
  text::TestTextLines lines;
  if (testText.empty()) {
    return lines;
  }
  const bool preamble = testText.starts_with(text::kPreamble);
  lines.preambleBytes = preamble ? text::kPreamble.size() : 0;
  const std::size_t closing = preamble ? 3 : 2;
  if (testText.size() >= lines.preambleBytes + closing) {
    lines.lineEnds.push_back(testText.size() - closing);
  }
  return lines;
}

}  // namespace vardoke::session
