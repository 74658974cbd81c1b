// The progress keeper against a history held by another connection in exclusive mode: a check
// returns at once and says why the test is not stored yet, in the interface's language; the
// statistics do not wait either; once the lock goes, the test is stored and the window is told
// through its event loop.

#include "app/ProgressKeeper.h"

#include <sqlite3.h>
#include <QElapsedTimer>
#include <QTest>

#include "AppTestSupport.h"
#include "app/InterfaceLanguage.h"
#include "history/History.h"

namespace vardoke::app {
namespace {

class ProgressKeeperTest : public testing::ConfigFixture {
 protected:
  void TearDown() override {
    ApplyInterfaceLanguage(InterfaceLanguage::Russian);
    testing::ConfigFixture::TearDown();
  }
};

TEST_F(ProgressKeeperTest, AHeldHistoryNeverKeepsTheWindowWaitingAndGetsTheTestOnceFree) {
  struct Case {
    InterfaceLanguage language;
    const char* busy;
    const char* storedLater;
  };
  const Case kCases[] = {
      {InterfaceLanguage::Russian, "занята другой программой", "снова записывается"},
      {InterfaceLanguage::English, "in use by another program", "being saved again"},
  };
  for (const Case& c : kCases) {
    ApplyInterfaceLanguage(c.language);
    const std::string path = configHome_ + "/held/" + c.busy + ".sqlite";
    {
      history::History::Opened opened = history::History::Open(path);
      ASSERT_NE(opened.history, nullptr);
      opened.history->Add(history::TestRecord{});
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    QStringList told;
    {
      ProgressKeeper keeper(path);
      keeper.SetOnNotice([&told](const QString& notice) { told << notice; });
      session::TestSettings settings;
      settings.speedWpm = 20;
      settings.pitchPosition = 7;
      keeper.TestStarted(settings);
      const scoring::CopyScore score;
      QElapsedTimer clock;
      clock.start();
      const QString stored = keeper.Store({"12345 ", "12345", score, true});
      EXPECT_LT(clock.elapsed(), 1500);
      EXPECT_TRUE(stored.contains(QString::fromUtf8(c.busy))) << stored.toStdString();
      clock.restart();
      QString read;
      keeper.History(&read);
      EXPECT_LT(clock.elapsed(), 1500);

      sqlite3_close(other);
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return told.join(' ').contains(QString::fromUtf8(c.storedLater)); }, 5000))
          << told.join(' ').toStdString();
    }
    history::History::Opened opened = history::History::OpenToRead(path);
    ASSERT_NE(opened.history, nullptr);
    EXPECT_EQ(opened.history->TestsSince(0).size(), 2u);
  }
}

}  // namespace
}  // namespace vardoke::app
