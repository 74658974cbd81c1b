// An empty Qt 6 window with the trainer's caption prefix and size: the yardstick for the time from
// exec to a painted window (bench/app/time_to_window.sh).

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Empty - Qt 6 window"));
  window.resize(544, 375);
  window.show();
  return QApplication::exec();
}
