// The file of the file test from outside the file dialog: remembered from the run that chose it,
// and dropped on the window.

#include "app/TestFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "AppTestSupport.h"
#include "app/MainForm.h"
#include "app/Utils.h"
#include "support/ConfigHome.h"

namespace vardoke::app {
namespace {

using testing::ChooseFile;
using testing::ModalAnswerer;

constexpr const char* kNoFile = "Файл для теста не выбран!";

class TestFileTest : public testing::ConfigFixture {
 protected:
  // A text file of one line.
  std::string MakeTextFile(const std::string& name = "Тексты 1.txt") {
    const std::string path = configHome_ + "/" + name;
    std::ofstream(path) << "cq de\n";
    return path;
  }
  std::string SettingsFile() const {
    return test::ReadFile(configHome_ + "/vardoke2/registry.reg").value_or("");
  }
  // The status text and the test text that Start would build from the controls.
  static std::pair<std::string, std::string> Generated(TMorseMain& w) {
    w.StatusBar->clearMessage();
    std::string text;
    std::int32_t pos = 0;
    w.GenerateTestText(text, pos);
    return {w.StatusText().toStdString(), text};
  }
};

void ChooseInDialog(TMorseMain& w, const std::string& path) {
  ModalAnswerer answer([&path](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    ChooseFile(dialog, QString::fromStdString(path));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  w.TextFileBtnClick();
  EXPECT_TRUE(answer.Answered());
}

TEST_F(TestFileTest, TheChosenFileIsRememberedForTheNextRuns) {
  const std::string path = MakeTextFile();
  {
    // A run that chooses no file stores no file.
    TMorseMain w;
    w.TextType->SetItemIndex(text::kTextFile);
    w.FormDestroy();
    EXPECT_EQ(SettingsFile().find(kTestFileValue), std::string::npos) << SettingsFile();
  }
  {
    TMorseMain w;
    EXPECT_TRUE(w.TestFileName().empty());
    ChooseInDialog(w, path);
    w.FormDestroy();
  }
  EXPECT_EQ(ReadRegString(kSettingsKey, kTestFileValue), path);
  for (int run = 0; run < 2; ++run) {  // and again after a run that only used it
    TMorseMain w;
    EXPECT_EQ(w.TestFileName(), path);
    EXPECT_EQ(w.TextType->ItemIndex(), text::kTextFile);
    const auto [status, text] = Generated(w);
    EXPECT_NE(status, kNoFile);
    EXPECT_EQ(text.rfind("CQ DE", 0), 0u) << text;
    w.FormDestroy();
  }
}

TEST_F(TestFileTest, AFileThatHasGoneSinceIsNotChosen) {
  const std::string path = MakeTextFile();
  {
    TMorseMain w;
    w.TextType->SetItemIndex(text::kTextFile);
    ChooseInDialog(w, path);
    w.FormDestroy();
  }
  ASSERT_EQ(std::remove(path.c_str()), 0);
  TMorseMain w;
  EXPECT_TRUE(w.TestFileName().empty());
  EXPECT_EQ(Generated(w).first, kNoFile);
  w.FormDestroy();
  // The value stays, for a file that comes back.
  EXPECT_EQ(ReadRegString(kSettingsKey, kTestFileValue), path);
}

// What the window would do with `data` dragged onto it: whether it takes the drag, and the file
// chosen once it is dropped.
bool Drop(TMorseMain& w, const QMimeData& data) {
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &enter);
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &drop);
  EXPECT_EQ(enter.isAccepted(), drop.isAccepted());
  return enter.isAccepted();
}

TEST_F(TestFileTest, ADroppedTextFileIsChosenForTheFileTest) {
  // Under a name that the settings file must quote with care.
  const std::string path = MakeTextFile("\"QSO\" \\ 1.txt");
  TMorseMain w;
  ASSERT_TRUE(w.acceptDrops());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QFile::decodeName(path.c_str()))});
  EXPECT_TRUE(Drop(w, data));
  EXPECT_EQ(w.TestFileName(), path);
  EXPECT_EQ(w.TextType->ItemIndex(), text::kTextFile);
  EXPECT_EQ(Generated(w).second.rfind("CQ DE", 0), 0u);
  w.FormDestroy();
  EXPECT_EQ(ReadRegString(kSettingsKey, kTestFileValue), path);
  TMorseMain next;
  EXPECT_EQ(next.TestFileName(), path);
}

TEST_F(TestFileTest, WhatIsNotOneLocalFileIsRefused) {
  const std::string path = MakeTextFile();
  const QUrl file = QUrl::fromLocalFile(QFile::decodeName(path.c_str()));
  struct Case {
    const char* what;
    QList<QUrl> urls;
  };
  const Case cases[] = {
      {"a folder", {QUrl::fromLocalFile(QString::fromStdString(configHome_))}},
      {"a file that is not there", {QUrl::fromLocalFile(QStringLiteral("/nonexistent/a.txt"))}},
      {"two files", {file, file}},
      {"a web address", {QUrl(QStringLiteral("https://example.org/a.txt"))}},
      {"no address", {}},
  };
  TMorseMain w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QMimeData data;
    data.setUrls(c.urls);
    EXPECT_FALSE(Drop(w, data));
    EXPECT_TRUE(w.TestFileName().empty());
    EXPECT_EQ(w.TextType->ItemIndex(), text::kDigits);
  }
  w.FormDestroy();
  EXPECT_EQ(SettingsFile().find(kTestFileValue), std::string::npos);
}

}  // namespace
}  // namespace vardoke::app
