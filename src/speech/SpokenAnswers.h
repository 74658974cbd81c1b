#pragma once
// The answer said after each group: the group in the voice, at the tone's level, then the pause
// the trainee chose. The trainer and the audio export build their answers here, so that both
// say the same samples.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "speech/GroupSpeaker.h"
#include "speech/Spelling.h"

namespace vardoke::speech {

using SpokenAnswerSource =
    std::function<void(std::string_view group, std::vector<std::int16_t>& samples)>;

// `level` is asked at each answer: the tone's level in eighths of full scale (clamped to 0..8);
// level 8 is the voice as said, level 0 silence. `pauseMs` of silence follow the voice.
SpokenAnswerSource MakeSpokenAnswers(const GroupSpeaker& speaker, SpellingLanguage language,
                                     int pauseMs, std::function<int()> level);

}  // namespace vardoke::speech
