#include "speech/GroupSpeaker.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/OnDemandLibrary.h"
#include "speech/Resampler.h"

namespace vardoke::speech {
namespace {

// The files espeak-ng reads for the two voices; checked before it is loaded, since it reports a
// missing dictionary only on its standard error and then speaks without one.
constexpr const char* kDataFiles[] = {"phontab",     "phonindex", "phondata",
                                      "intonations", "ru_dict",   "en_dict"};

// Letters are said a little slower than espeak-ng's 175 words per minute, to be told apart.
constexpr int kSpeechRateWpm = 140;

// A clip's sound starts and ends where it first and last reaches this level (about -42 dBFS).
constexpr int kTrimThreshold = 256;

constexpr std::array<SpellingLanguage, 2> kLanguages = {SpellingLanguage::Russian,
                                                        SpellingLanguage::English};

// espeak-ng, loaded when the voice is first wanted rather than with the program.
struct EspeakLibrary {
  platform::OnDemandLibrary library{"libespeak-ng.so.1", "libespeak-ng1"};
  VARDOKE_LIBRARY_FUNCTION(library, espeak_Info);
  VARDOKE_LIBRARY_FUNCTION(library, espeak_SetSynthCallback);
  VARDOKE_LIBRARY_FUNCTION(library, espeak_ng_ClearErrorContext);
  VARDOKE_LIBRARY_FUNCTION(library, espeak_ng_GetSampleRate);
  VARDOKE_LIBRARY_FUNCTION(library, espeak_ng_GetStatusCodeMessage);
  VARDOKE_LIBRARY_FUNCTION(library, espeak_ng_Initialize);
  VARDOKE_LIBRARY_FUNCTION(library, espeak_ng_InitializeOutput);
  VARDOKE_LIBRARY_FUNCTION(library, espeak_ng_InitializePath);
  VARDOKE_LIBRARY_FUNCTION(library, espeak_ng_SetParameter);
  VARDOKE_LIBRARY_FUNCTION(library, espeak_ng_SetVoiceByName);
  VARDOKE_LIBRARY_FUNCTION(library, espeak_ng_Synthesize);
};

const EspeakLibrary& Espeak() {
  try {
    static const EspeakLibrary espeak;
    return espeak;
  } catch (const platform::LibraryUnavailable& e) {
    throw SpeechUnavailable(e.what());
  }
}

// espeak-ng hands over its samples in pieces; each synthesis collects them into the vector
// given as its user data.
int CollectSamples(short* samples, int count, espeak_EVENT* events) {
  if (samples != nullptr && count > 0 && events != nullptr && events->user_data != nullptr) {
    auto& out = *static_cast<std::vector<std::int16_t>*>(events->user_data);
    out.insert(out.end(), samples, samples + count);
  }
  return 0;
}

std::string StatusText(espeak_ng_STATUS status) {
  std::array<char, 512> text{};
  Espeak().espeak_ng_GetStatusCodeMessage(status, text.data(), text.size());
  return std::string(text.data());
}

// espeak-ng is loaded at most once per process (see the header), from this folder; the mutex
// guards both and the loading.
std::mutex loadMutex;
bool espeakLoaded = false;
std::string loadedFolder;

// espeak-ng's data folder as it will use it: `dataDir`, or its own choice when that is empty.
std::string ChooseDataFolder(const std::string& dataDir) {
  if (!dataDir.empty()) {
    // espeak-ng would fall back on its own folder when this one does not exist.
    Espeak().espeak_ng_InitializePath(dataDir.c_str());
    return dataDir;
  }
  Espeak().espeak_ng_InitializePath(nullptr);
  const char* folder = nullptr;
  Espeak().espeak_Info(&folder);
  return folder != nullptr ? std::string(folder) : dataDir;
}

void CheckDataFiles(const std::string& folder) {
  for (const char* file : kDataFiles) {
    const std::string path = folder + "/" + file;
    if (access(path.c_str(), R_OK) != 0) {
      throw SpeechUnavailable("Speech data not found: cannot read " + path +
                              " (the espeak-ng-data package provides it).");
    }
  }
}

void LoadEspeak(const std::string& folder) {
  if (espeakLoaded) {
    return;
  }
  espeak_ng_ERROR_CONTEXT context = nullptr;
  const espeak_ng_STATUS status = Espeak().espeak_ng_Initialize(&context);
  Espeak().espeak_ng_ClearErrorContext(&context);
  if (status != ENS_OK) {
    throw SpeechUnavailable("Speech data in " + folder +
                            " cannot be loaded: " + StatusText(status) + ".");
  }
  const espeak_ng_STATUS output =
      Espeak().espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
  if (output != ENS_OK) {
    throw SpeechUnavailable("Speech cannot be synthesized: " + StatusText(output) + ".");
  }
  Espeak().espeak_SetSynthCallback(CollectSamples);
  espeakLoaded = true;
  loadedFolder = folder;
}

// The sound between the first and the last sample that reaches the trim level, with a margin.
std::vector<std::int16_t> Trimmed(const std::vector<std::int16_t>& clip) {
  const auto loud = [](std::int16_t s) { return std::abs(static_cast<int>(s)) >= kTrimThreshold; };
  const auto first = std::find_if(clip.begin(), clip.end(), loud);
  if (first == clip.end()) {
    return {};
  }
  const auto last = std::find_if(clip.rbegin(), clip.rend(), loud).base();
  const auto margin = static_cast<std::ptrdiff_t>(kClipMarginSamples);
  const auto begin = first - std::min(margin, first - clip.begin());
  const auto end = last + std::min(margin, clip.end() - last);
  return {begin, end};
}

}  // namespace

struct GroupSpeaker::Clips {
  std::vector<std::vector<std::int16_t>> samples;
  // For each language and character, the index of its clip in `samples`, if it has one.
  std::array<std::array<std::optional<std::size_t>, 256>, kLanguages.size()> index;
};

GroupSpeaker::GroupSpeaker() : clips_(std::make_unique<Clips>()) {
  const Resampler resampler(Espeak().espeak_ng_GetSampleRate(), kSpeechSampleRate);
  std::map<std::pair<Voice, std::string_view>, std::size_t> said;
  std::optional<Voice> current;
  for (std::size_t language = 0; language < kLanguages.size(); ++language) {
    for (unsigned character = 0; character < 256; ++character) {
      const auto spelling = SpellingOf(static_cast<unsigned char>(character), kLanguages[language]);
      if (!spelling) {
        continue;
      }
      const auto key = std::make_pair(spelling->voice, spelling->text);
      auto found = said.find(key);
      if (found == said.end()) {
        if (current != spelling->voice) {
          const std::string name(VoiceName(spelling->voice));
          const espeak_ng_STATUS status = Espeak().espeak_ng_SetVoiceByName(name.c_str());
          if (status != ENS_OK) {
            throw SpeechUnavailable("The speech voice \"" + name +
                                    "\" cannot be loaded: " + StatusText(status) + ".");
          }
          Espeak().espeak_ng_SetParameter(espeakRATE, kSpeechRateWpm, 0);
          current = spelling->voice;
        }
        const std::string text(spelling->text);
        std::vector<std::int16_t> raw;
        const espeak_ng_STATUS status = Espeak().espeak_ng_Synthesize(
            text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &raw);
        std::vector<std::int16_t> clip = Trimmed(resampler.Convert(raw));
        if (status != ENS_OK || clip.empty()) {
          throw SpeechUnavailable("The speech voice said nothing for \"" + text + "\".");
        }
        found = said.emplace(key, clips_->samples.size()).first;
        clips_->samples.push_back(std::move(clip));
      }
      clips_->index[language][character] = found->second;
    }
  }
}

GroupSpeaker::~GroupSpeaker() = default;

const GroupSpeaker& GroupSpeaker::Get(const std::string& dataDir) {
  static std::unique_ptr<GroupSpeaker> speaker;
  const std::lock_guard lock(loadMutex);
  if (!speaker) {
    const std::string folder = ChooseDataFolder(dataDir);
    CheckDataFiles(folder);
    LoadEspeak(folder);
    speaker.reset(new GroupSpeaker());
  }
  return *speaker;
}

std::string GroupSpeaker::DataFolder() {
  const std::lock_guard lock(loadMutex);
  return espeakLoaded ? loadedFolder : ChooseDataFolder({});
}

const std::vector<std::int16_t>* GroupSpeaker::ClipOf(unsigned char character,
                                                      SpellingLanguage language) const {
  const auto languageIndex = language == SpellingLanguage::Russian ? 0U : 1U;
  const auto& index = clips_->index[languageIndex][character];
  return index ? &clips_->samples[*index] : nullptr;
}

void GroupSpeaker::AppendSaid(std::string_view group, SpellingLanguage language,
                              std::vector<std::int16_t>& samples) const {
  bool first = true;
  for (const char character : group) {
    const std::vector<std::int16_t>* clip = ClipOf(static_cast<unsigned char>(character), language);
    if (clip == nullptr) {
      continue;
    }
    if (!first) {
      samples.insert(samples.end(), kLetterGapSamples, 0);
    }
    samples.insert(samples.end(), clip->begin(), clip->end());
    first = false;
  }
}

std::vector<std::int16_t> GroupSpeaker::Say(std::string_view group,
                                            SpellingLanguage language) const {
  std::vector<std::int16_t> samples;
  AppendSaid(group, language, samples);
  return samples;
}

}  // namespace vardoke::speech
