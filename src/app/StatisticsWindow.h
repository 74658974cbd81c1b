#pragma once
// "Статистика": the progress history over a chosen period, as a table a screen reader reads row
// by row, accuracy over time and the error rate of each character as charts (Qt Charts, with
// the same figures in their accessible descriptions), the five weakest characters named, and a
// command that starts a test weighted toward them. With answers of the instant-recognition
// drill, a table of each character's median reaction and error rate and how both moved over its
// last days; the characters the drill finds slow or mistaken join the weakest.

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "history/History.h"

class QChartView;

namespace vardoke::app {

class ProgressKeeper;
class StatisticsCharts;
class TestHistoryModel;

class StatisticsWindow : public QWidget {
  Q_OBJECT
 public:
  StatisticsWindow(ProgressKeeper& progress, QWidget* mainWindow);

  // Called with the weakest characters (UTF-8) when the trainee asks for a test of them: those
  // of the test type `chosenType` gives (a selector index), weighed over that type's tests.
  void SetOnPractise(std::function<void(const std::vector<std::string>&)> onPractise,
                     std::function<int()> chosenType) {
    onPractise_ = std::move(onPractise);
    chosenType_ = std::move(chosenType);
  }

  // Reads the history again and shows it; the window opens beside the main one.
  void Open();
  void Refresh();
  // A test has been stored: shown at once while the window is open.
  void TestStored();

  // A character as the statistics name it: a letter with a look-alike in the other alphabet
  // with its alphabet ("В (рус.)", "B (лат.)").
  static QString CharacterName(const std::string& utf8);
  // The points of the accuracy chart at most: enough for its width, few enough to draw at once.
  static constexpr int kAccuracyPoints = 240;

  // The periods offered, in days (0: the whole history).
  static constexpr int kPeriodDays[] = {7, 30, 90, 0};
  // The weakest characters: worst error rate first among those sent at least kMinimumSent times.
  static constexpr int kMinimumSent = 3;
  // How many of the characters the drill finds slow join them in the test of weak characters.
  static constexpr std::size_t kSlowShown = 5;
  static std::vector<history::CharacterCount> Weakest(
      const std::vector<history::CharacterCount>& totals, std::size_t count = 5);

  QComboBox* PeriodBox() const { return period_; }
  QTableView* Table() const { return table_; }
  // The drill's answers per character; hidden while there are none.
  QTableWidget* ReactionTable() const { return reactions_; }
  // Accuracy against the band's SNR, and the copy threshold under it; hidden while no test of
  // the period was heard through noise.
  QTableWidget* SnrTable() const { return snr_; }
  QLabel* ThresholdLabel() const { return threshold_; }
  QLabel* WeakestLabel() const { return weakest_; }
  QPushButton* PractiseButton() const { return practise_; }
  QLabel* MessageLabel() const { return message_; }
  // Null when the charts' module cannot be loaded.
  QChartView* AccuracyChart() const { return accuracyChart_; }
  QChartView* ErrorChart() const { return errorChart_; }

 private:
  ProgressKeeper& progress_;
  QWidget* mainWindow_;
  QComboBox* period_;
  QTableView* table_;
  TestHistoryModel* model_;
  QTableWidget* reactions_;
  QTableWidget* snr_;
  QBoxLayout* tablesRow_;  // the tests, and beside them the SNR table once it is shown
  QLabel* threshold_;
  QLabel* weakest_;
  QPushButton* practise_;
  QLabel* message_;
  const StatisticsCharts* charts_;  // null when their module cannot be loaded
  QChartView* accuracyChart_ = nullptr;
  QChartView* errorChart_ = nullptr;
  std::vector<std::string> weakCharacters_;
  std::function<void(const std::vector<std::string>&)> onPractise_;
  std::function<int()> chosenType_;
  std::int64_t from_ = 0;  // the start of the period shown [s since 1970]

  void Practise();
};

}  // namespace vardoke::app
