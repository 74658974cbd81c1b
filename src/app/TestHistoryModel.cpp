#include "app/TestHistoryModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <utility>

#include "scoring/ScoreReport.h"
#include "text/TestTypes.h"

namespace vardoke::app {

namespace {

// The texts are the statistics window's, where the table has always been.
constexpr const char* kContext = "vardoke::app::StatisticsWindow";

QString Tr(const char* text) {
  return QCoreApplication::translate(kContext, text);
}

}  // namespace

void TestHistoryModel::SetTests(std::vector<history::TestSummary> tests,
                                std::string decimalSeparator) {
  beginResetModel();
  tests_ = std::move(tests);
  decimalSeparator_ = std::move(decimalSeparator);
  endResetModel();
}

QString TestHistoryModel::TestText(const history::TestSummary& r) {
  if (r.course) {
    return QCoreApplication::translate("vardoke::app::StatisticsWindow", "Курс: %1")
        .arg(QString::fromStdString(*r.course));
  }
  // The captions of the test types, as the table of test types has them, for the catalogue.
  [[maybe_unused]] static constexpr const char* kCaptions[] = {
      QT_TRANSLATE_NOOP("vardoke::app::StatisticsWindow", "Цифры"),
      QT_TRANSLATE_NOOP("vardoke::app::StatisticsWindow", "Буквы"),
      QT_TRANSLATE_NOOP("vardoke::app::StatisticsWindow", "Буквы рус"),
      QT_TRANSLATE_NOOP("vardoke::app::StatisticsWindow", "Файл"),
  };
  const text::TestTypeInfo* type = text::FindTestTypeByHistoryCode(r.testType);
  if (type == nullptr) {
    // An exercise is named by its kind.
    static const std::pair<const char*, const char*> kExercises[] = {
        {"words", QT_TRANSLATE_NOOP("vardoke::app::StatisticsWindow", "Слова")},
        {"callsigns", QT_TRANSLATE_NOOP("vardoke::app::StatisticsWindow", "Позывные")},
        {"qso", nullptr},
        {"exchange", QT_TRANSLATE_NOOP("vardoke::app::StatisticsWindow", "Контест")},
    };
    for (const auto& [code, caption] : kExercises) {
      if (r.testType == code) {
        return caption != nullptr ? Tr(caption) : QStringLiteral("QSO");
      }
    }
    return QString::fromStdString(r.testType);
  }
  if (type->type == text::kTextFile && !r.sentStart.empty()) {
    QString sent = QString::fromStdString(r.sentStart).simplified();
    if (sent.size() > kSentStartCharacters) {
      sent = sent.left(kSentStartCharacters).trimmed() + QChar(0x2026);
    }
    //: A file test in the table, named by the characters it sent.
    return QCoreApplication::translate("vardoke::app::StatisticsWindow", "Файл: %1").arg(sent);
  }
  return Tr(std::string(type->caption).c_str());
}

QString TestHistoryModel::Cell(const history::TestSummary& r, int column) const {
  switch (column) {
    case Date:
      //: The date and time of a test in the table (QDateTime format).
      return QDateTime::fromSecsSinceEpoch(r.startedAt)
          .toString(
              QCoreApplication::translate("vardoke::app::StatisticsWindow", "dd.MM.yyyy HH:mm"));
    case Test:
      return TestText(r);
    case Speed:
      return QString::number(r.speedWpm);
    case Groups: {
      // A file test sends its text, not groups: the spin box's value at its start says nothing.
      const text::TestTypeInfo* type = text::FindTestTypeByHistoryCode(r.testType);
      return type != nullptr && !type->Groups() && !r.course ? QStringLiteral("—")
                                                             : QString::number(r.groupCount);
    }
    case Characters:
      return QString::number(r.sentCharacters);
    case Errors:
      return QString::number(r.errors);
    case Accuracy:
      return QString::fromStdString(scoring::OneDecimal(r.accuracyPercent, decimalSeparator_)) +
             QStringLiteral(" %");
    default:
      return {};
  }
}

int TestHistoryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(tests_.size());
}

int TestHistoryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant TestHistoryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount()) {
    return {};
  }
  const auto row = static_cast<std::size_t>(index.row());
  return Cell(tests_[tests_.size() - 1 - row], index.column());
}

QVariant TestHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  static constexpr const char* kHeaders[kColumns] = {
      QT_TRANSLATE_NOOP("vardoke::app::StatisticsWindow", "Дата"),
      QT_TRANSLATE_NOOP("vardoke::app::StatisticsWindow", "Тест"),
      QT_TRANSLATE_NOOP("vardoke::app::StatisticsWindow", "Скорость, wpm"),
      QT_TRANSLATE_NOOP("vardoke::app::StatisticsWindow", "Групп"),
      QT_TRANSLATE_NOOP("vardoke::app::StatisticsWindow", "Знаков"),
      QT_TRANSLATE_NOOP("vardoke::app::StatisticsWindow", "Ошибок"),
      QT_TRANSLATE_NOOP("vardoke::app::StatisticsWindow", "Точность"),
  };
  return section >= 0 && section < kColumns ? Tr(kHeaders[section]) : QVariant();
}

}  // namespace vardoke::app
