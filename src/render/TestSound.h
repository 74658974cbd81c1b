#pragma once
// The sound of one whole test, buffer by buffer, exactly as the trainer plays it.
//
// The trainer plays a test text of L characters as L buffers, one character each, in order:
// buffer k (1-based) is character k rendered by RenderCharacter with the synthesizer's state and
// the timing as they stand when it is queued. Two buffers are queued at a time. When buffer
// L - 1 has finished, every character has been queued and the device is reset, which cuts
// buffer L, the closing space of the text: what is heard of a finished test is buffers
// 1 .. L - 1 in full, then silence. (A non-empty test text always ends in two spaces, so the
// cut buffer is silence and buffer L - 1 ends with a word gap.)
//
// The playback engine queues every buffer through RenderTestBuffer; the audio export writes
// the buffers that TestSound walks, which are the same calls in the same order. Anything that
// changes what a test sounds like belongs here, so that a file and the trainer never differ:
//   - a different timing for a buffer (for example wider gaps between characters) goes into the
//     MorseTiming passed in, or into RenderTestBuffer;
//   - a buffer that is not a character of the text (the spoken answer after each group) is
//     added in TestSound::RenderNext and TotalSamples together, and the engine queues it the
//     same way (after the closing space, in buffers of at most kPlaybackBufferBytes).
// TestBufferSamples measures a buffer with RenderTestBuffer itself, so lengths and sound agree
// whatever the timing becomes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "render/CharacterRenderer.h"
#include "render/ToneSynthesizer.h"

namespace vardoke::render {

// Spoken answers: appends to `samples` (8000 Hz) what is said after `group` has been sent, the
// group's name and the pause behind it.
using AnswerSource =
    std::function<void(std::string_view group, std::vector<std::int16_t>& samples)>;

// The group that the space at 0-based `index` of `text` closes: the run of printing bytes just
// before it; empty when text[index] is no space or no group stands before it.
std::string_view GroupClosedAt(std::string_view text, std::size_t index);

// The buffers the trainer queues for testText: one per character.
std::size_t BufferCount(std::string_view testText);
// The buffers heard in full when the test is played to its end: all but the last, which the
// reset at the end cuts. 0 for an empty text.
std::size_t HeardBufferCount(std::string_view testText);

// Renders buffer `position` (1-based, 1 .. BufferCount) into `buffer` from index 0 and returns
// the bytes written (samples x 2). The buffer must hold kPlaybackBufferBytes.
std::int32_t RenderTestBuffer(ToneSynthesizer& synth, const MorseTiming& timing,
                              std::string_view testText, std::size_t position,
                              std::int16_t* buffer);
// The samples RenderTestBuffer writes for that buffer, measured without a tone.
std::int32_t TestBufferSamples(const MorseTiming& timing, std::string_view testText,
                               std::size_t position);

// Walks the heard buffers of one test in order, with one timing for the whole test (as the
// trainer plays it when no control is moved during the test).
//
// With spoken answers, the sequence is the playback engine's with the same source: after the
// buffer of each space that closes a group (GroupClosedAt) come the samples of its answer, in
// buffers of at most kPlaybackBufferBytes, then the next character. The engine stops once the
// last character has been queued and the last answer has sounded, so the cut buffer is still
// the closing space of the text, and the last group's answer is heard in full.
class TestSound {
 public:
  // Keeps references: synth, timing and testText must outlive the object. An empty `answers`
  // leaves every buffer as without spoken answers.
  TestSound(ToneSynthesizer& synth, const MorseTiming& timing, std::string_view testText,
            AnswerSource answers = {});

  // Samples of the whole heard sound.
  std::int64_t TotalSamples() const;
  // Renders the next heard buffer into `buffer` (kPlaybackBufferBytes) and returns its samples;
  // returns -1, writing nothing, once every heard buffer has been rendered.
  std::int32_t RenderNext(std::int16_t* buffer);
  // Buffers rendered so far.
  std::size_t Rendered() const { return next_ - 1; }
  std::size_t HeardBuffers() const { return heard_; }

 private:
  ToneSynthesizer& synth_;
  const MorseTiming& timing_;
  std::string_view text_;
  std::size_t heard_;
  std::size_t next_ = 1;
  AnswerSource answers_;
  std::vector<std::int16_t> answer_;  // the answer being rendered
  std::size_t answerWritten_ = 0;     // [samples] of answer_
};

}  // namespace vardoke::render
