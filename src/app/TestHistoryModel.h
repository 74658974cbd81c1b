#pragma once
// The statistics' table of tests, newest first, as a model: a cell is written only when a view
// asks for it, so a history of a hundred thousand tests shows as fast as one of ten.

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "history/History.h"

namespace vardoke::app {

class TestHistoryModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // A file test is named by the characters it sent: this many, then "…" when it sent more.
  static constexpr int kSentStartCharacters = 24;

  enum Column { Date, Test, Speed, Groups, Characters, Errors, Accuracy, kColumns };

  // `tests` oldest first, as the history gives them; shown newest first.
  void SetTests(std::vector<history::TestSummary> tests, std::string decimalSeparator);

  // The name of a test as the table shows it: a course's lesson, a file test's characters sent,
  // or the caption of its test type.
  static QString TestText(const history::TestSummary& test);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  QString Cell(const history::TestSummary& test, int column) const;

  std::vector<history::TestSummary> tests_;
  std::string decimalSeparator_ = ",";
};

}  // namespace vardoke::app
