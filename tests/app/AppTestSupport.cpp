#include "AppTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "app/ErrorHandling.h"
#include "app/MainForm.h"
#include "app/Splash.h"
#include "platform/WaveDevice.h"

namespace vardoke::app::testing {

void EnsureApplication() {
  if (QApplication::instance() != nullptr) {
    return;
  }
  static int argc = 1;
  static char name[] = "app_widgets_test";
  static char* argv[] = {name, nullptr};
  static Application* app = new Application(argc, argv);
  (void)app;
}

void ConfigFixture::SetUp() {
  EnsureApplication();
  home_.emplace();
  configHome_ = home_->Root();
  // The progress history, when a test scores a copy, goes into the same private folder.
  setenv("XDG_DATA_HOME", (configHome_ + "/data").c_str(), 1);
}

void ConfigFixture::TearDown() {
  home_.reset();
}

ModalAnswerer::ModalAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
  auto* timer = new QTimer();
  timer_ = timer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [this, timer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || answered_) {
      return;
    }
    answered_ = true;
    timer->stop();
    answer_(modal);
  });
  timer->start();
}

void ChooseFile(QFileDialog* dialog, const QString& path) {
  QElapsedTimer clock;
  clock.start();
  int heldFor = 0;
  while (heldFor < 3 && clock.elapsed() < 3000) {
    if (dialog->selectedFiles().value(0) != path) {
      dialog->setDirectory(QFileInfo(path).absolutePath());
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
          ->setText(QFileInfo(path).fileName());
      heldFor = 0;
    } else {
      ++heldFor;
    }
    QTest::qWait(20);
  }
  EXPECT_EQ(dialog->selectedFiles().value(0).toStdString(), path.toStdString());
}

ModalAnswerer::~ModalAnswerer() {
  delete timer_;
}

void ShowAndDismissSplash(TMorseMain& w) {
  ModalAnswerer answer([](QWidget* modal) {
    EXPECT_NE(qobject_cast<TSplashFrm*>(modal), nullptr);
    qobject_cast<QDialog*>(modal)->reject();
  });
  w.show();
  // The splash runs its own loop inside this wait; the answer closes it from there. The limit
  // only bounds a failure: a slow machine (or a sanitizer) may take its time.
  ASSERT_TRUE(QTest::qWaitFor(
      [&answer] { return answer.Answered() && QApplication::activeModalWidget() == nullptr; },
      30000));
}

void WindowFixture::SetUp() {
  SetUpWithoutWindow();
  MakeWindow();
}

void WindowFixture::SetUpWithoutWindow() {
  ConfigFixture::SetUp();
  platform::SelectWaveDevice(&device_);
}

void WindowFixture::MakeWindow() {
  window_ = std::make_unique<TMorseMain>();
}

void WindowFixture::TearDown() {
  window_.reset();
  platform::SelectWaveDevice(nullptr);
  ConfigFixture::TearDown();
}

void WindowFixture::ShowActive() {
  ModalAnswerer answer([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  window_->show();
  ASSERT_TRUE(QTest::qWaitFor([&answer] { return answer.Answered(); }, 2000));
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
}

void WindowFixture::Play(int buffers) {
  for (int i = 0; i < buffers && (device_.IsOpen() || window_->Engine().Playing()); ++i) {
    device_.CompleteNext();
    QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
}

}  // namespace vardoke::app::testing
