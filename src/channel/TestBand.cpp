#include "channel/TestBand.h"

#include "channel/Fist.h"

namespace vardoke::channel {

TestBand::TestBand(const BandSettings& settings, std::uint64_t seed)
    : settings_(settings), seed_(seed) {}

TestBand::~TestBand() = default;

render::SoundChannel TestBand::Channel() {
  return {settings_.IsQuiet() ? nullptr : this, settings_.fist.IsMachine() ? nullptr : this};
}

std::int64_t TestBand::Position() const {
  return band_ ? band_->Position() : 0;
}

bool TestBand::Seek(std::int64_t sample) {
  return band_ ? band_->Seek(sample) : sample == 0;
}

void TestBand::Process(const render::ToneSynthesizer& tone, std::int16_t* samples,
                       std::size_t count) {
  const auto hz = static_cast<double>(tone.ToneFrequency());
  const double amplitude = KeyedAmplitude(tone.VolumeLevel());
  if (!band_) {
    band_.emplace(settings_, seed_, hz, amplitude);
  } else {
    band_->SetTone(hz, amplitude);
  }
  band_->Process(samples, count);
}

std::int32_t TestBand::Render(render::ToneSynthesizer& synth, const render::MorseTiming& timing,
                              std::size_t index, unsigned char character, std::int16_t* buffer) {
  return RenderFistCharacter(synth, timing, settings_.fist, FistCharacterKey(seed_, index), buffer,
                             character);
}

std::int32_t TestBand::Samples(const render::MorseTiming& timing, std::size_t index,
                               unsigned char character) const {
  return FistCharacterSamples(timing, settings_.fist, FistCharacterKey(seed_, index), character);
}

}  // namespace vardoke::channel
