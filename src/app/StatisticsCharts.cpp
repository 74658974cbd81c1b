#include "app/StatisticsCharts.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/OnDemandLibrary.h"

#ifndef VARDOKE_MODULE_DIR
#error "VARDOKE_MODULE_DIR must be defined by the build"
#endif

namespace vardoke::app {
namespace {

constexpr const char* kModuleFile = "vardoke2-charts.so";

// The running program's file, or empty.
std::string RunningProgram() {
  std::error_code failed;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::string() : exe.string();
}

}  // namespace

// An installed program never looks into the folder it was built in: whoever can write there
// later could otherwise have it load their code.
std::vector<std::string> StatisticsModuleFolders(const std::string& program) {
  std::vector<std::string> folders;
#ifdef VARDOKE_BUILD_MODULE_DIR
  // The program's path has its links resolved; the tree's may have been configured through one.
  const std::filesystem::path tree = std::filesystem::path(VARDOKE_BUILD_MODULE_DIR).parent_path();
  std::error_code failed;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(tree, failed);
  const auto inside = [&program](const std::filesystem::path& root) {
    return !root.empty() && program.starts_with(root.string() + "/");
  };
  if (inside(tree) || (!failed && inside(resolved))) {
    folders.emplace_back(VARDOKE_BUILD_MODULE_DIR);
  }
#endif
  folders.emplace_back(VARDOKE_MODULE_DIR);
  return folders;
}

const StatisticsCharts* LoadStatisticsChartsFrom(const std::vector<std::string>& folders,
                                                 std::string& error) {
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + kModuleFile;
    if (access(path.c_str(), F_OK) != 0) {
      continue;
    }
    try {
      // Never closed: Qt keeps state of its own in the libraries the module pulls in. Held by a
      // list that is never destroyed, so that it stays reachable to the end.
      static auto* const opened = new std::vector<std::unique_ptr<platform::OnDemandLibrary>>;
      opened->push_back(std::make_unique<platform::OnDemandLibrary>(path, "vardoke2"));
      const auto entry =
          opened->back()->Function<const StatisticsCharts*(const char*)>(kChartsEntry);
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
    charts = LoadStatisticsChartsFrom(StatisticsModuleFolders(RunningProgram()), failure);
  }
  if (error != nullptr) {
    *error = QString::fromStdString(failure);
  }
  return charts;
}

}  // namespace vardoke::app
