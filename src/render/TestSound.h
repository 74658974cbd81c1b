#pragma once
// The sound of one test, buffer by buffer: the one walker of a test. The playback engine plays
// the buffers it yields and the audio export writes them, so a file and the trainer cannot
// differ.
//
// 1. A test text of L characters is a sequence of buffers: character k (1-based) in a buffer of
//    its own, rendered by RenderCharacter with the synthesizer's state and the timing as they
//    stand when it is rendered. With spoken answers, right behind each space that closes a group
//    (GroupClosedAt) come the samples of its answer, in parts of at most kAnswerPartSamples: a
//    pause asked for while the voice speaks comes after the part it is in, as soon as one
//    during the Morse comes after the character.
// 2. The trainer writes the sequence two buffers at a time. When a buffer finishes after the
//    whole sequence has been written (AtEnd), the device is reset, which cuts the buffer queued
//    behind it: the last one. What is heard of a finished test is every buffer but the last. A
//    non-empty test text ends in two spaces, so the cut buffer is its closing space, silence
//    only. A sequence of one buffer has nothing queued behind it and is heard whole.
// 3. A place between two buffers is a SoundPosition. The engine keeps where each buffer it wrote
//    began: Continue seeks to the start of the buffer the reset cut, and after a failed stream
//    to the start of the first buffer the device gave back unplayed.
// 4. The export asks only for the heard buffers (RenderNext) and measures them by the same walk
//    without a tone (TotalSamples).
//
// 5. A SoundChannel (render/SoundStage.h) changes how the test is heard: its keyer renders each
//    character in place of RenderCharacter, and its stage runs over every buffer in the order of
//    the sound, at the buffer's place in it (SoundPosition::sample). A part of a spoken answer is
//    the stage's output over silence with the voice added after it, so the voice stays clean
//    while the band goes on under it. Before each buffer the stage is brought to the buffer's
//    place; where it cannot seek there, the sound is walked again from its start through the
//    stage. So the stage's output after any seek is what it was the first time, in the trainer
//    and in a file alike.
//
// Anything that changes what a test sounds like belongs here. A different timing for a buffer
// goes into the MorseTiming or into a CharacterKeyer; a sound laid over the test goes into a
// BufferStage.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "render/CharacterRenderer.h"
#include "render/SoundStage.h"
#include "render/ToneSynthesizer.h"

namespace vardoke::render {

// [samples] The longest part of a spoken answer: a quarter of a second, as long as a character
// at about 20 wpm.
inline constexpr std::size_t kAnswerPartSamples = 2000;

// Spoken answers: appends to `samples` (8000 Hz) what is said after `group` has been sent, the
// group's name and the pause behind it.
using AnswerSource =
    std::function<void(std::string_view group, std::vector<std::int16_t>& samples)>;

// The group that the space at 0-based `index` of `text` closes: the run of printing bytes just
// before it; empty when text[index] is no space or no group stands before it.
std::string_view GroupClosedAt(std::string_view text, std::size_t index);

// The buffers the trainer queues for testText without spoken answers: one per character.
std::size_t BufferCount(std::string_view testText);
// Of those, the buffers heard when the test is played to its end (item 2 above).
std::size_t HeardBufferCount(std::string_view testText);

// Renders character `position` (1-based, 1 .. BufferCount) of testText into `buffer` from
// index 0 and returns the bytes written (samples x 2). The buffer must hold
// kPlaybackBufferBytes.
std::int32_t RenderTestBuffer(ToneSynthesizer& synth, const MorseTiming& timing,
                              std::string_view testText, std::size_t position,
                              std::int16_t* buffer);
// The samples RenderTestBuffer writes for that buffer, known without rendering it.
std::int32_t TestBufferSamples(const MorseTiming& timing, std::string_view testText,
                               std::size_t position);

// A place in the sound of a test, between two buffers.
struct SoundPosition {
  std::size_t characters = 0;     // characters of the text before this place
  bool inAnswer = false;          // the next buffer is a part of the answer after the last of them
  std::size_t answerSamples = 0;  // [samples] of that answer before this place
  std::int64_t sample = 0;        // [samples] of the whole sound before this place
};

class TestSound {
 public:
  // Keeps references: synth, timing and testText must outlive their use. The timing is read at
  // every buffer, so a change applies from the next buffer rendered. An empty `answers` leaves
  // every buffer as without spoken answers.
  TestSound(ToneSynthesizer& synth, const MorseTiming& timing, std::string_view testText = {},
            AnswerSource answers = {});

  // A new test from its start.
  void SetText(std::string_view testText);
  // Spoken answers from the next closing space on; empty turns them off. An answer under way
  // is finished all the same.
  void SetAnswers(AnswerSource answers);
  // The keyer and the stage from the next buffer on (item 5); both null, the default: the clean
  // sound. Keeps the pointers: what they point to must outlive their use.
  void SetChannel(SoundChannel channel);

  // Where the next buffer begins.
  const SoundPosition& Position() const { return at_; }
  // Every buffer of the sequence has been rendered.
  bool AtEnd() const;
  // Renders the next buffer into `buffer` (kPlaybackBufferBytes) from index 0 and returns its
  // samples; with a null buffer it only measures it. Returns -1, writing nothing, at the end.
  std::int32_t Next(std::int16_t* buffer);
  // Goes on from `position`: where a buffer that Next rendered began, or the start of a
  // character's buffer ({characters}, counting its samples from there).
  void Seek(const SoundPosition& position);
  // The next buffer is the one that the reset at the end of the test cuts (item 2).
  bool NextIsCut();

  // The heard sound, as the export writes it. Samples of the whole heard sound, from the start
  // of the test whatever this object has rendered:
  std::int64_t TotalSamples() const;
  // The next heard buffer, as Next; -1, writing nothing, once every heard buffer is rendered.
  std::int32_t RenderNext(std::int16_t* buffer);
  // Characters rendered so far.
  std::size_t Rendered() const { return at_.characters; }

 private:
  bool AnswerFollows(std::size_t character);
  void FetchAnswer(std::string_view group, std::size_t character);
  std::int32_t RenderCharacterBuffer(std::size_t position, std::int16_t* buffer);
  std::int32_t CharacterBufferSamples(std::size_t position) const;
  void RenderAnswerBuffer(std::size_t count, std::int16_t* buffer);
  void BringStageHere();

  ToneSynthesizer& synth_;
  const MorseTiming& timing_;
  std::string_view text_;
  AnswerSource answers_;
  SoundPosition at_;
  std::vector<std::int16_t> answer_;  // the answer after character answerOf_
  std::size_t answerOf_ = 0;          // 0: none
  // NextIsCut fetched the answer after this character before it was rendered; 0: none.
  std::size_t fetchedAhead_ = 0;
  SoundChannel channel_;
};

}  // namespace vardoke::render
