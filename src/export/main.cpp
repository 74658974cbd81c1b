// vardoke2-export: writes a test as an audio file from the command line (no display, no sound
// device).

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "export/ExportCommandLine.h"
#include "export/OutputFile.h"

int main(int argc, char** argv) {
  // A file larger than the process may write fails its write (EFBIG), which is reported, instead
  // of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  vardoke::exporting::OutputFile::RemoveTemporariesOnSignals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  vardoke::exporting::ExportEnvironment environment;
  environment.errIsTerminal = ::isatty(STDERR_FILENO) != 0;
  return vardoke::exporting::RunExportProgram(args, std::cout, std::cerr, environment);
}
