#pragma once
// The settings of one test as they stood when it started: what its text was built from and how
// it sounded. The session keeps them from Start until the next test, so that what follows the
// test (the copy check, the history, the course) reads them rather than the controls, which the
// trainee may have moved since.

#include <cstdint>
#include <optional>
#include <string>

#include "channel/BandSettings.h"
#include "course/KochCourse.h"
#include "exercises/Exercise.h"
#include "render/CharacterRenderer.h"
#include "text/TestTextGenerator.h"

namespace vardoke::session {

// A lesson of the Koch course.
struct CourseLesson {
  course::KochOrder order = course::KochOrder::Lcwo;
  std::string characters;  // the order's characters, Windows-1251
  std::int32_t lesson = 0;
};

struct TestSettings {
  // The text.
  int testType = text::kDigits;       // any other value: no test type
  std::string groupCountText = "10";  // the group-count control's text
  bool preamble = false;
  std::string testFileName;            // empty: no file chosen
  std::string weightedToward;          // Windows-1251; empty: plain groups
  std::optional<CourseLesson> course;  // a course lesson's groups instead of the test type's
  // An exercise instead of the test type's (or the course's) groups; its timing sends the
  // exercise's own prosign codes.
  std::optional<exercises::ExerciseChoice> exercise;
  // The sound.
  std::int32_t speedWpm = 12;
  std::int32_t spacing = 0;        // the spacing control's position, 0..7
  std::int32_t pitchPosition = 8;  // 4..16, hundreds of hertz
  std::int32_t volumeLevel = 8;    // 0..8
  render::MorseTiming timing;      // the speed and spacing with the effective speed applied
  bool spokenAnswers = false;
  // The band the test is heard through, and the seed of its noise and fist; none: clean.
  std::optional<channel::BandSettings> band;
  std::uint64_t bandSeed = 0;
  bool bandStaircase = false;  // its SNR was set by the adaptive run (channel/Staircase.h)

  std::int32_t GroupCount() const { return text::ParseGroupCount(groupCountText); }
  std::int32_t PitchHz() const { return 100 * pitchPosition; }
  // The file the text is read from: for a file test, else empty.
  std::string InputFile() const {
    return !course && !exercise && testType == text::kTextFile ? testFileName : std::string();
  }
};

}  // namespace vardoke::session
