// say_group [--data-dir DIR] [--english] GROUP...
// Says each Windows-1251 GROUP in turn and writes the samples of the last one to standard output
// as raw 16-bit values; exits 1 with the voice's message when it cannot be had.
#include <cstdio>
#include <string>
#include <vector>

#include "speech/GroupSpeaker.h"

int main(int argc, char** argv) {
  using vardoke::speech::SpellingLanguage;
  std::string dataDir;
  SpellingLanguage language = SpellingLanguage::Russian;
  std::vector<std::string> groups;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data-dir" && i + 1 < argc) {
      dataDir = argv[++i];
    } else if (arg == "--english") {
      language = SpellingLanguage::English;
    } else {
      groups.push_back(arg);
    }
  }
  try {
    const auto& speaker = vardoke::speech::GroupSpeaker::Get(dataDir);
    std::vector<std::int16_t> samples;
    for (const std::string& group : groups) {
      samples = speaker.Say(group, language);
    }
    std::fwrite(samples.data(), sizeof(std::int16_t), samples.size(), stdout);
    return 0;
  } catch (const vardoke::speech::SpeechUnavailable& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
