// vardoke2-export: writes a test as an audio file from the command line (no display, no sound
// device).

#include <iostream>
#include <string>
#include <vector>

#include "export/ExportCommandLine.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return vardoke::exporting::RunExportProgram(args, std::cout, std::cerr);
}
