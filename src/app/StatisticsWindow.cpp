#include "app/StatisticsWindow.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <utility>

#include "app/Accessibility.h"
#include "app/ErrorHandling.h"
#include "app/InterfaceLanguage.h"
#include "app/ProgressKeeper.h"
#include "app/StatisticsCharts.h"
#include "app/TestHistoryModel.h"
#include "reaction/SlowCharacters.h"
#include "scoring/ScoreReport.h"
#include "text/Cp1251.h"
#include "text/LookAlikes.h"
#include "text/TestTypes.h"
#include "text/WeightedGroups.h"

namespace vardoke::app {

namespace {

QString Percent(double value, const std::string& decimalSeparator) {
  return QString::fromStdString(scoring::OneDecimal(value, decimalSeparator)) +
         QStringLiteral(" %");
}

// A character's error rate as speech reads it: the character apart from its number, and a whole
// percentage without its ",0" ("3: 100 %; 0: 50,5 %", not "3 100,0 %, 0 50,5 %", which is
// read as one number running into the next).
QString SpokenRate(const QString& name, double percent, const std::string& decimalSeparator) {
  std::string number = scoring::OneDecimal(percent, decimalSeparator);
  const std::string wholeTail = decimalSeparator + "0";
  if (number.size() > wholeTail.size() &&
      number.compare(number.size() - wholeTail.size(), wholeTail.size(), wholeTail) == 0) {
    number.resize(number.size() - wholeTail.size());
  }
  return name + QStringLiteral(": ") + QString::fromStdString(number) + QStringLiteral(" %");
}

// How a character's drill figure moved over its last days with answers, oldest first: "620 →
// 550 → 500". `days`: the character's days, oldest first.
constexpr std::size_t kDaysShown = 5;
template <typename Figure>
QString DayByDay(const std::vector<const history::ReactionDay*>& days, Figure figure) {
  QStringList shown;
  const std::size_t first = days.size() > kDaysShown ? days.size() - kDaysShown : 0;
  for (std::size_t k = first; k < days.size(); ++k) {
    shown << figure(*days[k]);
  }
  return shown.join(QStringLiteral(" → "));
}

}  // namespace

std::vector<history::CharacterCount> StatisticsWindow::Weakest(
    const std::vector<history::CharacterCount>& totals, std::size_t count) {
  std::vector<history::CharacterCount> weak;
  for (const history::CharacterCount& c : totals) {
    if (c.sent >= kMinimumSent && c.wrong > 0) {
      weak.push_back(c);
    }
  }
  std::stable_sort(weak.begin(), weak.end(),
                   [](const history::CharacterCount& a, const history::CharacterCount& b) {
                     const std::int64_t left = std::int64_t{a.wrong} * b.sent;
                     const std::int64_t right = std::int64_t{b.wrong} * a.sent;
                     return left != right ? left > right : a.sent > b.sent;
                   });
  if (weak.size() > count) {
    weak.resize(count);
  }
  return weak;
}

StatisticsWindow::StatisticsWindow(ProgressKeeper& progress, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), progress_(progress), mainWindow_(mainWindow) {
  setWindowTitle(tr("Статистика"));
  auto* periodLabel = new QLabel(tr("&Период:"), this);
  period_ = new QComboBox(this);
  period_->addItems({tr("7 дней"), tr("30 дней"), tr("90 дней"), tr("Всё время")});
  period_->setCurrentIndex(1);
  ReadValueOf(*period_);
  periodLabel->setBuddy(period_);

  table_ = new QTableView(this);
  model_ = new TestHistoryModel(this);
  table_->setModel(model_);
  table_->setAccessibleName(tr("История тестов"));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setTabKeyNavigation(false);

  // Shown once the drill has answers: each character's median reaction time and error rate.
  reactions_ = new QTableWidget(0, 6, this);
  reactions_->setHorizontalHeaderLabels({tr("Знак"), tr("Ответов"), tr("Ошибок"),
                                         tr("Медиана реакции, мс"), tr("Медиана по дням, мс"),
                                         tr("Ошибки по дням")});
  reactions_->setAccessibleName(tr("Мгновенное узнавание по знакам"));
  reactions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  reactions_->setSelectionBehavior(QAbstractItemView::SelectRows);
  reactions_->verticalHeader()->setVisible(false);
  reactions_->horizontalHeader()->setStretchLastSection(true);
  reactions_->setTabKeyNavigation(false);
  reactions_->hide();

  // Shown once a test has been heard through noise: accuracy against the SNR, with the copy
  // threshold under it.
  // The callsign runs' calls and the drill's answers heard through noise have a column each
  // while the period has any (Refresh).
  snr_ = new QTableWidget(0, 3, this);
  snr_->setHorizontalHeaderLabels({tr("ОСШ, дБ"), tr("Тестов"), tr("Точность")});
  snr_->setAccessibleName(tr("Точность по отношению сигнал/шум"));
  snr_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  snr_->setSelectionBehavior(QAbstractItemView::SelectRows);
  snr_->verticalHeader()->setVisible(false);
  // Rows of the text's height, so that a staircase's span of SNRs is seen at a glance.
  snr_->verticalHeader()->setDefaultSectionSize(snr_->fontMetrics().height() + 6);
  snr_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);  // all whole, side by side
  snr_->setTabKeyNavigation(false);
  snr_->hide();
  threshold_ = new QLabel(this);
  threshold_->setWordWrap(true);
  threshold_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  threshold_->hide();

  // The charts' module is loaded here, at the window's first opening; without it the window
  // shows all the rest and says why the charts are missing.
  QString chartsError;
  charts_ = LoadStatisticsCharts(&chartsError);
  auto* chartsRow = new QHBoxLayout();
  if (charts_ != nullptr) {
    accuracyChart_ = charts_->NewView(this);
    errorChart_ = charts_->NewView(this);
    charts_->Widget(accuracyChart_)->setAccessibleName(tr("Точность по времени"));
    charts_->Widget(errorChart_)->setAccessibleName(tr("Доля ошибок по знакам"));
    for (QChartView* view : {accuracyChart_, errorChart_}) {
      charts_->Widget(view)->setMinimumHeight(200);
      chartsRow->addWidget(charts_->Widget(view), 1);
    }
  } else {
    auto* missing = new QLabel(tr("Графики не показаны: %1").arg(chartsError), this);
    missing->setWordWrap(true);
    missing->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    chartsRow->addWidget(missing, 1);
  }

  weakest_ = new QLabel(this);
  weakest_->setWordWrap(true);
  weakest_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  practise_ = new QPushButton(tr("&Тест по слабым знакам"), this);
  message_ = new QLabel(this);
  message_->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  top->addWidget(periodLabel);
  top->addWidget(period_);
  top->addStretch(1);
  layout->addLayout(top);
  auto* tables = new QHBoxLayout();
  tablesRow_ = tables;
  tables->addWidget(table_, 2);
  auto* bySnr = new QVBoxLayout();
  bySnr->addWidget(snr_, 1);
  bySnr->addWidget(threshold_);
  tables->addLayout(bySnr, 1);
  layout->addLayout(tables, 2);
  layout->addWidget(reactions_, 1);
  layout->addLayout(chartsRow, 3);
  auto* bottom = new QHBoxLayout();
  bottom->addWidget(weakest_, 1);
  bottom->addWidget(practise_);
  layout->addLayout(bottom);
  layout->addWidget(message_);
  resize(820, 620);

  connect(period_, &QComboBox::currentIndexChanged, this,
          [this] { RunHandler([this] { Refresh(); }); });
  connect(practise_, &QPushButton::clicked, this, [this] { RunHandler([this] { Practise(); }); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void StatisticsWindow::Open() {
  Refresh();
  if (mainWindow_ != nullptr && !isVisible()) {
    const QRect main = mainWindow_->frameGeometry();
    const QRect area = mainWindow_->screen() ? mainWindow_->screen()->availableGeometry() : QRect();
    QPoint at(main.left() + 40, main.top() + 40);
    if (!area.isNull()) {
      at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
      at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
  }
  show();
  raise();
  activateWindow();
  table_->setFocus();
}

void StatisticsWindow::Refresh() {
  const std::string decimalSeparator = CopyReportTexts().decimalSeparator;
  auto inPercent = [&decimalSeparator](double value) { return Percent(value, decimalSeparator); };
  QString openMessage;
  history::History* history = progress_.History(&openMessage);
  message_->setText(openMessage);
  const int days = kPeriodDays[std::clamp(period_->currentIndex(), 0, 3)];
  const std::int64_t from =
      days == 0 ? 0 : static_cast<std::int64_t>(std::time(nullptr)) - std::int64_t{days} * 86400;
  from_ = from;
  std::vector<history::TestSummary> tests;
  std::vector<history::AccuracyPoint> accuracyPoints;
  std::vector<history::CharacterCount> totals;
  std::vector<history::ReactionTotals> reactions;
  std::vector<history::ReactionDay> reactionDays;
  std::vector<history::SnrAccuracy> bySnr;
  if (history != nullptr) {
    try {
      tests = history->TestSummariesSince(from, TestHistoryModel::kSentStartCharacters + 1);
      totals = history->CharacterTotalsSince(from);
      reactions = history->ReactionTotalsSince(from);
      reactionDays = history->ReactionDaysSince(from);
      bySnr = history->AccuracyBySnrSince(from);
    } catch (const history::HistoryError& e) {
      message_->setText(HistoryMessage({e.notice()}));
    }
  } else if (openMessage.isEmpty()) {
    message_->setText(tr("История приёма недоступна."));
  }

  accuracyPoints = history::AccuracyOverTime(tests, kAccuracyPoints);

  // The table, newest first.
  const bool anyTests = !tests.empty();
  const double firstAccuracy = anyTests ? tests.front().accuracyPercent : 0.0;
  const double lastAccuracy = anyTests ? tests.back().accuracyPercent : 0.0;
  const std::size_t testCount = tests.size();
  const std::int64_t first = anyTests ? tests.front().startedAt : std::time(nullptr);
  const std::int64_t last = anyTests ? tests.back().startedAt : first;
  model_->SetTests(std::move(tests), decimalSeparator);
  table_->resizeColumnsToContents();

  // The drill's answers, the worst character first, with how they moved over the last days.
  std::map<std::string, std::vector<const history::ReactionDay*>> daysOf;
  for (const history::ReactionDay& d : reactionDays) {
    daysOf[d.character].push_back(&d);
  }
  const auto median = [](const std::optional<int>& ms) {
    return ms ? QString::number(*ms) : QStringLiteral("—");
  };
  reactions_->setRowCount(static_cast<int>(reactions.size()));
  for (std::size_t k = 0; k < reactions.size(); ++k) {
    const history::ReactionTotals& r = reactions[k];
    const std::vector<const history::ReactionDay*>& itsDays = daysOf[r.character];
    const QString cells[] = {
        CharacterName(r.character),
        QString::number(r.answers),
        inPercent(100.0 * r.ErrorRate()),
        median(r.medianMs),
        DayByDay(itsDays, [&](const history::ReactionDay& d) { return median(d.medianMs); }),
        DayByDay(itsDays,
                 [&](const history::ReactionDay& d) { return inPercent(100.0 * d.ErrorRate()); })};
    for (int col = 0; col < 6; ++col) {
      reactions_->setItem(static_cast<int>(k), col, new QTableWidgetItem(cells[col]));
    }
  }
  reactions_->resizeColumnsToContents();
  reactions_->setVisible(!reactions.empty());

  // Accuracy against the SNR, the lowest first, and the copy threshold.
  auto signedDb = [](int db) {
    return (db > 0 ? QStringLiteral("+") : QString()) + QString::number(db);
  };
  // A source's share right and how many it is of ("75,0 % из 4"); a dash where it has none.
  auto outOf = [&inPercent](double percent, int count) {
    return count > 0 ? tr("%1 из %2").arg(inPercent(percent)).arg(count) : QStringLiteral("—");
  };
  const bool anyCalls = std::any_of(bySnr.begin(), bySnr.end(),
                                    [](const history::SnrAccuracy& g) { return g.calls > 0; });
  const bool anyAnswers = std::any_of(bySnr.begin(), bySnr.end(),
                                      [](const history::SnrAccuracy& g) { return g.answers > 0; });
  QStringList headers = {tr("ОСШ, дБ"), tr("Тестов"), tr("Точность")};
  if (anyCalls) {
    headers << tr("Позывные");
  }
  if (anyAnswers) {
    headers << tr("Знаки");
  }
  snr_->setColumnCount(static_cast<int>(headers.size()));
  snr_->setHorizontalHeaderLabels(headers);
  // Equal columns side by side hold the tests' figures; the sources' longer cells take their
  // text's width, the last column the rest.
  snr_->horizontalHeader()->setSectionResizeMode(
      anyCalls || anyAnswers ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
  snr_->horizontalHeader()->setStretchLastSection(anyCalls || anyAnswers);
  snr_->setRowCount(static_cast<int>(bySnr.size()));
  for (std::size_t k = 0; k < bySnr.size(); ++k) {
    const history::SnrAccuracy& g = bySnr[k];
    QStringList cells = {signedDb(g.snrDb), QString::number(g.tests),
                         g.tests > 0 ? inPercent(g.meanAccuracyPercent) : QStringLiteral("—")};
    if (anyCalls) {
      cells << outOf(g.callsRightPercent, g.calls);
    }
    if (anyAnswers) {
      cells << outOf(g.answersRightPercent, g.answers);
    }
    for (int col = 0; col < cells.size(); ++col) {
      snr_->setItem(static_cast<int>(k), col, new QTableWidgetItem(cells[col]));
    }
  }
  const std::optional<int> threshold = history::CopyThreshold(bySnr);
  threshold_->setText(
      threshold ? tr("Порог приёма: %1 дБ — наименьшее отношение сигнал/шум, при котором не "
                     "меньше %2 тестов приняты в среднем на %3 % и лучше.")
                      .arg(signedDb(*threshold))
                      .arg(history::kThresholdTests)
                      .arg(history::kThresholdAccuracy)
                : tr("Порог приёма пока не найден: нужно не меньше %1 тестов при одном "
                     "отношении сигнал/шум, принятых в среднем на %2 % и лучше.")
                      .arg(history::kThresholdTests)
                      .arg(history::kThresholdAccuracy));
  snr_->setAccessibleDescription(threshold_->text());
  snr_->setVisible(!bySnr.empty());
  threshold_->setVisible(!bySnr.empty());
  // A hidden column keeps its stretch in the row: the tests take the whole width without it.
  // The runs' and the drill's columns widen it to the tests' width.
  tablesRow_->setStretch(1, bySnr.empty() ? 0 : (anyCalls || anyAnswers ? 2 : 1));

  // Accuracy over time.
  if (charts_ != nullptr) {
    AccuracyFigures accuracy;
    accuracy.title = tr("Точность, %");
    // Each test, or over a long history the mean of each stretch of time: as many points as the
    // chart has room for, each one drawn.
    accuracy.points.reserve(static_cast<qsizetype>(accuracyPoints.size()));
    for (const history::AccuracyPoint& p : accuracyPoints) {
      accuracy.points.append(QPointF(static_cast<qreal>(p.at) * 1000.0, p.accuracyPercent));
    }
    accuracy.eachTest = std::all_of(accuracyPoints.begin(), accuracyPoints.end(),
                                    [](const history::AccuracyPoint& p) { return p.tests == 1; });
    accuracy.fromMs = (first - 3600) * 1000;
    accuracy.toMs = (last + 3600) * 1000;
    //: The date under the accuracy chart (QDateTime format).
    accuracy.dateFormat = tr("dd.MM");
    charts_->Show(accuracyChart_, accuracy);
    QString accuracyText = !anyTests ? tr("Тестов за период нет.")
                                     : tr("Тестов: %1, точность первого %2, последнего %3.")
                                           .arg(testCount)
                                           .arg(inPercent(firstAccuracy), inPercent(lastAccuracy));
    charts_->Widget(accuracyChart_)->setAccessibleDescription(accuracyText);

    // Error rate per character, worst first.
    ErrorFigures errors;
    errors.title = tr("Доля ошибок по знакам, %");
    errors.barsName = tr("Ошибки");
    QStringList described;
    // The worst twelve: as many as stand under the chart at its size, each character whole (with
    // twenty, Qt Charts cut every one to "…").
    const std::size_t shown = std::min<std::size_t>(totals.size(), 12);
    for (std::size_t k = 0; k < shown; ++k) {
      const history::CharacterCount& c = totals[k];
      errors.ratesPercent << 100.0 * c.ErrorRate();
      errors.characters << CharacterName(c.character);
      described << SpokenRate(CharacterName(c.character), 100.0 * c.ErrorRate(), decimalSeparator);
    }
    // A letter named with its alphabet is wider than its bar: the labels stand upright then.
    errors.uprightLabels =
        std::any_of(totals.begin(), totals.begin() + static_cast<std::ptrdiff_t>(shown),
                    [](const history::CharacterCount& c) {
                      return text::LookAlikeAlphabet(c.character).has_value();
                    });
    charts_->Show(errorChart_, errors);
    charts_->Widget(errorChart_)
        ->setAccessibleDescription(described.isEmpty() ? tr("Ошибок за период нет.")
                                                       : described.join(QStringLiteral("; ")));
  }

  // The five weakest.
  weakCharacters_.clear();
  QStringList named;
  for (const history::CharacterCount& c : Weakest(totals)) {
    weakCharacters_.push_back(c.character);
    named << CharacterName(c.character) + QStringLiteral(" (") + inPercent(100.0 * c.ErrorRate()) +
                 QStringLiteral(")");
  }
  QString weakText = named.isEmpty() ? tr("Слабых знаков нет.")
                                     : tr("Слабые знаки: %1").arg(named.join(QStringLiteral(", ")));
  // And those the drill finds slow or mistaken, which the test draws toward as well.
  QStringList slow;
  for (const history::ReactionTotals& r : reaction::SlowCharacters(reactions, kSlowShown)) {
    if (std::find(weakCharacters_.begin(), weakCharacters_.end(), r.character) !=
        weakCharacters_.end()) {
      continue;
    }
    weakCharacters_.push_back(r.character);
    slow << tr("%1 (%2 мс, ошибок %3)")
                .arg(QString::fromStdString(r.character), median(r.medianMs),
                     inPercent(100.0 * r.ErrorRate()));
  }
  if (!slow.isEmpty()) {
    weakText +=
        QStringLiteral(" ") + tr("Медленно узнаются: %1.").arg(slow.join(QStringLiteral(", ")));
  }
  weakest_->setText(weakText);
  practise_->setEnabled(!weakCharacters_.empty());
}

void StatisticsWindow::TestStored() {
  if (isVisible()) {
    Refresh();
  }
}

QString StatisticsWindow::CharacterName(const std::string& utf8) {
  const QString character = QString::fromStdString(utf8);
  const std::optional<text::Alphabet> alphabet = text::LookAlikeAlphabet(utf8);
  if (!alphabet) {
    return character;
  }
  return character + QLatin1Char(' ') +
         (*alphabet == text::Alphabet::Cyrillic
              //: After a Cyrillic letter that looks like a Latin one: "В (рус.)".
              ? tr("(рус.)")
              //: After a Latin letter that looks like a Cyrillic one: "B (лат.)".
              : tr("(лат.)"));
}

// A test weighted toward the weak characters of the chosen type, as that type's own tests
// found them: weak letters say nothing of a digits test.
void StatisticsWindow::Practise() {
  if (!onPractise_) {
    return;
  }
  const text::TestTypeInfo* type = text::FindTestType(chosenType_ ? chosenType_() : -1);
  if (type == nullptr || !type->Groups()) {
    message_->setText(tr(
        "Тест по слабым знакам составляется из групп: выберите в главном окне цифры или буквы."));
    return;
  }
  const QString caption = QCoreApplication::translate("vardoke::app::StatisticsWindow",
                                                      std::string(type->caption).c_str());
  std::vector<std::string> weak;
  std::size_t slow = 0;
  if (history::History* history = progress_.History()) {
    try {
      const std::string typeCode(type->historyCode);
      for (const history::CharacterCount& c :
           Weakest(history->CharacterTotalsSince(from_, typeCode), SIZE_MAX)) {
        const std::string code =
            text::Utf8ToCp1251(c.character, text::kUnmappableByte).value_or("");
        if (weak.size() < 5 && !text::WeakCharactersOfTest(type->type, code).empty()) {
          weak.push_back(c.character);
        }
      }
      // And those of its set the drill finds slow or mistaken.
      for (const history::ReactionTotals& r :
           reaction::SlowCharacters(history->ReactionTotalsSince(from_), SIZE_MAX)) {
        const std::string code =
            text::Utf8ToCp1251(r.character, text::kUnmappableByte).value_or("");
        if (std::count(weak.begin(), weak.end(), r.character) == 0 &&
            !text::WeakCharactersOfTest(type->type, code).empty() && slow < kSlowShown) {
          weak.push_back(r.character);
          ++slow;
        }
      }
    } catch (const history::HistoryError& e) {
      message_->setText(HistoryMessage({e.notice()}));
      return;
    }
  }
  if (weak.empty()) {
    QStringList others;
    for (const std::string& c : weakCharacters_) {
      others << CharacterName(c);
    }
    message_->setText(tr("В тестах «%1» за период слабых знаков нет; слабые знаки %2 — из тестов "
                         "другого типа: выберите его в главном окне.")
                          .arg(caption, others.join(QStringLiteral(", "))));
    return;
  }
  message_->clear();
  onPractise_(weak);
}

}  // namespace vardoke::app
