#pragma once
// The course's decision after a course test's copy is scored: passed or not, and, once per test,
// the offer of the next lesson, which the copy window shows under the result as a button; taken
// up, it moves the course on.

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
  // the settings given.
  LessonCheck(std::function<CourseSettings()> course,
              std::function<void(const CourseSettings&)> advance, QWidget* parent);

  // A new test has started with these settings (a course lesson's, or not).
  void TestStarted(const session::TestSettings& settings);
  // After a copy of the test has been scored, when the test was sent to its end: what to say
  // under the result (empty for a test no course sent).
  QString Checked(const scoring::CheckedCopy& checked);
  // The last check offered the next lesson, and it has not been taken yet.
  bool Offering() const { return test_ && test_->offered && !test_->taken; }
  // Takes up the offer while the course still stands at the lesson tested: what to say then.
  QString TakeOffer();

 private:
  struct CourseTest {
    session::CourseLesson lesson;
    bool offered = false;  // the next lesson has been offered for this test
    bool taken = false;
    QString passed;  // the verdict said with the offer
  };
  // The course still stands at the lesson tested.
  bool StillAtTheLessonTested() const;
  std::function<CourseSettings()> course_;
  std::function<void(const CourseSettings&)> advance_;
  std::optional<CourseTest> test_;
};

}  // namespace vardoke::app
