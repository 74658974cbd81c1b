// "Сохранить как звук…": the window's test written as an audio file on a worker thread, sample
// for sample what the window played, with its save dialog, progress, cancel and errors.

#include "app/SoundExport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "AppTestSupport.h"
#include "app/InterfaceLanguage.h"
#include "app/MainForm.h"
#include "speech/GroupSpeaker.h"
#include "speech/SpokenAnswers.h"
#include "text/Cp1251.h"
#include "text/TestTypes.h"

namespace vardoke::app {
namespace {

namespace fs = std::filesystem;

std::vector<std::int16_t> ReadSamples(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  std::vector<std::int16_t> samples;
  if (file == nullptr) {
    return samples;
  }
  samples.resize(static_cast<std::size_t>(info.frames));
  samples.resize(static_cast<std::size_t>(sf_read_short(file, samples.data(), info.frames)));
  sf_close(file);
  return samples;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SoundExportTest : public testing::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    std::string pattern = (fs::temp_directory_path() / "vardoke-sound-export-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    window_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
    WindowFixture::TearDown();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  QString Path(const char* name) const { return QString::fromStdString((dir_ / name).string()); }
  SoundExport& Exporter() { return window_->SoundExporter(); }

  fs::path dir_;
};

TEST_F(SoundExportTest, FileHoldsExactlyWhatTheWindowPlayed) {
  TMorseMain& w = *window_;
  w.SpeedTrackBar->setValue(30);
  w.SpacingTrackBar->setValue(2);
  w.PitchTrackBar->setValue(6);
  w.VolTrackBar->setValue(3);
  w.CheckBox1->setChecked(true);
  QTest::mouseClick(w.StartBtn, Qt::LeftButton);
  PlayToTheEnd(10000);
  ASSERT_EQ(w.StatusText(), QStringLiteral("Тест закончен"));
  const std::string played = w.Engine().Test().TestText;

  const SoundExport::Job job = w.Exports().SoundExportJob();
  EXPECT_EQ(job.testText, played);
  QSignalSpy finished(&Exporter(), &SoundExport::Finished);
  ASSERT_TRUE(Exporter().Start(job, Path("test.wav"), exporting::AudioFileFormat::kWav, true));
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_TRUE(finished.at(0).at(0).toBool()) << finished.at(0).at(2).toString().toStdString();
  EXPECT_EQ(ReadSamples((dir_ / "test.wav").string()), device_.PlayedSamples());
  // The answers: the ten groups on one line, without the tuning preamble.
  EXPECT_EQ(ReadText((dir_ / "test.txt").string()), played.substr(12, 59) + "\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"test.txt", "test.wav"}));
  EXPECT_EQ(w.StatusText(), QStringLiteral("Звук сохранён: test.wav"));
}

// With "Озвучивать группы" on, the file holds the groups and their spoken answers as the window
// played them; turned off again, an export has no speech.
TEST_F(SoundExportTest, SpokenAnswersGoIntoTheFileAsTheWindowPlayedThem) {
  TMorseMain& w = *window_;
  QAction* speak = nullptr;
  for (QAction* action : w.findChildren<QAction*>()) {
    if (action->text() == QStringLiteral("О&звучивать группы")) {
      speak = action;
    }
  }
  ASSERT_NE(speak, nullptr);
  w.RxSpinEdit1->setValue(3);
  w.VolTrackBar->setValue(5);
  speak->trigger();
  ASSERT_TRUE(speak->isChecked());
  QTest::mouseClick(w.StartBtn, Qt::LeftButton);
  PlayToTheEnd(10000);
  ASSERT_EQ(w.StatusText(), QStringLiteral("Тест закончен"));

  SoundExport::Job job = w.Exports().SoundExportJob();
  ASSERT_TRUE(job.answers);
  QSignalSpy finished(&Exporter(), &SoundExport::Finished);
  ASSERT_TRUE(Exporter().Start(job, Path("spoken.wav"), exporting::AudioFileFormat::kWav, false));
  ASSERT_TRUE(finished.wait(10000));
  const std::vector<std::int16_t> spoken = ReadSamples((dir_ / "spoken.wav").string());
  EXPECT_EQ(spoken, device_.PlayedSamples());

  speak->trigger();
  ASSERT_FALSE(speak->isChecked());
  job = w.Exports().SoundExportJob();
  EXPECT_FALSE(job.answers);
  ASSERT_TRUE(Exporter().Start(job, Path("plain.wav"), exporting::AudioFileFormat::kWav, false));
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_LT(ReadSamples((dir_ / "plain.wav").string()).size(), spoken.size());
}

// Digits are named in the interface's language unless the trainee chooses otherwise: what the
// window played is the test with the answers of that language, sample for sample.
TEST_F(SoundExportTest, DigitsAreNamedInTheInterfacesLanguageUnlessChosenOtherwise) {
  struct Case {
    InterfaceLanguage interface;
    int chosen;  // the item of "Латиницу и цифры называть" chosen, -1 for none
    speech::SpellingLanguage heard;
  };
  const Case cases[] = {
      {InterfaceLanguage::English, -1, speech::SpellingLanguage::English},
      {InterfaceLanguage::English, 0, speech::SpellingLanguage::Russian},
      {InterfaceLanguage::Russian, -1, speech::SpellingLanguage::Russian},
  };
  for (const Case& c : cases) {
    const std::string name = "named" + std::to_string(&c - cases) + ".wav";
    SCOPED_TRACE(name);
    window_.reset();
    ApplyInterfaceLanguage(c.interface);
    MakeWindow();
    TMorseMain& w = *window_;
    QAction* speak = nullptr;
    QMenu* naming = nullptr;
    for (QAction* action : w.findChildren<QAction*>()) {
      if (action->shortcut() == QKeySequence(Qt::Key_F7)) {
        speak = action;
      }
    }
    for (QMenu* menu : w.findChildren<QMenu*>()) {
      if (menu->actions().size() == 2 && menu->actions()[0]->isCheckable() &&
          menu->actions()[0]->actionGroup() != nullptr) {
        naming = menu;
      }
    }
    ASSERT_NE(speak, nullptr);
    ASSERT_NE(naming, nullptr);
    if (c.chosen >= 0) {
      naming->actions()[c.chosen]->trigger();
    }
    w.TextType->SetItemIndex(text::kDigits);
    w.RxSpinEdit1->setValue(3);
    speak->trigger();
    ASSERT_TRUE(speak->isChecked());
    const std::size_t from = device_.PlayedSamples().size();
    QTest::mouseClick(w.StartBtn, Qt::LeftButton);
    PlayToTheEnd(10000);

    SoundExport::Job job = w.Exports().SoundExportJob();
    const int level = static_cast<int>(w.Synth().VolumeLevel());
    job.answers = speech::MakeSpokenAnswers(speech::GroupSpeaker::Get(), c.heard, 1000,
                                            [level] { return level; });
    QSignalSpy finished(&Exporter(), &SoundExport::Finished);
    ASSERT_TRUE(Exporter().Start(job, Path(name.c_str()), exporting::AudioFileFormat::kWav, false));
    ASSERT_TRUE(finished.wait(10000));
    const std::vector<std::int16_t> played(
        device_.PlayedSamples().begin() + static_cast<std::ptrdiff_t>(from),
        device_.PlayedSamples().end());
    EXPECT_EQ(ReadSamples((dir_ / name).string()), played);
  }
  window_.reset();
  ApplyInterfaceLanguage(InterfaceLanguage::Russian);
}

TEST_F(SoundExportTest, WithoutATestPlayedANewOneComesFromTheControls) {
  TMorseMain& w = *window_;
  w.SpeedTrackBar->setValue(20);
  w.PitchTrackBar->setValue(11);
  w.RxSpinEdit1->setValue(30);
  SoundExport::Job job = w.Exports().SoundExportJob();
  EXPECT_EQ(job.testText.size(), 181u);
  EXPECT_EQ(job.lines.lineEnds, std::vector<std::size_t>{179});
  EXPECT_EQ(job.settings.timing.DotSamples, 480);
  EXPECT_EQ(job.settings.toneFrequency, 1100);
  EXPECT_EQ(job.settings.volumeLevel, w.Synth().VolumeLevel());
  EXPECT_TRUE(w.Engine().Test().TestText.empty());  // nothing of the window's test changed

  // A file test without a file says so as Start does, and gives nothing to write.
  w.TextType->SetItemIndex(text::kTextFile);
  job = w.Exports().SoundExportJob();
  EXPECT_TRUE(job.testText.empty());
  EXPECT_EQ(w.StatusText(), QStringLiteral("Файл для теста не выбран!"));
}

TEST_F(SoundExportTest, SaveDialogOffersEveryFormatAndTheAnswers) {
  QStringList filters;
  testing::ModalAnswerer answer([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    filters = dialog->nameFilters();
    auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("answersBox"));
    ASSERT_NE(box, nullptr);
    box->setChecked(true);
    dialog->selectNameFilter(filters.value(1));   // FLAC
    testing::ChooseFile(dialog, Path("lesson"));  // the filter's extension is added
    static_cast<QDialog*>(dialog)->accept();
  });
  QSignalSpy finished(&Exporter(), &SoundExport::Finished);
  window_->SaveAsSoundAction()->trigger();
  EXPECT_TRUE(answer.Answered());
  EXPECT_EQ(filters, (QStringList{"WAV (*.wav)", "FLAC (*.flac)", "Ogg Vorbis (*.ogg *.oga)",
                                  "MP3 (*.mp3)"}));
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_TRUE(finished.at(0).at(0).toBool());
  EXPECT_EQ(Names(), (std::vector<std::string>{"lesson.flac", "lesson.txt"}));
  SF_INFO info{};
  SNDFILE* file = sf_open((dir_ / "lesson.flac").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
  sf_close(file);
  EXPECT_EQ(ReadText((dir_ / "lesson.txt").string()).size(), 60u);
}

// A long export runs beside the window: the trainer plays meanwhile, and Cancel leaves no file.
TEST_F(SoundExportTest, ExportRunsBesideTheWindowAndCancelLeavesNothing) {
  SoundExport::Job job;
  job.testText = std::string(20000, 'H') + "  ";
  job.lines.lineEnds = {20000};
  job.settings.timing.DotSamples = 1920;
  QSignalSpy finished(&Exporter(), &SoundExport::Finished);
  ASSERT_TRUE(Exporter().Start(job, Path("long.wav"), exporting::AudioFileFormat::kWav, true));
  EXPECT_TRUE(Exporter().Running());
  EXPECT_FALSE(Exporter().Start(job, Path("other.wav"), exporting::AudioFileFormat::kWav, false));
  QTest::mouseClick(window_->StartBtn, Qt::LeftButton);
  EXPECT_EQ(window_->StatusText(), QStringLiteral("Старт теста"));
  Exporter().Cancel();
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_FALSE(finished.at(0).at(0).toBool());
  EXPECT_EQ(finished.at(0).at(2).toString(), QString());
  EXPECT_TRUE(Names().empty());
  EXPECT_FALSE(Exporter().Running());
}

TEST_F(SoundExportTest, FailureIsShownAndLeavesNothing) {
  const SoundExport::Job job = window_->Exports().SoundExportJob();
  QSignalSpy finished(&Exporter(), &SoundExport::Finished);
  const QString path = Path("missing/test.mp3");
  ASSERT_TRUE(Exporter().Start(job, path, exporting::AudioFileFormat::kMp3, true));
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_FALSE(finished.at(0).at(0).toBool());
  const QString message = finished.at(0).at(2).toString();
  EXPECT_TRUE(message.startsWith(Path("missing/test."))) << message.toStdString();
  QMessageBox* box = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* b = qobject_cast<QMessageBox*>(top); b != nullptr && b->isVisible()) {
      box = b;
    }
  }
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->text().contains(message));
  box->accept();
  EXPECT_TRUE(Names().empty());
}

TEST_F(SoundExportTest, ClosingTheWindowStopsAnExport) {
  SoundExport::Job job;
  job.testText = std::string(20000, '0') + "  ";
  job.settings.timing.DotSamples = 1920;
  ASSERT_TRUE(Exporter().Start(job, Path("long.wav"), exporting::AudioFileFormat::kWav, false));
  window_.reset();
  EXPECT_TRUE(Names().empty());
}

// The case: a digits test played, then the file test selected with story.txt. The save
// writes the file test (what Start would play now), and its answers, which would be story.txt,
// go to story.answers.txt once asked: the test's own file is never written over.
TEST_F(SoundExportTest, SavesWhatTheWindowWouldPlayAndNeverItsInput) {
  TMorseMain& w = *window_;
  w.RxSpinEdit1->setValue(3);
  QTest::mouseClick(w.StartBtn, Qt::LeftButton);
  PlayToTheEnd(10000);
  ASSERT_EQ(w.StatusText(), QStringLiteral("Тест закончен"));
  const std::string story = "cq de vrd\r\nparis 73\r\n";
  WriteText((dir_ / "story.txt").string(), story);
  w.SetTestFileName((dir_ / "story.txt").string());
  w.TextType->SetItemIndex(text::kTextFile);

  QString said;
  QString question;
  std::optional<testing::ModalAnswerer> second;
  testing::ModalAnswerer answer([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    said = dialog->findChild<QLabel*>(QStringLiteral("whichTestLabel"))->text();
    auto* last = dialog->findChild<QCheckBox*>(QStringLiteral("lastTestBox"));
    EXPECT_FALSE(last->isChecked());
    EXPECT_TRUE(last->isEnabled());
    dialog->findChild<QCheckBox*>(QStringLiteral("answersBox"))->setChecked(true);
    testing::ChooseFile(dialog, Path("story.wav"));
    second.emplace([&](QWidget* box) {
      auto* message = qobject_cast<QMessageBox*>(box);
      ASSERT_NE(message, nullptr);
      question = message->text();
      message->button(QMessageBox::Yes)->click();
    });
    static_cast<QDialog*>(dialog)->accept();
  });
  QSignalSpy finished(&Exporter(), &SoundExport::Finished);
  w.SaveAsSoundAction()->trigger();
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_EQ(said, QStringLiteral("Будет сохранён: Файл (story.txt)"));
  EXPECT_EQ(question, QStringLiteral("story.txt — файл, из которого читается тест: ответы не "
                                     "будут записаны поверх него. Сохранить их в "
                                     "story.answers.txt?"));
  EXPECT_EQ(ReadText((dir_ / "story.txt").string()), story);
  EXPECT_EQ(ReadText((dir_ / "story.answers.txt").string()), "CQ DE VRD\nPARIS 73\n");

  // The sound is the file test's, as exported on its own.
  ASSERT_TRUE(Exporter().Start(w.Exports().NextTestExportJob(), Path("check.wav"),
                               exporting::AudioFileFormat::kWav, false));
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_EQ(ReadSamples((dir_ / "story.wav").string()), ReadSamples((dir_ / "check.wav").string()));
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"check.wav", "story.answers.txt", "story.txt", "story.wav"}));
}

// Chosen in the dialog, the last test played is saved instead, and the dialog says so; an
// answers file already there is asked about, and kept when the answer is no.
TEST_F(SoundExportTest, LastTestWhenChosenAndAnswersFileAskedAbout) {
  TMorseMain& w = *window_;
  QTest::mouseClick(w.StartBtn, Qt::LeftButton);
  PlayToTheEnd(10000);
  WriteText((dir_ / "lesson.txt").string(), "mine");
  for (const bool replace : {false, true}) {
    QString said;
    std::optional<testing::ModalAnswerer> second;
    testing::ModalAnswerer answer([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->findChild<QCheckBox*>(QStringLiteral("lastTestBox"))->setChecked(true);
      said = dialog->findChild<QLabel*>(QStringLiteral("whichTestLabel"))->text();
      dialog->findChild<QCheckBox*>(QStringLiteral("answersBox"))->setChecked(true);
      testing::ChooseFile(dialog, Path("lesson.wav"));
      second.emplace([&](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), QStringLiteral("lesson.txt уже существует. Заменить?"));
        message->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
      });
      static_cast<QDialog*>(dialog)->accept();
    });
    QSignalSpy finished(&Exporter(), &SoundExport::Finished);
    w.SaveAsSoundAction()->trigger();
    EXPECT_EQ(said, QStringLiteral("Будет сохранён: Цифры"));
    if (!replace) {
      EXPECT_FALSE(finished.wait(500));
      EXPECT_EQ(Names(), std::vector<std::string>{"lesson.txt"});
      EXPECT_EQ(ReadText((dir_ / "lesson.txt").string()), "mine");
      continue;
    }
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(ReadSamples((dir_ / "lesson.wav").string()), device_.PlayedSamples());
    EXPECT_EQ(ReadText((dir_ / "lesson.txt").string()).size(), 60u);  // ten groups, the fewest
  }
}

// The status bar tells of the last save, not of an earlier one.
TEST_F(SoundExportTest, CancelledSaveIsNotReportedAsSaved) {
  QSignalSpy finished(&Exporter(), &SoundExport::Finished);
  ASSERT_TRUE(Exporter().Start(window_->Exports().SoundExportJob(), Path("small.wav"),
                               exporting::AudioFileFormat::kWav, false));
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_EQ(window_->StatusText(), QStringLiteral("Звук сохранён: small.wav"));
  SoundExport::Job job;
  job.testText = std::string(20000, 'H') + "  ";
  job.settings.timing.DotSamples = 1920;
  ASSERT_TRUE(Exporter().Start(job, Path("big.flac"), exporting::AudioFileFormat::kFlac, false));
  Exporter().Cancel();
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_EQ(window_->StatusText(), QStringLiteral("Звук не сохранён: big.flac"));
}

TEST(SoundExportPathsTest, AnswersGoBesideTheSound) {
  EXPECT_EQ(SoundExport::AnswersPathFor("/a/lesson.wav"), "/a/lesson.txt");
  EXPECT_EQ(SoundExport::AnswersPathFor("/a/b.c/lesson.1.mp3"), "/a/b.c/lesson.1.txt");
  EXPECT_EQ(SoundExport::AnswersPathFor("/a/lesson"), "/a/lesson.txt");
  EXPECT_EQ(SoundExport::AnswersPathFor("/a/lesson.txt"), "/a/lesson.txt.answers.txt");
}

}  // namespace
}  // namespace vardoke::app
