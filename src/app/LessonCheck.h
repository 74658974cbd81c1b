#pragma once
// The course's decision after a course test's copy is scored: passed or not, and, once per test,
// the offer of the next lesson, taken up by moving the course on.

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/CourseSettings.h"
#include "scoring/CheckedCopy.h"
#include "session/TestSettings.h"

namespace vardoke::app {

class LessonCheck : public QObject {
  Q_OBJECT
 public:
  // `course` gives the course settings as they stand now, and `advance` moves the course on to
  // the settings given; the question is asked over the widget that is its parent when it is
  // asked (it may be given another parent meanwhile).
  LessonCheck(std::function<CourseSettings()> course,
              std::function<void(const CourseSettings&)> advance, QWidget* parent);

  // A new test has started with these settings (a course lesson's, or not).
  void TestStarted(const session::TestSettings& settings);
  // After a copy of the test has been scored, when the test was sent to its end: what to say
  // under the result (empty for a test no course sent).
  QString Checked(const scoring::CheckedCopy& checked);

 private:
  struct CourseTest {
    session::CourseLesson lesson;
    bool offered = false;  // the next lesson has been offered for this test
  };
  std::function<CourseSettings()> course_;
  std::function<void(const CourseSettings&)> advance_;
  std::optional<CourseTest> test_;
};

}  // namespace vardoke::app
