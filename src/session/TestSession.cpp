#include "session/TestSession.h"

#include <utility>

#include "session/TestText.h"
#include "text/Cp1251.h"

namespace vardoke::session {

TestSession::TestSession(playback::PlaybackView& view, render::ToneSynthesizer& synth)
    : view_(view), engine_(*this, synth) {}

void TestSession::Subscribe(Subscriber subscriber) {
  subscribers_.push_back(std::move(subscriber));
}

void TestSession::Start(const TestSettings& settings, text::RandomSource& random) {
  // The lines and the settings are taken only once the text has been built: a file that cannot
  // be read leaves the engine's test, and with it these, as they were.
  std::string testText = engine_.Test().TestText;
  std::int32_t textPos = engine_.Test().TextPos;
  text::TestTextLines lines;
  exercises::Qso contact;
  const std::optional<std::string> status =
      BuildTestText(settings, random, testText, textPos, lines, &contact);
  if (status) {
    view_.SetStatusText(text::Cp1251ToUtf8(*status));
  }
  settings_ = settings;
  lines_ = std::move(lines);
  contact_.reset();
  if (settings.exercise && settings.exercise->HasFields() && !testText.empty()) {
    contact_ = std::move(contact);
  }
  // The new test's band, from its settings and seed.
  engine_.SetSoundChannel({});
  band_.reset();
  if (settings.band && !testText.empty()) {
    band_ = std::make_unique<channel::TestBand>(*settings.band, settings.bandSeed);
    engine_.SetSoundChannel(band_->Channel());
  }
  engine_.Start(std::move(testText), textPos);
}

// The engine disables Start when a run opens and enables it again when the run has ended.
void TestSession::SetStartEnabled(bool enabled) {
  view_.SetStartEnabled(enabled);
  const bool running = !enabled;
  if (running == running_) {
    return;
  }
  running_ = running;
  if (running) {
    // Start has just cleared the echo; Continue goes on with what was sent before.
    const bool newTest = engine_.Test().EchoText.empty();
    for (const Subscriber& s : subscribers_) {
      if (s.started) {
        s.started(newTest);
      }
    }
    return;
  }
  const playback::TestState& test = engine_.Test();
  const bool finished = test.TextPos > static_cast<std::int32_t>(test.TestText.size());
  for (const Subscriber& s : subscribers_) {
    if (finished && s.finished) {
      s.finished();
    } else if (!finished && s.stopped) {
      s.stopped();
    }
  }
}

void TestSession::EchoAppend(std::string_view cp1251) {
  view_.EchoAppend(cp1251);
  for (const Subscriber& s : subscribers_) {
    if (s.echoed) {
      s.echoed(cp1251);
    }
  }
}

}  // namespace vardoke::session
