#include "speech/SpokenAnswers.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace vardoke::speech {

SpokenAnswerSource MakeSpokenAnswers(const GroupSpeaker& speaker, SpellingLanguage language,
                                     int pauseMs, std::function<int()> level) {
  const auto pauseSamples =
      static_cast<std::size_t>(std::max(pauseMs, 0)) * (kSpeechSampleRate / 1000);
  return [&speaker, language, pauseSamples, level = std::move(level)](
             std::string_view group, std::vector<std::int16_t>& samples) {
    const std::size_t start = samples.size();
    speaker.AppendSaid(group, language, samples);
    const int eighths = std::clamp(level(), 0, 8);
    for (std::size_t i = start; i < samples.size(); ++i) {
      samples[i] = static_cast<std::int16_t>(samples[i] * eighths / 8);
    }
    samples.insert(samples.end(), pauseSamples, 0);
  };
}

}  // namespace vardoke::speech
