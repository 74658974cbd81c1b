// An empty Qt 6 window with the trainer's caption prefix and size: the yardstick for the time from
// exec to a painted window (bench/app/time_to_window.sh).

#include <QApplication>
#include <QWidget>

#include "app/StartupPhases.h"

int main(int argc, char** argv) {
  VARDOKE_PHASE("main");
  VARDOKE_PHASE("prepared");
  QApplication app(argc, argv);
  VARDOKE_PHASE("application");
  VARDOKE_PHASE("style");
  QWidget window;
  window.setWindowTitle(QStringLiteral("Empty - Qt 6 window"));
  window.resize(544, 375);
  VARDOKE_PHASE("window");
  window.show();
  VARDOKE_PHASE("show");
  return QApplication::exec();
}
