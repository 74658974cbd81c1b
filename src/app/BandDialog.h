#pragma once
// The band dialog ("Сервис" -> "Эфир…"): whether tests are heard through the band, the band's
// parts with their settings, a few named bands to start from, and "Слушать", which sends a short
// call through the band as the dialog shows it. It edits a copy; the window takes it back only
// when the dialog is accepted.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <array>
#include <cstdint>
#include <optional>

#include "app/BandOptions.h"
#include "channel/BandSettings.h"
#include "render/CharacterRenderer.h"

namespace vardoke::app {

class BandPreview;

class BandDialog : public QDialog {
  Q_OBJECT
 public:
  // toneHz, volumeLevel and timing: the window's, for "Слушать".
  BandDialog(const BandOptions& options, long double toneHz, std::int32_t volumeLevel,
             const render::MorseTiming& timing, QWidget* parent = nullptr);
  ~BandDialog() override;

  // The options as the dialog shows them, marked to be stored.
  BandOptions Options() const;
  // The band as the controls set it.
  channel::BandSettings Settings() const;
  // Shows `band` in the controls.
  void ShowSettings(const channel::BandSettings& band);
  BandPreview& Preview() const { return *preview_; }

  QCheckBox* OnCheck;
  QComboBox* PresetCombo;
  QCheckBox* NoiseCheck;
  QDoubleSpinBox* SnrSpin;
  QLabel* SnrNote;
  QCheckBox* StaircaseCheck;  // the adaptive run; its rule in its tooltip and description
  QCheckBox* FilterCheck;
  QSpinBox* BandwidthSpin;
  QCheckBox* FadingCheck;
  QDoubleSpinBox* DepthSpin;
  QDoubleSpinBox* RateSpin;
  QDoubleSpinBox* FlutterSpin;
  QCheckBox* StaticCheck;
  QDoubleSpinBox* StaticRateSpin;
  QDoubleSpinBox* StaticLevelSpin;
  QSpinBox* StationsSpin;
  struct StationRow {
    QSpinBox* offset;
    QDoubleSpinBox* level;
    QSpinBox* wpm;
  };
  std::array<StationRow, channel::kMostStations> Stations{};
  QDoubleSpinBox* SpreadSpin;
  QComboBox* KeyCombo;
  QDoubleSpinBox* DahSpin;
  QDoubleSpinBox* ChirpSpin;
  QCheckBox* ClicksCheck;
  QPushButton* ListenBtn;
  QLabel* PreviewNote;
  QDialogButtonBox* Buttons;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateEnabled();
  void ListenClick();

  channel::BandSettings shown_;  // what the controls do not show (the stations' traffic)
  bool storeStaircase_;
  BandPreview* preview_ = nullptr;
};

// " - SNR +10 dB": what the window's caption gains while the band is on.
QString BandCaption(const BandOptions& options);
// The same for a band in effect (empty for the clean sound), as the exercise windows name theirs.
QString BandCaption(const std::optional<channel::BandSettings>& band);

}  // namespace vardoke::app
