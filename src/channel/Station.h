#pragma once
// One interfering station (QRM): another operator on the band, keyed by the trainer's own
// renderer with a fist of its own, sending plausible traffic (Traffic.h) with pauses.
//
// Its place in its traffic is plain data (State): which message, which character of it, how far
// into that character, or how long the pause still lasts. The message's text and the
// character's samples are made again from the seed whenever the place names another one than
// they hold, so a seek needs nothing but the State.

#include <cstdint>
#include <string>
#include <vector>

#include "channel/BandSettings.h"
#include "render/CharacterRenderer.h"
#include "render/ToneSynthesizer.h"

namespace vardoke::channel {

class Station {
 public:
  struct State {
    std::int64_t message = -1;      // -1: the pause before its first message
    std::int32_t character = 0;     // 0-based, in the message
    std::int32_t sample = 0;        // in the character
    std::int64_t pauseSamples = 0;  // left of the pause; > 0 while pausing
  };

  // `number` tells the stations of one band apart. Takes the synthesizer's memory; Ready() says
  // whether it could.
  Station(const StationSettings& settings, std::uint64_t seed, std::int32_t number);

  bool Ready() const { return synth_.HasSineTable(); }
  // The wanted tone moved: this station keeps its offset from it, from its next character on.
  void SetWantedPitch(double hz);
  double PitchHz() const { return pitchHz_; }
  // The peak amplitude of its tone against the wanted tone's.
  double RelativeAmplitude() const { return relative_; }

  // Its next sample, in units of its tone's peak.
  double Next();

  State state;

 private:
  void Load();  // makes message_ and character_ hold what the state names

  StationSettings settings_;
  std::uint64_t key_;
  std::string call_;
  double pitchHz_ = 0;
  double relative_ = 0;
  render::ToneSynthesizer synth_;
  render::MorseTiming timing_;
  std::int64_t heldMessage_ = -2;
  std::string message_;
  std::int32_t heldCharacter_ = -1;  // of heldMessage_
  std::vector<std::int16_t> samples_;
  std::int32_t length_ = 0;  // [samples] of the held character
};

}  // namespace vardoke::channel
