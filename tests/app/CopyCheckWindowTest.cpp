// "Проверка приёма" with the main window on the virtual wave device: opened by its key beside
// the main window, the copy of a played test scored against what was sent and kept in the
// history, the echo hidden while asked for, and a copy left unchecked scored before the next
// test replaces it.

#include "app/CopyCheckWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <memory>
#include <random>

#include "AppTestSupport.h"
#include "app/MainForm.h"
#include "app/Utils.h"
#include "history/History.h"
#include "render/CharacterRenderer.h"
#include "scoring/CopyScore.h"
#include "text/TestTextGenerator.h"

namespace vardoke::app {
namespace {

class CopyCheckWindowTest : public testing::WindowFixture {
 protected:
  // The groups of the test sent, without the closing spaces.
  std::vector<std::string> SentGroups() const {
    std::vector<std::string> groups;
    const std::string& text = window_->Engine().Test().TestText;
    for (std::size_t i = 0; i + 5 <= text.size() && text[i] != ' '; i += 6) {
      groups.push_back(text.substr(i, 5));
    }
    return groups;
  }
  std::vector<history::TestRecord> Stored() const {
    history::History::Opened opened = history::History::Open(history::History::DefaultPath());
    return opened.history ? opened.history->TestsSince(0) : std::vector<history::TestRecord>{};
  }
  QString Result() { return window_->CopyCheck().ResultView()->toPlainText(); }
};

TEST_F(CopyCheckWindowTest, CtrlKOpensItBesideTheMainWindowWithTheCopyFieldFocused) {
  ShowActive();
  CopyCheckWindow& copy = window_->CopyCheck();
  EXPECT_FALSE(copy.isVisible());
  QTest::keyClick(window_.get(), Qt::Key_K, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return copy.isVisible(); }, 2000));
  EXPECT_FALSE(copy.isModal());
  // Beside the main window, never over it, where the screen has room for a usable window.
  const QRect area = window_->screen()->availableGeometry();
  EXPECT_EQ(copy.frameGeometry().topLeft(),
            CopyCheckWindow::BesideMain(window_->frameGeometry(), QSize(520, 440), area).topLeft());
  EXPECT_TRUE(area.contains(copy.frameGeometry().topLeft()));
  ASSERT_TRUE(QTest::qWaitForWindowActive(&copy));
  EXPECT_EQ(copy.focusWidget(), copy.CopyEdit());
  EXPECT_EQ(copy.StateLabel()->text(), QStringLiteral("Тест ещё не передавался."));
  copy.Check();
  EXPECT_EQ(Result(), QStringLiteral("Тест ещё не передавался: проверять нечего."));
  // F5 from the copy window starts a test: the trainee need not leave the copy field.
  QTest::keyClick(copy.CopyEdit(), Qt::Key_F5);
  EXPECT_TRUE(window_->Engine().Playing() || device_.IsOpen());
  PlayToTheEnd(100000);
}

// Right of the main window, else left, else below, whole where it fits, smaller where only that
// fits, over the main window only when the screen has room for neither; on any monitor.
TEST(CopyWindowPlacementTest, BesideTheMainWindowRightThenLeftThenBelow) {
  const QSize size(520, 440);
  const struct Case {
    const char* what;
    QRect area;
    QRect main;
    QRect expected;
    bool beside;  // clear of the main window
  } kCases[] = {
      {"room on the right", {0, 0, 1280, 1024}, {0, 0, 552, 400}, {560, 0, 520, 440}, true},
      {"low on the screen: raised to fit",
       {0, 0, 1280, 1024},
       {0, 800, 552, 400},
       {560, 584, 520, 440},
       true},
      {"at the right edge: on the left",
       {0, 0, 1280, 1024},
       {728, 10, 552, 400},
       {200, 10, 520, 440},
       true},
      {"neither side: below", {0, 0, 1100, 1024}, {300, 0, 552, 400}, {300, 408, 520, 440}, true},
      {"centred at 1280 x 1024: narrower, on the right",
       {0, 0, 1280, 1024},
       {364, 312, 552, 400},
       {924, 312, 356, 440},
       true},
      {"the second monitor",
       {1280, 0, 1920, 1080},
       {1300, 100, 552, 400},
       {1860, 100, 520, 440},
       true},
      {"800 x 600: no room anywhere",
       {0, 0, 800, 600},
       {0, 0, 552, 400},
       {280, 0, 520, 440},
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const QRect at = CopyCheckWindow::BesideMain(c.main, size, c.area);
    EXPECT_EQ(at, c.expected);
    EXPECT_TRUE(c.area.contains(at));
    EXPECT_EQ(!at.intersects(c.main), c.beside);
    EXPECT_GE(at.width(), CopyCheckWindow::kMinimumSize.width());
    EXPECT_GE(at.height(), CopyCheckWindow::kMinimumSize.height());
  }
}

// Opened and left where it was put, the window leaves the settings as they were; moved by the
// trainee, it opens there in the next run; a place no screen shows any longer is not used.
TEST_F(CopyCheckWindowTest, ThePlaceTheTraineeGivesItIsKeptAndNothingElse) {
  window_->CopyCheck().Open();
  window_->FormDestroy();
  EXPECT_EQ(ReadRegString(kSettingsKey, CopyCheckWindow::kPlacementValue), "");

  MakeWindow();
  CopyCheckWindow& copy = window_->CopyCheck();
  copy.Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&copy));
  copy.move(30, 50);  // the trainee's
  copy.resize(400, 300);
  const QRect put(copy.frameGeometry().topLeft(), copy.size());  // as kept
  window_->FormDestroy();
  EXPECT_EQ(ReadRegString(kSettingsKey, CopyCheckWindow::kPlacementValue),
            QStringLiteral("%1 %2 %3 %4")
                .arg(put.left())
                .arg(put.top())
                .arg(put.width())
                .arg(put.height())
                .toStdString());

  MakeWindow();
  window_->CopyCheck().Open();
  EXPECT_EQ(QRect(window_->CopyCheck().frameGeometry().topLeft(), window_->CopyCheck().size()),
            put);
  window_->FormDestroy();

  WriteRegString(kSettingsKey, CopyCheckWindow::kPlacementValue, "-30000 -30000 400 300");
  MakeWindow();
  const QRect beside = CopyCheckWindow::BesideMain(window_->frameGeometry(), QSize(520, 440),
                                                   window_->screen()->availableGeometry());
  window_->CopyCheck().Open();
  EXPECT_EQ(window_->CopyCheck().frameGeometry().topLeft(), beside.topLeft());
}

TEST_F(CopyCheckWindowTest, ACopyWithASkippedGroupAndAWrongDigitIsScoredAndKept) {
  ShowActive();
  window_->SpeedTrackBar->setValue(20);
  window_->StartBtnClick();
  PlayToTheEnd(100000);
  const std::vector<std::string> groups = SentGroups();
  ASSERT_EQ(groups.size(), 10u);
  // The copy: group 3 skipped, the second digit of group 6 wrong, lower-case nowhere to matter.
  std::string typed;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (g == 2) {
      continue;
    }
    std::string group = groups[g];
    if (g == 5) {
      group[1] = group[1] == '9' ? '0' : static_cast<char>(group[1] + 1);
    }
    typed += group + (g % 2 ? "\n" : " ");
  }
  CopyCheckWindow& copy = window_->CopyCheck();
  copy.CopyEdit()->setPlainText(QString::fromStdString(typed));
  QTest::mouseClick(copy.CheckButton(), Qt::LeftButton);

  const QString result = Result();
  EXPECT_TRUE(result.contains(
      QStringLiteral("Передано знаков: 50, верно: 44, заменено: 1, пропущено: 5, лишних: 0.")))
      << result.toStdString();
  EXPECT_TRUE(result.contains(QStringLiteral("Точность: 88,0 %.")));
  EXPECT_TRUE(result.contains(
      QStringLiteral("Группа 3: %1, пропущена").arg(QString::fromStdString(groups[2]))));
  EXPECT_TRUE(result.contains(QStringLiteral("[_]"))) << "marks beside any colour";
  EXPECT_FALSE(result.contains(QStringLiteral("не весь")));

  std::vector<history::TestRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].testType, "digits");
  EXPECT_EQ(stored[0].groupCount, 10);
  EXPECT_EQ(stored[0].speedWpm, 20);
  EXPECT_EQ(stored[0].pitchHz, 800);
  EXPECT_EQ(stored[0].correct, 44);
  EXPECT_EQ(stored[0].missed, 5);
  EXPECT_EQ(stored[0].substituted, 1);
  EXPECT_EQ(stored[0].copyText, typed);

  // Mended and checked again: the same test, one row.
  std::string mended;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    mended += groups[g] + " ";
  }
  copy.CopyEdit()->setPlainText(QString::fromStdString(mended));
  copy.Check();
  stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].missed, 0);
  EXPECT_EQ(stored[0].correct, 50);
}

// Under the error map, the characters of the test the drill finds slow or mistaken, worst first
// as the drill's totals order them; none without the drill's answers, and none that the test did
// not send or that the drill finds quick.
TEST_F(CopyCheckWindowTest, TheCharactersTheDrillFindsSlowAreNamedUnderTheErrorMap) {
  ShowActive();
  window_->SpeedTrackBar->setValue(20);
  window_->StartBtnClick();
  PlayToTheEnd(100000);
  std::string copyText;
  std::string sent;
  for (const std::string& g : SentGroups()) {
    copyText += g + " ";
    sent += g;
  }
  CopyCheckWindow& copy = window_->CopyCheck();
  copy.CopyEdit()->setPlainText(QString::fromStdString(copyText));
  copy.Check();
  const QString named = QStringLiteral("В мгновенном узнавании");
  EXPECT_FALSE(Result().contains(named)) << Result().toStdString();

  {
    // Each digit answered right three times, slower the higher it is; 5 quick; and a letter.
    history::History::Opened opened = history::History::Open(history::History::DefaultPath());
    ASSERT_NE(opened.history, nullptr);
    std::int64_t at = 1'000;
    for (int d = 0; d <= 9; ++d) {
      for (int k = 0; k < 3; ++k) {
        const std::string c(1, static_cast<char>('0' + d));
        opened.history->AddAnswer({at += 1000, c, c, true, d == 5 ? 300 : 1100 + 10 * d, 20});
      }
    }
    for (int k = 0; k < 3; ++k) {
      opened.history->AddAnswer({at += 1000, "Q", "Q", true, 2000, 20});
    }
  }
  QStringList expected;
  for (int d = 9; d >= 0; --d) {
    if (d != 5 && sent.find(static_cast<char>('0' + d)) != std::string::npos) {
      expected << QStringLiteral("%1 (%2 мс, ошибок 0,0 %)").arg(d).arg(1100 + 10 * d);
    }
  }
  ASSERT_FALSE(expected.isEmpty());
  copy.Check();
  EXPECT_TRUE(Result().contains(QStringLiteral("В мгновенном узнавании медленны или путаются: ") +
                                expected.join(QStringLiteral(", ")) + QStringLiteral(".")))
      << Result().toStdString();
}

// The speed a test is stored with is the one it was played at: a slider moved after the test
// (before its check, or on the way to the next Start) changes the next test only.
TEST_F(CopyCheckWindowTest, ATestIsScoredAndStoredAtTheSpeedItWasPlayedAt) {
  window_->SpeedTrackBar->setValue(20);
  window_->StartBtnClick();
  PlayToTheEnd(100000);
  std::string perfect;
  for (const std::string& group : SentGroups()) {
    perfect += group + " ";
  }
  const double playedWpm = scoring::ScoreCopy(window_->Engine().Test().TestText, perfect,
                                              render::MorseTiming{render::DotSamplesAtSpeed(20), 0})
                               .EffectiveWpm();
  CopyCheckWindow& copy = window_->CopyCheck();
  copy.CopyEdit()->setPlainText(QString::fromStdString(perfect));
  window_->SpeedTrackBar->setValue(5);
  copy.Check();
  std::vector<history::TestRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].speedWpm, 20);
  EXPECT_EQ(stored[0].correct, 50);
  EXPECT_NEAR(stored[0].effectiveWpm, playedWpm, 1e-9);

  // The next test at 20 wpm, its copy left unchecked, the slider moved to 30, Start.
  window_->SpeedTrackBar->setValue(20);
  window_->StartBtnClick();
  PlayToTheEnd(100000);
  perfect.clear();
  for (const std::string& group : SentGroups()) {
    perfect += group + " ";
  }
  const double nextPlayedWpm =
      scoring::ScoreCopy(window_->Engine().Test().TestText, perfect,
                         render::MorseTiming{render::DotSamplesAtSpeed(20), 0})
          .EffectiveWpm();
  copy.CopyEdit()->setPlainText(QString::fromStdString(perfect));
  window_->SpeedTrackBar->setValue(30);
  window_->StartBtnClick();
  PlayToTheEnd(100000);
  stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].speedWpm, 20);
  EXPECT_EQ(stored[1].correct, 50);
  EXPECT_NEAR(stored[1].effectiveWpm, nextPlayedWpm, 1e-9);
}

TEST_F(CopyCheckWindowTest, ACopyLeftUncheckedIsScoredBeforeTheNextTest) {
  window_->StartBtnClick();
  PlayToTheEnd(100000);
  const std::vector<std::string> groups = SentGroups();
  window_->CopyCheck().CopyEdit()->setPlainText(QString::fromStdString(groups[0]));
  window_->StartBtnClick();
  EXPECT_TRUE(window_->CopyCheck().CopyEdit()->toPlainText().isEmpty());
  PlayToTheEnd(100000);
  const std::vector<history::TestRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].correct, 5);
  EXPECT_EQ(stored[0].missed, 45);
}

TEST_F(CopyCheckWindowTest, TheEchoIsHiddenUntilTheTestEndsOnlyWhenAskedFor) {
  ShowActive();
  CopyCheckWindow& copy = window_->CopyCheck();
  // Off by default: the text window stays as it is.
  window_->StartBtnClick();
  Play(3);
  EXPECT_TRUE(window_->TextWin->isVisible());
  EXPECT_FALSE(copy.EchoHidden());
  PlayToTheEnd(100000);

  copy.HideEchoBox()->setChecked(true);
  EXPECT_FALSE(copy.EchoHidden());  // the finished test's echo stays in view
  window_->StartBtnClick();
  EXPECT_TRUE(copy.EchoHidden());
  EXPECT_FALSE(window_->TextWin->isVisible());
  window_->PauseBtnClick();  // stopped, not ended: still hidden
  PlayToTheEnd(100000);
  EXPECT_TRUE(copy.EchoHidden());
  EXPECT_EQ(copy.StateLabel()->text(),
            QStringLiteral("Тест остановлен: проверяется переданное до остановки."));
  copy.CopyEdit()->setPlainText(QStringLiteral("1"));  // an empty copy is not checked
  copy.Check();
  EXPECT_TRUE(Result().startsWith(QStringLiteral("Тест передан не весь")));
  window_->PauseBtnClick();  // Continue, to the end
  PlayToTheEnd(100000);
  EXPECT_FALSE(copy.EchoHidden());
  EXPECT_TRUE(window_->TextWin->isVisible());
  EXPECT_EQ(window_->TextWin->toPlainText().toStdString(), window_->Engine().Test().TestText);
  EXPECT_EQ(copy.StateLabel()->text(), QStringLiteral("Тест передан полностью."));
}

// The copy window is made when first asked for: opened first during a test, after a pause or
// after the end, it shows that test's state and scores against it.
TEST_F(CopyCheckWindowTest, OpenedFirstDuringOrAfterATestItKnowsThatTest) {
  enum class Then { Playing, Paused, Ended };
  const struct {
    Then then;
    const char* state;
    bool whole;  // the result says the whole test was sent
  } cases[] = {
      {Then::Playing, "Тест идёт. Проверка возможна и сейчас: по переданному до сих пор.", false},
      {Then::Paused, "Тест остановлен: проверяется переданное до остановки.", false},
      {Then::Ended, "Тест передан полностью.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    MakeWindow();
    EXPECT_EQ(window_->findChild<CopyCheckWindow*>(), nullptr);  // nothing made at start
    window_->StartBtnClick();
    Play(3);
    if (c.then == Then::Paused) {
      window_->PauseBtnClick();
      Play(100000);
    } else if (c.then == Then::Ended) {
      PlayToTheEnd(100000);
    }
    CopyCheckWindow& copy = window_->CopyCheck();
    EXPECT_EQ(copy.StateLabel()->text(), QString::fromUtf8(c.state));
    copy.CopyEdit()->setPlainText(QStringLiteral("1"));
    copy.Check();
    EXPECT_EQ(Result().startsWith(QStringLiteral("Тест передан не весь")), !c.whole)
        << Result().toStdString();
    EXPECT_FALSE(Result().contains(QStringLiteral("проверять нечего"))) << Result().toStdString();
    if (c.then == Then::Paused) {
      window_->PauseBtnClick();  // on to the end
    }
    PlayToTheEnd(100000);
    EXPECT_EQ(copy.StateLabel()->text(), QStringLiteral("Тест передан полностью."));
  }
}

// The copy window alone, on a test of `groups` digit groups sent to its end.
class LongCopyTest : public testing::ConfigFixture {
 protected:
  void MakeWindow(int groups) {
    std::mt19937 random(3);
    test_.TestText.clear();
    for (int g = 0; g < groups; ++g) {
      for (int i = 0; i < 5; ++i) {
        test_.TestText += static_cast<char>('0' + random() % 10);
      }
      test_.TestText += ' ';
    }
    test_.TestText += ' ';
    test_.EchoText = test_.TestText;
    test_.TextPos = static_cast<std::int32_t>(test_.TestText.size()) + 1;
    window_ = std::make_unique<CopyCheckWindow>(test_, test_.Timing, nullptr, nullptr);
    window_->TestStarted(true);
    window_->TestClosed();
    window_->SetOnChecked([this](const CopyCheckWindow::Checked& checked) {
      ++checks_;
      sentCharacters_ = checked.score.sentCharacters;
      extra_ = checked.score.extra;
      return QString();
    });
  }
  // The test's copy, then random digit groups up to `times` the test's length.
  QString LongCopy(std::size_t times) const {
    std::string copy = test_.TestText;
    std::mt19937 random(9);
    while (copy.size() + 6 <= times * test_.TestText.size()) {
      for (int i = 0; i < 5; ++i) {
        copy += static_cast<char>('0' + random() % 10);
      }
      copy += ' ';
    }
    return QString::fromStdString(copy);
  }
  playback::TestState test_;
  std::unique_ptr<CopyCheckWindow> window_;
  int checks_ = 0;
  int sentCharacters_ = 0;
  int extra_ = 0;
};

// "Проверить" before anything is typed stores no 0 % test, and says so.
TEST_F(LongCopyTest, AnEmptyCopyIsNeitherScoredNorStored) {
  MakeWindow(10);
  for (const char* blank : {"", " \n\t "}) {
    window_->CopyEdit()->setPlainText(QString::fromUtf8(blank));
    window_->Check();
    EXPECT_EQ(checks_, 0) << '"' << blank << '"';
    EXPECT_TRUE(
        window_->ResultView()->toPlainText().contains(QStringLiteral("ничего не записано")));
  }
}

// The tuning sequence written down in front of the copy, as the trainee heard it, costs nothing.
TEST_F(LongCopyTest, ACopyOfTheTuningSequenceInFrontIsNotScored) {
  MakeWindow(10);
  const std::string groups = test_.TestText;
  test_.TestText = std::string(text::kPreamble) + groups;
  test_.EchoText = test_.TestText;
  test_.TextPos = static_cast<std::int32_t>(test_.TestText.size()) + 1;
  window_->CopyEdit()->setPlainText(QString::fromStdString("vvv vvv\n" + groups));
  window_->Check();
  ASSERT_EQ(checks_, 1);
  EXPECT_EQ(sentCharacters_, 50);
  EXPECT_EQ(extra_, 0);
}

TEST_F(LongCopyTest, APasteThatWouldPassTheLimitIsRefusedWholeWithAMessage) {
  MakeWindow(10);
  EXPECT_EQ(CopyCheckWindow::CopyLimit(test_.TestText.size()), CopyCheckWindow::kCopyFloor);
  EXPECT_EQ(CopyCheckWindow::CopyLimit(3002), 300200);
  EXPECT_EQ(CopyCheckWindow::CopyLimit(5'000'000), 10'000'000);
  QPlainTextEdit* edit = window_->CopyEdit();
  edit->setPlainText(QStringLiteral("12345 "));
  edit->moveCursor(QTextCursor::End);
  QApplication::clipboard()->setText(QString(10'000'000, QLatin1Char('7')));
  edit->paste();
  EXPECT_EQ(edit->toPlainText(), QStringLiteral("12345 "));
  EXPECT_TRUE(window_->NoticeLabel()->isVisibleTo(window_.get()));
  EXPECT_EQ(window_->NoticeLabel()->text(),
            QStringLiteral("Текст не вставлен: с ним в поле было бы 10000006 знаков, а "
                           "помещается не больше 20000."));
  // Up to the limit, with a selection replaced, it is taken.
  edit->selectAll();
  QApplication::clipboard()->setText(QString(20'000, QLatin1Char('7')));
  edit->paste();
  EXPECT_EQ(edit->toPlainText().size(), 20'000);
}

TEST_F(LongCopyTest, ALongCopyIsScoredOnAWorkerThreadAndCanBeCancelled) {
  MakeWindow(500);
  window_->CopyEdit()->setPlainText(LongCopy(100));
  window_->Check();
  ASSERT_TRUE(window_->Checking());
  EXPECT_EQ(window_->NoticeLabel()->text(), QStringLiteral("Проверяю…"));
  EXPECT_TRUE(window_->CancelButton()->isVisibleTo(window_.get()));
  EXPECT_FALSE(window_->CheckButton()->isEnabled());
  QTest::mouseClick(window_->CancelButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->Checking(); }, 20000));
  EXPECT_EQ(window_->NoticeLabel()->text(), QStringLiteral("Проверка отменена."));
  EXPECT_FALSE(window_->CancelButton()->isVisibleTo(window_.get()));
  EXPECT_TRUE(window_->CheckButton()->isEnabled());
  EXPECT_EQ(checks_, 0);
  EXPECT_TRUE(window_->ResultView()->toPlainText().isEmpty());

  // Not cancelled, it comes back to the window, which answered meanwhile.
  QTest::mouseClick(window_->CheckButton(), Qt::LeftButton);
  ASSERT_TRUE(window_->Checking());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->Checking(); }, 60000));
  EXPECT_EQ(checks_, 1);
  EXPECT_EQ(sentCharacters_, 2500);
  EXPECT_TRUE(
      window_->ResultView()->toPlainText().contains(QStringLiteral("Передано знаков: 2500")));
  EXPECT_FALSE(window_->NoticeLabel()->isVisibleTo(window_.get()));
}

TEST_F(LongCopyTest, ANewTestWaitsForTheCheckUnderWay) {
  MakeWindow(500);
  window_->CopyEdit()->setPlainText(LongCopy(50));
  window_->Check();
  ASSERT_TRUE(window_->Checking());
  window_->CheckUnchecked();  // as the next test starts
  EXPECT_FALSE(window_->Checking());
  EXPECT_EQ(checks_, 1);
  window_->CheckUnchecked();
  EXPECT_EQ(checks_, 1);  // scored once
}

}  // namespace
}  // namespace vardoke::app
