// Played equals exported: the playback engine on the virtual wave device writes, buffer for
// buffer, the sequence render::TestSound yields; every run after a pause or a failed stream
// begins with the first buffer not heard; and what is heard of the whole test is the exported
// sound, sample for sample. Over the test types, spacing, effective speed, spoken answers and
// the band with every part of it on, and the exercises with their own prosign codes, from one
// seed.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ExportTestSupport.h"
#include "channel/TestBand.h"
#include "exercises/Exercise.h"
#include "exercises/Prosigns.h"
#include "export/TestExport.h"
#include "platform/VirtualWaveDevice.h"
#include "platform/WaveDevice.h"
#include "playback/FakePlaybackView.h"
#include "playback/PlaybackEngine.h"
#include "render/EffectiveSpeed.h"
#include "render/TestSound.h"
#include "text/TestTextGenerator.h"

namespace vardoke::exporting {
namespace {

using Samples = std::vector<std::int16_t>;

constexpr long double kHz = 700;
constexpr std::int32_t kLevel = 5;
constexpr const char* kFinished = "Тест закончен";

// The virtual device, with the samples of every buffer as it was written and, at each open,
// how much of the test had been heard.
class RecordingDevice : public platform::WaveDevice {
 public:
  struct Run {
    std::size_t heardAtOpen;  // [samples]
    std::vector<Samples> writes;
  };

  platform::MMRESULT Open(platform::HWAVEOUT* phwo, platform::UINT id,
                          const platform::WAVEFORMATEX* pwfx, platform::DWORD_PTR callback,
                          platform::DWORD_PTR instance, platform::DWORD flags) override {
    const platform::MMRESULT r = inner.Open(phwo, id, pwfx, callback, instance, flags);
    if (r == platform::MMSYSERR_NOERROR) {
      runs.push_back(Run{inner.PlayedSamples().size(), {}});
    }
    return r;
  }
  platform::MMRESULT PrepareHeader(platform::HWAVEOUT h, platform::WAVEHDR* wh,
                                   platform::UINT size) override {
    return inner.PrepareHeader(h, wh, size);
  }
  platform::MMRESULT Write(platform::HWAVEOUT h, platform::WAVEHDR* wh,
                           platform::UINT size) override {
    const platform::MMRESULT r = inner.Write(h, wh, size);
    if (r == platform::MMSYSERR_NOERROR) {
      const auto* data = reinterpret_cast<const std::int16_t*>(wh->lpData);
      runs.back().writes.emplace_back(data, data + wh->dwBufferLength / 2);
    }
    return r;
  }
  platform::MMRESULT Reset(platform::HWAVEOUT h) override { return inner.Reset(h); }
  platform::MMRESULT UnprepareHeader(platform::HWAVEOUT h, platform::WAVEHDR* wh,
                                     platform::UINT size) override {
    return inner.UnprepareHeader(h, wh, size);
  }
  platform::MMRESULT Close(platform::HWAVEOUT h) override { return inner.Close(h); }

  platform::VirtualWaveDevice inner;
  std::vector<Run> runs;
};

// An answer that tells groups and its own samples apart; groups of five take two parts.
void Answer(std::string_view group, Samples& out) {
  const std::size_t samples = render::kAnswerPartSamples * 3 / 14 * group.size();
  for (std::size_t i = 0; i < samples; ++i) {
    out.push_back(static_cast<std::int16_t>(
        static_cast<unsigned char>(group[i % group.size()]) * 100 + static_cast<int>(i % 97)));
  }
}

std::string Generated(int testType, const char* groups, bool preamble,
                      const std::string& file = {}) {
  text::RandomSource random(20240611);
  std::string testText;
  std::int32_t textPos = 0;
  text::GenerateTestText(text::TestTextInputs{testType, groups, preamble, file}, random, testText,
                         textPos);
  return testText;
}

// The first contact of the seeds from 1 that sends BK, whose code only the exercises' table has.
exercises::ExerciseChoice Choice(exercises::ExerciseKind kind, exercises::Language language) {
  exercises::ExerciseChoice choice;
  choice.kind = kind;
  choice.language = language;
  return choice;
}

std::string ContactWithBreak(const exercises::ExerciseChoice& choice) {
  for (std::uint64_t seed = 1;; ++seed) {
    text::RandomSource random(seed);
    std::string testText;
    std::int32_t textPos = 0;
    text::TestTextLines lines;
    exercises::GenerateExerciseText(choice, "10", false, random, testText, textPos, lines);
    if (testText.find(exercises::kBreakByte) != std::string::npos) {
      return testText;
    }
  }
}

std::string Exercise(const exercises::ExerciseChoice& choice, bool preamble) {
  text::RandomSource random(20240611);
  std::string testText;
  std::int32_t textPos = 0;
  text::TestTextLines lines;
  exercises::GenerateExerciseText(choice, "10", preamble, random, testText, textPos, lines);
  return testText;
}

render::MorseTiming Timing(std::int32_t wpm, std::int32_t spacing, std::int32_t effectiveWpm = 0) {
  render::MorseTiming timing{render::DotSamplesAtSpeed(wpm), spacing};
  if (effectiveWpm > 0) {
    render::ApplyEffectiveSpeed(timing, wpm, effectiveWpm);
  }
  return timing;
}

struct Interruption {
  enum Kind { kPause, kStreamFailure } kind;
  int heardBuffers;  // buffers heard in full when it comes
};

struct Case {
  const char* name;
  std::string text;
  render::MorseTiming timing;
  bool answers;
  std::vector<Interruption> interruptions;
  std::optional<channel::BandSettings> band = std::nullopt;
};

constexpr std::uint64_t kBandSeed = 0x5eed'0f'7e57ULL;

// Every part of the band on: noise, filter, fading with flutter, static, three stations, and a
// bug fist with chirp and clicks.
channel::BandSettings EveryPartOn() {
  channel::BandSettings band;
  band.noise = {true, 3};
  band.filter = {true, 400};
  band.fading = {true, 12, 0.8, 9};
  band.qrn = {true, 2, 3};
  band.stations = 3;
  band.station[0] = {-180, -3, 30, channel::Traffic::kPileUp};
  band.station[1] = {250, -10, 16, channel::Traffic::kQso};
  band.station[2] = {90, 0, 40, channel::Traffic::kPileUp};
  band.fist = {12, channel::FistKey::kBug, 20, 40, true};
  return band;
}
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

constexpr auto kPause = Interruption::kPause;
constexpr auto kStream = Interruption::kStreamFailure;

std::vector<Case> Cases() {
  const test::TempDir dir;
  test::WriteBytes(dir / "lines.txt", "cq de ab1c\r\n\r\nthe end, 73\n");
  return {
      {"digits",
       Generated(text::kDigits, "10", false),
       Timing(20, 0),
       false,
       {{kPause, 0}, {kPause, 3}, {kPause, 20}, {kStream, 31}}},
      {"latin with preamble, spacing 3",
       Generated(text::kLatinLetters, "10", true),
       Timing(30, 3),
       false,
       {{kPause, 1}, {kStream, 5}, {kPause, 14}}},
      {"russian at effective speed 8 of 25",
       Generated(text::kRussianLetters, "10", false),
       Timing(25, 0, 8),
       false,
       {{kStream, 2}, {kPause, 12}}},
      {"file lines, slowest with the widest gaps",
       Generated(text::kTextFile, "10", false, dir / "lines.txt"),
       Timing(5, 7, 3),
       false,
       {{kPause, 4}, {kStream, 9}}},
      // Each group is eight buffers: five characters, the closing space and two parts of its
      // answer. The interruptions fall on characters, on an answer's first and second part and
      // right after it.
      {"answers",
       Generated(text::kLatinLetters, "10", false),
       Timing(18, 1),
       true,
       {{kPause, 5}, {kPause, 6}, {kStream, 8}, {kPause, 13}, {kStream, 14}, {kPause, 23}}},
      {"answers with preamble at effective speed",
       Generated(text::kDigits, "10", true),
       Timing(24, 0, 12),
       true,
       {{kStream, 1}, {kStream, 17}, {kPause, 26}}},
      {"the shortest text", "  ", Timing(12, 0), false, {}},
      // Texts the generator never makes: one buffer alone is heard whole, and a group closed by
      // the last character has its answer cut instead of that character.
      {"a single space", " ", Timing(12, 0), false, {}},
      {"a group closed by the last character", "AB ", Timing(12, 0), true, {}},
      {"one letter", "E  ", Timing(12, 0), true, {{kPause, 0}}},
      // The band runs on through the pauses inside the test and under the answers; every run
      // after an interruption hears it again from the first buffer not heard.
      {"band with every part on",
       Generated(text::kDigits, "10", true),
       Timing(22, 1),
       false,
       {{kPause, 0}, {kPause, 2}, {kStream, 9}, {kPause, 10}, {kPause, 33}, {kStream, 47}},
       EveryPartOn()},
      {"band with answers at effective speed",
       Generated(text::kLatinLetters, "10", false),
       Timing(20, 0, 10),
       true,
       {{kPause, 5}, {kPause, 6}, {kStream, 7}, {kPause, 15}, {kStream, 30}},
       EveryPartOn()},
      {"band with a machine fist",
       Generated(text::kRussianLetters, "10", false),
       Timing(18, 0),
       false,
       {{kPause, 4}, {kStream, 20}},
       [] {
         channel::BandSettings band = EveryPartOn();
         band.fist = {};
         return band;
       }()},
      // An exercise sounds its prosigns by the exercises' codes (BK has none in the table).
      {"a QSO with BK at effective speed",
       ContactWithBreak(Choice(exercises::ExerciseKind::Qso, exercises::Language::English)),
       [] {
         render::MorseTiming timing = Timing(25, 0, 15);
         timing.Codes = &exercises::ExerciseCodeFor;
         return timing;
       }(),
       false,
       {{kPause, 3}, {kStream, 17}, {kPause, 40}}},
      {"Russian words with preamble",
       Exercise(Choice(exercises::ExerciseKind::Words, exercises::Language::Russian), true),
       [] {
         render::MorseTiming timing = Timing(20, 1);
         timing.Codes = &exercises::ExerciseCodeFor;
         return timing;
       }(),
       false,
       {{kPause, 2}, {kStream, 11}}},
  };
}

struct Heard {
  Samples samples;
  std::vector<RecordingDevice::Run> runs;
  int continues = 0;
  std::string shown;
  std::string status;
};

// The test played on the engine to its end, with the interruptions.
Heard Play(const Case& c) {
  render::ToneSynthesizer synth;
  EXPECT_TRUE(synth.AcquireSineTable());
  synth.SetToneFrequency(kHz);
  synth.SetVolumeLevel(kLevel);
  synth.BuildSineTable();
  RecordingDevice device;
  platform::SelectWaveDevice(&device);
  playback::test_support::FakePlaybackView view(device.inner);
  playback::PlaybackEngine engine(view, synth);
  view.Attach(engine);
  EXPECT_TRUE(engine.AcquireResources());
  engine.ClearFlags();
  engine.SetTiming(c.timing);
  if (c.answers) {
    engine.SetSpokenAnswers(Answer);
  }
  std::optional<channel::TestBand> band;
  if (c.band) {
    band.emplace(*c.band, kBandSeed);
    engine.SetSoundChannel(band->Channel());
  }
  engine.Start(c.text, 1);
  view.Pump();
  int heard = 0;
  int continues = 0;
  const auto play = [&] {
    if (device.inner.CompleteNext()) {
      ++heard;
      view.Pump();
      return true;
    }
    return false;
  };
  for (const Interruption& stop : c.interruptions) {
    while (heard < stop.heardBuffers && play()) {
    }
    EXPECT_EQ(heard, stop.heardBuffers) << "the test ended before";
    if (stop.kind == Interruption::kPause) {
      engine.PauseOrContinue();
      play();  // the sounding buffer ends; the reset cuts the one behind it
    } else {
      device.inner.FailStream(platform::MMSYSERR_NODRIVER);
      view.Pump();
    }
    EXPECT_FALSE(engine.Playing());
    if (view.status != kFinished) {
      engine.PauseOrContinue();  // Continue
      view.Pump();
      ++continues;
    }
  }
  while (play()) {
  }
  Heard out{device.inner.PlayedSamples(), device.runs, continues, view.shown, view.status};
  engine.ReleaseResources();
  platform::SelectWaveDevice(nullptr);
  return out;
}

class PlayedEqualsExported : public ::testing::TestWithParam<Case> {};

TEST_P(PlayedEqualsExported, EngineWritesTheSequenceAndResumesAtTheFirstBufferNotHeard) {
  const Case& c = GetParam();
  const render::AnswerSource answers = c.answers ? render::AnswerSource(Answer) : nullptr;

  // The sequence, buffer by buffer, and where each begins in the sound.
  render::ToneSynthesizer synth;
  ASSERT_TRUE(synth.AcquireSineTable());
  synth.SetToneFrequency(kHz);
  synth.SetVolumeLevel(kLevel);
  synth.BuildSineTable();
  render::TestSound sound(synth, c.timing, c.text, answers);
  std::optional<channel::TestBand> band;
  if (c.band) {
    band.emplace(*c.band, kBandSeed);
    sound.SetChannel(band->Channel());
  }
  std::vector<Samples> sequence;
  std::vector<std::size_t> starts;
  Samples buffer(render::kPlaybackBufferBytes / 2);
  for (;;) {
    const auto start = static_cast<std::size_t>(sound.Position().sample);
    const std::int32_t n = sound.Next(buffer.data());
    if (n < 0) {
      break;
    }
    starts.push_back(start);
    sequence.emplace_back(buffer.begin(), buffer.begin() + n);
  }

  const Heard heard = Play(c);
  EXPECT_EQ(heard.status, kFinished);
  EXPECT_EQ(heard.shown, c.text);
  ASSERT_EQ(heard.runs.size(), 1u + static_cast<std::size_t>(heard.continues));
  std::size_t next = 0;
  for (std::size_t r = 0; r < heard.runs.size(); ++r) {
    SCOPED_TRACE("run " + std::to_string(r));
    const RecordingDevice::Run& run = heard.runs[r];
    std::size_t k = 0;
    while (k < sequence.size() && starts[k] < run.heardAtOpen) {
      ++k;
    }
    ASSERT_LT(k, sequence.size());
    EXPECT_EQ(starts[k], run.heardAtOpen) << "the run does not begin at a buffer's start";
    EXPECT_LE(k, next) << "a buffer was skipped";
    ASSERT_LE(k + run.writes.size(), sequence.size());
    for (std::size_t w = 0; w < run.writes.size(); ++w) {
      EXPECT_EQ(run.writes[w], sequence[k + w]) << "write " << w << ", buffer " << k + w;
    }
    next = k + run.writes.size();
  }
  EXPECT_EQ(next, sequence.size()) << "the last run did not write the sequence to its end";

  SoundSettings settings{c.timing, kHz, kLevel};
  settings.band = c.band;
  settings.bandSeed = kBandSeed;
  Samples exported;
  ASSERT_TRUE(RenderTestSound(
      c.text, settings,
      [&](const std::int16_t* samples, std::size_t count) {
        exported.insert(exported.end(), samples, samples + count);
        return true;
      },
      answers));
  EXPECT_EQ(heard.samples, exported);
  EXPECT_EQ(TestSoundSamples(c.text, settings, answers),
            static_cast<std::int64_t>(exported.size()));
  if (c.band) {
    // The band is heard: not the clean sound.
    SoundSettings clean = settings;
    clean.band.reset();
    Samples plain;
    ASSERT_TRUE(RenderTestSound(
        c.text, clean,
        [&](const std::int16_t* samples, std::size_t n) {
          plain.insert(plain.end(), samples, samples + n);
          return true;
        },
        answers));
    EXPECT_NE(plain, exported);
  }
}

INSTANTIATE_TEST_SUITE_P(Tests, PlayedEqualsExported, ::testing::ValuesIn(Cases()),
                         [](const auto& tc) {
                           std::string name;
                           for (const char ch : std::string(tc.param.name)) {
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace vardoke::exporting
