// What one echo costs in the real text window, after 3,000 and after 1,000,000 characters have
// been shown: the append of one group and its space, the caret placed before the space and
// scrolled into view, and the layout and painting that follow. Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <string>

#include "app/MainForm.h"

namespace {

void BM_EchoOneGroup(benchmark::State& state) {
  const auto shown = static_cast<std::size_t>(state.range(0));
  QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
  vardoke::app::TMorseMain window;
  window.show();
  QCoreApplication::processEvents();

  // Groups and spaces, the way a file test of plain prose echoes: one long paragraph.
  std::string prefill;
  prefill.reserve(shown);
  while (prefill.size() < shown) {
    prefill += "ABCDE ";
  }
  window.EchoAppend(prefill);
  QCoreApplication::processEvents();

  for (auto _ : state) {
    window.EchoAppend("PARIS ");
    QCoreApplication::processEvents();
  }
  state.counters["shown"] = static_cast<double>(shown);
  window.FormDestroy();
}
BENCHMARK(BM_EchoOneGroup)->Arg(3000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
