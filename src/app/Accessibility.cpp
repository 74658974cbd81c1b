#include "app/Accessibility.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QtGlobal>
#include <algorithm>
#include <iterator>

#include "app/InterfaceLanguage.h"
#include "app/RadioGroup.h"

namespace vardoke::app {
namespace {

// A track bar's value in its own unit is scale * position + offset.
struct SliderUnits {
  const char* name;  // UTF-8
  int scale;
  int offset;
  QString (*text)(int value);
};

QString SpacingText(int value) {
  if (value == 0) {
    return WindowAccessibility::tr("Пауза знака: обычная");
  }
  if (value <= 3) {
    return WindowAccessibility::tr("Пауза знака: увеличенная, %1").arg(value);
  }
  return WindowAccessibility::tr("Пауза знака: длинная, %1").arg(value);
}

constexpr SliderUnits kSliderUnits[] = {
    {QT_TRANSLATE_NOOP("vardoke::app::WindowAccessibility", "Скорость"), 1, 0,
     [](int v) { return WindowAccessibility::tr("Скорость %1 wpm").arg(v); }},
    {QT_TRANSLATE_NOOP("vardoke::app::WindowAccessibility", "Пауза знака"), 1, 0, SpacingText},
    {QT_TRANSLATE_NOOP("vardoke::app::WindowAccessibility", "Тон"), 100, 0,
     [](int v) { return WindowAccessibility::tr("Тон %1 Гц").arg(v); }},
    // Position 0, at the top, is the loudest: level 8.
    {QT_TRANSLATE_NOOP("vardoke::app::WindowAccessibility", "Уровень"), -1, 8,
     [](int v) { return WindowAccessibility::tr("Уровень %1").arg(v); }},
};

constexpr const char* kUnitsProperty = "vardokeSliderUnits";

const SliderUnits* UnitsOf(const QObject& slider) {
  const QVariant index = slider.property(kUnitsProperty);
  if (!index.isValid()) {
    return nullptr;
  }
  const auto i = index.toUInt();
  return i < std::size(kSliderUnits) ? &kSliderUnits[i] : nullptr;
}

// A track bar as the accessibility bus sees it: its value in its unit, its name with the value.
class UnitSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  UnitSliderAccessible(QSlider* slider, const SliderUnits& units)
      : QAccessibleWidget(slider, QAccessible::Slider), units_(units) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) {
      return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        return units_.text(Value(Slider().value()));
      case QAccessible::Description:
        return {};  // the English hint is for the eye; the name says it in Russian
      default:
        return QAccessibleWidget::text(t);
    }
  }

  QVariant currentValue() const override { return Value(Slider().value()); }
  void setCurrentValue(const QVariant& value) override {
    Slider().setValue((value.toInt() - units_.offset) / units_.scale);
  }
  QVariant maximumValue() const override {
    return std::max(Value(Slider().minimum()), Value(Slider().maximum()));
  }
  QVariant minimumValue() const override {
    return std::min(Value(Slider().minimum()), Value(Slider().maximum()));
  }
  QVariant minimumStepSize() const override { return std::abs(units_.scale); }

 private:
  QSlider& Slider() const { return *static_cast<QSlider*>(widget()); }
  int Value(int position) const { return units_.scale * position + units_.offset; }

  const SliderUnits& units_;
};

constexpr const char* kAnnouncerProperty = "vardokeAnnouncer";
constexpr int kAnnouncementSpacingMs = 300;

QAccessibleInterface* UnitSliderFactory(const QString& /*className*/, QObject* object) {
  if (object->isWidgetType() && object->property(kAnnouncerProperty).isValid()) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
  }
  auto* slider = qobject_cast<QSlider*>(object);
  if (slider == nullptr) {
    return nullptr;
  }
  const SliderUnits* units = UnitsOf(*slider);
  return units != nullptr ? new UnitSliderAccessible(slider, *units) : nullptr;
}

void SendNameChanged(QObject* object) {
  QAccessibleEvent event(object, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

QString SliderValueText(const QSlider& slider) {
  const SliderUnits* units = UnitsOf(slider);
  return units != nullptr ? units->text(units->scale * slider.value() + units->offset) : QString();
}

static void InstallFactory() {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(UnitSliderFactory);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
}

Announcer::Announcer(QWidget* window) : QObject(window), window_(window) {
  InstallFactory();
  // The announcer takes no room and draws nothing; only the accessibility bus sees it.
  announcer_ = new QWidget(window);
  announcer_->setProperty(kAnnouncerProperty, true);
  announcer_->setGeometry(0, 0, 0, 0);
  announcerText_ = new QLabel(announcer_);
  announcerText_->setGeometry(0, 0, 0, 0);
  spacing_.setSingleShot(true);
  spacing_.setInterval(kAnnouncementSpacingMs);
  connect(&spacing_, &QTimer::timeout, this, [this] {
    if (!pending_.empty()) {
      Present(pending_.front());
      pending_.pop_front();
      spacing_.start();
    }
  });
}

WindowAccessibility::WindowAccessibility(const AccessibleControls& controls, QWidget* window)
    : QObject(window), controls_(controls) {
  InstallFactory();

  QSlider* const sliders[] = {controls.speed, controls.spacing, controls.pitch, controls.level};
  QGroupBox* const boxes[] = {controls.speedBox, controls.spacingBox, controls.pitchBox,
                              controls.levelBox};
  for (std::size_t i = 0; i < std::size(sliders); ++i) {
    sliders[i]->setProperty(kUnitsProperty, static_cast<unsigned>(i));
    // Qt keeps the interface it made for the slider's first value change, before it had units.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(sliders[i]);
    if (made != nullptr && dynamic_cast<UnitSliderAccessible*>(made) == nullptr) {
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    boxes[i]->setAccessibleName(WindowAccessibility::tr(kSliderUnits[i].name));
    // The name carries the value, so it changes with it.
    connect(sliders[i], &QSlider::valueChanged, this,
            [slider = sliders[i]] { SendNameChanged(slider); });
  }

  announcer_ = new Announcer(window);
  controls.start->setAccessibleName(WindowAccessibility::tr("Старт"));
  // The keys that work in every layout, where Alt with the underlined letter needs Russian.
  controls.start->setAccessibleDescription(WindowAccessibility::tr("Клавиша F5"));
  controls.pause->setAccessibleDescription(WindowAccessibility::tr("Клавиша F6"));
  controls.exit->setAccessibleName(WindowAccessibility::tr("Выход"));
  PauseCaptionChanged();
  controls.file->setAccessibleName(WindowAccessibility::tr("Файл для теста"));
  controls.file->setAccessibleDescription(
      WindowAccessibility::tr("Выбор текстового файла; действует, когда выбран тест «Файл»"));
  controls.textWindow->setAccessibleName(WindowAccessibility::tr("Переданный текст"));
  connect(controls.textWindow, &QPlainTextEdit::textChanged, this, [this] { EchoChanged(); });
  controls.textWindow->setAccessibleDescription(
      WindowAccessibility::tr("Каждая группа появляется здесь, когда она прозвучала"));
  controls.groupCount->setAccessibleName(WindowAccessibility::tr("Количество групп"));
  controls.tuningSequence->setAccessibleName(
      WindowAccessibility::tr("Настроечная последовательность"));
  controls.tuningSequence->setAccessibleDescription(
      WindowAccessibility::tr("Перед тестом передаются буквы V для настройки приёмника"));
  controls.testType->setAccessibleName(WindowAccessibility::tr("Тест"));
  const QString itemNames[] = {
      WindowAccessibility::tr("Цифры"), WindowAccessibility::tr("Латинские буквы"),
      WindowAccessibility::tr("Русские буквы"), WindowAccessibility::tr("Текст из файла")};
  for (int i = 0; i < controls.testType->Count() && i < static_cast<int>(std::size(itemNames));
       ++i) {
    controls.testType->Item(i)->setAccessibleName(itemNames[i]);
  }
}

void WindowAccessibility::SetAnnounceGroups(bool on) {
  announceGroups_ = on;
  echoSeen_ = controls_.textWindow->document()->characterCount();
}

// Announces what has appeared at the end of the text window since last time: the groups just
// heard, without the spaces and line breaks between them.
void WindowAccessibility::EchoChanged() {
  QTextDocument* document = controls_.textWindow->document();
  const int length = document->characterCount();
  if (!announceGroups_ || length <= echoSeen_) {
    echoSeen_ = length;  // cleared for a new test, or nothing new
    return;
  }
  QTextCursor cursor(document);
  cursor.setPosition(echoSeen_ - 1);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  echoSeen_ = length;
  const QString groups = cursor.selectedText().simplified();
  if (!groups.isEmpty()) {
    Announce(groups);
  }
}

void WindowAccessibility::PauseCaptionChanged() {
  const bool resume = controls_.pause->text() != EngineText("&Пауза");  // as the engine set it
  controls_.pause->setAccessibleName(resume ? WindowAccessibility::tr("Продолжить")
                                            : WindowAccessibility::tr("Пауза"));
  SendNameChanged(controls_.pause);
}

void WindowAccessibility::Announce(const QString& message) {
  announcer_->Announce(message);
}

void Announcer::Announce(const QString& message) {
  if (!QAccessible::isActive()) {
    return;
  }
  // Orca reads the notification when it gets to the event, so two at once would both read the
  // second: they go out one after the other.
  if (spacing_.isActive()) {
    pending_.push_back(message);
    return;
  }
  Present(message);
  spacing_.start();
}

void Announcer::Present(const QString& message) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent event(window_, message);
  QAccessible::updateAccessibility(&event);
#else
  // Orca speaks a notification when it appears, with the label inside it, and shows that label
  // on the Braille display (a label that only repeats the notification's name it would skip).
  announcerText_->setText(message);
  announcer_->hide();
  announcer_->show();
#endif
}

}  // namespace vardoke::app
