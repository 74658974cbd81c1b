// vardoke2-charts.so: the charts of "Статистика" on Qt Charts (see StatisticsCharts.h).

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSet>
#include <QValueAxis>
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/StatisticsCharts.h"

#ifndef VARDOKE_VERSION
#error "VARDOKE_VERSION must be defined by the build"
#endif

namespace vardoke::app {
namespace {

// The labels that Qt Charts draws under a time axis: `ticks` instants spread evenly from its
// start to its end, each written in `format`.
QStringList TimeLabels(const QDateTimeAxis& axis, int ticks, const QString& format,
                       const QLocale& locale) {
  const auto from = static_cast<qreal>(axis.min().toMSecsSinceEpoch());
  const auto to = static_cast<qreal>(axis.max().toMSecsSinceEpoch());
  QStringList labels;
  for (int i = 0; i < ticks; ++i) {
    const qreal at = from + i * (to - from) / (ticks - 1);
    labels << locale.toString(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(at)), format);
  }
  return labels;
}

bool AllDistinct(const QStringList& labels) {
  return QSet<QString>(labels.begin(), labels.end()).size() == labels.size();
}

// Labels the time axis so that no two of its labels are the same, and each fits below the chart:
//  1. the date alone on 5 ticks, or on 4 or 3, which suits a span of days;
//  2. else, when the axis lies within one calendar day, the time of day on 5 ticks;
//  3. else the date and the time of day, which are twice as wide, on 3 ticks.
void LabelTimeAxis(QDateTimeAxis& axis, const QString& dateFormat, const QLocale& locale) {
  const QString timeOfDay = QStringLiteral("HH:mm");
  struct Choice {
    QString format;
    int ticks;
  };
  std::vector<Choice> choices = {{dateFormat, 5}, {dateFormat, 4}, {dateFormat, 3}};
  if (axis.min().date() == axis.max().date()) {
    choices.push_back({timeOfDay, 5});
  }
  choices.push_back({dateFormat + QLatin1Char(' ') + timeOfDay, 3});
  const auto chosen = std::find_if(choices.begin(), choices.end() - 1, [&](const Choice& c) {
    return AllDistinct(TimeLabels(axis, c.ticks, c.format, locale));
  });
  axis.setFormat(chosen->format);
  axis.setTickCount(chosen->ticks);
}

void Replace(QChartView& view, QChart* chart) {
  QChart* old = view.chart();
  view.setChart(chart);
  delete old;
}

class QtCharts final : public StatisticsCharts {
 public:
  QChartView* NewView(QWidget* parent) const override {
    auto* view = new QChartView(parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFocusPolicy(Qt::StrongFocus);  // reachable by Tab, so its description is read
    return view;
  }

  QWidget* Widget(QChartView* view) const override { return view; }

  void Show(QChartView* view, const AccuracyFigures& c) const override {
    auto* accuracy = new QChart();
    accuracy->setTitle(c.title);
    accuracy->legend()->hide();
    auto* line = new QLineSeries();
    auto* points = new QScatterSeries();  // each test marked, not only joined by a line
    points->setMarkerSize(7);
    line->replace(c.points);
    points->replace(c.points);
    // Markers stand for single tests; the means of stretches are joined by the line alone.
    points->setVisible(c.eachTest);
    accuracy->addSeries(line);
    accuracy->addSeries(points);
    auto* time = new QDateTimeAxis();
    time->setRange(QDateTime::fromMSecsSinceEpoch(c.fromMs),
                   QDateTime::fromMSecsSinceEpoch(c.toMs));
    LabelTimeAxis(*time, c.dateFormat, accuracy->locale());
    auto* percent = new QValueAxis();
    percent->setRange(0, 100);
    percent->setLabelFormat(QStringLiteral("%d"));
    accuracy->addAxis(time, Qt::AlignBottom);
    accuracy->addAxis(percent, Qt::AlignLeft);
    for (QAbstractSeries* series : std::initializer_list<QAbstractSeries*>{line, points}) {
      series->attachAxis(time);
      series->attachAxis(percent);
    }
    Replace(*view, accuracy);
  }

  void Show(QChartView* view, const ErrorFigures& c) const override {
    auto* errors = new QChart();
    errors->setTitle(c.title);
    errors->legend()->hide();
    auto* set = new QBarSet(c.barsName);
    set->append(c.ratesPercent);
    auto* bars = new QBarSeries();
    bars->append(set);
    errors->addSeries(bars);
    auto* characters = new QBarCategoryAxis();
    characters->append(c.characters);
    if (c.uprightLabels) {
      characters->setLabelsAngle(-90);
    }
    auto* rate = new QValueAxis();
    rate->setRange(0, 100);
    rate->setLabelFormat(QStringLiteral("%d"));
    errors->addAxis(characters, Qt::AlignBottom);
    errors->addAxis(rate, Qt::AlignLeft);
    bars->attachAxis(characters);
    bars->attachAxis(rate);
    Replace(*view, errors);
  }
};

}  // namespace
}  // namespace vardoke::app

extern "C" Q_DECL_EXPORT const vardoke::app::StatisticsCharts* vardoke2_statistics_charts(
    const char* version) {
  static const vardoke::app::QtCharts charts;
  return std::strcmp(version, VARDOKE_VERSION) == 0 ? &charts : nullptr;
}
