// A Koch lesson's test with the copy check, on the virtual wave device: a copy at 90% or better
// offers the next lesson under its result, with no box over the window, and the next test then
// sends it; a weaker copy does not; the history keeps the course and lesson of each test.

#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <memory>
#include <string>

#include "AppTestSupport.h"
#include "app/CopyCheckWindow.h"
#include "app/MainForm.h"
#include "history/History.h"

namespace vardoke::app {
namespace {

class CourseProgressTest : public testing::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    CourseSettings course;
    course.kochOn = true;
    course.lesson = 1;
    course.store = true;
    window_->SetCourseSettings(course);
    window_->SpeedTrackBar->setValue(40);
  }
  // Plays a whole test.
  void PlayATest() {
    window_->StartBtnClick();
    PlayToTheEnd(100000);
  }
  // The test as sent, without its closing spaces, with `wrong` of its characters miscopied.
  std::string CopyOfTheTest(int wrong) const {
    std::string text = window_->Engine().Test().TestText;
    text.erase(text.find_last_not_of(' ') + 1);
    for (std::size_t i = 0; i < text.size() && wrong > 0; ++i) {
      if (text[i] != ' ') {
        text[i] = text[i] == 'K' ? 'M' : 'K';
        --wrong;
      }
    }
    return text;
  }
  QString CheckCopy(const std::string& copy) {
    CopyCheckWindow& window = window_->CopyCheck();
    window.CopyEdit()->setPlainText(QString::fromStdString(copy));
    window.Check();
    return window.ResultView()->toPlainText();
  }
};

TEST_F(CourseProgressTest, APassedLessonOffersTheNextOne) {
  PlayATest();
  // Two groups of the new characters, then ten random ones: 60 characters.
  ASSERT_EQ(window_->Engine().Test().TestText.size(), 12 * 6 + 1u);
  bool modalSeen = false;
  testing::ModalAnswerer none([&modalSeen](QWidget* modal) {
    modalSeen = true;
    qobject_cast<QDialog*>(modal)->reject();
  });
  CopyCheckWindow& copy = window_->CopyCheck();
  const QString result = CheckCopy(CopyOfTheTest(6));  // 54 of 60 right: 90%
  // The result is there whole, the question its last line, the answer a button beside it.
  EXPECT_TRUE(result.contains(QStringLiteral("По группам"))) << result.toStdString();
  EXPECT_TRUE(
      result.endsWith(QStringLiteral("Урок 1 сдан: 90,0 %. Перейти к уроку 2 (новый знак U)?")))
      << result.toStdString();
  ASSERT_FALSE(copy.NextLessonButton()->isHidden());
  EXPECT_EQ(copy.NextLessonButton()->text(), QStringLiteral("С&ледующий урок"));
  EXPECT_EQ(window_->Course().lesson, 1);
  QTest::mouseClick(copy.NextLessonButton(), Qt::LeftButton);
  EXPECT_TRUE(copy.NextLessonButton()->isHidden());
  EXPECT_TRUE(copy.ResultView()->toPlainText().endsWith(
      QStringLiteral("Урок 1 сдан: 90,0 %. Следующий тест — урок 2.")))
      << copy.ResultView()->toPlainText().toStdString();
  EXPECT_EQ(window_->Course().lesson, 2);
  EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral("Koch lesson 2")));
  // Checked again: no second offer.
  CheckCopy(CopyOfTheTest(0));
  EXPECT_TRUE(copy.NextLessonButton()->isHidden());
  EXPECT_EQ(window_->Course().lesson, 2);
  QTest::qWait(50);
  EXPECT_FALSE(modalSeen);

  // The next test is lesson 2's, and each test is kept with its lesson.
  PlayATest();
  EXPECT_EQ(window_->Engine().Test().TestText.substr(0, 6), "UUUUU ");
  CheckCopy("UUUUU");  // an empty copy is not stored
  history::History::Opened opened = history::History::Open(history::History::DefaultPath());
  ASSERT_TRUE(opened.history);
  const std::vector<history::TestRecord> tests = opened.history->TestsSince(0);
  ASSERT_EQ(tests.size(), 2u);
  EXPECT_EQ(tests[0].course, "koch lcwo 1");
  EXPECT_EQ(tests[0].testType, "koch");
  EXPECT_DOUBLE_EQ(tests[0].accuracyPercent, 100.0);
  EXPECT_EQ(tests[1].course, "koch lcwo 2");

  // The lesson reached is stored at the end of the run.
  window_->FormDestroy();
  EXPECT_EQ(ReadCourseSettings(kSettingsKey).lesson, 2);
}

TEST_F(CourseProgressTest, AWeakerCopyOrADeclinedOfferKeepsTheLesson) {
  PlayATest();
  const QString weak = CheckCopy(CopyOfTheTest(7));  // 53 of 60: 88.3%
  EXPECT_TRUE(weak.endsWith(QStringLiteral("Урок 1 не сдан: 88,3 %, нужно 90 %.")))
      << weak.toStdString();
  EXPECT_EQ(window_->Course().lesson, 1);

  // Offered and left: the next test is the same lesson's, and the offer goes with its result.
  PlayATest();
  const QString passed = CheckCopy(CopyOfTheTest(0));
  EXPECT_TRUE(
      passed.endsWith(QStringLiteral("Урок 1 сдан: 100,0 %. Перейти к уроку 2 (новый знак U)?")))
      << passed.toStdString();
  EXPECT_FALSE(window_->CopyCheck().NextLessonButton()->isHidden());
  PlayATest();
  EXPECT_TRUE(window_->CopyCheck().NextLessonButton()->isHidden());
  EXPECT_EQ(window_->Course().lesson, 1);
  EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral("Koch lesson 1")));

  // A test that is no course's gives no verdict.
  CourseSettings off = window_->Course();
  off.kochOn = false;
  window_->SetCourseSettings(off);
  PlayATest();
  const QString plain = CheckCopy("12345");
  EXPECT_FALSE(plain.contains(QStringLiteral("Урок"))) << plain.toStdString();
}

}  // namespace
}  // namespace vardoke::app
