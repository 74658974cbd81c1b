#include "export/TestExport.h"

#include <memory>
#include <optional>
#include <vector>

#include "channel/TestBand.h"
#include "export/Answers.h"
#include "export/AudioFileWriter.h"
#include "export/OutputFile.h"
#include "render/TestSound.h"
#include "render/ToneSynthesizer.h"

namespace vardoke::exporting {

namespace {

constexpr std::size_t kBufferSamples = render::kPlaybackBufferBytes / 2;
static_assert(kChunkSamples >= kBufferSamples);

}  // namespace

namespace {

// The band of the settings, when they name one.
std::unique_ptr<channel::TestBand> BandOf(const SoundSettings& settings) {
  if (!settings.band) {
    return nullptr;
  }
  return std::make_unique<channel::TestBand>(*settings.band, settings.bandSeed);
}

}  // namespace

std::int64_t TestSoundSamples(std::string_view testText, const SoundSettings& settings,
                              const render::AnswerSource& answers) {
  render::ToneSynthesizer unused;
  render::TestSound sound(unused, settings.timing, testText, answers);
  const std::unique_ptr<channel::TestBand> band = BandOf(settings);
  if (band) {
    sound.SetChannel(band->Channel());
  }
  return sound.TotalSamples();
}

// Each buffer is rendered straight into the chunk, at the place it takes in the sound; the
// chunk goes to the sink once the next buffer might not fit.
bool RenderTestSound(std::string_view testText, const SoundSettings& settings,
                     const SampleSink& sink, const render::AnswerSource& answers) {
  render::ToneSynthesizer synth;
  if (!synth.AcquireSineTable()) {
    throw ExportError("not enough memory for the tone synthesizer");
  }
  synth.SetToneFrequency(settings.toneFrequency);
  synth.SetVolumeLevel(settings.volumeLevel);
  synth.BuildSineTable();
  render::TestSound sound(synth, settings.timing, testText, answers);
  const std::unique_ptr<channel::TestBand> band = BandOf(settings);
  if (band) {
    sound.SetChannel(band->Channel());
  }
  std::vector<std::int16_t> chunk(kChunkSamples);
  std::size_t used = 0;
  for (;;) {
    const std::int32_t samples = sound.RenderNext(chunk.data() + used);
    if (samples >= 0) {
      used += static_cast<std::size_t>(samples);
    }
    const bool last = samples < 0;
    if ((last && used > 0) || chunk.size() - used < kBufferSamples) {
      if (!sink(chunk.data(), used)) {
        return false;
      }
      used = 0;
    }
    if (last) {
      return true;
    }
  }
}

namespace {

bool WriteSound(AudioFileWriter& writer, std::int64_t total, std::string_view testText,
                const SoundSettings& settings, const ExportProgress& progress,
                const render::AnswerSource& answers) {
  std::int64_t written = 0;
  if (progress && !progress(0, total)) {
    return false;
  }
  return RenderTestSound(
      testText, settings,
      [&](const std::int16_t* samples, std::size_t count) {
        writer.Write(samples, count);
        written += static_cast<std::int64_t>(count);
        return !progress || progress(written, total);
      },
      answers);
}

}  // namespace

bool ExportTestSound(std::string_view testText, const SoundSettings& settings,
                     const std::string& path, AudioFileFormat format,
                     const ExportProgress& progress, const render::AnswerSource& answers) {
  const std::int64_t total = TestSoundSamples(testText, settings, answers);
  AudioFileWriter writer(path, format, total);
  if (!WriteSound(writer, total, testText, settings, progress, answers)) {
    return false;
  }
  writer.Commit();
  return true;
}

bool ExportTestFiles(std::string_view testText, const text::TestTextLines& lines,
                     const SoundSettings& settings, const std::string& soundPath,
                     AudioFileFormat format, const std::string& answersPath,
                     const ExportProgress& progress, const render::AnswerSource& spoken,
                     ExportSummary* summary, AnswersLineShape shape) {
  std::optional<OutputFile> answers;
  if (!answersPath.empty()) {
    answers.emplace(answersPath);
  }
  const std::int64_t total = TestSoundSamples(testText, settings, spoken);
  AudioFileWriter writer(soundPath, format, total);
  if (answers) {
    std::string text = AnswersText(testText, lines, shape);
    if (settings.band) {
      text += BandAnswersLine(*settings.band, settings.bandSeed);
    }
    answers->WriteAll(text.data(), text.size());
  }
  if (!WriteSound(writer, total, testText, settings, progress, spoken)) {
    return false;
  }
  writer.Commit();
  if (answers) {
    answers->Commit();
  }
  if (summary != nullptr) {
    *summary = {total, writer.Size()};
  }
  return true;
}

}  // namespace vardoke::exporting
