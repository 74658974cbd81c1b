// first_open_bench FEATURE
// The trainer's main window, shown and past its splash; then FEATURE is opened once, the first
// time in the process, and the program prints how long it took [ms] from the command until the
// window or dialog it opens has painted. The window is closed again and the program ends.
// FEATURE: copy, settings, band, keys, about, statistics, reaction, callsign, save-sound, file.
// bench/app/first_open.sh runs each feature several times, each in a fresh process, under a
// private X server and sound server.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "app/CallsignRunWindow.h"
#include "app/ErrorHandling.h"
#include "app/MainForm.h"
#include "app/MainMenu.h"
#include "app/ReactionWindow.h"
#include "app/StatisticsWindow.h"
#include "platform/SystemWaveDevice.h"
#include "text/TestTypes.h"

namespace {

using vardoke::app::TMorseMain;

// Notes the first paint of a top-level window other than the main one; once that paint has been
// handled, the time since the command and the window closed.
class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget& main, QElapsedTimer& clock) : main_(main), clock_(clock) {}
  double Ms() const { return ms_; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_ && clock_.isValid()) {
      auto* widget = qobject_cast<QWidget*>(object);
      if (widget != nullptr && widget->window() != &main_) {
        seen_ = true;
        QWidget* opened = widget->window();
        QTimer::singleShot(0, this, [this, opened] {
          ms_ = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
          opened->close();
          QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
      }
    }
    return false;
  }

 private:
  QWidget& main_;
  QElapsedTimer& clock_;
  bool seen_ = false;
  double ms_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: first_open_bench FEATURE\n");
    return 2;
  }
  Q_INIT_RESOURCE(vardoke2);
  vardoke::platform::PrepareSoundOutput();
  vardoke::app::Application app(argc, argv);
  vardoke::platform::SelectWaveDevice(&vardoke::platform::SystemOutputDevice());
  TMorseMain window;
  const std::map<std::string, std::function<void()>> features = {
      {"copy", [&] { window.Menu().CopyCheckAction()->trigger(); }},
      {"settings", [&] { window.OpenSettingsDialog(); }},
      {"band", [&] { window.OpenBandDialog(); }},
      {"keys", [&] { window.Menu().KeysAction()->trigger(); }},
      {"about", [&] { window.Menu().AboutAction()->trigger(); }},
      {"statistics", [&] { window.Statistics().Open(); }},
      {"reaction", [&] { window.Menu().ReactionAction()->trigger(); }},
      {"callsign", [&] { vardoke::app::OpenCallsignRun(window); }},
      {"save-sound", [&] { window.Exports().SaveAsSound(); }},
      {"file",
       [&] {
         window.TextType->SetItemIndex(vardoke::text::kTextFile);
         window.TextFileBtnClick();
       }},
  };
  const auto feature = features.find(argv[1]);
  if (feature == features.end()) {
    std::fprintf(stderr, "first_open_bench: no feature '%s'\n", argv[1]);
    return 2;
  }
  QElapsedTimer clock;
  FirstPaint painted(window, clock);
  window.show();
  // The splash comes with the first activation; it is closed as soon as it shows, then the
  // window is left a moment to settle before the command.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 600) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (QWidget* modal = QApplication::activeModalWidget()) {
      modal->close();
    }
  }
  app.installEventFilter(&painted);
  QTimer::singleShot(0, &window, [&] {
    clock.start();
    feature->second();
  });
  QTimer::singleShot(10000, &app, &QCoreApplication::quit);
  QApplication::exec();
  app.removeEventFilter(&painted);
  if (painted.Ms() < 0) {
    std::fprintf(stderr, "first_open_bench: '%s' opened no window\n", argv[1]);
    return 1;
  }
  std::printf("%.1f\n", painted.Ms());
  window.FormDestroy();
  return 0;
}
