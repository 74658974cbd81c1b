// "Тест" → "Упражнение" with the main window on the virtual wave device: the exercise chosen is
// what Start sends, its copy is scored through the copy window by its words or a contact's
// fields and kept so in the history, and the choice is stored only once the menu was used.

#include "app/ExerciseMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/MainForm.h"
#include "app/Utils.h"
#include "exercises/Prosigns.h"
#include "exercises/Qso.h"
#include "export/TestExport.h"
#include "history/History.h"
#include "render/MorseTable.h"
#include "scoring/CopyScore.h"
#include "text/Cp1251.h"

namespace vardoke::app {
namespace {

// `text` (Windows-1251) with the first character of every place of `entry` turned into one that
// sounds otherwise.
std::string WithFieldWrong(std::string text, const exercises::QsoEntry& entry) {
  for (const exercises::TextSpan& s : entry.spans) {
    char& c = text[s.begin];
    c = render::MorseCodeFor(static_cast<unsigned char>(c)) == "." ? 'T' : 'E';
  }
  return text;
}

// What the trainee types for `cp1251`: the text as shown, prosigns as "<AR>", on lines.
QString Typed(const std::string& cp1251) {
  QString typed = QString::fromStdString(text::Cp1251ToUtf8(exercises::ShownText(cp1251)));
  return typed.trimmed().replace(QStringLiteral("  "), QStringLiteral("\n"));
}

class ExerciseMenuTest : public testing::WindowFixture {
 protected:
  void Choose(ExerciseSetting exercise) {
    window_->Exercises().ExerciseActions()[static_cast<std::size_t>(exercise)]->trigger();
  }
  void ChooseLanguage(exercises::Language language) {
    window_->Exercises()
        .LanguageActions()[language == exercises::Language::Russian ? 1 : 0]
        ->trigger();
  }
  void PlayTest() {
    window_->SpeedTrackBar->setValue(40);
    window_->StartBtnClick();
    PlayToTheEnd(1000000);
  }
  std::vector<history::TestRecord> Stored() const {
    history::History::Opened opened = history::History::Open(history::History::DefaultPath());
    return opened.history ? opened.history->TestsSince(0) : std::vector<history::TestRecord>{};
  }
  // The copy checked through the window's button; returns the result and the spoken summary.
  std::pair<QString, QString> Check(const QString& typed) {
    CopyCheckWindow& copy = window_->CopyCheck();
    QSignalSpy summary(&copy, &CopyCheckWindow::Summary);
    copy.CopyEdit()->setPlainText(typed);
    QTest::mouseClick(copy.CheckButton(), Qt::LeftButton);
    EXPECT_EQ(summary.count(), 1);
    return {copy.ResultView()->toPlainText(),
            summary.isEmpty() ? QString() : summary.first().first().toString()};
  }
  static QStringList FieldLines(const QString& result) {
    const QStringList lines = result.split(QLatin1Char('\n'));
    const qsizetype at = lines.indexOf(QStringLiteral("По полям:"));
    const qsizetype end = at < 0 ? -1 : lines.indexOf(QString(), at);
    return at < 0 ? QStringList() : lines.mid(at + 1, end < 0 ? -1 : end - at - 1);
  }
};

struct ContactCase {
  const char* name;
  ExerciseSetting exercise;
  exercises::Language language;
  const char* testType;
};
void PrintTo(const ContactCase& c, std::ostream* os) {
  *os << c.name;
}

class ContactCopyTest : public ExerciseMenuTest,
                        public ::testing::WithParamInterface<ContactCase> {};

// Each field of a played contact spoiled in turn: the result, the summary and the history name
// exactly that field wrong, and every other right.
TEST_P(ContactCopyTest, AContactCopiedWithOneFieldWrongIsScoredWithExactlyThatFieldWrong) {
  const ContactCase& c = GetParam();
  ChooseLanguage(c.language);
  Choose(c.exercise);
  PlayTest();
  const exercises::Qso* contact = window_->Session().Contact();
  ASSERT_NE(contact, nullptr);
  const std::string& sent = window_->Engine().Test().TestText;
  ASSERT_EQ(contact->text, sent);
  const auto fields = static_cast<qsizetype>(contact->fields.size());
  ASSERT_GT(fields, 2);

  const auto [whole, wholeSummary] = Check(Typed(sent));
  EXPECT_TRUE(whole.contains(QStringLiteral("Полей принято верно: %1 из %1.").arg(fields)))
      << whole.toStdString();
  EXPECT_TRUE(wholeSummary.endsWith(QStringLiteral("; полей верно %1 из %1.").arg(fields)))
      << wholeSummary.toStdString();

  for (qsizetype wrong = 0; wrong < fields; ++wrong) {
    const exercises::QsoEntry& entry = contact->fields[static_cast<std::size_t>(wrong)];
    SCOPED_TRACE(std::string(exercises::QsoFieldName(entry.field)) + " of station " +
                 std::to_string(entry.station));
    const auto [result, summary] = Check(Typed(WithFieldWrong(sent, entry)));
    EXPECT_TRUE(result.contains(
        QStringLiteral("Полей принято верно: %1 из %2.").arg(fields - 1).arg(fields)))
        << result.toStdString();
    const QStringList lines = FieldLines(result);
    ASSERT_EQ(lines.size(), fields) << result.toStdString();
    for (qsizetype k = 0; k < fields; ++k) {
      EXPECT_EQ(lines[k].contains(QStringLiteral(" — ошибка, принято: ")), k == wrong)
          << lines[k].toStdString();
      EXPECT_TRUE(
          lines[k].startsWith(QStringLiteral("станция %1, ")
                                  .arg(contact->fields[static_cast<std::size_t>(k)].station)));
    }
    EXPECT_TRUE(summary.contains(
        QStringLiteral("; полей верно %1 из %2, ошибки: ").arg(fields - 1).arg(fields)))
        << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(QStringLiteral(" станции %1.").arg(entry.station)));

    const std::vector<history::TestRecord> stored = Stored();
    ASSERT_EQ(stored.size(), 1u) << "the same test checked again keeps one row";
    EXPECT_EQ(stored[0].testType, c.testType);
    ASSERT_EQ(stored[0].items.size(), static_cast<std::size_t>(fields));
    for (qsizetype k = 0; k < fields; ++k) {
      const history::ItemResult& item = stored[0].items[static_cast<std::size_t>(k)];
      const exercises::QsoEntry& field = contact->fields[static_cast<std::size_t>(k)];
      EXPECT_EQ(item.right, k != wrong);
      EXPECT_EQ(item.item, exercises::QsoFieldName(field.field));
      EXPECT_EQ(item.station, field.station);
      EXPECT_EQ(item.sent, text::Cp1251ToUtf8(field.value));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Contacts, ContactCopyTest,
    ::testing::Values(
        ContactCase{"QsoEnglish", ExerciseSetting::Qso, exercises::Language::English, "qso"},
        ContactCase{"QsoRussian", ExerciseSetting::Qso, exercises::Language::Russian, "qso"},
        ContactCase{"ExchangeSerial", ExerciseSetting::ExchangeSerial, exercises::Language::English,
                    "exchange"},
        ContactCase{"ExchangeZone", ExerciseSetting::ExchangeZone, exercises::Language::Russian,
                    "exchange"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A copy long enough to be scored on the worker thread is scored by its characters there; its
// fields, which would score it once more on the window's thread, are not.
TEST_F(ExerciseMenuTest, ACopyTooLongToScoreAtOnceLeavesTheFieldsUnscored) {
  Choose(ExerciseSetting::Qso);
  // Only a contact of a few hundred characters admits a copy too long to score at once (the
  // copy may be at most a hundred times the test): play until one is that long.
  const std::string& sent = window_->Engine().Test().TestText;
  for (int tries = 0; tries < 50 && sent.size() < 480; ++tries) {
    PlayTest();
  }
  ASSERT_GE(sent.size(), 480u);
  const auto extra = static_cast<qsizetype>((std::size_t{1} << 24) / sent.size() + 1000);
  const QString typed = Typed(sent) + QLatin1Char(' ') + QString(extra, QLatin1Char('E'));
  ASSERT_FALSE(scoring::ScoresAtOnce(sent, typed.toStdString()));
  ASSERT_LE(typed.size(), CopyCheckWindow::CopyLimit(sent.size()));
  CopyCheckWindow& copy = window_->CopyCheck();
  copy.CopyEdit()->setPlainText(typed);
  copy.Check();
  EXPECT_TRUE(copy.Checking());
  copy.CheckUnchecked();  // waits for the worker
  const QString result = copy.ResultView()->toPlainText();
  EXPECT_TRUE(result.contains(QStringLiteral("лишних: %1.").arg(extra))) << result.toStdString();
  EXPECT_TRUE(result.contains(QStringLiteral("Поля не проверены: принятый текст слишком длинный.")))
      << result.toStdString();
  EXPECT_FALSE(result.contains(QStringLiteral("По полям:")));
  const std::vector<history::TestRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(stored[0].items.empty());
}

// A word test: one word with a wrong letter, one skipped; the rest right, word for word.
TEST_F(ExerciseMenuTest, AWordTestIsScoredWordByWord) {
  Choose(ExerciseSetting::Words);
  window_->RxSpinEdit1->setValue(10);
  PlayTest();
  const std::string& sent = window_->Engine().Test().TestText;
  const QStringList words =
      QString::fromStdString(text::Cp1251ToUtf8(sent)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  ASSERT_EQ(words.size(), 10);
  // The word left out differs from both its neighbours: a word sent twice running can fairly be
  // missed in either place.
  qsizetype skipped = 4;
  while (skipped < 8 &&
         (words[skipped] == words[skipped - 1] || words[skipped] == words[skipped + 1])) {
    ++skipped;
  }
  QStringList typed;
  for (qsizetype k = 0; k < words.size(); ++k) {
    if (k == skipped) {
      continue;
    }
    QString word = words[k];
    if (k == 2) {
      word[0] = word[0] == QLatin1Char('E') ? QLatin1Char('T') : QLatin1Char('E');
    }
    typed << word.toLower();
  }
  const auto [result, summary] = Check(typed.join(QLatin1Char(' ')));
  EXPECT_TRUE(result.contains(QStringLiteral("Слов принято верно: 8 из 10.")))
      << result.toStdString();
  EXPECT_TRUE(summary.endsWith(QStringLiteral("; слов верно 8 из 10."))) << summary.toStdString();
  EXPECT_FALSE(result.contains(QStringLiteral("По полям:")));

  const std::vector<history::TestRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].testType, "words");
  ASSERT_EQ(stored[0].items.size(), 10u);
  for (std::size_t k = 0; k < 10; ++k) {
    EXPECT_EQ(stored[0].items[k].item, "word");
    EXPECT_EQ(stored[0].items[k].sent, words[static_cast<qsizetype>(k)].toStdString());
    EXPECT_EQ(stored[0].items[k].right, k != 2 && k != static_cast<std::size_t>(skipped))
        << k << " in " << sent << " copied as " << typed.join(QLatin1Char(' ')).toStdString();
  }
}

// A word typed between two sent words is an extra word, named apart in the result and the
// summary and stored with nothing sent, and the words beside it stay right.
TEST_F(ExerciseMenuTest, AWordTypedBetweenTwoWordsIsCountedAsAnExtraWord) {
  Choose(ExerciseSetting::Words);
  window_->RxSpinEdit1->setValue(10);
  PlayTest();
  const QStringList words =
      QString::fromStdString(text::Cp1251ToUtf8(window_->Engine().Test().TestText))
          .split(QLatin1Char(' '), Qt::SkipEmptyParts);
  ASSERT_EQ(words.size(), 10);
  QStringList typed = words;
  typed.insert(3, QStringLiteral("55"));  // digits: no word has them
  const auto [result, summary] = Check(typed.join(QLatin1Char(' ')).toLower());
  EXPECT_TRUE(result.contains(QStringLiteral("Слов принято верно: 10 из 10.\nЛишних слов: 1.")))
      << result.toStdString();
  EXPECT_TRUE(summary.endsWith(QStringLiteral("; слов верно 10 из 10, лишних слов 1.")))
      << summary.toStdString();

  const std::vector<history::TestRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_EQ(stored[0].items.size(), 11u);
  for (std::size_t k = 0; k < 11; ++k) {
    const bool extra = k == 3;
    EXPECT_EQ(
        stored[0].items[k].sent,
        extra ? std::string() : words[static_cast<qsizetype>(k < 3 ? k : k - 1)].toStdString());
    EXPECT_EQ(stored[0].items[k].copied, typed[static_cast<qsizetype>(k)].toStdString()) << k;
    EXPECT_EQ(stored[0].items[k].right, !extra) << k;
  }
}

// With the Koch course on, the words follow its lesson; the lesson is not passed by them.
TEST_F(ExerciseMenuTest, WordsFollowTheKochLessonWhenTheCourseIsOn) {
  CourseSettings course = window_->Course();
  course.kochOn = true;
  course.lesson = 12;
  window_->SetCourseSettings(course);
  Choose(ExerciseSetting::Words);
  window_->RxSpinEdit1->setValue(30);
  std::string testText;
  std::int32_t textPos = 0;
  window_->GenerateTestText(testText, textPos);
  ASSERT_FALSE(testText.empty()) << Status();
  const std::string lesson(course::LessonCharacters(course.OrderCharacters(), course.lesson));
  for (const char ch : testText) {
    EXPECT_TRUE(ch == ' ' || lesson.find(ch) != std::string::npos) << ch << " in " << testText;
  }
  EXPECT_FALSE(window_->CurrentTestSettings().course) << "no course lesson's groups";
  EXPECT_TRUE(window_->windowTitle().contains(QStringLiteral("Koch lesson 12")));
  EXPECT_TRUE(window_->windowTitle().contains(QStringLiteral(" - exercise: words (English)")));
}

// The caption, the codes and the text say which exercise is on; "Нет" gives the groups back.
TEST_F(ExerciseMenuTest, TheCaptionAndStartFollowTheChoice) {
  const QString groupsTitle = window_->windowTitle();
  ChooseLanguage(exercises::Language::Russian);
  EXPECT_EQ(window_->windowTitle(), groupsTitle) << "a language alone chooses no exercise";
  struct Row {
    ExerciseSetting exercise;
    const char* caption;
  };
  const Row rows[] = {
      {ExerciseSetting::Words, " - exercise: words (Russian)"},
      {ExerciseSetting::Callsigns, " - exercise: callsigns"},
      {ExerciseSetting::Qso, " - exercise: QSO (Russian)"},
      {ExerciseSetting::ExchangeZone, " - exercise: contest RST + zone (Russian)"},
  };
  for (const Row& row : rows) {
    Choose(row.exercise);
    EXPECT_EQ(window_->windowTitle(), groupsTitle + QString::fromUtf8(row.caption));
    const session::TestSettings settings = window_->CurrentTestSettings();
    ASSERT_TRUE(settings.exercise);
    EXPECT_EQ(settings.timing.Codes, &exercises::ExerciseCodeFor);
  }
  window_->StartBtnClick();
  EXPECT_EQ(window_->Timing().Codes, &exercises::ExerciseCodeFor);
  PlayToTheEnd(1000000);
  // The weak characters' practice asks for groups, whatever exercise is on.
  window_->StartWeightedTest({"K"});
  EXPECT_FALSE(window_->Session().Settings().exercise);
  EXPECT_EQ(window_->Session().Settings().weightedToward, "K");
  EXPECT_EQ(window_->Timing().Codes, &render::MorseCodeFor);
  PlayToTheEnd(1000000);
  Choose(ExerciseSetting::None);
  EXPECT_EQ(window_->windowTitle(), groupsTitle);
  window_->StartBtnClick();
  EXPECT_EQ(window_->Timing().Codes, &render::MorseCodeFor);
  EXPECT_FALSE(window_->Session().Settings().exercise);
  EXPECT_EQ(window_->Session().Contact(), nullptr);
  PlayToTheEnd(1000000);
}

// The voice names a test's groups, not an exercise's words, calls or contacts, and the export
// refuses the two together: while an exercise is chosen, "Озвучивать группы" is turned off and F7
// leaves it off and says why (shown, and in the command's status tip); the exercise is played
// without a voice, as the window's export of it holds; with none chosen, F7 works again.
TEST_F(ExerciseMenuTest, SpokenGroupsAreNotAvailableWhileAnExerciseIsChosen) {
  QAction* speak = nullptr;
  for (QAction* action : window_->findChildren<QAction*>()) {
    if (action->text() == QStringLiteral("О&звучивать группы")) {
      speak = action;
    }
  }
  ASSERT_NE(speak, nullptr);
  const QString tip = speak->statusTip();
  const QString unavailable =
      QStringLiteral("Озвучивание групп недоступно, пока выбрано упражнение");
  speak->trigger();
  ASSERT_TRUE(speak->isChecked());
  Choose(ExerciseSetting::Words);
  EXPECT_FALSE(speak->isChecked()) << "turned off by the exercise";
  EXPECT_EQ(speak->statusTip(), unavailable);
  ShowActive();
  QTest::keyClick(window_.get(), Qt::Key_F7);
  EXPECT_FALSE(speak->isChecked()) << "F7 leaves it off";
  EXPECT_EQ(window_->StatusBar->currentMessage(), unavailable);
  EXPECT_FALSE(window_->CurrentTestSettings().spokenAnswers);

  PlayTest();
  const SoundExport::Job job = window_->Exports().SoundExportJob();
  EXPECT_FALSE(job.answers);
  std::vector<std::int16_t> exported;
  exporting::RenderTestSound(job.testText, job.settings,
                             [&exported](const std::int16_t* samples, std::size_t count) {
                               exported.insert(exported.end(), samples, samples + count);
                               return true;
                             });
  EXPECT_EQ(device_.PlayedSamples(), exported);

  Choose(ExerciseSetting::None);
  EXPECT_EQ(speak->statusTip(), tip);
  QTest::keyClick(window_.get(), Qt::Key_F7);
  EXPECT_TRUE(speak->isChecked());
}

// Nothing is written before the menu is used; the choice, once made, comes back at the next run.
TEST_F(ExerciseMenuTest, TheChoiceIsStoredOnlyOnceTheMenuWasUsed) {
  window_->FormDestroy();
  window_.reset();
  EXPECT_EQ(ReadRegInt(kSettingsKey, kExerciseValue, -100), -100);
  EXPECT_EQ(ReadRegInt(kSettingsKey, kExerciseLanguageValue, -100), -100);
  EXPECT_EQ(ReadRegInt(kSettingsKey, kExerciseWordsValue, -100), -100);

  MakeWindow();
  ChooseLanguage(exercises::Language::Russian);
  Choose(ExerciseSetting::Qso);
  window_->Exercises().MostCommonActions()[2]->trigger();
  window_->FormDestroy();
  window_.reset();

  MakeWindow();
  const ExerciseSettings& read = window_->Exercises().Settings();
  EXPECT_EQ(read.exercise, ExerciseSetting::Qso);
  EXPECT_EQ(read.language, exercises::Language::Russian);
  EXPECT_EQ(read.mostCommon, 1000);
  EXPECT_TRUE(window_->Exercises().ExerciseActions()[3]->isChecked());
  EXPECT_TRUE(window_->Exercises().MostCommonActions()[2]->isChecked());
  EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral(" - exercise: QSO (Russian)")));
}

}  // namespace
}  // namespace vardoke::app
