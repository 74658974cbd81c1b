// With the interface in English, no text of ours that reaches the screen or a screen reader is
// left in Russian: the main window, its menus, the copy check after a scored test, the
// statistics over a history, the settings dialog and the message boxes are walked, and every
// caption, item, header, hint, chart title, accessible name and description is read. A new
// Russian text shown without tr() fails here, naming the widget that shows it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "AppTestSupport.h"
#include "app/CopyCheckWindow.h"
#include "app/CourseSettings.h"
#include "app/InterfaceLanguage.h"
#include "app/MainForm.h"
#include "app/MainMenu.h"
#include "app/SettingsDialog.h"
#include "app/StatisticsWindow.h"
#include "history/History.h"

namespace vardoke::app {
namespace {

// Every text a user or a screen reader meets, with where it was found.
class ScreenTexts {
 public:
  void Add(const QString& where, const QString& text) {
    if (!text.isEmpty()) {
      texts_.push_back({where, text});
    }
  }

  // The window and everything in it, hidden parts included (they are shown later).
  void AddWindow(QWidget* window) {
    AddWidget(window);
    for (QWidget* w : window->findChildren<QWidget*>()) {
      AddWidget(w);
    }
    AddAccessible(QAccessible::queryAccessibleInterface(window), Name(window), 0);
  }

  void AddMenu(QMenu* menu) {
    emit menu->aboutToShow();  // the commands bound to buttons take their captions
    Add(QStringLiteral("menu"), menu->title());
    for (QAction* action : menu->actions()) {
      AddAction(QStringLiteral("menu ") + menu->title(), action);
      if (action->menu() != nullptr) {
        AddMenu(action->menu());
      }
    }
  }

  // The texts that contain Cyrillic, but for the language's own name.
  QStringList Russian() const {
    const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QStringList found;
    std::set<QString> seen;
    for (const auto& [where, text] : texts_) {
      if (text != QStringLiteral("Русский") && text.contains(cyrillic) &&
          seen.insert(where + text).second) {
        found << where + QStringLiteral(": ") + text;
      }
    }
    return found;
  }

  std::size_t Count() const { return texts_.size(); }

 private:
  static QString Name(const QObject* o) {
    return QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(' ') + o->objectName();
  }

  void AddAction(const QString& where, QAction* action) {
    Add(where, action->text());
    Add(where, action->toolTip());
    Add(where, action->statusTip());
    Add(where, action->whatsThis());
    Add(where, action->iconText());
  }

  void AddWidget(QWidget* w) {
    const QString where = Name(w);
    Add(where, w->windowTitle());
    Add(where, w->toolTip());
    Add(where, w->statusTip());
    Add(where, w->whatsThis());
    Add(where, w->accessibleName());
    Add(where, w->accessibleDescription());
    for (QAction* action : w->actions()) {
      AddAction(where, action);
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      Add(where, b->text());
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      Add(where, l->text());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      Add(where, g->title());
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < c->count(); ++i) {
        Add(where, c->itemText(i));
      }
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      Add(where, e->placeholderText());
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      Add(where, p->placeholderText());
      if (p->isReadOnly()) {
        Add(where, p->toPlainText());  // ours to show; what the trainee types is not
      }
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
      Add(where, s->prefix());
      Add(where, s->suffix());
      Add(where, s->specialValueText());
    } else if (auto* tv = qobject_cast<QTableView*>(w);
               tv != nullptr && qobject_cast<QTableWidget*>(w) == nullptr) {
      const QAbstractItemModel* model = tv->model();
      for (int col = 0; col < model->columnCount(); ++col) {
        Add(where + QStringLiteral(" header"), model->headerData(col, Qt::Horizontal).toString());
        for (int row = 0; row < model->rowCount(); ++row) {
          Add(where + QStringLiteral(" cell"), model->index(row, col).data().toString());
        }
      }
    } else if (auto* t = qobject_cast<QTableWidget*>(w)) {
      for (int col = 0; col < t->columnCount(); ++col) {
        if (const QTableWidgetItem* header = t->horizontalHeaderItem(col)) {
          Add(where + QStringLiteral(" header"), header->text());
        }
        for (int row = 0; row < t->rowCount(); ++row) {
          if (const QTableWidgetItem* cell = t->item(row, col)) {
            Add(where + QStringLiteral(" cell"), cell->text());
          }
        }
      }
    } else if (auto* bar = qobject_cast<QStatusBar*>(w)) {
      Add(where, bar->currentMessage());
    } else if (auto* v = qobject_cast<QChartView*>(w)) {
      AddChart(where, v->chart());
    }
  }

  void AddChart(const QString& where, QChart* chart) {
    if (chart == nullptr) {
      return;
    }
    Add(where, chart->title());
    for (QAbstractAxis* axis : chart->axes()) {
      Add(where + QStringLiteral(" axis"), axis->titleText());
      if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) {
        for (const QString& c : categories->categories()) {
          Add(where + QStringLiteral(" category"), c);
        }
      }
    }
    for (QAbstractSeries* series : chart->series()) {
      Add(where + QStringLiteral(" series"), series->name());
      if (auto* bars = qobject_cast<QBarSeries*>(series)) {
        for (QBarSet* set : bars->barSets()) {
          Add(where + QStringLiteral(" bars"), set->label());
        }
      }
    }
  }

  // What a screen reader is told: names, descriptions and help of the accessible tree.
  void AddAccessible(QAccessibleInterface* node, const QString& where, int depth) {
    if (node == nullptr || !node->isValid() || depth > 12) {
      return;
    }
    for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description,
                                         QAccessible::Help, QAccessible::Accelerator}) {
      Add(where + QStringLiteral(" (accessible)"), node->text(kind));
    }
    for (int i = 0; i < node->childCount(); ++i) {
      AddAccessible(node->child(i), where, depth + 1);
    }
  }

  std::vector<std::pair<QString, QString>> texts_;
};

history::TestRecord Stored(std::int64_t daysAgo, std::optional<std::string> course) {
  history::TestRecord r;
  r.startedAt = static_cast<std::int64_t>(std::time(nullptr)) - daysAgo * 86400;
  r.testType = course ? "koch" : "latin";
  r.groupCount = 10;
  r.speedWpm = 20;
  r.pitchHz = 800;
  r.course = std::move(course);
  r.sentText = "ABCDE";
  r.copyText = "ABCDF";
  r.sentCharacters = 50;
  r.correct = 45;
  r.substituted = 5;
  r.accuracyPercent = 90.0;
  r.characters = {{"E", 10, 5}, {"A", 10, 0}};
  return r;
}

void ExpectNoRussian(const ScreenTexts& texts) {
  const QStringList russian = texts.Russian();
  EXPECT_TRUE(russian.isEmpty()) << "Russian in the English interface:\n"
                                 << russian.join(QLatin1Char('\n')).toStdString();
}

class EnglishScreenTest : public testing::WindowFixture {
 protected:
  void SetUp() override {
    SetUpWithoutWindow();
    ApplyInterfaceLanguage(InterfaceLanguage::English);
  }
  void TearDown() override {
    window_.reset();
    ApplyInterfaceLanguage(InterfaceLanguage::Russian);
    WindowFixture::TearDown();
  }
  void ExpectAcceleratorsUnique();
  // Runs `open` and reads the modal window it brings up before closing it (No, Cancel).
  void ReadModal(const std::function<void()>& open, ScreenTexts& texts, const std::string& what) {
    testing::ModalAnswerer answer([&texts](QWidget* modal) {
      texts.AddWindow(modal);
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        texts.Add(QStringLiteral("message box"), box->text());
        texts.Add(QStringLiteral("message box"), box->informativeText());
      }
      qobject_cast<QDialog*>(modal)->reject();
    });
    open();
    EXPECT_TRUE(QTest::qWaitFor([&answer] { return answer.Answered(); }, 5000)) << what;
  }
  void ReadModal(QAction* command, ScreenTexts& texts) {
    ReadModal([command] { command->trigger(); }, texts, command->text().toStdString());
  }
  // A test played, copied and checked (a lesson of the course copied without an error, which
  // offers the next lesson, or a plain test copied with errors of every kind); then every
  // window read.
  ScreenTexts ReadEverything(bool lesson) {
    ScreenTexts texts;
    MakeWindow();
    testing::ShowAndDismissSplash(*window_);
    if (lesson) {
      CourseSettings course;
      course.kochOn = true;
      course.lesson = 1;
      window_->SetCourseSettings(course);
    }
    window_->StartBtnClick();
    PlayToTheEnd(100000);
    CopyCheckWindow& copy = window_->CopyCheck();
    copy.Open();
    const playback::TestState& test = window_->Engine().Test();
    const std::string sent = scoring::SentPart(test.TestText, test.EchoText.size(), test.TextPos);
    copy.CopyEdit()->setPlainText(QString::fromStdString(
        lesson ? sent : sent.substr(0, 3) + "9 " + sent.substr(12, 10) + "77"));
    copy.Check();
    if (lesson) {
      texts.AddWindow(&copy);  // the next lesson offered
      copy.NextLessonButton()->click();
    }

    StatisticsWindow& stats = window_->Statistics();
    stats.Open();
    for (int period = 0; period < stats.PeriodBox()->count(); ++period) {
      stats.PeriodBox()->setCurrentIndex(period);
      texts.AddWindow(&stats);
    }
    texts.AddWindow(window_.get());
    texts.AddWindow(&copy);
    for (QMenu* menu :
         {window_->Menu().TestMenu(), window_->Menu().ServiceMenu(), window_->Menu().HelpMenu()}) {
      texts.AddMenu(menu);
    }
    texts.AddWindow(window_->Menu().MenuBar()->window());
    {
      SettingsDialog dialog(CourseSettings{}, 12, 0, window_.get());
      dialog.KochCheck->setChecked(true);
      texts.AddWindow(&dialog);
      dialog.OrderCombo->setCurrentIndex(
          dialog.OrderCombo->findData(static_cast<int>(course::KochOrder::Custom)));
      dialog.CustomEdit->setText(QStringLiteral("K"));  // too few characters for a lesson
      texts.AddWindow(&dialog);
    }
    ReadModal(window_->Menu().KeysAction(), texts);
    ReadModal(window_->Menu().AboutAction(), texts);
    ReadModal(window_->SaveAsSoundAction(), texts);
    return texts;
  }
};

TEST_F(EnglishScreenTest, NoRussianTextOfOursIsShownWithAHistory) {
  {
    history::History::Opened opened = history::History::Open(history::History::DefaultPath());
    ASSERT_NE(opened.history, nullptr);
    opened.history->Add(Stored(3, std::nullopt));
    opened.history->Add(Stored(2, std::string("koch lcwo 5")));
  }
  const ScreenTexts texts = ReadEverything(false);
  EXPECT_GT(texts.Count(), 100u) << "the walk read the windows";
  ExpectNoRussian(texts);
}

// A lesson of the course, and the history cannot be kept: its file is damaged and set aside;
// its messages reach the copy check and the statistics.
TEST_F(EnglishScreenTest, NoRussianTextOfOursIsShownInALessonWithADamagedHistory) {
  const std::string path = history::History::DefaultPath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  { std::ofstream(path, std::ios::binary) << std::string(4096, 'x'); }
  ExpectNoRussian(ReadEverything(true));
}

// Each window's accelerators (Alt with the underlined letter) are its own: no two controls of one
// window, and no two commands of one menu, share a letter. In both languages.
TEST_F(EnglishScreenTest, NoTwoAcceleratorsOfAWindowOrMenuShareALetter) {
  ExpectAcceleratorsUnique();
}

TEST_F(EnglishScreenTest, NoTwoAcceleratorsOfAWindowOrMenuShareALetterInRussian) {
  ApplyInterfaceLanguage(InterfaceLanguage::Russian);
  ExpectAcceleratorsUnique();
}

void EnglishScreenTest::ExpectAcceleratorsUnique() {
  MakeWindow();
  SettingsDialog dialog(CourseSettings{}, 12, 0, window_.get());
  MainMenu& menu = window_->Menu();
  const std::vector<QMenu*> menus = {menu.TestMenu(), menu.ServiceMenu(), menu.HelpMenu()};
  QStringList menuTitles;
  for (QMenu* m : menus) {
    menuTitles << m->title();  // opened by Alt from the main window
  }
  const struct {
    const char* what;
    QWidget* window;
    QStringList more;
  } kWindows[] = {
      {"main window", window_.get(), menuTitles},
      {"copy check", &window_->CopyCheck(), {}},
      {"statistics", &window_->Statistics(), {}},
      {"settings", &dialog, {}},
  };
  auto expectUnique = [](const std::string& what, const QStringList& texts) {
    std::map<QString, QString> taken;
    for (const QString& text : texts) {
      const QString key = QKeySequence::mnemonic(text).toString();
      if (key.isEmpty()) {
        continue;
      }
      const auto [at, added] = taken.emplace(key, text);
      EXPECT_TRUE(added) << what << ": " << key.toStdString() << " for both "
                         << at->second.toStdString() << " and " << text.toStdString();
    }
  };
  for (const auto& w : kWindows) {
    QStringList texts = w.more;
    for (QWidget* child : w.window->findChildren<QWidget*>()) {
      if (child->window() != w.window) {
        continue;  // a window of its own
      }
      if (auto* button = qobject_cast<QAbstractButton*>(child)) {
        texts << button->text();
      } else if (auto* label = qobject_cast<QLabel*>(child); label && label->buddy()) {
        texts << label->text();
      } else if (auto* box = qobject_cast<QGroupBox*>(child)) {
        texts << box->title();
      }
    }
    EXPECT_GT(texts.size(), 2) << w.what;
    expectUnique(w.what, texts);
  }
  std::vector<QMenu*> all = menus;
  for (std::size_t k = 0; k < all.size(); ++k) {
    QStringList texts;
    emit all[k]->aboutToShow();
    for (QAction* action : all[k]->actions()) {
      texts << action->text();
      if (action->menu() != nullptr) {
        all.push_back(action->menu());
      }
    }
    expectUnique("menu " + all[k]->title().toStdString(), texts);
  }
}

}  // namespace
}  // namespace vardoke::app
