// The main window against the real settings file: what it reads at creation, derives in its
// handlers, shows, and stores when it goes.

#include "app/MainForm.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

#include "AppTestSupport.h"
#include "app/Splash.h"
#include "app/Utils.h"

namespace vardoke::app {
namespace {

using testing::ChooseFile;
using testing::ConfigFixture;
using testing::ModalAnswerer;
using testing::ShowAndDismissSplash;

std::string Utf8(const QString& text) {
  return text.toStdString();
}

struct PlacementRecord {
  std::int32_t state = 0, top = 0, left = 0, width = 0, height = 0;
};

PlacementRecord ReadPlacement() {
  std::array<unsigned char, 20> bytes{};
  ReadRegBinary(kSettingsKey, "WindowPos", bytes.data(), 20);
  PlacementRecord record;
  std::memcpy(&record, bytes.data(), 20);  // little-endian on every target we build for
  return record;
}

void WritePlacement(const PlacementRecord& record) {
  WriteRegBinary(kSettingsKey, "WindowPos", &record, 20);
}

class MainFormTest : public ConfigFixture {};

TEST_F(MainFormTest, FirstRunValues) {
  TMorseMain w;
  EXPECT_EQ(Utf8(w.windowTitle()), "Vardoke2 - 12 wpm Normal spacing");
  EXPECT_EQ(Utf8(w.SpeedTrackBar->toolTip()), "12 wpm");
  EXPECT_EQ(Utf8(w.SpacingTrackBar->toolTip()), "Normal spacing");
  EXPECT_EQ(Utf8(w.PitchTrackBar->toolTip()), "800 Hz");
  EXPECT_EQ(Utf8(w.VolTrackBar->toolTip()), "8");
  EXPECT_EQ(w.Engine().Test().Timing.DotSamples, 800);
  EXPECT_EQ(w.Engine().Test().Timing.ExtraSpacing, 0);
  EXPECT_EQ(w.Synth().ToneFrequency(), 800.0L);
  EXPECT_EQ(w.Synth().VolumeLevel(), 8);
  EXPECT_EQ(w.TextType->ItemIndex(), 0);
  EXPECT_EQ(w.RxSpinEdit1->value(), 10);
  EXPECT_FALSE(w.CheckBox1->isChecked());
  EXPECT_TRUE(w.StartBtn->isEnabled());
  EXPECT_FALSE(w.PauseBtn->isEnabled());
  EXPECT_TRUE(w.StatusText().isEmpty());
  EXPECT_TRUE(w.TextWin->toPlainText().isEmpty());
  EXPECT_TRUE(w.Engine().Test().TestText.empty());
  EXPECT_EQ(w.Engine().Test().TextPos, 0);
  EXPECT_TRUE(w.TestFileName().empty());
  EXPECT_EQ(MorseMain, &w);
  // The level handler has built the sine table at level 8.
  ASSERT_NE(w.Synth().SineTable(), nullptr);
  EXPECT_GT(w.Synth().SineTable()[render::ToneSynthesizer::kSineTableEntries / 4], 30000);
}

TEST_F(MainFormTest, WindowShapeAndLayout) {
  TMorseMain w;
  QWidget* const client = w.ClientArea();
  EXPECT_EQ(client->size(), QSize(544, 375));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(w.palette().color(QPalette::Window), w.palette().color(QPalette::Button));

  struct Place {
    QWidget* control;
    QWidget* parent;
    QRect rect;
  };
  const Place places[] = {
      {w.TextWin, client, {0, 0, 544, 197}},
      {w.StartBtn, client, {4, 204, 75, 21}},
      {w.PauseBtn, client, {80, 204, 75, 21}},
      {w.RxSpinEdit1, client, {156, 204, 53, 21}},
      {w.CheckBox1, client, {284, 206, 167, 17}},
      {w.ExitButton, client, {464, 204, 75, 21}},
      {w.GroupBox1, client, {4, 230, 96, 125}},
      {w.SpeedTrackBar, w.GroupBox1, {14, 14, 33, 109}},
      {w.GroupBox2, client, {100, 230, 96, 125}},
      {w.SpacingTrackBar, w.GroupBox2, {14, 14, 33, 109}},
      {w.GroupBox3, client, {196, 230, 96, 125}},
      {w.PitchTrackBar, w.GroupBox3, {16, 14, 33, 109}},
      {w.GroupBox4, client, {292, 230, 64, 125}},
      {w.VolTrackBar, w.GroupBox4, {14, 14, 33, 109}},
      {w.TextType, client, {400, 230, 139, 125}},
      {w.TextFileBtn, client, {464, 326, 24, 20}},
      {w.StatusBar, client, {0, 356, 544, 19}},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.control->metaObject()->className());
    EXPECT_EQ(p.control->parentWidget(), p.parent);
    EXPECT_EQ(p.control->geometry(), p.rect);
  }
  const std::pair<QLabel*, QPoint> labels[] = {
      {w.Label1, {46, 20}},  {w.Label7, {46, 60}}, {w.Label2, {46, 104}}, {w.Label3, {48, 20}},
      {w.Label4, {48, 104}}, {w.Label5, {50, 18}}, {w.Label6, {50, 104}}, {w.Label8, {210, 208}},
  };
  for (const auto& [label, pos] : labels) {
    EXPECT_EQ(label->pos(), pos) << Utf8(label->text());
  }

  // "..." lies over the radio group on the row of "Файл", above it.
  const QRect fileItem = w.TextType->Item(3)->geometry().translated(w.TextType->pos());
  EXPECT_TRUE(fileItem.intersects(w.TextFileBtn->geometry()));
  EXPECT_GT(client->children().indexOf(w.TextFileBtn), client->children().indexOf(w.TextType));
  EXPECT_EQ(Utf8(w.TextType->Item(3)->text()), "Файл");

  EXPECT_TRUE(w.TextWin->isReadOnly());
  EXPECT_EQ(w.TextWin->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(w.TextWin->font().fixedPitch() || QFontInfo(w.TextWin->font()).fixedPitch());
  EXPECT_EQ(w.TextWin->palette().color(QPalette::Inactive, QPalette::Highlight),
            w.TextWin->palette().color(QPalette::Active, QPalette::Highlight));
  EXPECT_TRUE(w.RxSpinEdit1->font().bold());
  EXPECT_EQ(w.RxSpinEdit1->minimum(), 10);
  EXPECT_EQ(w.RxSpinEdit1->maximum(), 500);
  EXPECT_EQ(w.RxSpinEdit1->singleStep(), 10);
}

TEST_F(MainFormTest, TrackBarsHaveTheirMinimumAtTheTop) {
  TMorseMain w;
  struct Bar {
    QSlider* bar;
    int minimum, maximum, tick;
  };
  for (const Bar& b : {Bar{w.SpeedTrackBar, 5, 80, 5}, Bar{w.SpacingTrackBar, 0, 7, 1},
                       Bar{w.PitchTrackBar, 4, 16, 2}, Bar{w.VolTrackBar, 0, 8, 1}}) {
    EXPECT_EQ(b.bar->minimum(), b.minimum);
    EXPECT_EQ(b.bar->maximum(), b.maximum);
    EXPECT_EQ(b.bar->tickInterval(), b.tick);
    EXPECT_EQ(b.bar->pageStep(), 1);
    EXPECT_EQ(b.bar->tickPosition(), QSlider::TicksRight);
    EXPECT_EQ(b.bar->orientation(), Qt::Vertical);
    EXPECT_TRUE(b.bar->invertedAppearance());  // minimum drawn at the top
  }
  // Down moves the thumb down, toward the larger values; PageDown by one.
  QTest::keyClick(w.SpeedTrackBar, Qt::Key_Down);
  EXPECT_EQ(w.SpeedTrackBar->value(), 13);
  QTest::keyClick(w.SpeedTrackBar, Qt::Key_PageDown);
  EXPECT_EQ(w.SpeedTrackBar->value(), 14);
  QTest::keyClick(w.SpeedTrackBar, Qt::Key_Up);
  EXPECT_EQ(w.SpeedTrackBar->value(), 13);
  EXPECT_EQ(Utf8(w.windowTitle()), "Vardoke2 - 13 wpm Normal spacing");
  EXPECT_EQ(w.Engine().Test().Timing.DotSamples, 9600 / 13);
}

// Ctrl+PageDown and Ctrl+PageUp go the way PageDown and PageUp go, a tick mark's way at a time
// (5 wpm, 200 Hz, one step of the spacing and the level), and stop at the ends; the handlers
// follow as for any other move.
TEST_F(MainFormTest, CtrlPageKeysMoveTheTrackBarsATickMarkAtATime) {
  TMorseMain w;
  struct Press {
    QSlider* bar;
    int key;
    Qt::KeyboardModifiers modifiers;
    int from, to;
  };
  const auto ctrl = Qt::ControlModifier;
  const Press presses[] = {
      {w.SpeedTrackBar, Qt::Key_PageDown, ctrl, 12, 17},
      {w.SpeedTrackBar, Qt::Key_PageUp, ctrl, 17, 12},
      {w.SpeedTrackBar, Qt::Key_PageDown, ctrl | Qt::KeypadModifier, 12, 17},
      {w.SpeedTrackBar, Qt::Key_PageDown, ctrl, 78, 80},
      {w.SpeedTrackBar, Qt::Key_PageUp, ctrl, 7, 5},
      {w.PitchTrackBar, Qt::Key_PageDown, ctrl, 8, 10},
      {w.PitchTrackBar, Qt::Key_PageUp, ctrl, 5, 4},
      {w.SpacingTrackBar, Qt::Key_PageDown, ctrl, 0, 1},
      {w.VolTrackBar, Qt::Key_PageUp, ctrl, 1, 0},  // up to the loudest
      {w.VolTrackBar, Qt::Key_PageDown, ctrl, 8, 8},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(::testing::Message() << "press " << (&p - presses));
    p.bar->setValue(p.from);
    QTest::keyClick(p.bar, static_cast<Qt::Key>(p.key), p.modifiers);
    EXPECT_EQ(p.bar->value(), p.to);
  }
  w.SpeedTrackBar->setValue(12);
  QTest::keyClick(w.SpeedTrackBar, Qt::Key_PageDown, ctrl);
  EXPECT_EQ(Utf8(w.windowTitle()), "Vardoke2 - 17 wpm Increased spacing");  // spacing 1 above
  EXPECT_EQ(w.Engine().Test().Timing.DotSamples, 9600 / 17);
  w.PitchTrackBar->setValue(10);
  QTest::keyClick(w.PitchTrackBar, Qt::Key_PageDown, ctrl);
  EXPECT_EQ(Utf8(w.PitchTrackBar->toolTip()), "1200 Hz");
}

TEST_F(MainFormTest, TabOrder) {
  TMorseMain w;
  const QWidget* expected[] = {w.StartBtn,        w.PauseBtn,    w.SpeedTrackBar,
                               w.SpacingTrackBar, w.TextWin,     w.TextType->Item(0),
                               w.PitchTrackBar,   w.VolTrackBar, w.TextFileBtn,
                               w.ExitButton,      w.RxSpinEdit1, w.CheckBox1};
  std::vector<const QWidget*> order;
  const QWidget* current = w.StartBtn;
  do {
    if (std::find(std::begin(expected), std::end(expected), current) != std::end(expected)) {
      order.push_back(current);
    }
    current = current->nextInFocusChain();
  } while (current != w.StartBtn && order.size() < 20);
  EXPECT_EQ(order, std::vector<const QWidget*>(std::begin(expected), std::end(expected)));
}

struct StoredSpeed {
  std::int32_t stored, position, dotSamples;
};
void PrintTo(const StoredSpeed& c, std::ostream* os) {
  *os << "Speed " << c.stored;
}

class StoredSpeedTest : public ConfigFixture, public ::testing::WithParamInterface<StoredSpeed> {};

TEST_P(StoredSpeedTest, IsBroughtIntoRangeAndWrittenBackInRange) {
  const StoredSpeed c = GetParam();
  WriteRegInt(kSettingsKey, "Speed", c.stored);
  {
    TMorseMain w;
    EXPECT_EQ(w.SpeedTrackBar->value(), c.position);
    EXPECT_EQ(w.Engine().Test().Timing.DotSamples, c.dotSamples);
    EXPECT_EQ(Utf8(w.SpeedTrackBar->toolTip()), std::to_string(c.position) + " wpm");
  }
  EXPECT_EQ(ReadRegInt(kSettingsKey, "Speed", -100), c.position);
}

INSTANTIATE_TEST_SUITE_P(Speeds, StoredSpeedTest,
                         ::testing::Values(StoredSpeed{200, 80, 120}, StoredSpeed{0, 5, 1920},
                                           StoredSpeed{-3, 5, 1920}, StoredSpeed{7, 7, 1371}));

struct StoredTest {
  std::int32_t stored, index;
};
void PrintTo(const StoredTest& c, std::ostream* os) {
  *os << "Test " << c.stored;
}

class StoredTestTypeTest : public ConfigFixture,
                           public ::testing::WithParamInterface<StoredTest> {};

TEST_P(StoredTestTypeTest, SelectsTheNearestItemOrNone) {
  const StoredTest c = GetParam();
  WriteRegInt(kSettingsKey, "Test", c.stored);
  {
    TMorseMain w;
    EXPECT_EQ(w.TextType->ItemIndex(), c.index);
    for (int i = 0; i < w.TextType->Count(); ++i) {
      EXPECT_EQ(w.TextType->Item(i)->isChecked(), i == c.index);
    }
  }
  EXPECT_EQ(ReadRegInt(kSettingsKey, "Test", -100), c.index);
}

INSTANTIATE_TEST_SUITE_P(Tests, StoredTestTypeTest,
                         ::testing::Values(StoredTest{7, 3}, StoredTest{-5, -1}, StoredTest{-1, -1},
                                           StoredTest{2, 2}));

TEST_F(MainFormTest, StoredSettingsReachTheirControls) {
  WriteRegInt(kSettingsKey, "Spacing", 9);
  WriteRegInt(kSettingsKey, "Pitch", 16);
  WriteRegInt(kSettingsKey, "Volume", 8);
  TMorseMain w;
  EXPECT_EQ(w.SpacingTrackBar->value(), 7);
  EXPECT_EQ(w.Engine().Test().Timing.ExtraSpacing, 7);
  EXPECT_EQ(w.Synth().ToneFrequency(), 1600.0L);
  EXPECT_EQ(Utf8(w.PitchTrackBar->toolTip()), "1600 Hz");
  EXPECT_EQ(w.Synth().VolumeLevel(), 0);
  EXPECT_EQ(Utf8(w.VolTrackBar->toolTip()), "0");
  EXPECT_EQ(w.Synth().SineTable()[render::ToneSynthesizer::kSineTableEntries / 4], 0);
  EXPECT_EQ(Utf8(w.windowTitle()), "Vardoke2 - 12 wpm Long spacing");
}

TEST_F(MainFormTest, SpacingHints) {
  TMorseMain w;
  const std::pair<int, const char*> hints[] = {{1, "Increased spacing"},
                                               {3, "Increased spacing"},
                                               {4, "Long spacing"},
                                               {7, "Long spacing"},
                                               {0, "Normal spacing"}};
  for (const auto& [position, hint] : hints) {
    w.SpacingTrackBar->setValue(position);
    EXPECT_EQ(Utf8(w.SpacingTrackBar->toolTip()), hint);
    EXPECT_EQ(w.Engine().Test().Timing.ExtraSpacing, position);
    EXPECT_EQ(Utf8(w.windowTitle()), std::string("Vardoke2 - 12 wpm ") + hint);
  }
}

TEST_F(MainFormTest, LevelRebuildsTheSineTable) {
  TMorseMain w;
  const int quarter = render::ToneSynthesizer::kSineTableEntries / 4;
  const std::int16_t loud = w.Synth().SineTable()[quarter];
  w.VolTrackBar->setValue(4);
  EXPECT_EQ(w.Synth().VolumeLevel(), 4);
  EXPECT_EQ(Utf8(w.VolTrackBar->toolTip()), "4");
  EXPECT_NEAR(w.Synth().SineTable()[quarter], loud / 2, 1);
  w.VolTrackBar->setValue(8);
  EXPECT_EQ(w.Synth().SineTable()[quarter], 0);
}

TEST_F(MainFormTest, SettingsAndPlacementAreWrittenOnceAtTheEnd) {
  auto w = std::make_unique<TMorseMain>();
  w->SpeedTrackBar->setValue(25);
  w->SpacingTrackBar->setValue(2);
  w->TextType->SetItemIndex(1);
  w->PitchTrackBar->setValue(6);
  w->VolTrackBar->setValue(3);
  w->move(70, 90);
  EXPECT_EQ(ReadRegInt(kSettingsKey, "Speed", -100), -100);  // nothing stored before the end
  w->FormDestroy();
  EXPECT_EQ(ReadRegInt(kSettingsKey, "Speed", -100), 25);
  EXPECT_EQ(ReadRegInt(kSettingsKey, "Spacing", -100), 2);
  EXPECT_EQ(ReadRegInt(kSettingsKey, "Test", -100), 1);
  EXPECT_EQ(ReadRegInt(kSettingsKey, "Pitch", -100), 6);
  EXPECT_EQ(ReadRegInt(kSettingsKey, "Volume", -100), 3);
  const PlacementRecord record = ReadPlacement();
  EXPECT_EQ(record.state, 0);
  EXPECT_EQ(record.left, 70);
  EXPECT_EQ(record.top, 90);
  EXPECT_EQ(record.width, w->frameGeometry().width());
  EXPECT_EQ(record.height, w->frameGeometry().height());

  // Destroying the window afterwards does not store again.
  WriteRegInt(kSettingsKey, "Speed", 33);
  w.reset();
  EXPECT_EQ(ReadRegInt(kSettingsKey, "Speed", -100), 33);
}

TEST_F(MainFormTest, ExitButtonClosesAndTheSettingsAreStored) {
  TMorseMain w;
  ShowAndDismissSplash(w);
  w.SpeedTrackBar->setValue(30);
  QTest::mouseClick(w.ExitButton, Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
  w.FormDestroy();
  EXPECT_EQ(ReadRegInt(kSettingsKey, "Speed", -100), 30);
}

TEST_F(MainFormTest, OpensCentredOnAFirstRun) {
  TMorseMain w;
  ShowAndDismissSplash(w);
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  EXPECT_EQ(w.frameGeometry().center().x(), desktop.center().x()) << desktop.width();
  EXPECT_NEAR(w.frameGeometry().center().y(), desktop.center().y(), 1);
}

// The native window is made where the window opens, not moved there once it exists: moved
// afterwards, its first paint would wait for the window system to confirm the new place. (Qt
// may still shift it by the frame's margins where it knows them only once the window exists.)
TEST_F(MainFormTest, NativeWindowIsMadeInItsPlace) {
  struct CreatedAt : QObject {  // where the first native window made (the main one) was made
    std::optional<QPoint> position;
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* window = qobject_cast<QWindow*>(watched);
      if (window != nullptr && !position && event->type() == QEvent::PlatformSurface &&
          static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
              QPlatformSurfaceEvent::SurfaceCreated) {
        position = window->position();
      }
      return false;
    }
  };
  for (const bool firstRun : {true, false}) {
    if (!firstRun) {
      WritePlacement({0, 50, 60, 552, 402});
    }
    CreatedAt created;
    qApp->installEventFilter(&created);
    TMorseMain w;
    ShowAndDismissSplash(w);
    qApp->removeEventFilter(&created);
    ASSERT_TRUE(created.position.has_value());
    const QPoint shift = *created.position - w.windowHandle()->position();
    const QMargins frame = w.windowHandle()->frameMargins();
    EXPECT_LE(std::abs(shift.x()), std::max(frame.left(), frame.right()))
        << "first run " << firstRun;
    EXPECT_LE(std::abs(shift.y()), std::max(frame.top(), frame.bottom()))
        << "first run " << firstRun;
  }
}

TEST_F(MainFormTest, OpensWhereTheUserLeftIt) {
  WritePlacement({0, 50, 60, 552, 402});
  TMorseMain w;
  ShowAndDismissSplash(w);
  EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(60, 50));
  EXPECT_EQ(w.ClientArea()->size(), QSize(544, 375));  // the size is never restored
}

TEST_F(MainFormTest, OpensCentredWhenThePlaceIsOffEveryScreen) {
  WritePlacement({0, 5000, -3000, 552, 402});
  TMorseMain w;
  ShowAndDismissSplash(w);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(w.frameGeometry()));
}

TEST_F(MainFormTest, StoredMaximizedStateIsRestored) {
  WritePlacement({2, 50, 60, 552, 402});
  TMorseMain w;
  EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
}

TEST_F(MainFormTest, StoredMinimizedStateOpensNormal) {
  WritePlacement({1, 50, 60, 552, 402});
  TMorseMain w;
  EXPECT_FALSE(w.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
}

TEST_F(MainFormTest, FileButtonOpensNoDialogUnlessTheFileTestIsSelected) {
  TMorseMain w;
  bool dialogSeen = false;
  {
    ModalAnswerer answer([&dialogSeen](QWidget* modal) {
      dialogSeen = true;
      modal->close();
    });
    QTest::mouseClick(w.TextFileBtn, Qt::LeftButton);
    QTest::qWait(50);
  }
  EXPECT_FALSE(dialogSeen);
  EXPECT_EQ(w.OpenDialog, nullptr);
  EXPECT_TRUE(w.TestFileName().empty());
}

TEST_F(MainFormTest, FileDialogChoosesAndCancelKeepsTheFile) {
  const std::string path = configHome_ + "/groups.txt";
  std::ofstream(path) << "CQ CQ\n";
  TMorseMain w;
  w.TextType->SetItemIndex(3);
  {
    ModalAnswerer answer([&path](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(Utf8(dialog->windowTitle()), "Select text file for test");
      EXPECT_EQ(dialog->nameFilters(), QStringList({QStringLiteral("Text files (*.txt)"),
                                                    QStringLiteral("All files (*.*)")}));
      EXPECT_EQ(Utf8(dialog->selectedNameFilter()), "Text files (*.txt)");
      ChooseFile(dialog, QString::fromStdString(path));
      QMetaObject::invokeMethod(dialog, "accept");
    });
    w.TextFileBtnClick();
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(w.TestFileName(), path);
  {
    ModalAnswerer answer([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    w.TextFileBtnClick();
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(w.TestFileName(), path);
}

TEST_F(MainFormTest, GenerateTestTextReadsTheControls) {
  TMorseMain w;
  std::string text;
  std::int32_t pos = 0;
  w.RxSpinEdit1->setValue(20);
  w.GenerateTestText(text, pos);
  EXPECT_EQ(text.size(), 20u * 6 + 1);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(text.find_first_not_of("0123456789 "), std::string::npos);

  w.CheckBox1->setChecked(true);
  w.TextType->SetItemIndex(1);
  w.GenerateTestText(text, pos);
  EXPECT_EQ(text.rfind("VVV  VVV  \r\n", 0), 0u);

  // The file test without a file: the status bar says so in Russian.
  w.TextType->SetItemIndex(3);
  w.GenerateTestText(text, pos);
  EXPECT_EQ(Utf8(w.StatusText()), "Файл для теста не выбран!");
}

TEST_F(MainFormTest, ViewSetsButtonsAndStatus) {
  TMorseMain w;
  w.SetPauseCaption("&Продолж.");
  w.SetPauseEnabled(true);
  w.SetStartEnabled(false);
  w.SetStatusText("Тест остановлен");
  EXPECT_EQ(Utf8(w.PauseBtn->text()), "&Продолж.");
  EXPECT_TRUE(w.PauseBtn->isEnabled());
  EXPECT_FALSE(w.StartBtn->isEnabled());
  EXPECT_EQ(Utf8(w.StatusText()), "Тест остановлен");
  w.SetStatusText("");
  EXPECT_TRUE(w.StatusText().isEmpty());
}

TEST_F(MainFormTest, AltAcceleratorClicksStart) {
  TMorseMain w;
  ShowAndDismissSplash(w);
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  // The file test without a file: Start only says so, no device is opened.
  w.TextType->SetItemIndex(3);
  QSignalSpy clicks(w.StartBtn, &QPushButton::clicked);
  QTest::sendKeyEvent(QTest::Click, &w, static_cast<Qt::Key>(0x0421), QStringLiteral("с"),
                      Qt::AltModifier);  // Alt+С
  QTRY_COMPARE(clicks.count(), 1);
  EXPECT_EQ(Utf8(w.StatusText()), "Файл для теста не выбран!");
}

}  // namespace
}  // namespace vardoke::app
