#pragma once
// The two charts of "Статистика", drawn with Qt Charts in a module of their own
// (vardoke2-charts.so) that the window loads when it is first made: a start of the program that
// opens no statistics loads neither Qt Charts nor the OpenGL libraries that come with it. The
// window gives each chart its texts, already translated, and its figures.

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class QChartView;
class QWidget;

namespace vardoke::app {

// Accuracy over time: a line through the points, each marked when it is a single test.
struct AccuracyFigures {
  QString title;
  QList<QPointF> points;  // [ms since 1970, %]
  bool eachTest = true;
  qint64 fromMs = 0;  // the time axis [ms since 1970]
  qint64 toMs = 0;
  QString dateFormat;  // the date under it (QDateTime format)
};

// The error rate of each character, as bars.
struct ErrorFigures {
  QString title;
  QString barsName;
  QList<qreal> ratesPercent;
  QStringList characters;
  bool uprightLabels = false;  // a letter named with its alphabet is wider than its bar
};

class StatisticsCharts {
 public:
  // A chart's view, with no chart yet, owned by `parent`.
  virtual QChartView* NewView(QWidget* parent) const = 0;
  virtual QWidget* Widget(QChartView* view) const = 0;
  // Shows `chart` in `view`, in place of the chart it showed.
  virtual void Show(QChartView* view, const AccuracyFigures& chart) const = 0;
  virtual void Show(QChartView* view, const ErrorFigures& chart) const = 0;

 protected:
  ~StatisticsCharts() = default;
};

// The module's entry: its charts, or null when it was built for another version of the program.
inline constexpr const char* kChartsEntry = "vardoke2_statistics_charts";
using ChartsEntry = const StatisticsCharts* (*)(const char* version);

// The charts, loaded at the first call; null while the module cannot be loaded, with `error`
// saying why.
const StatisticsCharts* LoadStatisticsCharts(QString* error);
// The folders the module is looked in, in order, for the program at `program`: the build tree's
// only for a program inside that tree.
std::vector<std::string> StatisticsModuleFolders(const std::string& program);
// The same from the first of `folders` that holds the module.
const StatisticsCharts* LoadStatisticsChartsFrom(const std::vector<std::string>& folders,
                                                 std::string& error);

}  // namespace vardoke::app
