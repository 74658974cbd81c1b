#pragma once
// The program's command line: --help and --version are answered before the application object
// exists, so they need no display and touch neither the settings file nor the sound device.
// Qt's own options (-platform, -style, -display, ...) are accepted and left to the application
// object; anything else is refused with a message.

#include <optional>

namespace vardoke::app {

// The program's version, as the build states it.
const char* ProgramVersion();

// Reads the command line. Returns the exit status when the program is to end here (help or
// version printed to standard output: 0; an unknown option or an argument: a message on
// standard error, 1); returns nothing when the trainer is to start.
std::optional<int> AnswerCommandLine(int argc, char** argv);

}  // namespace vardoke::app
