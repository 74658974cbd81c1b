#pragma once
// "Слушать" in the band dialog: a short call sent through the band being set, on a playback
// engine of its own, so a test the window holds (paused, say) is not touched. It plays through
// the same wave output as the tests; a second stream beside a running test is the sound
// server's to mix.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "app/WindowPlayer.h"
#include "channel/BandSettings.h"
#include "channel/TestBand.h"
#include "render/CharacterRenderer.h"

namespace vardoke::app {

class BandPreview : public QObject {
  Q_OBJECT
 public:
  // The tone and timing of the window's tests.
  BandPreview(long double toneHz, std::int32_t volumeLevel, const render::MorseTiming& timing,
              QObject* parent = nullptr);
  // Stops and waits for the device to close.
  ~BandPreview() override;

  // Sends the call through `band`, from a new seed each time; a preview already playing stops
  // first.
  void Play(const channel::BandSettings& band);
  // Stops at the next buffer; does nothing when nothing plays.
  void Stop();
  bool Playing() const { return player_.Engine().Playing(); }
  // Told when playing starts or ends.
  void SetOnPlaying(std::function<void(bool)> onPlaying) { onPlaying_ = std::move(onPlaying); }
  // What the device said went wrong, if anything, since the last Play.
  const QString& Error() const { return error_; }

  // The text sent.
  static constexpr const char* kCall = "CQ CQ CQ DE R3ABC R3ABC K  ";

 private:
  WindowPlayer player_;
  render::ToneSynthesizer& synth_ = player_.Synth();
  playback::PlaybackEngine& engine_ = player_.Engine();
  std::unique_ptr<channel::TestBand> band_;
  std::function<void(bool)> onPlaying_;
  QString error_;
  bool ready_ = false;
};

}  // namespace vardoke::app
