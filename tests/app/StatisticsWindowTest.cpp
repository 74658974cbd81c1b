// "Статистика" over a history on disk: the table row by row, newest first, the period chosen,
// the charts' figures in their descriptions, the five weakest characters, and the test weighted
// toward them.

#include "app/StatisticsWindow.h"

#include <gtest/gtest.h>

#include <QChartView>
#include <QDateTime>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QSet>
#include <QStyle>
#include <QTest>
#include <ctime>
#include <filesystem>
#include <memory>

#include "AppTestSupport.h"
#include "app/CopyCheckWindow.h"
#include "app/InterfaceLanguage.h"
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

// The table as a reader of it sees it.
int Rows(const StatisticsWindow& stats) {
  return stats.Table()->model()->rowCount();
}
QString Cell(const StatisticsWindow& stats, int row, int column) {
  return stats.Table()->model()->index(row, column).data().toString();
}

// A window made by each test, over a history the test writes first.
class TimeAxisTest : public testing::WindowFixture {
 protected:
  void SetUp() override { SetUpWithoutWindow(); }
  void TearDown() override {
    ApplyInterfaceLanguage(InterfaceLanguage::Russian);
    WindowFixture::TearDown();
  }
};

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
  ASSERT_EQ(Rows(stats), 3);
  EXPECT_EQ(Cell(stats, 0, 6), QStringLiteral("90,0 %"));  // newest first
  EXPECT_EQ(Cell(stats, 2, 6), QStringLiteral("60,0 %"));
  EXPECT_EQ(Cell(stats, 0, 1), QStringLiteral("Цифры"));
  // 6: 9 of 20; 9: 4 of 10; 3: 2 of 10; 5 and 8: 1 of 10; 1: 1 of 20; 0, sent only twice, is
  // left out.
  EXPECT_EQ(stats.WeakestLabel()->text().toStdString(),
            "Слабые знаки: 6 (45,0 %), 9 (40,0 %), 3 (20,0 %), 5 (10,0 %), 8 (10,0 %)");
  EXPECT_TRUE(stats.AccuracyChart()->accessibleDescription().contains(QStringLiteral("Тестов: 3")));
  // Read aloud: each character apart from its rate, no ",0" to say.
  EXPECT_TRUE(stats.ErrorChart()->accessibleDescription().startsWith(
      QStringLiteral("0: 100 %; 6: 45 %; 9: 40 %; 3: 20 %")))
      << stats.ErrorChart()->accessibleDescription().toStdString();

  stats.PeriodBox()->setCurrentIndex(0);  // 7 days
  EXPECT_EQ(Rows(stats), 2);
  EXPECT_TRUE(stats.WeakestLabel()->text().startsWith(QStringLiteral("Слабые знаки: 9 (40,0 %)")));
  stats.PeriodBox()->setCurrentIndex(3);  // all
  EXPECT_EQ(Rows(stats), 3);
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

// A history of drill answers only, over three days: each character's row shows how its median
// reaction and its errors moved from day to day, and the characters the drill finds slow or
// mistaken are named and drawn toward by the test of weak characters.
class StatisticsWindowDrillTest : public testing::WindowFixture {
 protected:
  void SetUp() override {
    SetUpWithoutWindow();
    history::History::Opened opened = history::History::Open(history::History::DefaultPath());
    ASSERT_NE(opened.history, nullptr);
    const auto at = [](int daysAgo, int hour) {
      return QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(hour, 0)).toMSecsSinceEpoch();
    };
    const struct {
      int daysAgo;
      const char* character;
      bool right;
      int ms;
    } answers[] = {
        // 7 grows quicker over three days, and is slow still; 1 is quick and never wrong.
        {2, "7", false, 900}, {2, "7", true, 1800}, {2, "1", true, 400},
        {1, "7", true, 1500}, {1, "7", true, 1300}, {1, "1", true, 350},
        {0, "7", true, 1200}, {0, "7", true, 1100}, {0, "1", true, 300},
    };
    int hour = 8;
    for (const auto& a : answers) {
      opened.history->AddAnswer({at(a.daysAgo, hour++ % 24), a.character,
                                 a.right ? a.character : "8", a.right, a.ms, 20});
    }
    opened.history.reset();
    MakeWindow();
  }
};

TEST_F(StatisticsWindowDrillTest, EachCharactersRowShowsItsDaysAndTheSlowAreDrawnToward) {
  StatisticsWindow& stats = window_->Statistics();
  stats.Open();
  QTableWidget* table = stats.ReactionTable();
  ASSERT_TRUE(table->isVisible());
  ASSERT_EQ(table->rowCount(), 2);
  const QStringList seven = {QStringLiteral("7"),
                             QStringLiteral("6"),
                             QStringLiteral("16,7 %"),
                             QStringLiteral("1300"),
                             QStringLiteral("1800 → 1400 → 1150"),
                             QStringLiteral("50,0 % → 0,0 % → 0,0 %")};
  const QStringList one = {QStringLiteral("1"),
                           QStringLiteral("3"),
                           QStringLiteral("0,0 %"),
                           QStringLiteral("350"),
                           QStringLiteral("400 → 350 → 300"),
                           QStringLiteral("0,0 % → 0,0 % → 0,0 %")};
  for (int col = 0; col < 6; ++col) {
    EXPECT_EQ(table->item(0, col)->text(), seven[col]) << "column " << col;
    EXPECT_EQ(table->item(1, col)->text(), one[col]) << "column " << col;
  }
  EXPECT_EQ(stats.WeakestLabel()->text(),
            QStringLiteral("Слабых знаков нет. Медленно узнаются: 7 (1300 мс, ошибок 16,7 %)."));

  // The test of weak characters draws toward 7: half of the draws and its tenth of the rest.
  window_->RxSpinEdit1->setValue(100);
  ASSERT_TRUE(stats.PractiseButton()->isEnabled());
  QTest::mouseClick(stats.PractiseButton(), Qt::LeftButton);
  const std::string& text = window_->Engine().Test().TestText;
  ASSERT_EQ(text.size(), 6u * 100 + 1);
  EXPECT_GT(std::count(text.begin(), text.end(), '7'), 200);
  PlayToTheEnd(100000);
}

// Accuracy against SNR appears once the period has tests heard through noise: a row for each
// SNR (its even dB, the lowest first), the copy threshold under it, each whole at the window's
// default size; a test through a band without noise and a clean test are left out.
TEST_F(StatisticsWindowTest, AccuracyAgainstSnrAndTheCopyThresholdOnceTheBandIsUsed) {
  StatisticsWindow& stats = window_->Statistics();
  stats.Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&stats));
  EXPECT_FALSE(stats.SnrTable()->isVisible());
  EXPECT_FALSE(stats.ThresholdLabel()->isVisible());
  const QRect tableAlone = stats.Table()->geometry();
  {
    history::History::Opened opened = history::History::Open(history::History::DefaultPath());
    ASSERT_NE(opened.history, nullptr);
    // A staircase from +10 dB down to its threshold and around it, then a band without noise.
    const double track[][2] = {{10, 100}, {8, 100}, {6, 96},  {4, 92}, {2, 80}, {4, 94},
                               {2, 90},   {0, 70},  {2, 100}, {4, 90}, {2, 95}, {0, 85}};
    for (const auto& [snr, accuracy] : track) {
      history::TestRecord r = Stored(1, accuracy, {{"5", 10, 0}});
      r.band = "snr=" + std::to_string(snr);
      r.bandSeed = 7;
      r.snrDb = snr;
      r.staircase = true;
      opened.history->Add(r);
    }
    history::TestRecord quiet = Stored(1, 10, {{"5", 10, 9}});
    quiet.band = "filter=500";
    quiet.bandSeed = 8;
    opened.history->Add(quiet);
  }
  stats.Refresh();
  QTest::qWait(20);
  ASSERT_TRUE(stats.SnrTable()->isVisible());
  const QTableWidget& table = *stats.SnrTable();
  const QStringList expected[] = {{"0", "2", "77,5 %"},   {"+2", "4", "91,3 %"},
                                  {"+4", "3", "92,0 %"},  {"+6", "1", "96,0 %"},
                                  {"+8", "1", "100,0 %"}, {"+10", "1", "100,0 %"}};
  ASSERT_EQ(table.rowCount(), static_cast<int>(std::size(expected)));
  for (int row = 0; row < table.rowCount(); ++row) {
    for (int col = 0; col < 3; ++col) {
      EXPECT_EQ(table.item(row, col)->text(), expected[row][col]) << row << ", " << col;
      // Each cell whole in the table as it stands.
      EXPECT_TRUE(table.viewport()->rect().contains(table.visualItemRect(table.item(row, col))))
          << row << ", " << col;
    }
  }
  const std::string threshold = stats.ThresholdLabel()->text().toStdString();
  EXPECT_EQ(threshold,
            "Порог приёма: +2 дБ — наименьшее отношение сигнал/шум, при котором не меньше 3 "
            "тестов приняты в среднем на 90 % и лучше.");
  EXPECT_EQ(table.accessibleDescription().toStdString(), threshold);
  EXPECT_TRUE(stats.ThresholdLabel()->isVisible());
  EXPECT_GE(stats.ThresholdLabel()->height(),
            stats.ThresholdLabel()->heightForWidth(stats.ThresholdLabel()->width()));
  // The history's table keeps two thirds of the width, enough for its columns.
  EXPECT_GT(stats.Table()->width(), tableAlone.width() * 3 / 5);
  std::filesystem::create_directories(VARDOKE_TEST_OUTPUT_DIR);
  EXPECT_TRUE(stats.grab().save(QStringLiteral(VARDOKE_TEST_OUTPUT_DIR "/statistics-snr.png")));

  stats.PeriodBox()->setCurrentIndex(0);  // the band tests are of yesterday: still within 7 days
  EXPECT_EQ(stats.SnrTable()->rowCount(), 6);
}

// The callsign runs' calls and the drill's answers heard through noise join the SNR table, a
// column for each source named by it, shown while the period has any: the share right out of
// how many, a dash where a source has none at that SNR. The threshold stays the tests'.
TEST_F(StatisticsWindowTest, AccuracyAgainstSnrNamesTheRunsCallsAndTheDrillsAnswers) {
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  {
    history::History::Opened opened = history::History::Open(history::History::DefaultPath());
    ASSERT_NE(opened.history, nullptr);
    for (const double accuracy : {100.0, 90.0, 95.0}) {
      history::TestRecord r = Stored(1, accuracy, {{"5", 10, 0}});
      r.band = "snr=2";
      r.bandSeed = 7;
      r.snrDb = 2;
      opened.history->Add(r);
    }
    history::CallsignRunRecord run;
    run.startedAt = now - 10 * 86400;  // outside the last 7 days
    run.seed = 5;
    run.band = "snr=-8";
    run.bandSeed = 5;
    run.snrDb = -8;
    run.calls = {{"DL1ABC", "DL1ABC", 20, 0, 0, 10},
                 {"UA3AA", "UA3AA", 21, 0, 0, 11},
                 {"K1ZZ", "K1Z", 22, 0, 1, 0},
                 {"G4XYZ", "G4XYZ", 21, 1, 0, 5}};
    opened.history->AddCallsignRun(run);
    const auto answer = [&](double snr, bool right) {
      history::ReactionAnswer a{(now - 3600) * 1000, "К", right ? "К" : "Н", right, 400, 20};
      a.band = "snr=0";
      a.bandSeed = 9;
      a.snrDb = snr;
      return a;
    };
    opened.history->AddAnswer(answer(-8, true));
    opened.history->AddAnswer(answer(-8, false));
    opened.history->AddAnswer(answer(2, true));
  }
  StatisticsWindow& stats = window_->Statistics();
  stats.Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&stats));
  const std::string threshold =
      "Порог приёма: +2 дБ — наименьшее отношение сигнал/шум, при котором не меньше 3 тестов "
      "приняты в среднем на 90 % и лучше.";
  struct Case {
    int period;  // the period box's index
    QStringList headers;
    std::vector<QStringList> rows;
  };
  const Case cases[] = {
      {1,  // 30 days
       {"ОСШ, дБ", "Тестов", "Точность", "Позывные", "Знаки"},
       {{"-8", "0", "—", "75,0 % из 4", "50,0 % из 2"},
        {"+2", "3", "95,0 %", "—", "100,0 % из 1"}}},
      {0,  // 7 days: the run is older
       {"ОСШ, дБ", "Тестов", "Точность", "Знаки"},
       {{"-8", "0", "—", "50,0 % из 2"}, {"+2", "3", "95,0 %", "100,0 % из 1"}}},
  };
  for (const Case& c : cases) {
    stats.PeriodBox()->setCurrentIndex(c.period);
    stats.Refresh();
    QTest::qWait(20);
    const QTableWidget& table = *stats.SnrTable();
    ASSERT_TRUE(table.isVisible()) << c.period;
    ASSERT_EQ(table.columnCount(), c.headers.size()) << c.period;
    for (int col = 0; col < table.columnCount(); ++col) {
      EXPECT_EQ(table.horizontalHeaderItem(col)->text(), c.headers[col]) << c.period;
    }
    ASSERT_EQ(table.rowCount(), static_cast<int>(c.rows.size())) << c.period;
    for (int row = 0; row < table.rowCount(); ++row) {
      for (int col = 0; col < table.columnCount(); ++col) {
        EXPECT_EQ(table.item(row, col)->text(), c.rows[static_cast<std::size_t>(row)][col])
            << c.period << ": " << row;
        // Each cell whole in the table, and its text whole in the cell.
        const QRect cell = table.visualItemRect(table.item(row, col));
        EXPECT_TRUE(table.viewport()->rect().contains(cell))
            << c.period << ": " << row << ", " << col;
        EXPECT_LE(
            table.fontMetrics().horizontalAdvance(c.rows[static_cast<std::size_t>(row)][col]) +
                2 * (table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1),
            cell.width())
            << c.period << ": " << row << ", " << col;
      }
    }
    EXPECT_EQ(stats.ThresholdLabel()->text().toStdString(), threshold) << c.period;
  }
  std::filesystem::create_directories(VARDOKE_TEST_OUTPUT_DIR);
  stats.PeriodBox()->setCurrentIndex(1);
  EXPECT_TRUE(
      stats.grab().save(QStringLiteral(VARDOKE_TEST_OUTPUT_DIR "/statistics-snr-sources.png")));
}

// A test stored while the window is open is in it at once; so is a file test, named by what it
// sent rather than by a group count it never had.
TEST_F(StatisticsWindowTest, ATestStoredWhileOpenIsShownAtOnceAndAFileTestByItsText) {
  StatisticsWindow& stats = window_->Statistics();
  stats.Open();
  ASSERT_EQ(Rows(stats), 3);
  window_->StartBtnClick();
  PlayToTheEnd(100000);
  CopyCheckWindow& copy = window_->CopyCheck();
  copy.CopyEdit()->setPlainText(QStringLiteral("12345"));
  copy.Check();
  ASSERT_EQ(Rows(stats), 4);
  EXPECT_EQ(Cell(stats, 0, 3), QStringLiteral("10"));

  {
    history::History::Opened opened = history::History::Open(history::History::DefaultPath());
    ASSERT_NE(opened.history, nullptr);
    for (const char* sent : {"ПРИВЕТ, МИР", "ЖИЛИ-БЫЛИ ДЕД И БАБА, И БЫЛА У НИХ КУРОЧКА РЯБА"}) {
      history::TestRecord r = Stored(0, 100.0, {{"П", 1, 0}});
      r.testType = "file";
      r.sentText = sent;
      opened.history->Add(r);
    }
  }
  stats.Refresh();
  const struct {
    int row;
    const char* test;
  } kFileRows[] = {
      {0, "Файл: ЖИЛИ-БЫЛИ ДЕД И БАБА, И…"},
      {1, "Файл: ПРИВЕТ, МИР"},
  };
  for (const auto& c : kFileRows) {
    EXPECT_EQ(Cell(stats, c.row, 1).toStdString(), c.test);
    EXPECT_EQ(Cell(stats, c.row, 3), QStringLiteral("—"));  // no groups
  }
}

// "Тест по слабым знакам" weighs the chosen type by its own tests: Latin letters copied badly
// say nothing of a digits test, and with no weak character of its own the type is not sent
// unweighted but named.
TEST_F(StatisticsWindowTest, ThePractiseCommandWeighsTheChosenTypeByItsOwnTests) {
  {
    history::History::Opened opened = history::History::Open(history::History::DefaultPath());
    ASSERT_NE(opened.history, nullptr);
    history::TestRecord letters = Stored(0, 10.0, {{"Q", 10, 9}, {"Z", 10, 9}, {"Ж", 10, 9}});
    letters.testType = "latin";
    opened.history->Add(letters);
  }
  StatisticsWindow& stats = window_->Statistics();
  window_->RxSpinEdit1->setValue(100);
  stats.Open();
  ASSERT_TRUE(stats.WeakestLabel()->text().startsWith(QStringLiteral("Слабые знаки: Q (90,0 %)")));

  // Digits: the digits tests' own weak ones, 6, 9, 3, 5 and 8, though the letters are weaker.
  QTest::mouseClick(stats.PractiseButton(), Qt::LeftButton);
  std::string text = window_->Engine().Test().TestText;
  int weak = 0;
  for (const char c : text) {
    weak += std::string("69358").find(c) != std::string::npos;
  }
  EXPECT_GT(weak, 300);
  PlayToTheEnd(100000);

  // Russian letters: no test of that type at all.
  window_->TextType->SetItemIndex(2);
  const std::string before = window_->Engine().Test().TestText;
  QTest::mouseClick(stats.PractiseButton(), Qt::LeftButton);
  EXPECT_FALSE(window_->Engine().Playing());
  EXPECT_EQ(window_->Engine().Test().TestText, before);
  EXPECT_EQ(stats.MessageLabel()->text().toStdString(),
            "В тестах «Буквы рус» за период слабых знаков нет; слабые знаки Q, Z, Ж, 6, 9 — из "
            "тестов другого типа: выберите его в главном окне.");

  // Latin letters: Q and Z, not the Cyrillic Ж of the same test.
  window_->TextType->SetItemIndex(1);
  QTest::mouseClick(stats.PractiseButton(), Qt::LeftButton);
  text = window_->Engine().Test().TestText;
  ASSERT_FALSE(text.empty());
  weak = 0;
  for (const char c : text) {
    weak += c == 'Q' || c == 'Z';
  }
  EXPECT_GT(weak, 200);
  EXPECT_TRUE(stats.MessageLabel()->text().isEmpty());
  PlayToTheEnd(100000);
}

// The labels under the accuracy chart, as drawn.
QStringList TimeAxisLabels(QChartView& view) {
  QStringList labels;
  const QRectF plot = view.chart()->plotArea();
  for (QGraphicsItem* item : view.scene()->items(Qt::AscendingOrder)) {
    const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
    if (text != nullptr && text->isVisible() && !text->toPlainText().isEmpty() &&
        text->sceneBoundingRect().top() >= plot.bottom()) {
      labels << text->toPlainText();
    }
  }
  return labels;
}

// However short or long the history, in either language, no two labels of the time axis are
// the same, and none is cut short for want of room.
TEST_F(TimeAxisTest, EachTimeLabelIsDistinctAndWhole) {
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t yesterday =  // at midnight, local time
      QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)).toSecsSinceEpoch();
  constexpr std::int64_t kHour = 3600;
  constexpr std::int64_t kDay = 24 * kHour;
  struct Case {
    const char* what;
    std::vector<std::int64_t> startedAt;
  };
  const Case cases[] = {
      {"one test", {now - 600}},
      {"a day of tests", {yesterday + 9 * kHour, yesterday + 12 * kHour, yesterday + 15 * kHour}},
      {"an evening and the night after", {yesterday - 5 * kHour, yesterday + 5 * kHour}},
      {"three days", {now - 3 * kDay, now - kDay, now - 600}},
      {"a month", {now - 29 * kDay, now - 12 * kDay, now - 600}},
  };
  for (const InterfaceLanguage language :
       {InterfaceLanguage::Russian, InterfaceLanguage::English}) {
    ApplyInterfaceLanguage(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::filesystem::remove(history::History::DefaultPath());
      {
        history::History::Opened opened = history::History::Open(history::History::DefaultPath());
        ASSERT_NE(opened.history, nullptr);
        for (const std::int64_t at : c.startedAt) {
          history::TestRecord r = Stored(0, 80.0, {{"5", 10, 2}});
          r.startedAt = at;
          opened.history->Add(r);
        }
      }
      MakeWindow();
      StatisticsWindow& stats = window_->Statistics();
      stats.Open();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&stats));
      const QStringList labels = TimeAxisLabels(*stats.AccuracyChart());
      const std::string shown = labels.join(QStringLiteral(" | ")).toStdString();
      ASSERT_GE(labels.size(), 3) << shown;
      EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size()) << shown;
      for (const QString& label : labels) {
        EXPECT_FALSE(label.endsWith(QStringLiteral("...")) || label.endsWith(QChar(0x2026)))
            << shown;
      }
      stats.close();
      window_->FormDestroy();
      window_.reset();
    }
  }
}

// The share of the plot area's columns in which the accuracy line is drawn.
double DrawnShare(QChartView& view) {
  const auto* line = qobject_cast<QLineSeries*>(view.chart()->series().at(0));
  const QColor colour = line->color();
  const QImage image = view.grab().toImage();
  const QRect plot = view.chart()->mapToScene(view.chart()->plotArea()).boundingRect().toRect();
  int drawn = 0;
  for (int x = plot.left() + 1; x < plot.right(); ++x) {
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
      const QColor pixel = image.pixelColor(view.mapFromScene(QPointF(x, y)));
      if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
              std::abs(pixel.blue() - colour.blue()) <
          60) {
        ++drawn;
        break;
      }
    }
  }
  return static_cast<double>(drawn) / std::max(1, plot.width() - 2);
}

// The labels under the per-character chart, as drawn.
QStringList CategoryLabels(QChartView& view) {
  return TimeAxisLabels(view);
}

// Ten thousand tests of twenty characters, Latin and Cyrillic, over half a year: at the
// window's own size every character under the error chart is drawn whole, and the window is
// kept as a picture in the build's test output.
TEST_F(TimeAxisTest, TenThousandTestsAreReadableAtTheDefaultSize) {
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  const char* const characters[] = {"5", "7", "Q", "Ж", "V", "Ш", "Y", "Ц", "9", "B",
                                    "Б", "/", "Щ", "3", "Р", "P", "Ю", "0", "Я", "X"};
  {
    history::History::Opened opened = history::History::Open(history::History::DefaultPath());
    ASSERT_NE(opened.history, nullptr);
    for (int k = 0; k < 10000; ++k) {
      std::vector<history::CharacterCount> counts;
      for (int c = 0; c < 20; ++c) {
        counts.push_back({characters[c], 3, (k + c) % 4 == 0 ? 1 + c % 3 : 0});
      }
      history::TestRecord r = Stored(0, 50.0 + k % 50, std::move(counts));
      r.startedAt = now - (10000 - k) * 1500;
      opened.history->Add(r);
    }
  }
  MakeWindow();
  StatisticsWindow& stats = window_->Statistics();
  stats.Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&stats));
  EXPECT_EQ(stats.size(), QSize(820, 620));
  stats.PeriodBox()->setCurrentIndex(3);  // all of it
  ASSERT_EQ(Rows(stats), 10000);
  QTest::qWait(50);
  // No test was heard through noise: the table of the tests has the window's whole width.
  EXPECT_GT(stats.Table()->width(), stats.width() * 9 / 10);
  const QStringList labels = CategoryLabels(*stats.ErrorChart());
  const std::string shown = labels.join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(labels.size(), 12) << shown;  // the worst twelve
  for (const QString& label : labels) {
    EXPECT_FALSE(label.contains(QChar(0x2026)) || label.contains(QStringLiteral("..."))) << shown;
  }
  // The look-alike letters among them name their alphabet: Cyrillic Р and Latin P, X.
  EXPECT_TRUE(labels.contains(QStringLiteral("Р (рус.)")) &&
              labels.contains(QStringLiteral("X (лат.)")))
      << shown;
  EXPECT_TRUE(stats.WeakestLabel()->text().contains(QStringLiteral("Р (рус.) (25,0 %)")))
      << stats.WeakestLabel()->text().toStdString();
  const QStringList times = TimeAxisLabels(*stats.AccuracyChart());
  EXPECT_EQ(QSet<QString>(times.begin(), times.end()).size(), times.size());
  // Half a year of tests draws its line from one end of the axis to the other.
  EXPECT_GT(DrawnShare(*stats.AccuracyChart()), 0.9);
  std::filesystem::create_directories(VARDOKE_TEST_OUTPUT_DIR);
  EXPECT_TRUE(stats.grab().save(QStringLiteral(VARDOKE_TEST_OUTPUT_DIR "/statistics-10000.png")));
}

}  // namespace
}  // namespace vardoke::app
