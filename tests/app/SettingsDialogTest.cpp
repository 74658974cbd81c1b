// The settings dialog on its own, and the main window with the learning settings it edits:
// timing, caption, the course's test text, and what is stored.

#include "app/SettingsDialog.h"

#include <gtest/gtest.h>

#include <QTest>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "AppTestSupport.h"
#include "app/MainForm.h"
#include "app/Utils.h"
#include "render/EffectiveSpeed.h"
#include "text/Cp1251.h"

namespace vardoke::app {
namespace {

using testing::ConfigFixture;
using testing::ModalAnswerer;

std::string Cp1251(std::string_view utf8) {
  return *text::Utf8ToCp1251(utf8, text::kUnmappableByte);
}

class SettingsDialogTest : public ConfigFixture {};

TEST_F(SettingsDialogTest, ShowsTheSettingsAndGivesBackWhatWasChosen) {
  CourseSettings start;
  start.effectiveOn = true;
  start.effectiveWpm = 4;
  start.kochOn = true;
  start.lesson = 3;
  SettingsDialog dialog(start, 25, 0);
  EXPECT_TRUE(dialog.EffectiveCheck->isChecked());
  EXPECT_EQ(dialog.EffectiveSpin->value(), 4);
  EXPECT_EQ(dialog.SpeedsLabel->text().toStdString(),
            "Знаки: 25 wpm (125 зн/мин); слова: 4 wpm (20 зн/мин)");
  EXPECT_EQ(dialog.OrderCombo->currentIndex(), 0);
  EXPECT_EQ(dialog.LessonSpin->maximum(), 40);
  EXPECT_EQ(dialog.LessonSpin->value(), 3);
  EXPECT_EQ(dialog.LessonLabel->text().toStdString(), "Урок 3 из 40, знаки: K M U R");
  EXPECT_FALSE(dialog.CustomEdit->isEnabled());

  // A typed Russian list: cleaned, and the lessons follow it.
  dialog.OrderCombo->setCurrentIndex(
      dialog.OrderCombo->findData(static_cast<int>(course::KochOrder::Custom)));
  EXPECT_TRUE(dialog.CustomEdit->isEnabled());
  dialog.CustomEdit->setText(QStringLiteral("ж ч ш ж ё"));
  EXPECT_EQ(dialog.LessonSpin->maximum(), 2);
  EXPECT_EQ(dialog.LessonSpin->value(), 1) << "held to the empty list's range while it was empty";
  EXPECT_EQ(dialog.LessonLabel->text().toStdString(), "Урок 1 из 2, знаки: Ж Ч");
  dialog.LessonSpin->setValue(2);
  EXPECT_EQ(dialog.LessonLabel->text().toStdString(), "Урок 2 из 2, знаки: Ж Ч Ш");
  dialog.LessonSpin->setValue(1);
  dialog.EffectiveSpin->setValue(30);  // above the character speed: brought down to it
  EXPECT_EQ(dialog.SpeedsLabel->text().toStdString(),
            "Знаки: 25 wpm (125 зн/мин); слова: 25 wpm (125 зн/мин)");
  dialog.EffectiveCheck->setChecked(false);
  EXPECT_FALSE(dialog.EffectiveSpin->isEnabled());

  const CourseSettings chosen = dialog.Settings();
  EXPECT_TRUE(chosen.store);
  EXPECT_FALSE(chosen.effectiveOn);
  EXPECT_EQ(chosen.effectiveWpm, 25);
  EXPECT_TRUE(chosen.kochOn);
  EXPECT_EQ(chosen.order, course::KochOrder::Custom);
  EXPECT_EQ(chosen.customOrder, Cp1251("ЖЧШ"));
  EXPECT_EQ(chosen.lesson, 1);

  dialog.CustomEdit->setText(QStringLiteral("ж"));
  EXPECT_FALSE(dialog.LessonSpin->isEnabled());
  EXPECT_EQ(dialog.LessonLabel->text().toStdString(), "В списке меньше двух знаков.");
}

// Words cannot come faster than their characters: a higher effective speed, typed or stored,
// becomes the character speed, and the dialog says so while it stands.
TEST_F(SettingsDialogTest, AnEffectiveSpeedAboveTheCharacterSpeedIsBroughtDownWithANote) {
  CourseSettings start;
  start.effectiveOn = true;
  start.effectiveWpm = 30;
  SettingsDialog dialog(start, 25, 0);
  EXPECT_EQ(dialog.EffectiveSpin->value(), 25);
  EXPECT_FALSE(dialog.EffectiveNote->isHidden());
  EXPECT_EQ(dialog.EffectiveNote->text().toStdString(),
            "30 wpm выше скорости знаков: взята скорость знаков, 25 wpm.");
  EXPECT_EQ(dialog.SpeedsLabel->text().toStdString(),
            "Знаки: 25 wpm (125 зн/мин); слова: 25 wpm (125 зн/мин)");
  EXPECT_EQ(dialog.Settings().effectiveWpm, 25);

  dialog.EffectiveSpin->setValue(18);
  EXPECT_TRUE(dialog.EffectiveNote->isHidden());
  EXPECT_EQ(dialog.Settings().effectiveWpm, 18);
  dialog.EffectiveSpin->setValue(25);
  EXPECT_TRUE(dialog.EffectiveNote->isHidden()) << "the character speed itself is allowed";
  dialog.EffectiveSpin->setValue(80);
  EXPECT_EQ(dialog.EffectiveSpin->value(), 25);
  EXPECT_EQ(dialog.EffectiveNote->text().toStdString(),
            "80 wpm выше скорости знаков: взята скорость знаков, 25 wpm.");
  EXPECT_EQ(dialog.Settings().effectiveWpm, 25);
}

// The combo box offers the built-in orders, CW Academy's among them, then the trainee's list;
// each item stands for its stored order whatever its place.
TEST_F(SettingsDialogTest, TheCwopsOrderIsOfferedBesideTheOthers) {
  CourseSettings start;
  start.kochOn = true;
  start.order = course::KochOrder::Cwops;
  SettingsDialog dialog(start, 25, 0);
  std::vector<std::string> items;
  for (int i = 0; i < dialog.OrderCombo->count(); ++i) {
    items.push_back(dialog.OrderCombo->itemText(i).toStdString());
  }
  EXPECT_EQ(items, (std::vector<std::string>{"LCWO", "kochmorse (Finley)", "Русский",
                                             "CW Academy (CWops)", "Свой список"}));
  EXPECT_EQ(dialog.OrderCombo->currentText().toStdString(), "CW Academy (CWops)");
  EXPECT_EQ(dialog.LessonSpin->maximum(), 38);
  EXPECT_EQ(dialog.LessonLabel->text().toStdString(), "Урок 1 из 38, знаки: T E");
  EXPECT_FALSE(dialog.CustomEdit->isEnabled());
  EXPECT_EQ(dialog.Settings().order, course::KochOrder::Cwops);

  start.order = course::KochOrder::Custom;
  start.customOrder = "KMR";
  SettingsDialog custom(start, 25, 0);
  EXPECT_EQ(custom.OrderCombo->currentText().toStdString(), "Свой список");
  EXPECT_TRUE(custom.CustomEdit->isEnabled());
  EXPECT_EQ(custom.Settings().order, course::KochOrder::Custom);
}

TEST_F(SettingsDialogTest, UnusedOptionsLeaveTheWindowAndTheFileAsBefore) {
  {
    TMorseMain w;
    EXPECT_EQ(w.windowTitle().toStdString(), "Vardoke2 - 12 wpm Normal spacing");
    w.SpeedTrackBar->setValue(25);
    EXPECT_EQ(w.Timing().CharacterGapExtraSamples, 0);
    EXPECT_EQ(w.Timing().WordSpaceExtraSamples, 0);
    // Cancelled: nothing changes and nothing is stored.
    ModalAnswerer cancel([](QWidget* modal) {
      auto* dialog = qobject_cast<SettingsDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->EffectiveCheck->setChecked(true);
      dialog->reject();
    });
    EXPECT_FALSE(w.OpenSettingsDialog());
    EXPECT_FALSE(w.Course().effectiveOn);
    EXPECT_EQ(w.windowTitle().toStdString(), "Vardoke2 - 25 wpm Normal spacing");
    w.FormDestroy();
  }
  const std::string file = test::ReadFile(home_->File()).value();
  for (const char* name : {kEffectiveOnValue, kEffectiveSpeedValue, kKochOnValue, kKochOrderValue,
                           kKochLessonValue, kKochCustomValue}) {
    EXPECT_EQ(file.find(name), std::string::npos) << name;
  }
}

TEST_F(SettingsDialogTest, AcceptedSettingsApplyAndSurviveARestart) {
  {
    TMorseMain w;
    w.SpeedTrackBar->setValue(25);
    ModalAnswerer accept([](QWidget* modal) {
      auto* dialog = qobject_cast<SettingsDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->EffectiveCheck->setChecked(true);
      dialog->EffectiveSpin->setValue(4);
      dialog->KochCheck->setChecked(true);
      dialog->OrderCombo->setCurrentIndex(2);
      dialog->LessonSpin->setValue(2);
      dialog->accept();
    });
    EXPECT_TRUE(w.OpenSettingsDialog());
    render::MorseTiming expected{384, 0};
    render::ApplyEffectiveSpeed(expected, 25, 4);
    EXPECT_EQ(w.Timing().CharacterGapExtraSamples, expected.CharacterGapExtraSamples);
    EXPECT_EQ(w.Timing().WordSpaceExtraSamples, expected.WordSpaceExtraSamples);
    EXPECT_EQ(w.Engine().Test().Timing.WordSpaceExtraSamples, expected.WordSpaceExtraSamples)
        << "the engine sends with it";
    EXPECT_EQ(w.windowTitle().toStdString(),
              "Vardoke2 - 25 wpm (125 зн/мин), effective 4 wpm (20 зн/мин) Normal spacing - "
              "Koch lesson 2");
    // The speed control keeps the effective speed in step.
    w.SpeedTrackBar->setValue(18);
    render::ApplyEffectiveSpeed(expected = {533, 0}, 18, 4);
    EXPECT_EQ(w.Timing().CharacterGapExtraSamples, expected.CharacterGapExtraSamples);

    // Start builds the lesson's test: К М Р only, after the new character on its own.
    std::string testText;
    std::int32_t textPos = 0;
    w.GenerateTestText(testText, textPos);
    EXPECT_EQ(textPos, 1);
    EXPECT_EQ(testText.substr(0, 6), Cp1251("РРРРР "));
    EXPECT_EQ(testText.size(), 6 + 10 * 6 + 1u);
    std::set<char> sent(testText.begin(), testText.end());
    sent.erase(' ');
    const std::string lesson = Cp1251("КМР");
    EXPECT_EQ(sent, std::set<char>(lesson.begin(), lesson.end()));
    w.FormDestroy();
  }
  TMorseMain again;
  EXPECT_TRUE(again.Course().effectiveOn);
  EXPECT_EQ(again.Course().effectiveWpm, 4);
  EXPECT_TRUE(again.Course().kochOn);
  EXPECT_EQ(again.Course().order, course::KochOrder::Russian);
  EXPECT_EQ(again.Course().lesson, 2);
  EXPECT_EQ(again.windowTitle().toStdString(),
            "Vardoke2 - 18 wpm (90 зн/мин), effective 4 wpm (20 зн/мин) Normal spacing - "
            "Koch lesson 2");
  EXPECT_GT(again.Timing().CharacterGapExtraSamples, 0);
}

// "Сервис" -> "Курс и скорость…", and F8 from the main window, open the dialog.
TEST_F(SettingsDialogTest, TheServiceMenuAndF8OpenTheDialog) {
  TMorseMain w;
  QAction* command = nullptr;
  for (QAction* action : w.Menu().ServiceMenu()->actions()) {
    if (action->text() == QStringLiteral("&Курс и скорость…")) {
      command = action;
    }
  }
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->shortcut(), QKeySequence(Qt::Key_F8));
  {
    ModalAnswerer splash([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&splash] { return splash.Answered(); }, 2000));
  }
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  int opened = 0;
  for (const bool byKey : {true, false}) {
    ModalAnswerer answer([&opened](QWidget* modal) {
      auto* dialog = qobject_cast<SettingsDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      ++opened;
      dialog->KochCheck->setChecked(true);
      dialog->accept();
    });
    if (byKey) {
      QTest::keyClick(&w, Qt::Key_F8);
    } else {
      command->trigger();
    }
    ASSERT_TRUE(QTest::qWaitFor([&answer] { return answer.Answered(); }, 2000));
  }
  EXPECT_EQ(opened, 2);
  EXPECT_TRUE(w.Course().kochOn);
  EXPECT_EQ(w.windowTitle().toStdString(),
            "Vardoke2 - 12 wpm (60 зн/мин) Normal spacing - Koch lesson 1");
}

}  // namespace
}  // namespace vardoke::app
