// The interface language: the English catalogue is complete and keeps what the texts are made
// of, switching to English and back changes our texts and nothing else, and the choice reaches
// the settings file only when the user makes it.

#include "app/InterfaceLanguage.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QXmlStreamReader>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/CopyCheckWindow.h"
#include "app/MainForm.h"
#include "app/MainMenu.h"
#include "app/SettingsDialog.h"
#include "app/Utils.h"
#include "history/History.h"
#include "scoring/CopyScore.h"
#include "scoring/ScoreReport.h"

#ifndef VARDOKE_TS_FILE
#error "VARDOKE_TS_FILE must name the English catalogue's source"
#endif

namespace vardoke::app {
namespace {

using testing::ConfigFixture;
using testing::ModalAnswerer;

struct Message {
  QString context, source, translation;
  bool finished = true;
};

std::vector<Message> ReadCatalogue(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  QXmlStreamReader xml(&file);
  std::vector<Message> messages;
  QString context;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) {
      continue;
    }
    if (xml.name() == QLatin1String("name")) {
      context = xml.readElementText();
    } else if (xml.name() == QLatin1String("message")) {
      messages.push_back(Message{context, {}, {}, true});
    } else if (xml.name() == QLatin1String("source") && !messages.empty()) {
      messages.back().source = xml.readElementText();
    } else if (xml.name() == QLatin1String("translation") && !messages.empty()) {
      const QString type = xml.attributes().value(QLatin1String("type")).toString();
      messages.back().finished = type.isEmpty();
      messages.back().translation = xml.readElementText();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return messages;
}

// The accelerator marks (a lone '&'), the place markers (%1...) and a closing ellipsis.
QString Marks(const QString& text) {
  QString marks;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
        ++i;
      } else {
        marks += QLatin1Char('&');
      }
    }
  }
  QRegularExpressionMatchIterator places =
      QRegularExpression(QStringLiteral("%\\d+")).globalMatch(text);
  QStringList found;
  while (places.hasNext()) {
    found << places.next().captured();
  }
  found.sort();
  marks += found.join(QLatin1Char(' '));
  if (text.endsWith(QChar(0x2026))) {
    marks += QChar(0x2026);
  }
  return marks;
}

TEST(InterfaceLanguageCatalogueTest, EveryTextHasAnEnglishOneWithTheSameMarks) {
  const std::vector<Message> messages = ReadCatalogue(QStringLiteral(VARDOKE_TS_FILE));
  ASSERT_FALSE(messages.empty());
  for (const Message& m : messages) {
    SCOPED_TRACE(m.context.toStdString() + ": " + m.source.toStdString());
    EXPECT_TRUE(m.finished);
    EXPECT_FALSE(m.translation.isEmpty());
    EXPECT_NE(m.translation.toStdString(), m.source.toStdString());
    EXPECT_EQ(Marks(m.translation).toStdString(), Marks(m.source).toStdString());
  }
}

class InterfaceLanguageTest : public ConfigFixture {
 protected:
  void TearDown() override {
    ApplyInterfaceLanguage(InterfaceLanguage::Russian);
    ConfigFixture::TearDown();
  }
  std::string SettingsFile() const {
    std::ifstream in(configHome_ + "/vardoke2/registry.reg", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(InterfaceLanguageTest, EngineTextsFollowTheAppliedLanguage) {
  struct Case {
    const char* russian;
    const char* english;
  };
  constexpr Case kCases[] = {
      {"Тест закончен", "Test finished"},
      {"&Продолж.", "&Continue"},
      {"Файл для теста не выбран!", "No file chosen for the test!"},
      {"Слова: в уроке нет ни одного слова!", "Words: the lesson has no word!"},
  };
  EXPECT_EQ(AppliedInterfaceLanguage(), InterfaceLanguage::Russian);
  for (const Case& c : kCases) {
    EXPECT_EQ(EngineText(c.russian).toStdString(), c.russian);
  }
  ApplyInterfaceLanguage(InterfaceLanguage::English);
  EXPECT_EQ(AppliedInterfaceLanguage(), InterfaceLanguage::English);
  for (const Case& c : kCases) {
    EXPECT_EQ(EngineText(c.russian).toStdString(), c.english);
  }
  // A text the catalogue does not know is shown as it is.
  EXPECT_EQ(EngineText("I/O error 5").toStdString(), "I/O error 5");
  ApplyInterfaceLanguage(InterfaceLanguage::Russian);
  for (const Case& c : kCases) {
    EXPECT_EQ(EngineText(c.russian).toStdString(), c.russian);
  }
}

// A handful of texts of the window, its menu and the settings dialog, each read from a window
// made after the language was applied: the Russian ones exactly as they have always been.
TEST_F(InterfaceLanguageTest, TheWindowAndItsDialogsSpeakTheAppliedLanguage) {
  struct Text {
    const char* what;
    QString (*read)(TMorseMain&);
    const char* russian;
    const char* english;
  };
  const Text kTexts[] = {
      {"Start button", [](TMorseMain& w) { return w.StartBtn->text(); }, "&Старт", "&Start"},
      {"Exit button", [](TMorseMain& w) { return w.ExitButton->text(); }, "Выход", "Exit"},
      {"speed box", [](TMorseMain& w) { return w.GroupBox1->title(); }, "Скорость(wpm)",
       "Speed (wpm)"},
      {"Russian letters", [](TMorseMain& w) { return w.TextType->Item(2)->text(); }, "Буквы рус",
       "Russian"},
      {"tuning sequence", [](TMorseMain& w) { return w.CheckBox1->text(); },
       "Настр. последовательность", "Tuning sequence"},
      {"speed hint", [](TMorseMain& w) { return w.SpeedTrackBar->toolTip(); }, "12 wpm", "12 wpm"},
      {"caption", [](TMorseMain& w) { return w.windowTitle(); }, "Vardoke2 - 12 wpm Normal spacing",
       "Vardoke2 - 12 wpm Normal spacing"},
      {"text window's name for a screen reader",
       [](TMorseMain& w) { return w.TextWin->accessibleName(); }, "Переданный текст", "Sent text"},
      {"copy check window", [](TMorseMain& w) { return w.CopyCheck().windowTitle(); },
       "Проверка приёма", "Copy check"},
      {"Tools menu", [](TMorseMain& w) { return w.Menu().ServiceMenu()->title(); }, "С&ервис",
       "T&ools"},
      {"keys help",
       [](TMorseMain&) { return MainMenu::KeysText().section(QLatin1Char('\n'), 0, 0); },
       "F5 — Старт", "F5 — Start"},
      {"status without a file",
       [](TMorseMain& w) {
         w.TextType->SetItemIndex(3);
         QTest::mouseClick(w.StartBtn, Qt::LeftButton);
         return w.StatusText();
       },
       "Файл для теста не выбран!", "No file chosen for the test!"},
      {"settings dialog",
       [](TMorseMain& w) {
         SettingsDialog dialog(CourseSettings{}, 12, 0, &w);
         return dialog.windowTitle() + QLatin1Char('/') + dialog.LanguageCombo->accessibleName() +
                QLatin1Char('/') + dialog.LanguageCombo->currentText();
       },
       "Курс и скорость/Язык интерфейса/Русский", "Course and speed/Interface language/Русский"},
  };
  for (const InterfaceLanguage language :
       {InterfaceLanguage::English, InterfaceLanguage::Russian, InterfaceLanguage::English}) {
    ApplyInterfaceLanguage(language);
    for (const Text& t : kTexts) {
      TMorseMain window;
      const char* want = language == InterfaceLanguage::English ? t.english : t.russian;
      EXPECT_EQ(t.read(window).toStdString(), want) << t.what;
      window.FormDestroy();
    }
  }
}

// Qt's own texts in its dialogs follow the interface language; our English texts of the file
// dialog stay English in both.
TEST_F(InterfaceLanguageTest, QtsOwnDialogTextsFollowTheAppliedLanguage) {
  struct Case {
    InterfaceLanguage language;
    const char* texts;  // title / look-in label / accept and cancel buttons / message box No
  };
  constexpr Case kCases[] = {
      {InterfaceLanguage::Russian, "Select text file for test/Перейти к:/&Открыть/Отмена/&Нет"},
      {InterfaceLanguage::English, "Select text file for test/Look in:/&Open/Cancel/&No"},
  };
  for (const Case& c : kCases) {
    ApplyInterfaceLanguage(c.language);
    TMorseMain w;
    w.TextType->SetItemIndex(3);
    QString texts;
    {
      ModalAnswerer answer([&texts](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        const auto* buttons = dialog->findChild<QDialogButtonBox*>();
        const auto* lookIn = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"));
        ASSERT_NE(buttons, nullptr);
        ASSERT_NE(lookIn, nullptr);
        texts = dialog->windowTitle() + QLatin1Char('/') + lookIn->text() + QLatin1Char('/') +
                buttons->button(QDialogButtonBox::Open)->text() + QLatin1Char('/') +
                buttons->button(QDialogButtonBox::Cancel)->text();
        dialog->reject();
      });
      w.TextFileBtnClick();
      EXPECT_TRUE(answer.Answered());
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                    QMessageBox::Yes | QMessageBox::No);
    texts += QLatin1Char('/') + box.button(QMessageBox::No)->text();
    EXPECT_EQ(texts.toStdString(), c.texts);
    w.FormDestroy();
  }
}

// Every standard button our boxes and dialogs show reads in the interface's language, as Qt's
// catalogue for it has them (its Russian "OK" is the Latin one).
TEST_F(InterfaceLanguageTest, EveryStandardButtonWeShowSpeaksTheAppliedLanguage) {
  const struct {
    QMessageBox::StandardButton button;
    const char* russian;
    const char* english;
  } kButtons[] = {
      {QMessageBox::Yes, "&Да", "&Yes"},
      {QMessageBox::No, "&Нет", "&No"},
      {QMessageBox::Ok, "OK", "OK"},
      {QMessageBox::Cancel, "Отмена", "Cancel"},
      {QMessageBox::Save, "Сохранить", "Save"},
      {QMessageBox::Open, "Открыть", "Open"},
      {QMessageBox::Close, "Закрыть", "Close"},
  };
  for (const InterfaceLanguage language :
       {InterfaceLanguage::Russian, InterfaceLanguage::English}) {
    ApplyInterfaceLanguage(language);
    for (const auto& b : kButtons) {
      const std::string expected = language == InterfaceLanguage::Russian ? b.russian : b.english;
      QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"), b.button);
      EXPECT_EQ(box.button(b.button)->text().toStdString(), expected);
      QDialogButtonBox buttons(static_cast<QDialogButtonBox::StandardButton>(b.button));
      EXPECT_EQ(buttons.button(static_cast<QDialogButtonBox::StandardButton>(b.button))
                    ->text()
                    .toStdString(),
                expected);
    }
  }
  ApplyInterfaceLanguage(InterfaceLanguage::Russian);
}

// The history's notices as the library makes them, around a path: in English every sentence
// is translated and the path kept; in Russian the message is the library's own.
TEST_F(InterfaceLanguageTest, HistoryMessagesFollowTheAppliedLanguage) {
  const std::string root = configHome_ + "/history";
  std::filesystem::create_directories(root);
  { std::ofstream(root + "/not-a-folder") << "x"; }
  { std::ofstream(root + "/damaged.sqlite") << std::string(4096, 'x'); }
  const std::string paths[] = {root + "/not-a-folder/h.sqlite", root + "/damaged.sqlite"};
  const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
  for (const std::string& path : paths) {
    const history::History::Opened opened = history::History::Open(path);
    const QString russian = QString::fromStdString(opened.message);
    SCOPED_TRACE(russian.toStdString());
    ASSERT_TRUE(russian.contains(cyrillic));
    EXPECT_EQ(HistoryMessage(opened.notices).toStdString(), russian.toStdString());
    ApplyInterfaceLanguage(InterfaceLanguage::English);
    const QString english = HistoryMessage(opened.notices);
    ApplyInterfaceLanguage(InterfaceLanguage::Russian);
    EXPECT_FALSE(english.contains(cyrillic)) << english.toStdString();
    EXPECT_TRUE(english.contains(QString::fromStdString(root))) << english.toStdString();
  }
  using Kind = history::Notice::Kind;
  ApplyInterfaceLanguage(InterfaceLanguage::English);
  EXPECT_EQ(HistoryMessage({{Kind::FileReadOnly, "/p/история.sqlite", ""}}).toStdString(),
            "The progress history is not saved: the file /p/история.sqlite is read-only.");
  // Every sentence the library has is in the catalogue.
  const history::NoticeTexts sentences;
  for (std::string history::NoticeTexts::*field : history::NoticeTexts::kAll) {
    const std::string& russian = sentences.*field;
    const QString english = QCoreApplication::translate("vardoke::history", russian.c_str());
    EXPECT_FALSE(english.contains(cyrillic)) << russian;
  }
}

// The copy's report: the library's own words in Russian, each of them translated in English.
TEST_F(InterfaceLanguageTest, CopyReportTextsFollowTheAppliedLanguage) {
  const scoring::ReportTexts russian;
  const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
  for (const InterfaceLanguage language :
       {InterfaceLanguage::Russian, InterfaceLanguage::English}) {
    ApplyInterfaceLanguage(language);
    const scoring::ReportTexts texts = CopyReportTexts();
    for (std::string scoring::ReportTexts::*field : scoring::ReportTexts::kAll) {
      SCOPED_TRACE(russian.*field);
      if (language == InterfaceLanguage::Russian) {
        EXPECT_EQ(texts.*field, russian.*field);
      } else {
        EXPECT_NE(texts.*field, russian.*field);
        EXPECT_FALSE(QString::fromStdString(texts.*field).contains(cyrillic));
      }
    }
  }
  const scoring::CopyScore score = scoring::ScoreCopy("12345 67890  ", "12845");
  EXPECT_EQ(scoring::GroupLine(1, score.groups[0], CopyReportTexts()),
            "Group 1: 12345, copied 12[8]45; errors: 1 (3→8)");
  EXPECT_EQ(scoring::TotalsLines(score, CopyReportTexts())[1], "Accuracy: 40.0 %.");
}

TEST_F(InterfaceLanguageTest, TheChoiceIsStoredOnlyWhenMade) {
  {
    TMorseMain window;
    window.FormDestroy();
  }
  const std::string untouched = SettingsFile();
  EXPECT_NE(untouched.find("\"Speed\""), std::string::npos);
  EXPECT_EQ(untouched.find("Language"), std::string::npos);
  EXPECT_EQ(StoredInterfaceLanguage(), InterfaceLanguage::Russian);

  StoreInterfaceLanguage(InterfaceLanguage::English);
  EXPECT_NE(SettingsFile().find("\"Language\"=dword:00000001"), std::string::npos);
  EXPECT_EQ(StoredInterfaceLanguage(), InterfaceLanguage::English);
  StoreInterfaceLanguage(InterfaceLanguage::Russian);
  EXPECT_EQ(StoredInterfaceLanguage(), InterfaceLanguage::Russian);

  // Anything but the two known values is Russian.
  for (const std::int32_t stored : {2, -1, 1000}) {
    WriteRegInt(kSettingsKey, kLanguageValue, stored);
    EXPECT_EQ(StoredInterfaceLanguage(), InterfaceLanguage::Russian) << stored;
  }
}

}  // namespace
}  // namespace vardoke::app
