// "Статистика" over a history on disk: the table row by row, newest first, the period chosen,
// the charts' figures in their descriptions, the five weakest characters, and the test weighted
// toward them.

#include "app/StatisticsWindow.h"

#include <gtest/gtest.h>

#include <QChartView>
#include <QTest>
#include <ctime>
#include <memory>

#include "AppTestSupport.h"
#include "app/MainForm.h"
#include "history/History.h"

namespace vardoke::app {
namespace {

history::TestRecord Stored(std::int64_t daysAgo, double accuracy,
                           std::vector<history::CharacterCount> characters) {
  history::TestRecord r;
  r.startedAt = static_cast<std::int64_t>(std::time(nullptr)) - daysAgo * 86400;
  r.testType = "digits";
  r.groupCount = 10;
  r.speedWpm = 20;
  r.pitchHz = 800;
  r.sentText = "12345";
  r.copyText = "12345";
  r.sentCharacters = 50;
  r.correct = static_cast<int>(accuracy / 2);
  r.substituted = 50 - r.correct;
  r.accuracyPercent = accuracy;
  r.characters = std::move(characters);
  return r;
}

class StatisticsWindowTest : public testing::WindowFixture {
 protected:
  void SetUp() override {
    SetUpWithoutWindow();
    {
      history::History::Opened opened = history::History::Open(history::History::DefaultPath());
      ASSERT_NE(opened.history, nullptr);
      opened.history->Add(Stored(10, 60.0, {{"6", 10, 6}, {"1", 10, 0}}));
      opened.history->Add(Stored(2, 80.0, {{"6", 10, 3}, {"9", 10, 4}, {"1", 10, 1}}));
      opened.history->Add(Stored(1, 90.0, {{"3", 10, 2}, {"8", 10, 1}, {"0", 2, 2}, {"5", 10, 1}}));
    }
    MakeWindow();
  }
};

TEST_F(StatisticsWindowTest, ShowsTheHistoryOfThePeriodAndNamesTheWeakestCharacters) {
  StatisticsWindow& stats = window_->Statistics();
  QAction* command = nullptr;
  for (QAction* action : window_->Menu().ServiceMenu()->actions()) {
    if (action->text() == QStringLiteral("С&татистика…")) {
      command = action;
    }
  }
  ASSERT_NE(command, nullptr);
  command->trigger();
  ASSERT_TRUE(stats.isVisible());
  EXPECT_EQ(stats.PeriodBox()->currentText(), QStringLiteral("30 дней"));
  ASSERT_EQ(stats.Table()->rowCount(), 3);
  EXPECT_EQ(stats.Table()->item(0, 6)->text(), QStringLiteral("90,0 %"));  // newest first
  EXPECT_EQ(stats.Table()->item(2, 6)->text(), QStringLiteral("60,0 %"));
  EXPECT_EQ(stats.Table()->item(0, 1)->text(), QStringLiteral("Цифры"));
  // 6: 9 of 20; 9: 4 of 10; 3: 2 of 10; 5 and 8: 1 of 10; 1: 1 of 20; 0, sent only twice, is
  // left out.
  EXPECT_EQ(stats.WeakestLabel()->text().toStdString(),
            "Слабые знаки: 6 (45,0 %), 9 (40,0 %), 3 (20,0 %), 5 (10,0 %), 8 (10,0 %)");
  EXPECT_TRUE(stats.AccuracyChart()->accessibleDescription().contains(QStringLiteral("Тестов: 3")));
  EXPECT_TRUE(stats.ErrorChart()->accessibleDescription().startsWith(QStringLiteral("0 100,0 %")));

  stats.PeriodBox()->setCurrentIndex(0);  // 7 days
  EXPECT_EQ(stats.Table()->rowCount(), 2);
  EXPECT_TRUE(stats.WeakestLabel()->text().startsWith(QStringLiteral("Слабые знаки: 9 (40,0 %)")));
  stats.PeriodBox()->setCurrentIndex(3);  // all
  EXPECT_EQ(stats.Table()->rowCount(), 3);
}

TEST_F(StatisticsWindowTest, ThePractiseCommandStartsATestWeightedTowardTheWeakest) {
  window_->RxSpinEdit1->setValue(100);
  StatisticsWindow& stats = window_->Statistics();
  stats.Open();
  ASSERT_TRUE(stats.PractiseButton()->isEnabled());
  QTest::mouseClick(stats.PractiseButton(), Qt::LeftButton);
  const std::string& text = window_->Engine().Test().TestText;
  ASSERT_EQ(text.size(), 6u * 100 + 1);
  int weak = 0;
  for (const char c : text) {
    weak += std::string("69358").find(c) != std::string::npos;
  }
  // Half the draws from the five, and their share of the rest: 0.75 of 500.
  EXPECT_GT(weak, 300);
  PlayToTheEnd(100000);
  // The next Start is a plain test again.
  window_->StartBtnClick();
  EXPECT_EQ(window_->Engine().Test().TestText.size(), 6u * 100 + 1);
  PlayToTheEnd(100000);
}

}  // namespace
}  // namespace vardoke::app
