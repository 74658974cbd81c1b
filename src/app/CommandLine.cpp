#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <array>
#include <cstdio>

#include "app/ErrorHandling.h"

#ifndef VARDOKE_VERSION
#error "VARDOKE_VERSION must be defined by the build"
#endif

namespace vardoke::app {
namespace {

struct QtOption {
  const char* name;
  bool takesValue;
};

// The options that QGuiApplication, its X11 platform and QApplication take from the command line.
constexpr std::array kQtOptions = {
    QtOption{"platform", true},
    QtOption{"platformpluginpath", true},
    QtOption{"platformtheme", true},
    QtOption{"plugin", true},
    QtOption{"qwindowgeometry", true},
    QtOption{"qwindowicon", true},
    QtOption{"qwindowtitle", true},
    QtOption{"session", true},
    QtOption{"display", true},
    QtOption{"geometry", true},
    QtOption{"name", true},
    QtOption{"style", true},
    QtOption{"stylesheet", true},
    QtOption{"qmljsdebugger", true},
    QtOption{"reverse", false},
    QtOption{"widgetcount", false},
    QtOption{"sync", false},
    QtOption{"nograb", false},
    QtOption{"dograb", false},
};

constexpr const char* kDescription =
    "Morse code receiving trainer: random five-character groups of digits, Latin or Russian\n"
    "letters, or a text file, sent as a soft-edged tone at the chosen speed, spacing, pitch\n"
    "and level; each group is shown once it has been heard.\n"
    "\n"
    "Settings: $XDG_CONFIG_HOME/vardoke2/registry.reg (~/.config/vardoke2/registry.reg).\n"
    "The keys, the text-file rules and the settings are described in vardoke2(1).";

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

const char* ProgramVersion() {
  return VARDOKE_VERSION;
}

std::optional<int> AnswerCommandLine(int argc, char** argv, QString& testFile) {
  testFile.clear();
  // A core application object decodes the arguments as Qt does; it opens nothing.
  QCoreApplication probe(argc, argv);
  QCoreApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(ProgramVersion()));

  QCommandLineParser parser;
  // Qt's own options are single-dash words (-platform, -style).
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QString::fromUtf8(kDescription));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("file"),
                               QStringLiteral("A text file for the file test."),
                               QStringLiteral("[file]"));
  for (const QtOption& qt : kQtOptions) {
    QCommandLineOption option(QString::fromLatin1(qt.name));
    if (qt.takesValue) {
      option.setValueName(QStringLiteral("value"));
    }
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }

  const QString program = QStringLiteral("vardoke2");
  if (!parser.parse(QCoreApplication::arguments())) {
    Print(stderr, program + QStringLiteral(": ") + parser.errorText() +
                      QStringLiteral("\nTry 'vardoke2 --help'.\n"));
    return 1;
  }
  if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
    Print(stdout, parser.helpText());
    return 0;
  }
  if (parser.isSet(version)) {
    Print(stdout, QCoreApplication::applicationName() + QLatin1Char(' ') +
                      QCoreApplication::applicationVersion() + QLatin1Char('\n'));
    return 0;
  }
  const QStringList arguments = parser.positionalArguments();
  if (arguments.size() > 1) {
    Print(stderr, program + QStringLiteral(": unexpected argument '") + arguments.at(1) +
                      QStringLiteral("'\nTry 'vardoke2 --help'.\n"));
    return 1;
  }
  if (!arguments.isEmpty()) {
    const QFileInfo file(arguments.constFirst());
    const char* why = !file.exists()       ? "no such file"
                      : file.isDir()       ? "it is a folder, not a text file"
                      : !file.isReadable() ? "permission denied"
                                           : nullptr;
    if (why != nullptr) {
      Print(stderr, program + QStringLiteral(": cannot open '") + arguments.constFirst() +
                        QStringLiteral("': ") + QString::fromLatin1(why) + QLatin1Char('\n'));
      return 1;
    }
    testFile = file.absoluteFilePath();
  }
  return std::nullopt;
}

}  // namespace vardoke::app
