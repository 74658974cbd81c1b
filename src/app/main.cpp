// The program entry: the application object, the main window, the message loop.

#include <QIcon>
#include <QStyleFactory>

#include "app/CommandLine.h"
#include "app/ErrorHandling.h"
#include "app/InterfaceLanguage.h"
#include "app/MainForm.h"
#include "app/SignalBridge.h"
#include "app/StartupPhases.h"
#include "platform/FontConfiguration.h"
#include "platform/SoundLog.h"
#include "platform/SystemWaveDevice.h"

int main(int argc, char** argv) {
  VARDOKE_PHASE("main");
  // The window icon is compiled into the window library, where nothing else refers to it: this
  // keeps it in the program.
  Q_INIT_RESOURCE(vardoke2);
  QString testFile;  // the file named on the command line, for the file test
  if (const std::optional<int> status = vardoke::app::AnswerCommandLine(argc, argv, testFile)) {
    return *status;
  }
  // Before any other thread exists: the sound libraries' messages go to the sound log, never to
  // the terminal. Then the sound path gets ready on a thread of its own while the window
  // appears, so that the first Start is as quick as the later ones.
  vardoke::platform::SoundLog::RouteLibraryMessages();
  vardoke::platform::PrepareSoundOutput();
  // The font configuration is read meanwhile too, before the window's first text needs it.
  vardoke::platform::PrepareFontConfiguration();
  VARDOKE_PHASE("prepared");
  vardoke::app::Application app(argc, argv);
  VARDOKE_PHASE("application");
  // The application's title names the program to the desktop (its taskbar entry); it is not
  // set as Qt's display name, which some platforms append to every window title.
  QCoreApplication::setApplicationName(QString::fromUtf8(vardoke::app::kApplicationTitle));
  // The desktop entry's id: under Wayland it is the window's app_id, by which the desktop finds
  // the entry's name and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.vardoke2.Vardoke2"));
  // Every window of the program shows the program's icon.
  QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/vardoke2.png")));
  // The layout is in pixels: one style everywhere keeps the controls inside their places.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) {
    QApplication::setStyle(style);
  }

  // Russian unless the user has chosen English; the system's locale plays no part.
  vardoke::app::ApplyInterfaceLanguage(vardoke::app::StoredInterfaceLanguage());

  VARDOKE_PHASE("style");

  // The trainer plays through the system's sound output.
  vardoke::platform::SelectWaveDevice(&vardoke::platform::SystemOutputDevice());

  auto* window = new vardoke::app::TMorseMain();
  if (!testFile.isEmpty()) {
    window->OpenTestFile(testFile);
  }
  VARDOKE_PHASE("window");
  window->show();
  VARDOKE_PHASE("show");
  // SIGTERM, SIGHUP, SIGINT and the window destroyed from outside end the program as Exit does;
  // so does the X connection lost, as far as the settings go.
  new vardoke::app::SignalBridge(window, [window] { window->StoreOnSuddenExit(); });
  const int result = QApplication::exec();
  window->FormDestroy();
  delete window;
  return result;
}
