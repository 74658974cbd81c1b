#pragma once
// The band a test is heard through: the Band stage over every buffer of its sound and the fist
// that keys its characters, both from the one seed stored with the test. The trainer and the
// export each make one per test from the same settings and seed, and so hear the same.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "channel/Band.h"
#include "channel/BandSettings.h"
#include "render/SoundStage.h"

namespace vardoke::channel {

class TestBand : public render::BufferStage, public render::CharacterKeyer {
 public:
  TestBand(const BandSettings& settings, std::uint64_t seed);
  ~TestBand() override;
  TestBand(const TestBand&) = delete;
  TestBand& operator=(const TestBand&) = delete;

  const BandSettings& Settings() const { return settings_; }
  std::uint64_t Seed() const { return seed_; }
  // What TestSound::SetChannel takes: the stage only when a part of the band is on, the keyer
  // only for a human fist.
  render::SoundChannel Channel();

  // render::BufferStage. The Band is made at the first buffer, with the synthesizer's pitch and
  // level as they are then; it follows them from buffer to buffer.
  std::int64_t Position() const override;
  bool Seek(std::int64_t sample) override;
  void Process(const render::ToneSynthesizer& tone, std::int16_t* samples,
               std::size_t count) override;

  // render::CharacterKeyer: the fist (channel/Fist.h).
  std::int32_t Render(render::ToneSynthesizer& synth, const render::MorseTiming& timing,
                      std::size_t index, unsigned char character, std::int16_t* buffer) override;
  std::int32_t Samples(const render::MorseTiming& timing, std::size_t index,
                       unsigned char character) const override;

  // Samples that saturated in the band so far (0 before the first buffer).
  std::int64_t ClippedSamples() const { return band_ ? band_->ClippedSamples() : 0; }

 private:
  BandSettings settings_;
  std::uint64_t seed_;
  std::optional<Band> band_;
};

}  // namespace vardoke::channel
