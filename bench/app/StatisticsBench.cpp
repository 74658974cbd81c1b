// How long "Статистика" takes to show over a history of 10, 10,000 and 100,000 tests of twenty
// characters each, spread over a year: the history read, the table, both charts and the weakest
// characters made, the window shown and painted once, at its default size. Our goal: under
// 0.1 s at 10,000 tests and under 0.5 s at 100,000. Run with QT_QPA_PLATFORM=offscreen; the
// histories are written once, into a temporary folder.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/ProgressKeeper.h"
#include "app/StatisticsWindow.h"
#include "history/History.h"

namespace {

// A history of `tests` tests written in one transaction (History::Add would make each its own).
std::string WriteHistory(const QTemporaryDir& dir, int tests) {
  const std::string path =
      dir.filePath(QStringLiteral("history-%1.sqlite").arg(tests)).toStdString();
  if (vardoke::history::History::Open(path).history == nullptr) {
    throw std::runtime_error("cannot create " + path);
  }
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* test = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO tests (id, started_at, test_type, group_count, speed_wpm, "
                     "spacing, pitch_hz, sent_text, copy_text, sent_characters, correct, "
                     "substituted, missed, extra, accuracy, effective_wpm) VALUES "
                     "(?, ?, 'latin', 10, 20, 0, 800, 'QZXJK BVNMY', 'QZXJK BVNMY', 50, ?, ?, 0, "
                     "0, ?, 18.5)",
                     -1, &test, nullptr);
  sqlite3_stmt* character = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO test_characters VALUES (?, ?, 3, ?)", -1, &character,
                     nullptr);
  const char* const characters[] = {"5", "7", "Q", "Ж", "V", "Ш", "Y", "Ц", "9", "B",
                                    "Б", "/", "Щ", "3", "Р", "P", "Ю", "0", "Я", "X"};
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t spacing = 365 * 86400 / tests;
  for (int k = 0; k < tests; ++k) {
    const int correct = 25 + k % 25;
    sqlite3_bind_int(test, 1, k + 1);
    sqlite3_bind_int64(test, 2, now - (tests - k) * spacing);
    sqlite3_bind_int(test, 3, correct);
    sqlite3_bind_int(test, 4, 50 - correct);
    sqlite3_bind_double(test, 5, 2.0 * correct);
    sqlite3_step(test);
    sqlite3_reset(test);
    for (int c = 0; c < 20; ++c) {
      sqlite3_bind_int(character, 1, k + 1);
      sqlite3_bind_text(character, 2, characters[c], -1, SQLITE_STATIC);
      sqlite3_bind_int(character, 3, (k + c) % 4 == 0 ? 1 + c % 3 : 0);
      sqlite3_step(character);
      sqlite3_reset(character);
    }
  }
  sqlite3_finalize(test);
  sqlite3_finalize(character);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

const std::string& HistoryOf(int tests) {
  static QTemporaryDir dir;
  static std::map<int, std::string> written;
  auto found = written.find(tests);
  if (found == written.end()) {
    found = written.emplace(tests, WriteHistory(dir, tests)).first;
  }
  return found->second;
}

void BM_StatisticsWindowShows(benchmark::State& state) {
  const std::string& path = HistoryOf(static_cast<int>(state.range(0)));
  vardoke::app::ProgressKeeper progress(path);
  vardoke::app::StatisticsWindow stats(progress, nullptr);
  stats.PeriodBox()->setCurrentIndex(3);  // the whole history
  for (auto _ : state) {
    stats.Open();
    stats.repaint();
    QCoreApplication::processEvents();
    state.PauseTiming();
    stats.close();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["tests"] = static_cast<double>(stats.Table()->model()->rowCount());
}
BENCHMARK(BM_StatisticsWindowShows)
    ->Arg(10)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
