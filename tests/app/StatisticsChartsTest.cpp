#include "app/StatisticsCharts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vardoke::app {
namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::HasSubstr;

// A missing or broken module leaves the window without charts and says why; it never crashes.
TEST(StatisticsChartsTest, AModuleThatCannotBeLoadedIsNamed) {
  const fs::path folder =
      fs::temp_directory_path() / ("vardoke2-charts-test-" + std::to_string(getpid()));
  fs::create_directories(folder / "empty");
  fs::create_directories(folder / "broken");
  std::ofstream(folder / "broken" / "vardoke2-charts.so") << "not a library\n";
  std::string error;
  EXPECT_EQ(LoadStatisticsChartsFrom({(folder / "empty").string()}, error), nullptr);
  EXPECT_THAT(error, AllOf(HasSubstr("vardoke2-charts.so"), HasSubstr((folder / "empty").string()),
                           HasSubstr("the package vardoke2 installs it")));
  error.clear();
  EXPECT_EQ(
      LoadStatisticsChartsFrom({(folder / "empty").string(), (folder / "broken").string()}, error),
      nullptr);
  EXPECT_THAT(error, HasSubstr((folder / "broken" / "vardoke2-charts.so").string()));
  fs::remove_all(folder);
}

// The build tree's folder is looked in only by a program that runs from that tree: the installed
// one looks where it is installed alone.
TEST(StatisticsChartsTest, OnlyAProgramInTheBuildTreeLooksThere) {
  const std::vector<std::string> here =
      StatisticsModuleFolders(VARDOKE_TEST_BUILD_DIR "/src/app/vardoke2");
  ASSERT_EQ(here.size(), 2u);
  EXPECT_EQ(here.front(), VARDOKE_TEST_BUILD_DIR "/modules");
  for (const std::string program :
       {"/usr/bin/vardoke2", "", VARDOKE_TEST_BUILD_DIR "-other/src/app/vardoke2"}) {
    const std::vector<std::string> installed = StatisticsModuleFolders(program);
    ASSERT_EQ(installed.size(), 1u) << program;
    EXPECT_EQ(installed.front().find(VARDOKE_TEST_BUILD_DIR), std::string::npos) << program;
  }
}

}  // namespace
}  // namespace vardoke::app
