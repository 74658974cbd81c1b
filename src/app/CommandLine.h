#pragma once
// The program's command line: --help and --version are answered before the application object
// exists, so they need no display and touch neither the settings file nor the sound device.
// Qt's own options (-platform, -style, -display, ...) are accepted and left to the application
// object. One argument names a text file for the file test; anything else is refused with a
// message.

#include <QString>
#include <optional>

namespace vardoke::app {

// The program's version, as the build states it.
const char* ProgramVersion();

// Reads the command line. Returns the exit status when the program is to end here (help or
// version printed to standard output: 0; an unknown option, a second argument, or a file that
// does not exist or cannot be read: a message on standard error, 1); returns nothing when the
// trainer is to start, with `testFile` set to the absolute path of the file named (else empty).
std::optional<int> AnswerCommandLine(int argc, char** argv, QString& testFile);

}  // namespace vardoke::app
