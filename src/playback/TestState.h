#pragma once
// The state of one test, owned by the playback engine that runs it.

#include <cstdint>
#include <string>

#include "render/CharacterRenderer.h"

namespace vardoke::playback {

struct TestState {
  std::string TestText;        // Windows-1251 bytes of the whole test
  std::int32_t TextPos = 0;    // 1-based index of the next character to queue
  std::string EchoText;        // the characters queued so far: TestText[0, TextPos - 1)
  render::MorseTiming Timing;  // DotSamples and ExtraSpacing
};

}  // namespace vardoke::playback
