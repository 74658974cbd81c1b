#include "app/LessonCheck.h"

#include <QMessageBox>

#include "app/InterfaceLanguage.h"
#include "course/KochCourse.h"
#include "text/Cp1251.h"

namespace vardoke::app {

LessonCheck::LessonCheck(std::function<CourseSettings()> course,
                         std::function<void(const CourseSettings&)> advance, QWidget* parent)
    : QObject(parent), course_(std::move(course)), advance_(std::move(advance)) {}

void LessonCheck::TestStarted(const session::TestSettings& settings) {
  test_.reset();
  if (settings.course) {
    test_ = CourseTest{*settings.course, false};
  }
}

QString LessonCheck::Checked(const scoring::CheckedCopy& checked) {
  if (!test_) {
    return {};
  }
  CourseTest& test = *test_;
  const session::CourseLesson& tested = test.lesson;
  const double accuracy = checked.score.AccuracyPercent();
  // As the score shows it: one decimal, the report's decimal separator.
  const QString percent =
      QString::number(accuracy, 'f', 1)
          .replace(QLatin1Char('.'), QString::fromStdString(CopyReportTexts().decimalSeparator));
  const std::optional<std::int32_t> next =
      course::NextLesson(tested.characters, tested.lesson, accuracy);
  if (accuracy < course::kPassPercent) {
    return tr("Урок %1 не сдан: %2 %, нужно %3 %.")
        .arg(tested.lesson)
        .arg(percent)
        .arg(course::kPassPercent, 0, 'f', 0);
  }
  if (!next) {
    return tr("Урок %1 сдан: %2 %. Это последний урок курса.").arg(tested.lesson).arg(percent);
  }
  const QString passed = tr("Урок %1 сдан: %2 %.").arg(tested.lesson).arg(percent);
  // Offered once per test, and only while the course still stands at the lesson tested.
  const CourseSettings now = course_();
  if (test.offered || !now.kochOn || now.order != tested.order ||
      now.OrderCharacters() != tested.characters || now.lesson != tested.lesson) {
    return passed;
  }
  test.offered = true;
  const std::string added(1, tested.characters[static_cast<std::size_t>(*next)]);
  const QString question = passed + tr(" Перейти к уроку %1 (новый знак %2)?")
                                        .arg(*next)
                                        .arg(QString::fromStdString(text::Cp1251ToUtf8(added)));
  if (QMessageBox::question(qobject_cast<QWidget*>(parent()), tr("Курс Коха"), question,
                            QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::Yes) != QMessageBox::Yes) {
    return passed;
  }
  CourseSettings advanced = now;
  advanced.lesson = *next;
  advanced.store = true;
  advance_(advanced);
  return passed + tr(" Следующий тест — урок %1.").arg(*next);
}

}  // namespace vardoke::app
