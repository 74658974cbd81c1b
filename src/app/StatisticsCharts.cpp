#include "app/StatisticsCharts.h"

#include <unistd.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/OnDemandLibrary.h"

#ifndef VARDOKE_MODULE_DIR
#error "VARDOKE_MODULE_DIR must be defined by the build"
#endif

namespace vardoke::app {
namespace {

constexpr const char* kModuleFile = "vardoke2-charts.so";

// Where the module is looked for: beside a program run from its build tree, then where the
// program is installed.
const char* const kModuleFolders[] = {
#ifdef VARDOKE_BUILD_MODULE_DIR
    VARDOKE_BUILD_MODULE_DIR,
#endif
    VARDOKE_MODULE_DIR};

}  // namespace

const StatisticsCharts* LoadStatisticsChartsFrom(const std::vector<std::string>& folders,
                                                 std::string& error) {
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + kModuleFile;
    if (access(path.c_str(), F_OK) != 0) {
      continue;
    }
    try {
      // Never closed: Qt keeps state of its own in the libraries the module pulls in.
      const auto* module = new platform::OnDemandLibrary(path, "vardoke2");
      const auto entry = module->Function<const StatisticsCharts*(const char*)>(kChartsEntry);
      if (const StatisticsCharts* charts = entry(VARDOKE_VERSION)) {
        return charts;
      }
      error = path + " belongs to another version of the program than " VARDOKE_VERSION ".";
    } catch (const platform::LibraryUnavailable& e) {
      error = e.what();
    }
    return nullptr;
  }
  error = std::string("The file ") + kModuleFile + " is not in " +
          (folders.empty() ? std::string("any folder") : folders.back()) +
          " (the package vardoke2 installs it).";
  return nullptr;
}

const StatisticsCharts* LoadStatisticsCharts(QString* error) {
  static std::string failure;
  static const StatisticsCharts* charts = nullptr;
  if (charts == nullptr) {
    failure.clear();
    charts =
        LoadStatisticsChartsFrom({std::begin(kModuleFolders), std::end(kModuleFolders)}, failure);
  }
  if (error != nullptr) {
    *error = QString::fromStdString(failure);
  }
  return charts;
}

}  // namespace vardoke::app
