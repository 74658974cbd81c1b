#pragma once
// What a test can be heard through besides its clean sound, as TestSound applies it: a stage
// over the samples of every buffer (a band with noise, fading, other stations), and a keyer that
// renders each character in place of RenderCharacter (a human fist). Both are interfaces so that
// the rendering core needs nothing of what implements them.

#include <cstddef>
#include <cstdint>

#include "render/CharacterRenderer.h"
#include "render/ToneSynthesizer.h"

namespace vardoke::render {

// A stage over the whole sound of a test, buffer after buffer, spaces and the pauses inside
// spoken answers included. Its output at a place of the sound depends only on the samples it has
// been given from the start of the sound up to there, so a seek back and the same samples again
// give the same output.
class BufferStage {
 public:
  virtual ~BufferStage() = default;
  // [samples] of the sound processed so far: where the next Process call begins.
  virtual std::int64_t Position() const = 0;
  // Goes back (or on) to `sample` of the sound. It must succeed for 0 and for the place where
  // any of the last few Process calls began; false, changing nothing, where it cannot.
  virtual bool Seek(std::int64_t sample) = 0;
  // Turns `count` samples in place, which follow on from Position(). `tone` is the synthesizer
  // that rendered them, for the pitch and level the stage measures itself against.
  virtual void Process(const ToneSynthesizer& tone, std::int16_t* samples, std::size_t count) = 0;
};

// Renders the characters of a test. Its choices for a character may depend only on the
// character, its place in the test and the timing, so that rendering it again (Continue, the
// export) gives the same samples and its length is known without rendering it.
class CharacterKeyer {
 public:
  virtual ~CharacterKeyer() = default;
  // As RenderCharacter, for the character at 0-based `index` of the test text.
  virtual std::int32_t Render(ToneSynthesizer& synth, const MorseTiming& timing, std::size_t index,
                              unsigned char character, std::int16_t* buffer) = 0;
  // The samples Render writes for it.
  virtual std::int32_t Samples(const MorseTiming& timing, std::size_t index,
                               unsigned char character) const = 0;
};

// Either may be null: no stage, or the machine keying of RenderCharacter.
struct SoundChannel {
  BufferStage* stage = nullptr;
  CharacterKeyer* keyer = nullptr;
};

}  // namespace vardoke::render
