// What one answer of "Мгновенное узнавание" costs, from the key to the next character's samples
// handed to the sound device (the pause set to 0), in the real window offscreen on the virtual
// wave device, over a history on disk that already holds 1,000, 10,000 or 100,000 answers. The
// answer goes to the history's writer thread, so the window's part must not grow with the
// history; BM_StoreAnswer times the writer's own part, the insert, at the same sizes. Run with
// QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <chrono>
#include <cstdint>
#include <string>

#include "app/MainForm.h"
#include "app/MainMenu.h"
#include "app/ReactionWindow.h"
#include "history/History.h"
#include "platform/VirtualWaveDevice.h"
#include "platform/WaveDevice.h"
#include "render/CharacterRenderer.h"

namespace {

using vardoke::app::ReactionWindow;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A history at `path` holding `rows` answers of the drill, written in one transaction.
void Prefill(const std::string& path, std::int64_t rows) {
  vardoke::history::History::Open(path);  // creates the file and its tables
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO reactions (answered_at, character, pressed, correct, "
                     "reaction_ms, speed_wpm) VALUES (?, ?, ?, 1, ?, 20)",
                     -1, &insert, nullptr);
  const char* characters[] = {"S", "H", "E", "I", "T", "M"};
  for (std::int64_t k = 0; k < rows; ++k) {
    sqlite3_bind_int64(insert, 1, 1'700'000'000'000 + k * 1500);
    sqlite3_bind_text(insert, 2, characters[k % 6], -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, characters[k % 6], -1, SQLITE_STATIC);
    sqlite3_bind_int64(insert, 4, 300 + k % 500);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

struct Homes {
  QTemporaryDir config;
  QTemporaryDir data;
  Homes() {
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
  }
};

void BM_AnswerToNextCharacter(benchmark::State& state) {
  Homes homes;
  Prefill(vardoke::history::History::DefaultPath(), state.range(0));
  vardoke::platform::VirtualWaveDevice device;
  vardoke::platform::SelectWaveDevice(&device);
  {
    vardoke::app::TMorseMain window;
    window.Menu().ReactionAction()->trigger();
    ReactionWindow& w = window.Reaction();
    w.SetBox()->setCurrentIndex(ReactionWindow::kTyped);
    w.TypedList()->setText(QStringLiteral("SHEITM"));
    w.SpeedBox()->setValue(20);
    w.PauseBox()->setValue(0);
    w.StartButton()->click();
    QCoreApplication::processEvents();
    vardoke::render::MorseTiming timing;
    timing.DotSamples = vardoke::render::DotSamplesAtSpeed(20);

    // Plays the character written last so that it was heard 300 ms ago, then answers it right
    // with a key stamped now; returns once the next character is written.
    const auto answer = [&](benchmark::State* timed) {
      const std::uint64_t end = device.ClockSamples() + device.Calls().back().bufferLength / 2;
      const std::int64_t silence =
          ReactionWindow::SilenceAfterLastElement(timing, w.CurrentCharacter()) * 125000;
      device.SetClockOrigin(NowNs() - 300'000'000 + silence -
                            static_cast<std::int64_t>(end) * 125000);
      device.CompleteNext();
      QCoreApplication::processEvents();
      const QString key = QString(QChar(w.CurrentCharacter())).toLower();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
      press.setTimestamp(static_cast<quint64>(NowNs() / 1'000'000));
      if (timed != nullptr) {
        timed->ResumeTiming();
      }
      QCoreApplication::sendEvent(&w, &press);
      while (device.Outstanding() == 0) {
        QCoreApplication::processEvents();
      }
      if (timed != nullptr) {
        timed->PauseTiming();
      }
    };
    answer(nullptr);  // the history writer opens its file at the first answer
    for (auto _ : state) {
      state.PauseTiming();
      answer(&state);
      state.ResumeTiming();
    }
    w.StartButton()->click();
    for (int i = 0; i < 10 && device.IsOpen(); ++i) {
      QCoreApplication::processEvents();
    }
    window.FormDestroy();
  }
  vardoke::platform::SelectWaveDevice(nullptr);
  state.counters["history"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_AnswerToNextCharacter)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_StoreAnswer(benchmark::State& state) {
  Homes homes;
  const std::string path = vardoke::history::History::DefaultPath();
  Prefill(path, state.range(0));
  auto history = vardoke::history::History::Open(path).history;
  std::int64_t at = 1'800'000'000'000;
  for (auto _ : state) {
    history->AddAnswer({at += 1500, "S", "S", true, 350, 20});
  }
  state.counters["history"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_StoreAnswer)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
