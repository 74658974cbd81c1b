#include "app/BandPreview.h"

#include <QRandomGenerator>

namespace vardoke::app {

BandPreview::BandPreview(long double toneHz, std::int32_t volumeLevel,
                         const render::MorseTiming& timing, QObject* parent)
    : QObject(parent),
      // The engine enables Start at the end of every run, and disables it when one begins.
      player_({[this](bool enabled) {
                 if (onPlaying_) {
                   onPlaying_(!enabled);
                 }
               },
               [this](const std::string& text) { error_ = QString::fromStdString(text); },
               [this](const std::string& text) { error_ = QString::fromStdString(text); }}) {
  synth_.SetToneFrequency(toneHz);
  synth_.SetVolumeLevel(volumeLevel);
  ready_ = synth_.AcquireSineTable();
  if (ready_) {
    synth_.BuildSineTable();
  }
  ready_ = ready_ && engine_.AcquireResources();
  engine_.ClearFlags();
  engine_.SetTiming(timing);
}

BandPreview::~BandPreview() {
  engine_.StopForClose();
  engine_.SetSoundChannel({});
  engine_.ReleaseResources();
}

void BandPreview::Play(const channel::BandSettings& band) {
  if (!ready_) {
    return;
  }
  Stop();
  engine_.StopForClose();  // waits for a stopping preview to close
  error_.clear();
  engine_.SetSoundChannel({});
  band_ = std::make_unique<channel::TestBand>(band, QRandomGenerator::global()->generate64());
  engine_.SetSoundChannel(band_->Channel());
  engine_.Start(kCall, 1);
}

void BandPreview::Stop() {
  if (engine_.Playing()) {
    engine_.PauseOrContinue();
  }
}

}  // namespace vardoke::app
