#include "app/MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <utility>

#include "app/Accessibility.h"
#include "app/BandDialog.h"
#include "app/ErrorHandling.h"
#include "app/ExerciseMenu.h"
#include "app/InterfaceLanguage.h"
#include "app/LargeStep.h"
#include "app/LessonCheck.h"
#include "app/ReactionWindow.h"
#include "app/SettingsDialog.h"
#include "app/Splash.h"
#include "app/SpokenAnswersMenu.h"
#include "app/TestFile.h"
#include "app/Utils.h"
#include "channel/Staircase.h"
#include "course/KochCourse.h"
#include "exercises/Prosigns.h"
#include "platform/WaveOut.h"
#include "reaction/DrillSets.h"
#include "reaction/SlowCharacters.h"
#include "render/CharacterRenderer.h"
#include "render/EffectiveSpeed.h"
#include "session/TestText.h"
#include "text/Cp1251.h"
#include "text/TestTypes.h"

namespace vardoke::app {

TMorseMain* MorseMain = nullptr;

namespace {

constexpr const char* kPlacementValue = "WindowPos";

// A test's band seed: any of 2^64, so that two tests hardly ever hear the same band.
std::uint64_t NewBandSeed() {
  return QRandomGenerator::global()->generate64();
}

// The five settings stored under kSettingsKey, in the order they are read and written: each
// value's name, its first-run value, and the control that shows it. The controls bring what is
// read into their ranges.
struct Setting {
  const char* name;
  int firstRun;
  int (*get)(const TMorseMain&);
  void (*set)(TMorseMain&, int);
};
constexpr Setting kSettings[] = {
    {"Speed", 12, [](const TMorseMain& w) { return w.SpeedTrackBar->value(); },
     [](TMorseMain& w, int v) { w.SpeedTrackBar->setValue(v); }},
    {"Spacing", 0, [](const TMorseMain& w) { return w.SpacingTrackBar->value(); },
     [](TMorseMain& w, int v) { w.SpacingTrackBar->setValue(v); }},
    {"Test", 0, [](const TMorseMain& w) { return w.TextType->ItemIndex(); },
     [](TMorseMain& w, int v) { w.TextType->SetItemIndex(v); }},
    {"Pitch", 8, [](const TMorseMain& w) { return w.PitchTrackBar->value(); },
     [](TMorseMain& w, int v) { w.PitchTrackBar->setValue(v); }},
    {"Volume", 0, [](const TMorseMain& w) { return w.VolTrackBar->value(); },
     [](TMorseMain& w, int v) { w.VolTrackBar->setValue(v); }},
};

// The captions under the test-type selector, from the table of test types, in its order.
QStringList TestTypeCaptions() {
  // For the catalogue: the captions the table holds.
  [[maybe_unused]] static constexpr const char* kCaptions[] = {
      QT_TRANSLATE_NOOP("vardoke::app::TMorseMain", "Цифры"),
      QT_TRANSLATE_NOOP("vardoke::app::TMorseMain", "Буквы"),
      QT_TRANSLATE_NOOP("vardoke::app::TMorseMain", "Буквы рус"),
      QT_TRANSLATE_NOOP("vardoke::app::TMorseMain", "Файл"),
  };
  QStringList captions;
  for (const text::TestTypeInfo& type : text::kTestTypes) {
    captions << QCoreApplication::translate("vardoke::app::TMorseMain",
                                            std::string(type.caption).c_str());
  }
  return captions;
}

QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The window's font: a proportional sans serif with a character height of 11 pixels. The
// captions were fitted to a narrow face; Liberation Sans keeps them inside their controls
// (DejaVu Sans would clip the tuning-sequence check box).
QFont WindowFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(11);
  return font;
}

// Group boxes with the frame line running through the caption, so that the controls placed
// 14 pixels below the box's top edge sit inside the frame.
constexpr const char* kGroupBoxStyle =
    "QGroupBox { border: 1px solid palette(mid); margin-top: 6px; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 7px;"
    " padding: 0px 2px; }";

QLabel* MakeLabel(const QString& caption, QWidget* parent, int left, int top, int width) {
  auto* label = new QLabel(caption, parent);
  label->setGeometry(left, top, width, 13);
  return label;
}

QGroupBox* MakeGroupBox(const QString& caption, QWidget* parent, int left, int width) {
  auto* box = new QGroupBox(caption, parent);
  box->setGeometry(left, 230, width, 125);
  return box;
}

// A vertical track bar with its minimum at the top; the arrow keys move the thumb the way they
// point.
QSlider* MakeTrackBar(QWidget* parent, int left, int minimum, int maximum, int position,
                      int tickInterval) {
  auto* bar = new QSlider(Qt::Vertical, parent);
  bar->setGeometry(left, 14, 33, 109);
  bar->setRange(minimum, maximum);
  bar->setValue(position);
  bar->setSingleStep(1);
  bar->setPageStep(1);
  bar->setTickPosition(QSlider::TicksRight);
  bar->setTickInterval(tickInterval);
  bar->setInvertedAppearance(true);
  bar->setInvertedControls(true);
  AddLargeStep(*bar, tickInterval);  // Ctrl+PageUp, Ctrl+PageDown: a tick mark's way
  return bar;
}

QPushButton* MakeButton(const QString& caption, QWidget* parent, int left, int top, int width,
                        int height) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(left, top, width, height);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TMorseMain::TMorseMain(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint) {
  MorseMain = this;
  CreateControls();
  CreateMenu();
  // Not resizable: the client area's fixed size and the menu bar's height make the window's.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  layout()->activate();
  FormCreate();
  setAcceptDrops(true);  // a text file dropped on the window is chosen for the file test
}

TMorseMain::~TMorseMain() {
  FormDestroy();
  if (MorseMain == this) {
    MorseMain = nullptr;
  }
}

void TMorseMain::CreateControls() {
  setFont(WindowFont());
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));  // the button-face colour
  setPalette(pal);
  setAutoFillBackground(true);
  client_ = new QWidget(this);
  client_->setFixedSize(kClientWidth, kClientHeight);
  client_->setAutoFillBackground(true);
  client_->setStyleSheet(QString::fromLatin1(kGroupBoxStyle));
  setCentralWidget(client_);
  QWidget* const client = client_;

  StartBtn = MakeButton(tr("&Старт"), client, 4, 204, 75, 21);
  PauseBtn = MakeButton(tr("&Пауза"), client, 80, 204, 75, 21);
  PauseBtn->setEnabled(false);

  StatusBar = new QStatusBar(client);
  StatusBar->setGeometry(0, 356, 544, 19);
  StatusBar->setSizeGripEnabled(false);

  GroupBox1 = MakeGroupBox(tr("Скорость(wpm)"), client, 4, 96);
  SpeedTrackBar = MakeTrackBar(GroupBox1, 14, 5, 80, 12, 5);
  Label1 = MakeLabel(QStringLiteral("5"), GroupBox1, 46, 20, 6);
  Label2 = MakeLabel(QStringLiteral("80"), GroupBox1, 46, 104, 12);

  GroupBox2 = MakeGroupBox(tr("Пауза знака"), client, 100, 96);
  Label3 = MakeLabel(QStringLiteral("Std."), GroupBox2, 48, 20, 19);
  Label4 = MakeLabel(QStringLiteral("Long"), GroupBox2, 48, 104, 24);
  SpacingTrackBar = MakeTrackBar(GroupBox2, 14, 0, 7, 0, 1);

  TextWin = new EchoView(client);
  TextWin->setGeometry(0, 0, 544, 197);

  TextType = new TRadioGroup(tr("Тест"), TestTypeCaptions(), client);
  TextType->setGeometry(400, 230, 139, 125);
  TextType->LayoutItems();
  TextType->SetItemIndex(0);

  GroupBox3 = MakeGroupBox(tr("Тон(Hz)"), client, 196, 96);
  Label5 = MakeLabel(QStringLiteral("400"), GroupBox3, 50, 18, 18);
  Label6 = MakeLabel(QStringLiteral("1600"), GroupBox3, 50, 104, 24);
  PitchTrackBar = MakeTrackBar(GroupBox3, 16, 4, 16, 10, 2);

  Label7 = MakeLabel(QStringLiteral("40"), GroupBox1, 46, 60, 12);

  GroupBox4 = MakeGroupBox(tr("Уровень"), client, 292, 64);
  VolTrackBar = MakeTrackBar(GroupBox4, 14, 0, 8, 0, 1);

  TextFileBtn = MakeButton(QStringLiteral("..."), client, 464, 326, 24, 20);
  TextFileBtn->raise();  // lies over the radio group, on the row of its last item
  ExitButton = MakeButton(tr("Выход"), client, 464, 204, 75, 21);

  RxSpinEdit1 = new QSpinBox(client);
  RxSpinEdit1->setGeometry(156, 204, 53, 21);
  RxSpinEdit1->setRange(10, 500);
  RxSpinEdit1->setSingleStep(10);
  QFont bold = font();
  bold.setBold(true);
  RxSpinEdit1->setFont(bold);

  CheckBox1 = new QCheckBox(tr("Настр. последовательность"), client);
  CheckBox1->setGeometry(284, 206, 167, 17);
  Label8 = MakeLabel(tr("Кол-во групп"), client, 210, 208, 65);
  Label8->setBuddy(RxSpinEdit1);  // the spin box's label for a screen reader too

  // The labels sized for the original font are widened to their text; their left edges stay.
  for (QLabel* label : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8}) {
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
  }

  // Tab order: Start, Pause, speed, spacing, text window, test type, pitch, level, "...",
  // exit, group count, tuning sequence.
  QWidget* const tabOrder[] = {StartBtn,    PauseBtn,          SpeedTrackBar, SpacingTrackBar,
                               TextWin,     TextType->Item(0), PitchTrackBar, VolTrackBar,
                               TextFileBtn, ExitButton,        RxSpinEdit1,   CheckBox1};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
    setTabOrder(tabOrder[i - 1], tabOrder[i]);
  }

  // Every handler runs through RunHandler, which shows an error that escapes it.
  const auto guarded = [this](void (TMorseMain::*handler)()) {
    return [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); };
  };
  connect(StartBtn, &QPushButton::clicked, this, guarded(&TMorseMain::StartBtnClick));
  connect(PauseBtn, &QPushButton::clicked, this, guarded(&TMorseMain::PauseBtnClick));
  connect(SpeedTrackBar, &QSlider::valueChanged, this, guarded(&TMorseMain::SpeedTrackBarChange));
  connect(SpacingTrackBar, &QSlider::valueChanged, this,
          guarded(&TMorseMain::SpacingTrackBarChange));
  connect(PitchTrackBar, &QSlider::valueChanged, this, guarded(&TMorseMain::PitchTrackBarChange));
  connect(VolTrackBar, &QSlider::valueChanged, this, guarded(&TMorseMain::VolTrackBarChange));
  connect(TextFileBtn, &QPushButton::clicked, this, guarded(&TMorseMain::TextFileBtnClick));
  connect(ExitButton, &QPushButton::clicked, this, guarded(&TMorseMain::ExitButtonClick));

  accessibility_ =
      new WindowAccessibility({StartBtn, PauseBtn, TextFileBtn, ExitButton, TextWin, RxSpinEdit1,
                               CheckBox1, TextType, GroupBox1, GroupBox2, GroupBox3, GroupBox4,
                               SpeedTrackBar, SpacingTrackBar, PitchTrackBar, VolTrackBar},
                              this);
}

void TMorseMain::CreateMenu() {
  menu_ = new MainMenu(*this);
  menu_->BindButton(menu_->StartAction(), StartBtn);
  menu_->BindButton(menu_->PauseAction(), PauseBtn, [](const QString& caption) {
    return caption == tr("&Пауза") ? caption : tr("&Продолжить");
  });
  menu_->BindButton(menu_->ExitAction(), ExitButton, [](const QString&) { return tr("&Выход"); });
  saveAsSound_ =
      menu_->AddCommand(menu_->TestMenu(), tr("Сохранить как &звук…"),
                        QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Exports().SaveAsSound(); });
  exerciseMenu_ = new ExerciseMenu(*menu_, [this] {
    UpdateCaption();
    const bool speaking = spokenAnswers_->Speaking();
    spokenAnswers_->SetUnavailable(SpokenAnswersUnavailable());
    QString said = ExerciseMenu::AnnouncementOf(exerciseMenu_->Settings());
    if (speaking && !spokenAnswers_->Speaking()) {
      said += QStringLiteral(". ") + tr("Озвучивание групп выключено");
    }
    accessibility_->Announce(said);
  });
  menu_->AddCommand(menu_->ServiceMenu(), tr("&Курс и скорость…"), QKeySequence(Qt::Key_F8),
                    [this] { OpenSettingsDialog(); });
  menu_->AddCommand(menu_->ServiceMenu(), tr("&Эфир…"), QKeySequence(Qt::CTRL | Qt::Key_E),
                    [this] { OpenBandDialog(); });
  // The voice names the groups itself, so they are not announced while it does.
  QAction* announce = menu_->AddCommand(menu_->ServiceMenu(),
                                        tr("&Объявлять принятые группы (не при озвучивании)"),
                                        QKeySequence(Qt::CTRL | Qt::Key_G), [] {});
  announce->setCheckable(true);
  connect(announce, &QAction::toggled, this, [this](bool on) {
    accessibility_->SetAnnounceGroups(on);
    accessibility_->Announce(on ? tr("Объявление групп включено")
                                : tr("Объявление групп выключено"));
  });
  spokenAnswers_ = new SpokenAnswersMenu(
      *menu_, *this,
      [this](playback::AnswerSource answers) {
        accessibility_->SetSpokenAnswers(static_cast<bool>(answers));
        session_.Engine().SetSpokenAnswers(std::move(answers));
      },
      [this] { return static_cast<int>(synth_.VolumeLevel()); });
  connect(spokenAnswers_->SpeakAction(), &QAction::triggered, this, [this](bool on) {
    if (const QString& why = spokenAnswers_->Unavailable(); !why.isEmpty()) {
      StatusBar->showMessage(why);
      accessibility_->Announce(why);
      return;
    }
    accessibility_->Announce(on && spokenAnswers_->SpeakAction()->isChecked()
                                 ? tr("Озвучивание групп включено")
                                 : tr("Озвучивание групп выключено"));
  });
  spokenAnswers_->SetUnavailable(SpokenAnswersUnavailable());

  // The course's question is asked over the copy window once that is there.
  lessonCheck_ =
      new LessonCheck([this] { return course_; },
                      [this](const CourseSettings& next) { SetCourseSettings(next); }, this);
  FollowTests();
  menu_->CopyCheckAction()->setEnabled(true);
  connect(menu_->CopyCheckAction(), &QAction::triggered, this,
          [this] { RunHandler([this] { CopyCheck().Open(); }); });

  menu_->AddCommand(menu_->ServiceMenu(), tr("С&татистика…"), QKeySequence(),
                    [this] { Statistics().Open(); });
  connect(menu_->ReactionAction(), &QAction::triggered, this,
          [this] { RunHandler([this] { Reaction().Open(); }); });
}

SoundExport& TMorseMain::SoundExporter() {
  if (soundExport_ == nullptr) {
    soundExport_ = new SoundExport(*this);
    connect(soundExport_, &SoundExport::Finished, this,
            [this](bool written, const QString& path, const QString&) {
              const QString said = (written ? tr("Звук сохранён: ") : tr("Звук не сохранён: ")) +
                                   QFileInfo(path).fileName();
              StatusBar->showMessage(said);
              accessibility_->Announce(said);  // the status bar's message is not read by itself
            });
  }
  return *soundExport_;
}

TestExports& TMorseMain::Exports() {
  if (exports_ == nullptr) {
    exports_ = new TestExports(session_, SoundExporter(), random_,
                               {[this] { return CurrentTestSettings(); },
                                [this](int level) { return spokenAnswers_->ExportAnswers(level); },
                                [this](const std::string& status) { SetStatusText(status); }},
                               this);
  }
  return *exports_;
}

// Made when first asked for, and told then what the tests so far left it to show.
CopyCheckWindow& TMorseMain::CopyCheck() {
  if (copyCheck_ == nullptr) {
    copyCheck_ = new CopyCheckWindow(session_.Test(), session_.Settings().timing, TextWin, this);
    copyCheck_->FollowSession(&session_);
    lessonCheck_->setParent(copyCheck_);
    copyCheck_->SetDrillTotals([this] {
      history::History* history = progress_.History();
      try {
        return history != nullptr ? history->ReactionTotalsSince(0)
                                  : std::vector<history::ReactionTotals>{};
      } catch (const history::HistoryError&) {
        return std::vector<history::ReactionTotals>{};
      }
    });
    copyCheck_->SetOnChecked([this](const CopyCheckWindow::Checked& checked) {
      const QString stored = progress_.Store(checked);
      StepStaircase(checked.score.AccuracyPercent());
      if (statistics_ != nullptr) {
        statistics_->TestStored();
      }
      const QString lesson = copyCheck_->Finished() ? lessonCheck_->Checked(checked) : QString();
      if (lessonCheck_->Offering()) {
        copyCheck_->OfferNextLesson([this] { return lessonCheck_->TakeOffer(); });
      }
      return stored.isEmpty() || lesson.isEmpty() ? stored + lesson
                                                  : stored + QLatin1Char('\n') + lesson;
    });
    connect(copyCheck_, &CopyCheckWindow::Summary, accessibility_, &WindowAccessibility::Announce);
    menu_->ShareShortcuts(copyCheck_);
    if (testSeen_) {
      copyCheck_->TestStarted(true);
      if (!testRunning_) {
        copyCheck_->TestClosed();
      }
    }
  }
  return *copyCheck_;
}

ReactionWindow& TMorseMain::Reaction() {
  if (reaction_ == nullptr) {
    ReactionWindow::Sources sources;
    sources.speedWpm = [this] { return SpeedTrackBar->value(); };
    sources.pitchHz = [this] { return 100 * PitchTrackBar->value(); };
    sources.level = [this] { return static_cast<int>(synth_.VolumeLevel()); };
    sources.lessonCharacters = [this] {
      return std::string(course::LessonCharacters(course_.OrderCharacters(), course_.lesson));
    };
    sources.testTypeCharacters = [this] {
      return reaction::TestTypeCharacters(TextType->ItemIndex());
    };
    // The characters copied worst, and those the drill found slow or mistaken.
    sources.weakCharacters = [this] {
      std::string weak;
      const auto add = [&weak](const std::string& utf8) {
        const std::string c = text::Utf8ToCp1251(utf8, text::kUnmappableByte).value_or("");
        if (c.size() == 1 && weak.find(c) == std::string::npos) {
          weak += c;
        }
      };
      if (history::History* history = progress_.History()) {
        try {
          for (const auto& c : StatisticsWindow::Weakest(history->CharacterTotalsSince(0), 10)) {
            add(c.character);
          }
          for (const auto& r : reaction::SlowCharacters(history->ReactionTotalsSince(0), 256)) {
            add(r.character);
          }
        } catch (const history::HistoryError&) {
        }
      }
      return weak;
    };
    sources.spokenAnswers = [this] {
      return spokenAnswers_->ExportAnswers(static_cast<int>(synth_.VolumeLevel()));
    };
    sources.band = [this] {
      return band_.on ? std::optional<channel::BandSettings>(band_.settings) : std::nullopt;
    };
    reaction_ = new ReactionWindow(progress_, std::move(sources), this);
  }
  return *reaction_;
}

// Made when first asked for: its charts would cost every start of the program a few
// milliseconds before the window shows.
StatisticsWindow& TMorseMain::Statistics() {
  if (statistics_ == nullptr) {
    statistics_ = new StatisticsWindow(progress_, this);
    statistics_->SetOnPractise(
        [this](const std::vector<std::string>& weak) { StartWeightedTest(weak); },
        [this] { return TextType->ItemIndex(); });
  }
  return *statistics_;
}

void TMorseMain::StartWeightedTest(const std::vector<std::string>& weakUtf8) {
  std::string weak;
  for (const std::string& c : weakUtf8) {
    weak += text::Utf8ToCp1251(c, text::kUnmappableByte).value_or(std::string());
  }
  weightedToward_ = weak;
  StartBtn->click();
  weightedToward_.clear();
}

void TMorseMain::FollowTests() {
  // What the history says after a check has returned: a write that failed, or results stored
  // once it could be done again.
  progress_.SetOnNotice([this](const QString& notice) {
    StatusBar->showMessage(notice);
    if (statistics_ != nullptr) {
      statistics_->TestStored();  // a test kept in memory may have been written now
    }
  });
  session::TestSession::Subscriber follow;
  follow.started = [this](bool newTest) {
    if (newTest) {
      lessonCheck_->TestStarted(session_.Settings());
      progress_.TestStarted(session_.Settings());
    }
    testSeen_ = true;
    testRunning_ = true;
    if (copyCheck_ != nullptr) {
      copyCheck_->TestStarted(newTest);
    }
  };
  follow.stopped = [this] {
    testRunning_ = false;
    if (copyCheck_ != nullptr) {
      copyCheck_->TestClosed();
    }
  };
  follow.finished = follow.stopped;
  session_.Subscribe(std::move(follow));
}

session::TestSettings TMorseMain::CurrentTestSettings() const {
  session::TestSettings s;
  s.testType = TextType->ItemIndex();
  s.groupCountText = RxSpinEdit1->cleanText().toStdString();
  s.preamble = CheckBox1->isChecked();
  s.testFileName = testFileName_;
  s.weightedToward = weightedToward_;
  // An exercise takes the place of the groups, the course's too; its words follow the course.
  const std::string lesson =
      course_.kochOn
          ? std::string(course::LessonCharacters(course_.OrderCharacters(), course_.lesson))
          : std::string();
  // The weak characters' practice asked for groups.
  if (exerciseMenu_ != nullptr && weightedToward_.empty()) {
    s.exercise = exerciseMenu_->Settings().Choice(lesson);
  }
  if (course_.kochOn && !s.exercise) {
    s.course = session::CourseLesson{course_.order, course_.OrderCharacters(), course_.lesson};
  }
  s.speedWpm = SpeedTrackBar->value();
  s.spacing = SpacingTrackBar->value();
  s.pitchPosition = PitchTrackBar->value();
  s.volumeLevel = static_cast<std::int32_t>(synth_.VolumeLevel());
  s.timing = timing_;
  s.timing.Codes = s.exercise ? &exercises::ExerciseCodeFor : &render::MorseCodeFor;
  s.spokenAnswers = spokenAnswers_ != nullptr && spokenAnswers_->Speaking();
  if (band_.on) {
    s.band = band_.settings;
    s.bandSeed = nextBandSeed_;
    s.bandStaircase = band_.staircase && band_.settings.noise.on;
  }
  return s;
}

void TMorseMain::StepStaircase(double accuracyPercent) {
  // From the SNR the test was heard at, so that checking it again moves nothing further.
  const session::TestSettings& checked = session_.Settings();
  if (!checked.bandStaircase || !checked.band) {
    return;
  }
  band_.settings.noise.snrDb =
      channel::NextStaircaseSnr(checked.band->noise.snrDb, accuracyPercent);
  band_.storeStaircase = true;
  UpdateCaption();
}

void TMorseMain::FormCreate() {
  // First the stored position and maximized state; never the size.
  RestoreFormPlacement(kSettingsKey, kPlacementValue, placement_, false);
  // The playback buffers and their headers, with no device open. When they cannot be had the
  // engine says so, and again at every Start.
  session_.Engine().AcquireResources();
  // The sine table, all zeros until the level handler has run.
  sineTableHeld_ = synth_.AcquireSineTable();
  if (sineTableHeld_) {
    synth_.BuildSineTable();
  }
  // No stop requested, nothing playing; a 1000 Hz tone until the pitch is read; a fresh seed.
  session_.Engine().ClearFlags();
  synth_.SetToneFrequency(1000);
  random_.SeedFromClock();
  // The stored settings; the controls bring them into their ranges.
  for (const Setting& setting : kSettings) {
    setting.set(*this, ReadRegInt(kSettingsKey, setting.name, setting.firstRun));
  }
  // The learning settings and the band, kept beside the five.
  course_ = ReadCourseSettings(kSettingsKey);
  band_ = ReadBandOptions(kSettingsKey);
  exerciseMenu_->SetSettings(ReadExerciseSettings(kSettingsKey));
  nextBandSeed_ = NewBandSeed();
  // The derived values, hints and caption, whichever settings the controls changed.
  SpeedTrackBarChange();
  SpacingTrackBarChange();
  PitchTrackBarChange();
  VolTrackBarChange();
  // The test file chosen in an earlier run, if it is still there (no test text: the engine
  // starts with none); the fewest groups.
  testFileName_ = StoredTestFile();
  RxSpinEdit1->setValue(RxSpinEdit1->minimum());

  if (!sineTableHeld_) {
    // Without its sine table the trainer cannot sound a tone; everything else stays usable.
    StartBtn->setEnabled(false);
    QTimer::singleShot(0, this, [this] {
      ShowMessage("Not enough memory for the sine table: tests cannot be played.");
    });
  }
}

void TMorseMain::FormDestroy() {
  if (destroyed_) {
    return;
  }
  destroyed_ = true;
  StoreSettings();
  // Nothing more is written to the device; the buffers and headers go, then the sine table.
  session_.Engine().ReleaseResources();
  synth_.ReleaseSineTable();
}

void TMorseMain::StoreOnSuddenExit() {
  if (destroyed_) {
    return;
  }
  // The controls are read as they stand; the placement as the server last reported it.
  placement_.Freeze();
  StoreSettings();
}

void TMorseMain::StoreSettings() {
  if (settingsStored_) {
    return;
  }
  settingsStored_ = true;
  // The placement and the five settings, with the learning settings when they are in use,
  // stored together.
  StoreTogether together;
  SaveFormPlacement(kSettingsKey, kPlacementValue, placement_);
  for (const Setting& setting : kSettings) {
    WriteRegInt(kSettingsKey, setting.name, setting.get(*this));
  }
  WriteCourseSettings(kSettingsKey, course_);
  WriteBandOptions(kSettingsKey, band_);
  WriteExerciseSettings(kSettingsKey, exerciseMenu_->Settings());
  if (copyCheck_ != nullptr) {
    copyCheck_->StorePlacement();
  }
  if (testFileChosen_) {
    StoreTestFile(testFileName_);
  }
}

void TMorseMain::FormActivate() {
  splashShown_ = true;
  auto* splash = new TSplashFrm();
  splash->CentreOn(screen());
  splash->exec();  // deletes the splash when it returns
}

void TMorseMain::StartBtnClick() {
  if (!sineTableHeld_ || !session_.ReadyToStart()) {
    return;
  }
  if (copyCheck_ != nullptr) {
    copyCheck_->CheckUnchecked();  // a copy of the test before is scored before that test goes
  }
  // The timing from the controls as they stand now, with the codes of the test's text (an
  // exercise's prosigns), then the session builds and plays the test.
  timing_.Codes = CurrentTestSettings().timing.Codes;
  SpeedTrackBarChange();
  SpacingTrackBarChange();
  session_.Start(CurrentTestSettings(), random_);
  if (session_.Band() != nullptr) {
    nextBandSeed_ = NewBandSeed();  // this test's band took the seed drawn for it
  }
}

void TMorseMain::PauseBtnClick() {
  if (sineTableHeld_) {
    session_.PauseOrContinue();
  }
}

void TMorseMain::SpeedTrackBarChange() {
  const int wpm = SpeedTrackBar->value();
  timing_.DotSamples = render::DotSamplesAtSpeed(wpm);
  session_.Engine().SetTiming(timing_);
  SpeedTrackBar->setToolTip(QString::number(wpm) + QStringLiteral(" wpm"));
  UpdateEffectiveSpeed();
  UpdateCaption();
}

void TMorseMain::SpacingTrackBarChange() {
  const int spacing = SpacingTrackBar->value();
  timing_.ExtraSpacing = spacing;
  session_.Engine().SetTiming(timing_);
  if (spacing == 0) {
    SpacingTrackBar->setToolTip(QStringLiteral("Normal spacing"));
  } else if (spacing <= 3) {
    SpacingTrackBar->setToolTip(QStringLiteral("Increased spacing"));
  } else {
    SpacingTrackBar->setToolTip(QStringLiteral("Long spacing"));
  }
  UpdateEffectiveSpeed();
  UpdateCaption();
}

void TMorseMain::PitchTrackBarChange() {
  synth_.SetToneFrequency(render::ToneFrequencyAtPitch(PitchTrackBar->value()));
  const auto hz = static_cast<long long>(std::nearbyint(synth_.ToneFrequency()));
  PitchTrackBar->setToolTip(QString::number(hz) + QStringLiteral(" Hz"));
}

void TMorseMain::VolTrackBarChange() {
  synth_.SetVolumeLevel(render::VolumeLevelAtPosition(VolTrackBar->value()));
  VolTrackBar->setToolTip(QString::number(synth_.VolumeLevel()));
  if (synth_.HasSineTable()) {
    synth_.BuildSineTable();
  }
}

void TMorseMain::UpdateEffectiveSpeed() {
  if (course_.effectiveOn) {
    render::ApplyEffectiveSpeed(timing_, SpeedTrackBar->value(), course_.effectiveWpm);
  } else {
    timing_.CharacterGapExtraSamples = 0;
    timing_.WordSpaceExtraSamples = 0;
  }
  session_.Engine().SetTiming(timing_);
}

void TMorseMain::UpdateCaption() {
  if (!course_.effectiveOn && !course_.kochOn) {
    setWindowTitle(QStringLiteral("Vardoke2 - ") + SpeedTrackBar->toolTip() + QLatin1Char(' ') +
                   SpacingTrackBar->toolTip() + ExerciseCaption() + BandCaption(band_));
    return;
  }
  // With a learning option on, both speeds in words and in characters per minute, and the
  // lesson.
  QString speed = SpeedText(SpeedTrackBar->value());
  if (course_.effectiveOn) {
    speed += QStringLiteral(", effective ") + SpeedText(render::EffectiveWpm(timing_));
  }
  QString lesson;
  if (course_.kochOn) {
    lesson = QStringLiteral(" - Koch lesson ") + QString::number(course_.lesson);
  }
  setWindowTitle(QStringLiteral("Vardoke2 - ") + speed + QLatin1Char(' ') +
                 SpacingTrackBar->toolTip() + lesson + ExerciseCaption() + BandCaption(band_));
}

// The voice names a test's groups; an exercise sends words, calls and contacts, which it does
// not name, and the export refuses the two together for the same reason.
QString TMorseMain::SpokenAnswersUnavailable() const {
  const bool exercise =
      exerciseMenu_ != nullptr && exerciseMenu_->Settings().exercise != ExerciseSetting::None;
  return exercise ? tr("Озвучивание групп недоступно, пока выбрано упражнение") : QString();
}

QString TMorseMain::ExerciseCaption() const {
  const QString exercise =
      exerciseMenu_ != nullptr ? ExerciseMenu::CaptionOf(exerciseMenu_->Settings()) : QString();
  return exercise.isEmpty() ? exercise : QStringLiteral(" - exercise: ") + exercise;
}

void TMorseMain::SetCourseSettings(const CourseSettings& settings) {
  course_ = settings;
  UpdateEffectiveSpeed();
  UpdateCaption();
}

bool TMorseMain::OpenSettingsDialog() {
  SettingsDialog dialog(course_, SpeedTrackBar->value(), SpacingTrackBar->value(), this);
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  SetCourseSettings(dialog.Settings());
  // The language is stored only when the user changes it, and applies from the next start.
  const InterfaceLanguage language = dialog.Language();
  if (language != StoredInterfaceLanguage()) {
    StoreInterfaceLanguage(language);
  }
  if (language != AppliedInterfaceLanguage()) {
    QMessageBox::information(
        this, QString::fromUtf8(kApplicationTitle),
        tr("Язык интерфейса сменится при следующем запуске программы.\n"
           "The interface language changes when the program is started again."));
  }
  return true;
}

void TMorseMain::SetBandOptions(const BandOptions& options) {
  band_ = options;
  UpdateCaption();
}

bool TMorseMain::OpenBandDialog() {
  BandDialog dialog(band_, synth_.ToneFrequency(), synth_.VolumeLevel(), timing_, this);
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  SetBandOptions(dialog.Options());
  return true;
}

void TMorseMain::TextFileBtnClick() {
  if (TextType->ItemIndex() != text::kTextFile) {
    return;
  }
  if (OpenDialog == nullptr) {
    // Qt's own dialog, the same on every desktop.
    OpenDialog = new QFileDialog(this, QStringLiteral("Select text file for test"));
    OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setNameFilters(
        {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*.*)")});
  }
  const bool accepted = OpenDialog->exec() == QDialog::Accepted;
  // Back to the button that opened it: the window the dialog leaves does not always get its
  // focus back, and a screen reader would be left with nothing focused.
  activateWindow();
  TextFileBtn->setFocus(Qt::OtherFocusReason);
  // The file name's completion list fills in the background and can pop up after a quickly
  // typed name has already been accepted; left open, it would swallow the next click. No other
  // popup can be open while the modal dialog ran.
  for (int i = 0; i < 8 && QApplication::activePopupWidget() != nullptr; ++i) {
    QApplication::activePopupWidget()->close();
  }
  if (accepted && !OpenDialog->selectedFiles().isEmpty()) {
    testFileName_ = QFile::encodeName(OpenDialog->selectedFiles().first()).toStdString();
    testFileChosen_ = true;
  }
}

void TMorseMain::OpenTestFile(const QString& path) {
  testFileName_ = QFile::encodeName(path).toStdString();
  testFileChosen_ = true;
  TextType->SetItemIndex(text::kTextFile);
}

void TMorseMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedTestFile(*event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
  }
}

void TMorseMain::dropEvent(QDropEvent* event) {
  const QString path = DroppedTestFile(*event->mimeData());
  if (!path.isEmpty()) {
    OpenTestFile(path);
    event->acceptProposedAction();
  }
}

void TMorseMain::ExitButtonClick() {
  close();
}

bool TMorseMain::event(QEvent* event) {
  if (event->type() == WaveMessageEvent::EventType()) {
    const auto& message = static_cast<const WaveMessageEvent&>(*event);
    RunHandler([&] { session_.Engine().OnWaveMessage(message.Message, message.LParam); });
    return true;
  }
  return QMainWindow::event(event);
}

void TMorseMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Qt reports every return of the focus; the splash belongs to the first activation only. It
  // is shown from the event loop, not from inside this event.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !activated_) {
    activated_ = true;
    QTimer::singleShot(0, this, [this] { RunHandler([this] { FormActivate(); }); });
  }
}

void TMorseMain::setVisible(bool visible) {
  // Placed once before Qt makes the native window too: made where it is to appear, the window is
  // not moved after it exists (the first show's placement then finds it in place), and its first
  // paint waits for no new position from the window system.
  if (visible && !firstShowDone_ && !testAttribute(Qt::WA_WState_Created)) {
    ensurePolished();  // the size the window shows with, as show() settles it
    layout()->activate();
    PlaceOnFirstShow();
  }
  QMainWindow::setVisible(visible);
}

void TMorseMain::showEvent(QShowEvent* event) {
  if (!firstShowDone_ && !event->spontaneous()) {
    firstShowDone_ = true;
    PlaceOnFirstShow();
  }
  QMainWindow::showEvent(event);
}

void TMorseMain::PlaceOnFirstShow() {
  const QRect frame = frameGeometry();
  if (placement_.PositionApplied()) {
    // Where the user left it, if its title bar is still on a screen.
    const QPoint titleBar(frame.left() + frame.width() / 2, frame.top() + 8);
    if (QGuiApplication::screenAt(titleBar) != nullptr) {
      return;
    }
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  const QRect desktop = screen->virtualGeometry();  // the area all monitors span
  move(desktop.x() + (desktop.width() - frame.width()) / 2,
       desktop.y() + (desktop.height() - frame.height()) / 2);
}

void TMorseMain::closeEvent(QCloseEvent* event) {
  // The close query: a running test is stopped and the device closed before the window goes.
  RunHandler([this] { session_.StopForClose(); });
  event->accept();
}

void TMorseMain::GenerateTestText(std::string& testText, std::int32_t& textPos) {
  text::TestTextLines lines;
  const std::optional<std::string> status =
      session::BuildTestText(CurrentTestSettings(), random_, testText, textPos, lines);
  if (status) {
    SetStatusText(text::Cp1251ToUtf8(*status));
  }
}

void TMorseMain::SetStatusText(const std::string& text) {
  if (text.empty()) {
    StatusBar->clearMessage();
  } else {
    const QString shown = EngineText(text.c_str());  // in the interface language
    StatusBar->showMessage(shown);
    accessibility_->Announce(shown);
  }
}

QString TMorseMain::StatusText() const {
  return StatusBar->currentMessage();
}

void TMorseMain::SetStartEnabled(bool enabled) {
  StartBtn->setEnabled(enabled && sineTableHeld_);
  if (StartBtn->isEnabled() && std::exchange(startTakesFocus_, false) && TextWin->hasFocus()) {
    StartBtn->setFocus(Qt::OtherFocusReason);
  }
}

void TMorseMain::SetPauseEnabled(bool enabled) {
  if (!enabled && PauseBtn->hasFocus()) {
    // Left to Qt, the focus would go on to the speed track bar, where an arrow key changes the
    // speed; Start is where the next test begins.
    FocusStartOrHold();
  }
  PauseBtn->setEnabled(enabled);
}

void TMorseMain::FocusStartOrHold() {
  if (StartBtn->isEnabled()) {
    StartBtn->setFocus(Qt::OtherFocusReason);
  } else {
    startTakesFocus_ = true;  // the read-only text window holds it until Start is free
    TextWin->setFocus(Qt::OtherFocusReason);
  }
}

void TMorseMain::SetPauseCaption(const std::string& caption) {
  PauseBtn->setText(EngineText(caption.c_str()));
  accessibility_->PauseCaptionChanged();
}

void TMorseMain::ClearTextWindow() {
  TextWin->Clear();
}

void TMorseMain::EchoAppend(std::string_view cp1251) {
  TextWin->Append(cp1251);
}

void TMorseMain::EchoPlaceCaret(int index) {
  TextWin->PlaceCaret(index);
}

void TMorseMain::SetEchoDelay(int milliseconds) {
  TextWin->SetDelay(milliseconds);
}

void TMorseMain::ShowWarningDialog(const std::string& text) {
  QMessageBox::warning(this, QStringLiteral("Warning"), Utf8(text), QMessageBox::Ok);
}

void TMorseMain::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle), Utf8(text),
                  QMessageBox::Ok, this);
  box.exec();
}

void TMorseMain::WaitForMessages(int milliseconds) {
  // A pending timer makes the wait end by then at the latest.
  QTimer limit;
  limit.setSingleShot(true);
  limit.start(milliseconds);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TMorseMain::ProcessMessages(bool waitForMore) {
  QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
  if (waitForMore) {
    flags |= QEventLoop::WaitForMoreEvents;
  }
  QCoreApplication::processEvents(flags);
}

}  // namespace vardoke::app
