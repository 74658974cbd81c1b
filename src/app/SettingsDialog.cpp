#include "app/SettingsDialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/Accessibility.h"
#include "render/EffectiveSpeed.h"
#include "text/Cp1251.h"

namespace vardoke::app {
namespace {

QString Utf8(const std::string& s) {
  return QString::fromStdString(s);
}

QString Number(double v) {
  const double tenths = std::round(v * 10) / 10;
  return QString::number(tenths, 'f', tenths == std::floor(tenths) ? 0 : 1);
}

// The lesson's characters, spaced for reading (and for a screen reader to spell).
QString Spaced(std::string_view cp1251) {
  QString out;
  for (const char c : cp1251) {
    if (!out.isEmpty()) {
      out += QLatin1Char(' ');
    }
    out += Utf8(text::Cp1251ToUtf8(std::string_view(&c, 1)));
  }
  return out;
}

}  // namespace

QString SpeedText(double wpm) {
  return Number(wpm) + QStringLiteral(" wpm (") + Number(render::CharactersPerMinute(wpm)) +
         SettingsDialog::tr(" зн/мин)");
}

SettingsDialog::SettingsDialog(const CourseSettings& settings, std::int32_t characterWpm,
                               std::int32_t extraSpacing, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      characterWpm_(characterWpm),
      extraSpacing_(extraSpacing) {
  setWindowTitle(tr("Курс и скорость"));

  auto* speedBox = new QGroupBox(tr("Скорость"), this);
  EffectiveCheck = new QCheckBox(tr("&Эффективная скорость (по Фарнсворту)"), speedBox);
  EffectiveSpin = new QSpinBox(speedBox);
  EffectiveSpin->setRange(render::kSlowestEffectiveWpm, kFastestEffectiveWpm);
  EffectiveSpin->setSuffix(QStringLiteral(" wpm"));
  EffectiveSpin->setAccessibleName(tr("Эффективная скорость"));
  EffectiveNote = new QLabel(speedBox);
  EffectiveNote->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  EffectiveNote->setWordWrap(true);
  EffectiveNote->hide();
  SpeedsLabel = new QLabel(speedBox);
  SpeedsLabel->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  SpeedsLabel->setFocusPolicy(Qt::StrongFocus);  // in the Tab order, for a screen reader
  auto* speedForm = new QFormLayout(speedBox);
  speedForm->addRow(EffectiveCheck);
  auto* effectiveLabel = new QLabel(tr("Слова &передаются со скоростью:"), speedBox);
  effectiveLabel->setBuddy(EffectiveSpin);
  speedForm->addRow(effectiveLabel, EffectiveSpin);
  speedForm->addRow(EffectiveNote);
  speedForm->addRow(SpeedsLabel);

  auto* kochBox = new QGroupBox(tr("Курс Коха"), this);
  KochCheck = new QCheckBox(tr("&Курс Коха: тест передаёт знаки урока"), kochBox);
  OrderCombo = new QComboBox(kochBox);
  // Each item holds its KochOrder, the value stored; the trainee's own list comes last.
  OrderCombo->addItem(QStringLiteral("LCWO"), static_cast<int>(course::KochOrder::Lcwo));
  OrderCombo->addItem(QStringLiteral("kochmorse (Finley)"),
                      static_cast<int>(course::KochOrder::Finley));
  OrderCombo->addItem(tr("Русский"), static_cast<int>(course::KochOrder::Russian));
  OrderCombo->addItem(QStringLiteral("CW Academy (CWops)"),
                      static_cast<int>(course::KochOrder::Cwops));
  OrderCombo->addItem(tr("Свой список"), static_cast<int>(course::KochOrder::Custom));
  OrderCombo->setAccessibleName(tr("Порядок знаков"));
  ReadValueOf(*OrderCombo);
  CustomEdit = new QLineEdit(kochBox);
  CustomEdit->setAccessibleName(tr("Свой список знаков"));
  CustomEdit->setPlaceholderText(tr("например: КМРОАС"));
  LessonSpin = new QSpinBox(kochBox);
  LessonSpin->setAccessibleName(tr("Урок"));
  LessonLabel = new QLabel(kochBox);
  LessonLabel->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  LessonLabel->setFocusPolicy(Qt::StrongFocus);
  LessonLabel->setWordWrap(true);
  auto* kochForm = new QFormLayout(kochBox);
  kochForm->addRow(KochCheck);
  auto* orderLabel = new QLabel(tr("Поря&док знаков:"), kochBox);
  orderLabel->setBuddy(OrderCombo);
  kochForm->addRow(orderLabel, OrderCombo);
  auto* customLabel = new QLabel(tr("&Свой список:"), kochBox);
  customLabel->setBuddy(CustomEdit);
  kochForm->addRow(customLabel, CustomEdit);
  auto* lessonLabel = new QLabel(tr("&Урок:"), kochBox);
  lessonLabel->setBuddy(LessonSpin);
  kochForm->addRow(lessonLabel, LessonSpin);
  kochForm->addRow(LessonLabel);

  // The interface language: Russian or English, each named in its own language.
  auto* languageBox = new QGroupBox(tr("Интерфейс"), this);
  LanguageCombo = new QComboBox(languageBox);
  LanguageCombo->addItems({QStringLiteral("Русский"), QStringLiteral("English")});
  LanguageCombo->setAccessibleName(tr("Язык интерфейса"));
  LanguageCombo->setCurrentIndex(StoredInterfaceLanguage() == InterfaceLanguage::English ? 1 : 0);
  ReadValueOf(*LanguageCombo);
  auto* languageForm = new QFormLayout(languageBox);
  auto* languageLabel = new QLabel(tr("&Язык интерфейса:"), languageBox);
  languageLabel->setBuddy(LanguageCombo);
  languageForm->addRow(languageLabel, LanguageCombo);

  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons->button(QDialogButtonBox::Ok)->setText(tr("ОК"));
  Buttons->button(QDialogButtonBox::Cancel)->setText(tr("Отмена"));
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(speedBox);
  layout->addWidget(kochBox);
  layout->addWidget(languageBox);
  layout->addWidget(Buttons);

  EffectiveCheck->setChecked(settings_.effectiveOn);
  EffectiveSpin->setValue(settings_.effectiveWpm);
  ClampEffectiveSpeed();
  KochCheck->setChecked(settings_.kochOn);
  OrderCombo->setCurrentIndex(std::max(0, OrderCombo->findData(static_cast<int>(settings_.order))));
  CustomEdit->setText(Utf8(text::Cp1251ToUtf8(settings_.customOrder)));
  UpdateLessons();
  LessonSpin->setValue(course::ValidLesson(OrderCharacters(), settings_.lesson));
  UpdateLessons();
  UpdateSpeeds();

  connect(EffectiveCheck, &QCheckBox::toggled, this, &SettingsDialog::UpdateSpeeds);
  connect(EffectiveSpin, &QSpinBox::valueChanged, this, &SettingsDialog::ClampEffectiveSpeed);
  connect(KochCheck, &QCheckBox::toggled, this, &SettingsDialog::UpdateLessons);
  connect(OrderCombo, &QComboBox::currentIndexChanged, this, &SettingsDialog::UpdateLessons);
  connect(CustomEdit, &QLineEdit::textChanged, this, &SettingsDialog::UpdateLessons);
  connect(LessonSpin, &QSpinBox::valueChanged, this, &SettingsDialog::UpdateLessons);
}

course::KochOrder SettingsDialog::ChosenOrder() const {
  return static_cast<course::KochOrder>(OrderCombo->currentData().toInt());
}

std::string SettingsDialog::OrderCharacters() const {
  if (ChosenOrder() == course::KochOrder::Custom) {
    const std::string typed = CustomEdit->text().toStdString();
    return course::CleanCustomOrder(
        text::Utf8ToCp1251(typed, text::kUnmappableByte).value_or(std::string()));
  }
  return course::BuiltInOrder(ChosenOrder());
}

// Words cannot come faster than their characters: as the command line refuses such a speed,
// the dialog brings it down to the character speed and says so.
void SettingsDialog::ClampEffectiveSpeed() {
  const std::int32_t asked = EffectiveSpin->value();
  if (asked > characterWpm_) {
    const QSignalBlocker block(EffectiveSpin);
    EffectiveSpin->setValue(characterWpm_);
    EffectiveNote->setText(tr("%1 wpm выше скорости знаков: взята скорость знаков, %2 wpm.")
                               .arg(asked)
                               .arg(characterWpm_));
    EffectiveNote->show();
  } else {
    EffectiveNote->hide();
  }
  UpdateSpeeds();
}

void SettingsDialog::UpdateSpeeds() {
  EffectiveSpin->setEnabled(EffectiveCheck->isChecked());
  render::MorseTiming timing{render::DotSamplesAtSpeed(characterWpm_), extraSpacing_};
  if (EffectiveCheck->isChecked()) {
    render::ApplyEffectiveSpeed(timing, characterWpm_, EffectiveSpin->value());
  }
  SpeedsLabel->setText(tr("Знаки: ") + SpeedText(characterWpm_) + tr("; слова: ") +
                       SpeedText(render::EffectiveWpm(timing)));
}

void SettingsDialog::UpdateLessons() {
  const bool on = KochCheck->isChecked();
  const bool custom = ChosenOrder() == course::KochOrder::Custom;
  OrderCombo->setEnabled(on);
  CustomEdit->setEnabled(on && custom);
  const std::string order = OrderCharacters();
  const std::int32_t count = course::LessonCount(order);
  const QSignalBlocker block(LessonSpin);
  LessonSpin->setRange(1, std::max(1, count));
  LessonSpin->setEnabled(on && count > 0);
  if (count == 0) {
    LessonLabel->setText(tr("В списке меньше двух знаков."));
    return;
  }
  LessonLabel->setText(tr("Урок %1 из %2, знаки: ").arg(LessonSpin->value()).arg(count) +
                       Spaced(course::LessonCharacters(order, LessonSpin->value())));
}

CourseSettings SettingsDialog::Settings() const {
  CourseSettings s = settings_;
  s.effectiveOn = EffectiveCheck->isChecked();
  s.effectiveWpm = EffectiveSpin->value();
  s.kochOn = KochCheck->isChecked();
  s.order = ChosenOrder();
  if (s.order == course::KochOrder::Custom) {
    s.customOrder = OrderCharacters();
  }
  s.lesson = course::ValidLesson(s.OrderCharacters(), LessonSpin->value());
  s.store = true;
  return s;
}

InterfaceLanguage SettingsDialog::Language() const {
  return LanguageCombo->currentIndex() == 1 ? InterfaceLanguage::English
                                            : InterfaceLanguage::Russian;
}

}  // namespace vardoke::app
