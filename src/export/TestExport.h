#pragma once
// Exports one test as an audio file: the whole sound the trainer plays for the test text with
// the given settings, sample for sample, far faster than real time. The sequence of buffers is
// render::TestSound's, the one the playback engine plays, so the two cannot drift apart.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "channel/BandSettings.h"
#include "export/Answers.h"
#include "export/AudioFileFormat.h"
#include "render/CharacterRenderer.h"
#include "render/TestSound.h"
#include "text/TestTextGenerator.h"

namespace vardoke::exporting {

// The settings a test is played with, as the window derives them from its controls.
struct SoundSettings {
  // The clean sound unless a band is set.
  SoundSettings(const render::MorseTiming& morseTiming = {}, long double toneHz = 800,
                std::int32_t level = 8)
      : timing(morseTiming), toneFrequency(toneHz), volumeLevel(level) {}

  render::MorseTiming timing;       // DotSamples and ExtraSpacing, the codes sent
  long double toneFrequency = 800;  // [Hz]
  std::int32_t volumeLevel = 8;     // amplitude in eighths of full scale, 0..8
  // The band the test is heard through (channel/TestBand.h), from bandSeed; none: the clean
  // sound.
  std::optional<channel::BandSettings> band;
  std::uint64_t bandSeed = 0;
};

// Receives the rendered sound in order, in chunks of whole buffers (at most kChunkSamples);
// returns false to stop.
using SampleSink = std::function<bool(const std::int16_t* samples, std::size_t count)>;
// Told after each chunk how far the export has come; returns false to cancel it.
using ExportProgress = std::function<bool(std::int64_t samplesWritten, std::int64_t totalSamples)>;

inline constexpr std::size_t kChunkSamples = std::size_t{1} << 19;

// Every function below takes `answers`: the spoken answers after each group, as the playback
// engine plays them with the same source (render::TestSound); empty, the default, for none.

// The samples of the whole sound of testText: every buffer heard when it is played to its end.
std::int64_t TestSoundSamples(std::string_view testText, const SoundSettings& settings,
                              const render::AnswerSource& answers = {});

// Renders the whole sound of testText with a synthesizer of its own and hands it to sink.
// Returns false when the sink stopped it. Throws ExportError when the synthesizer's memory
// cannot be had.
bool RenderTestSound(std::string_view testText, const SoundSettings& settings,
                     const SampleSink& sink, const render::AnswerSource& answers = {});

// Writes the whole sound of testText to `path` in `format`. Returns false when progress
// cancelled it; nothing is then left at or beside `path`. Throws ExportError (one line: the
// path and the reason) when the file cannot be written; an older file at `path` is then kept.
bool ExportTestSound(std::string_view testText, const SoundSettings& settings,
                     const std::string& path, AudioFileFormat format,
                     const ExportProgress& progress = {}, const render::AnswerSource& answers = {});

// What an export wrote.
struct ExportSummary {
  std::int64_t samples = 0;     // of the sound
  std::int64_t soundBytes = 0;  // the size of the sound file, or what went into the stream
};

// ExportTestSound (with `spoken` as its answers), and when answersPath is not empty the answers
// (AnswersText, its lines in `shape`, and with a band BandAnswersLine last) as well. Both outputs
// are opened (and so checked) before anything is written; the answers are written first and named
// right after the sound, so that a failure or a cancel of either leaves neither file new.
bool ExportTestFiles(std::string_view testText, const text::TestTextLines& lines,
                     const SoundSettings& settings, const std::string& soundPath,
                     AudioFileFormat format, const std::string& answersPath,
                     const ExportProgress& progress = {}, const render::AnswerSource& spoken = {},
                     ExportSummary* summary = nullptr, AnswersLineShape shape = nullptr);

}  // namespace vardoke::exporting
