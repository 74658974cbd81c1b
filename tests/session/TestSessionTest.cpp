// The test session on the virtual wave device: what it tells its subscribers over a test's
// runs, and the settings it keeps from Start whatever the controls (and the engine's timing) do
// afterwards.

#include "session/TestSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/VirtualWaveDevice.h"
#include "playback/FakePlaybackView.h"
#include "render/ToneSynthesizer.h"

namespace vardoke::session {
namespace {

class TestSessionTest : public ::testing::Test {
 public:
  TestSessionTest() : view(device), session(view, synth) { view.Attach(session.Engine()); }

  void SetUp() override {
    platform::SelectWaveDevice(&device);
    ASSERT_TRUE(synth.AcquireSineTable());
    synth.BuildSineTable();
    ASSERT_TRUE(session.Engine().AcquireResources());
    session.Engine().ClearFlags();
    TestSession::Subscriber log;
    log.started = [this](bool newTest) { told.push_back(newTest ? "new" : "continued"); };
    log.echoed = [this](std::string_view shown) { told.push_back("+" + std::string(shown)); };
    log.stopped = [this] { told.push_back("stopped"); };
    log.finished = [this] { told.push_back("finished"); };
    session.Subscribe(std::move(log));
  }
  void TearDown() override {
    session.Engine().ReleaseResources();
    platform::SelectWaveDevice(nullptr);
  }

  void Start(const TestSettings& settings) {
    session.Start(settings, random);
    view.Pump();
  }
  void Steps(int n) {
    for (int i = 0; i < n && device.CompleteNext(); ++i) {
      view.Pump();
    }
  }
  static TestSettings Digits(std::int32_t wpm) {
    TestSettings s;
    s.groupCountText = "2";
    s.speedWpm = wpm;
    s.timing.DotSamples = render::DotSamplesAtSpeed(wpm);
    return s;
  }

  platform::VirtualWaveDevice device;
  render::ToneSynthesizer synth;
  playback::test_support::FakePlaybackView view;
  TestSession session;
  text::RandomSource random{7};
  std::vector<std::string> told;
};

TEST_F(TestSessionTest, SubscribersFollowANewTestItsPauseItsContinueAndItsEnd) {
  Start(Digits(20));
  ASSERT_EQ(session.Test().TestText.size(), 13u);
  const std::string first = session.Test().TestText.substr(0, 6);
  Steps(8);  // the first group and its space have sounded
  session.PauseOrContinue();
  Steps(3);
  EXPECT_FALSE(session.Running());
  session.PauseOrContinue();  // Continue
  view.Pump();
  EXPECT_TRUE(session.Running());
  Steps(100);
  EXPECT_FALSE(session.Running());
  const std::string rest = session.Test().TestText.substr(6);
  EXPECT_EQ(told, (std::vector<std::string>{"new", "+" + first, "stopped", "continued",
                                            "+" + rest.substr(0, 6), "+ ", "finished"}))
      << ::testing::PrintToString(told);
}

TEST_F(TestSessionTest, TheSettingsOfATestStandFromItsStartWhileTheSoundFollowsTheControls) {
  Start(Digits(20));
  // The speed control moved while the test plays: the characters from now on sound at 5 wpm,
  // the test stays one started at 20.
  render::MorseTiming moved;
  moved.DotSamples = render::DotSamplesAtSpeed(5);
  session.Engine().SetTiming(moved);
  Steps(100);
  EXPECT_EQ(session.Test().Timing.DotSamples, 1920);
  EXPECT_EQ(session.Settings().speedWpm, 20);
  EXPECT_EQ(session.Settings().timing.DotSamples, 480);
  Start(Digits(30));
  EXPECT_EQ(session.Settings().timing.DotSamples, 320);
  Steps(100);
}

TEST_F(TestSessionTest, ATextThatCannotBeBuiltLeavesTheTestBeforeAndTellsNoOne) {
  Start(Digits(20));
  Steps(100);
  const std::string played = session.Test().TestText;
  told.clear();
  TestSettings file = Digits(30);
  file.testType = text::kTextFile;
  file.testFileName = "/nonexistent/vardoke-test.txt";
  EXPECT_THROW(session.Start(file, random), text::InOutError);
  EXPECT_EQ(session.Test().TestText, played);
  EXPECT_EQ(session.Settings().speedWpm, 20);
  EXPECT_EQ(session.Settings().testType, text::kDigits);
  // No file chosen: the status says so, the text is gone and nothing plays.
  file.testFileName.clear();
  Start(file);
  EXPECT_EQ(view.status, "Файл для теста не выбран!");
  EXPECT_TRUE(session.Test().TestText.empty());
  EXPECT_FALSE(device.IsOpen());
  EXPECT_TRUE(told.empty()) << ::testing::PrintToString(told);
}

// An exercise takes the place of the test type's groups and of a course lesson's, drawn from
// the session's random source as the groups are; a contact's fields last as long as its test.
TEST_F(TestSessionTest, AnExerciseTakesThePlaceOfTheGroupsAndKeepsItsContact) {
  TestSettings qso = Digits(30);
  qso.course =
      CourseLesson{course::KochOrder::Lcwo, course::BuiltInOrder(course::KochOrder::Lcwo), 3};
  qso.exercise = exercises::ExerciseChoice{};
  qso.exercise->kind = exercises::ExerciseKind::Qso;
  qso.preamble = true;
  text::RandomSource same = random;
  std::string expected;
  std::int32_t textPos = 0;
  text::TestTextLines lines;
  exercises::Qso contact;
  exercises::GenerateExerciseText(*qso.exercise, qso.groupCountText, true, same, expected, textPos,
                                  lines, &contact);
  Start(qso);
  EXPECT_EQ(session.Test().TestText, expected);
  EXPECT_EQ(session.Lines().lineEnds, lines.lineEnds);
  ASSERT_NE(session.Contact(), nullptr);
  EXPECT_EQ(session.Contact()->text, expected);
  EXPECT_EQ(session.Contact()->fields.size(), contact.fields.size());
  EXPECT_TRUE(session.Settings().InputFile().empty());
  Steps(100000);

  TestSettings words = Digits(30);
  words.exercise = exercises::ExerciseChoice{};
  Start(words);
  EXPECT_EQ(session.Contact(), nullptr) << "words have no fields";
  EXPECT_EQ(session.Test().TestText.find_first_of("0123456789"), std::string::npos)
      << "words, not digit groups";
  Steps(100000);
  Start(Digits(30));
  EXPECT_EQ(session.Contact(), nullptr);
  EXPECT_EQ(session.Test().TestText.size(), 13u);
  Steps(100);
}

}  // namespace
}  // namespace vardoke::session
