#include "app/BandDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <cmath>

#include "app/BandPreview.h"
#include "channel/BandPresets.h"

namespace vardoke::app {
namespace {

QDoubleSpinBox* DoubleSpin(double lowest, double highest, double step, int decimals,
                           const QString& suffix, const QString& name, QWidget* parent) {
  auto* spin = new QDoubleSpinBox(parent);
  spin->setRange(lowest, highest);
  spin->setSingleStep(step);
  spin->setDecimals(decimals);
  spin->setSuffix(suffix);
  spin->setAccessibleName(name);
  return spin;
}

QSpinBox* IntSpin(int lowest, int highest, int step, const QString& suffix, const QString& name,
                  QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(lowest, highest);
  spin->setSingleStep(step);
  spin->setSuffix(suffix);
  spin->setAccessibleName(name);
  return spin;
}

QLabel* LabelFor(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

QString BandCaption(const BandOptions& options) {
  if (!options.on) {
    return {};
  }
  if (!options.settings.noise.on) {
    return QStringLiteral(" - band, no noise");
  }
  const double snr = options.settings.noise.snrDb;
  return QStringLiteral(" - SNR ") + (snr > 0 ? QStringLiteral("+") : QString()) +
         QString::number(snr, 'g', 3) + QStringLiteral(" dB");
}

QString BandCaption(const std::optional<channel::BandSettings>& band) {
  BandOptions options;
  options.on = band.has_value();
  if (band) {
    options.settings = *band;
  }
  return BandCaption(options);
}

BandDialog::BandDialog(const BandOptions& options, long double toneHz, std::int32_t volumeLevel,
                       const render::MorseTiming& timing, QWidget* parent)
    : QDialog(parent), shown_(options.settings), storeStaircase_(options.storeStaircase) {
  setWindowTitle(tr("Эфир"));
  auto* layout = new QVBoxLayout(this);

  OnCheck = new QCheckBox(tr("&Слушать тесты через эфир"), this);
  OnCheck->setChecked(options.on);
  layout->addWidget(OnCheck);

  PresetCombo = new QComboBox(this);
  PresetCombo->setAccessibleName(tr("Готовый эфир"));
  PresetCombo->addItem(tr("— выберите готовый эфир —"));
  PresetCombo->addItem(tr("Чистый диапазон"));
  PresetCombo->addItem(tr("Слабый сигнал в шуме"));
  PresetCombo->addItem(tr("Летний вечер на 40 м (треск, замирания)"));
  PresetCombo->addItem(tr("Пайл-ап в контесте (мешающие станции)"));
  auto* presetRow = new QHBoxLayout;
  presetRow->addWidget(LabelFor(tr("&Готовый эфир:"), PresetCombo, this));
  presetRow->addWidget(PresetCombo, 1);
  layout->addLayout(presetRow);

  // The wanted signal's surroundings.
  auto* bandBox = new QGroupBox(tr("Диапазон"), this);
  auto* grid = new QGridLayout(bandBox);
  int row = 0;
  NoiseCheck = new QCheckBox(tr("&Шум"), bandBox);
  SnrSpin = DoubleSpin(channel::kLowestSnrDb, channel::kHighestSnrDb, 1, 1, tr(" дБ"),
                       tr("Отношение сигнал/шум"), bandBox);
  grid->addWidget(NoiseCheck, row, 0);
  grid->addWidget(LabelFor(tr("сигнал/шум:"), SnrSpin, bandBox), row, 1);
  grid->addWidget(SnrSpin, row, 2);
  StaircaseCheck = new QCheckBox(tr("&Адаптивно (лесенка)"), bandBox);
  StaircaseCheck->setChecked(options.staircase);
  StaircaseCheck->setToolTip(
      tr("После каждой проверки приёма: при точности от 90 % сигнал/шум "
         "следующего теста на 2 дБ ниже, при меньшей — на 2 дБ выше "
         "(от −10 до +30 дБ)."));
  StaircaseCheck->setAccessibleDescription(StaircaseCheck->toolTip());
  grid->addWidget(StaircaseCheck, row, 3, 1, -1);
  ++row;
  SnrNote = new QLabel(tr("Сигнал/шум — мощность тона при нажатом ключе к мощности шума в полосе "
                          "500 Гц (полоса телеграфного фильтра), до фильтра приёмника."),
                       bandBox);
  SnrNote->setWordWrap(true);
  grid->addWidget(SnrNote, row, 0, 1, -1);
  ++row;
  FilterCheck = new QCheckBox(tr("&Фильтр приёмника"), bandBox);
  BandwidthSpin = IntSpin(static_cast<int>(channel::kNarrowestFilterHz),
                          static_cast<int>(channel::kWidestFilterHz), 50, tr(" Гц"),
                          tr("Полоса фильтра"), bandBox);
  grid->addWidget(FilterCheck, row, 0);
  grid->addWidget(LabelFor(tr("полоса:"), BandwidthSpin, bandBox), row, 1);
  grid->addWidget(BandwidthSpin, row, 2);
  ++row;
  FadingCheck = new QCheckBox(tr("&Замирания (QSB)"), bandBox);
  DepthSpin =
      DoubleSpin(0, channel::kDeepestFadingDb, 1, 1, tr(" дБ"), tr("Глубина замираний"), bandBox);
  RateSpin = DoubleSpin(channel::kSlowestFadingHz, channel::kFastestFadingHz, 0.05, 2, tr(" Гц"),
                        tr("Частота замираний"), bandBox);
  FlutterSpin = DoubleSpin(0, channel::kFastestFlutterHz, 1, 1, tr(" Гц"),
                           tr("Частота флаттера, 0 — без флаттера"), bandBox);
  grid->addWidget(FadingCheck, row, 0);
  grid->addWidget(LabelFor(tr("глубина:"), DepthSpin, bandBox), row, 1);
  grid->addWidget(DepthSpin, row, 2);
  grid->addWidget(LabelFor(tr("частота:"), RateSpin, bandBox), row, 3);
  grid->addWidget(RateSpin, row, 4);
  ++row;
  grid->addWidget(LabelFor(tr("флаттер (0 — нет):"), FlutterSpin, bandBox), row, 3);
  grid->addWidget(FlutterSpin, row, 4);
  ++row;
  StaticCheck = new QCheckBox(tr("&Треск (QRN)"), bandBox);
  StaticRateSpin = DoubleSpin(0, channel::kMostStaticPerSecond, 0.1, 1, tr(" в с"),
                              tr("Пачек треска в секунду"), bandBox);
  StaticLevelSpin = DoubleSpin(channel::kLowestStaticDb, channel::kHighestStaticDb, 1, 1, tr(" дБ"),
                               tr("Уровень треска относительно сигнала"), bandBox);
  grid->addWidget(StaticCheck, row, 0);
  grid->addWidget(LabelFor(tr("пачек:"), StaticRateSpin, bandBox), row, 1);
  grid->addWidget(StaticRateSpin, row, 2);
  grid->addWidget(LabelFor(tr("уровень:"), StaticLevelSpin, bandBox), row, 3);
  grid->addWidget(StaticLevelSpin, row, 4);
  ++row;
  StationsSpin =
      IntSpin(0, channel::kMostStations, 1, QString(), tr("Мешающих станций (QRM)"), bandBox);
  grid->addWidget(LabelFor(tr("&Мешающие станции (QRM):"), StationsSpin, bandBox), row, 0, 1, 2);
  grid->addWidget(StationsSpin, row, 2);
  ++row;
  for (std::size_t i = 0; i < Stations.size(); ++i) {
    const QString n = QString::number(i + 1);
    StationRow& s = Stations[i];
    s.offset = IntSpin(-static_cast<int>(channel::kFarthestStationHz),
                       static_cast<int>(channel::kFarthestStationHz), 10, tr(" Гц"),
                       tr("Станция %1: отстройка").arg(n), bandBox);
    s.level = DoubleSpin(channel::kWeakestStationDb, channel::kStrongestStationDb, 1, 1, tr(" дБ"),
                         tr("Станция %1: уровень относительно сигнала").arg(n), bandBox);
    s.wpm = IntSpin(channel::kSlowestStationWpm, channel::kFastestStationWpm, 1, QStringLiteral(" wpm"),
                    tr("Станция %1: скорость").arg(n), bandBox);
    grid->addWidget(new QLabel(tr("станция %1:").arg(n), bandBox), row, 1);
    grid->addWidget(s.offset, row, 2);
    grid->addWidget(s.level, row, 3);
    grid->addWidget(s.wpm, row, 4);
    ++row;
  }
  layout->addWidget(bandBox);

  // The wanted signal's sender.
  auto* fistBox = new QGroupBox(tr("Рука передающего"), this);
  auto* fistGrid = new QGridLayout(fistBox);
  SpreadSpin = DoubleSpin(0, channel::kWidestFistSpreadPercent, 1, 1, QStringLiteral(" %"),
                          tr("Разброс длительностей"), fistBox);
  KeyCombo = new QComboBox(fistBox);
  KeyCombo->setAccessibleName(tr("Ключ"));
  KeyCombo->addItem(tr("Простой ключ"));
  KeyCombo->addItem(tr("Полуавтомат (виброплекс)"));
  DahSpin = DoubleSpin(0, channel::kLongestDahStretchPercent, 1, 1, QStringLiteral(" %"), tr("Удлинение тире"),
                       fistBox);
  ChirpSpin = DoubleSpin(0, channel::kWidestChirpHz, 5, 1, tr(" Гц"), tr("Чирп"), fistBox);
  ClicksCheck = new QCheckBox(tr("Щ&елчки манипуляции"), fistBox);
  fistGrid->addWidget(LabelFor(tr("&Разброс:"), SpreadSpin, fistBox), 0, 0);
  fistGrid->addWidget(SpreadSpin, 0, 1);
  fistGrid->addWidget(LabelFor(tr("&Ключ:"), KeyCombo, fistBox), 0, 2);
  fistGrid->addWidget(KeyCombo, 0, 3);
  fistGrid->addWidget(LabelFor(tr("&Удлинение тире:"), DahSpin, fistBox), 1, 0);
  fistGrid->addWidget(DahSpin, 1, 1);
  fistGrid->addWidget(LabelFor(tr("&Чирп:"), ChirpSpin, fistBox), 1, 2);
  fistGrid->addWidget(ChirpSpin, 1, 3);
  fistGrid->addWidget(ClicksCheck, 2, 0, 1, -1);
  layout->addWidget(fistBox);

  auto* bottom = new QHBoxLayout;
  ListenBtn = new QPushButton(tr("С&лушать"), this);
  ListenBtn->setAccessibleName(tr("Слушать"));
  ListenBtn->setAutoDefault(false);
  PreviewNote = new QLabel(this);
  bottom->addWidget(ListenBtn);
  bottom->addWidget(PreviewNote, 1);
  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons->button(QDialogButtonBox::Ok)->setText(tr("ОК"));
  Buttons->button(QDialogButtonBox::Cancel)->setText(tr("Отмена"));
  bottom->addWidget(Buttons);
  layout->addLayout(bottom);

  preview_ = new BandPreview(toneHz, volumeLevel, timing, this);
  preview_->SetOnPlaying([this](bool playing) {
    ListenBtn->setText(playing ? tr("С&топ") : tr("С&лушать"));
    ListenBtn->setAccessibleName(playing ? tr("Стоп") : tr("Слушать"));
    PreviewNote->setText(preview_->Error());
  });

  ShowSettings(options.settings);
  connect(PresetCombo, &QComboBox::activated, this, [this](int index) {
    if (index >= 1 && index <= static_cast<int>(channel::kBandPresets.size())) {
      ShowSettings(channel::kBandPresets[static_cast<std::size_t>(index - 1)].settings);
      OnCheck->setChecked(true);
    }
  });
  for (QCheckBox* check : {OnCheck, NoiseCheck, FilterCheck, FadingCheck, StaticCheck}) {
    connect(check, &QCheckBox::toggled, this, &BandDialog::UpdateEnabled);
  }
  connect(StationsSpin, &QSpinBox::valueChanged, this, &BandDialog::UpdateEnabled);
  connect(ListenBtn, &QPushButton::clicked, this, &BandDialog::ListenClick);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(this, &QDialog::finished, this, [this] { preview_->Stop(); });
  UpdateEnabled();
}

BandDialog::~BandDialog() = default;

void BandDialog::showEvent(QShowEvent* event) {
  // Qt sizes a new window to at most two thirds of the screen, and then to no less than the
  // layout's least size, which leaves out the lines the wrapped notes need at this width.
  setMinimumHeight(heightForWidth(width()));
  QDialog::showEvent(event);
}

void BandDialog::ShowSettings(const channel::BandSettings& band) {
  shown_ = band;
  NoiseCheck->setChecked(band.noise.on);
  SnrSpin->setValue(band.noise.snrDb);
  FilterCheck->setChecked(band.filter.on);
  BandwidthSpin->setValue(static_cast<int>(std::lround(band.filter.bandwidthHz)));
  FadingCheck->setChecked(band.fading.on);
  DepthSpin->setValue(band.fading.depthDb);
  RateSpin->setValue(band.fading.rateHz);
  FlutterSpin->setValue(band.fading.flutterHz);
  StaticCheck->setChecked(band.qrn.on);
  StaticRateSpin->setValue(band.qrn.burstsPerSecond);
  StaticLevelSpin->setValue(band.qrn.levelDb);
  StationsSpin->setValue(band.stations);
  for (std::size_t i = 0; i < Stations.size(); ++i) {
    Stations[i].offset->setValue(static_cast<int>(std::lround(band.station[i].offsetHz)));
    Stations[i].level->setValue(band.station[i].levelDb);
    Stations[i].wpm->setValue(band.station[i].wpm);
  }
  SpreadSpin->setValue(band.fist.timingSpreadPercent);
  KeyCombo->setCurrentIndex(band.fist.key == channel::FistKey::kBug ? 1 : 0);
  DahSpin->setValue(band.fist.dahStretchPercent);
  ChirpSpin->setValue(band.fist.chirpHz);
  ClicksCheck->setChecked(band.fist.clicks);
  UpdateEnabled();
}

channel::BandSettings BandDialog::Settings() const {
  channel::BandSettings band = shown_;
  band.noise = {NoiseCheck->isChecked(), SnrSpin->value()};
  band.filter = {FilterCheck->isChecked(), static_cast<double>(BandwidthSpin->value())};
  double flutter = FlutterSpin->value();
  if (flutter > 0 && flutter < channel::kSlowestFlutterHz) {
    flutter = channel::kSlowestFlutterHz;
  }
  band.fading = {FadingCheck->isChecked(), DepthSpin->value(), RateSpin->value(), flutter};
  band.qrn = {StaticCheck->isChecked(), StaticRateSpin->value(), StaticLevelSpin->value()};
  band.stations = StationsSpin->value();
  for (std::size_t i = 0; i < Stations.size(); ++i) {
    double offset = Stations[i].offset->value();
    if (std::abs(offset) < channel::kNearestStationHz) {
      offset = offset < 0 ? -channel::kNearestStationHz : channel::kNearestStationHz;
    }
    band.station[i].offsetHz = offset;
    band.station[i].levelDb = Stations[i].level->value();
    band.station[i].wpm = Stations[i].wpm->value();
  }
  band.fist.timingSpreadPercent = SpreadSpin->value();
  band.fist.key =
      KeyCombo->currentIndex() == 1 ? channel::FistKey::kBug : channel::FistKey::kStraight;
  band.fist.dahStretchPercent = DahSpin->value();
  band.fist.chirpHz = ChirpSpin->value();
  band.fist.clicks = ClicksCheck->isChecked();
  return band;
}

BandOptions BandDialog::Options() const {
  BandOptions options;
  options.on = OnCheck->isChecked();
  options.settings = Settings();
  options.staircase = StaircaseCheck->isChecked();
  options.store = true;
  options.storeStaircase = storeStaircase_;
  return options;
}

void BandDialog::UpdateEnabled() {
  SnrSpin->setEnabled(NoiseCheck->isChecked());
  StaircaseCheck->setEnabled(NoiseCheck->isChecked());
  BandwidthSpin->setEnabled(FilterCheck->isChecked());
  for (QWidget* w : {static_cast<QWidget*>(DepthSpin), static_cast<QWidget*>(RateSpin),
                     static_cast<QWidget*>(FlutterSpin)}) {
    w->setEnabled(FadingCheck->isChecked());
  }
  StaticRateSpin->setEnabled(StaticCheck->isChecked());
  StaticLevelSpin->setEnabled(StaticCheck->isChecked());
  for (std::size_t i = 0; i < Stations.size(); ++i) {
    const bool on = static_cast<int>(i) < StationsSpin->value();
    Stations[i].offset->setEnabled(on);
    Stations[i].level->setEnabled(on);
    Stations[i].wpm->setEnabled(on);
  }
}

void BandDialog::ListenClick() {
  if (preview_->Playing()) {
    preview_->Stop();
    return;
  }
  preview_->Play(Settings());
  PreviewNote->setText(preview_->Error());
}

}  // namespace vardoke::app
