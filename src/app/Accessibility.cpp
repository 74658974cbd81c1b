#include "app/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QtGlobal>
#include <algorithm>
#include <iterator>

#include "app/EchoView.h"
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

constexpr const char* kRadioItemProperty = "vardokeRadioItem";

// An item of the test type group. Qt labels each button inside a titled group box by its title,
// so Orca, which finds no group membership beside that label, says "Тест" again before every
// item an arrow key reaches. Entering the group says its name once, as a panel; the items go
// without the label.
class RadioItemAccessible : public QAccessibleWidget {
 public:
  explicit RadioItemAccessible(QRadioButton* button)
      : QAccessibleWidget(button, QAccessible::RadioButton) {}

  QAccessible::State state() const override {
    QAccessible::State st = QAccessibleWidget::state();
    st.checkable = true;
    st.checked = Button().isChecked();
    return st;
  }

  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    auto all = QAccessibleWidget::relations(match);
    all.removeIf([this](const QPair<QAccessibleInterface*, QAccessible::Relation>& r) {
      return r.second == QAccessible::Label && r.first != nullptr &&
             r.first->object() == Button().parentWidget();
    });
    return all;
  }

  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == pressAction()) {
      Button().click();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }

 private:
  QRadioButton& Button() const { return *static_cast<QRadioButton*>(widget()); }
};

constexpr const char* kComboValueProperty = "vardokeComboValue";

// A closed combo box whose value Orca reads. Qt 6.4 names a combo box by its value and gives it
// its list as a child, with no selection to tell which item is shown; Orca then reads the label
// and "combo box" and nothing else. Here the value is the combo box's text, as a read-only
// line, and the label (the buddy's relation) or the name says what it is.
class ComboValueAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ComboValueAccessible(QComboBox* combo)
      : QAccessibleWidget(combo, QAccessible::ComboBox) {
    addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) {
      return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) {
      return Combo().currentText();
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State st = QAccessibleWidget::state();
    st.expandable = true;
    st.expanded = Combo().view()->isVisible();
    return st;
  }
  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction()) {
      Combo().showPopup();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }

  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override {
    return Combo().currentText().mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Combo().currentText().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  QComboBox& Combo() const { return *static_cast<QComboBox*>(widget()); }
};

constexpr const char* kAnnouncerProperty = "vardokeAnnouncer";
constexpr const char* kWindowProperty = "vardokeWindow";
constexpr const char* kBrailleLineProperty = "vardokeBrailleLine";
constexpr const char* kSpeechProperty = "vardokeSpeech";
constexpr const char* kBrailleProperty = "vardokeBraille";
constexpr int kAnnouncementSpacingMs = 300;
constexpr int kLongestEchoWaitMs = 3000;

// The notification: what it is named is spoken before the labels inside it.
class AnnouncerAccessible : public QAccessibleWidget {
 public:
  explicit AnnouncerAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Notification) {}
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? widget()->property(kSpeechProperty).toString() : QString();
  }
};

// The label inside the notification. Orca speaks a label's name and brailles it, or, when it
// has none, brailles its text: a group spelled for the voice thus stays one word on the display.
class BrailleLineAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit BrailleLineAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) {
      return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) {
      return {};
    }
    // Said by the notification's name already, the label is only shown.
    const QString shown = Line();
    return widget()->parentWidget()->property(kSpeechProperty).toString().isEmpty() ? shown
                                                                                    : QString();
  }

  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override { return Line().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(Line().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  QString Line() const { return widget()->property(kBrailleProperty).toString(); }
};

// A menu text as it is read: the & before the underlined letter left out, "&&" read as "&".
QString WithoutMnemonic(const QString& text) {
  QString read;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
      ++i;
    }
    read += text[i];
  }
  return read;
}

// A menu's command. Qt 6.4 gives a command that is switched on and off the role of any menu
// item and does not tell the bus it can be checked, so Orca 43 says "checked" when it is on and
// nothing when it is off. Here such a command is a check box, whose state is read both ways
// ("not checked" too); the menu around it (MenuAccessible) counts it among its items, as Qt's
// own menu does not.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  MenuItemAccessible(QAction* action, QMenu* owner) : action_(action), owner_(owner) {}

  bool isValid() const override { return !action_.isNull() && !owner_.isNull(); }
  QObject* object() const override { return action_; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(owner_);
  }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && action_->menu() != nullptr
               ? QAccessible::queryAccessibleInterface(action_->menu())
               : nullptr;
  }
  int childCount() const override { return action_->menu() != nullptr ? 1 : 0; }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && action_->menu() != nullptr && child->object() == action_->menu()
               ? 0
               : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override {
    if (action_->isSeparator()) {
      return QAccessible::Separator;
    }
    return IsToggle(*action_) ? QAccessible::CheckBox : QAccessible::MenuItem;
  }
  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        return WithoutMnemonic(action_->text());
      case QAccessible::Accelerator:
        return action_->shortcut().toString(QKeySequence::NativeText);
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    return owner_->actionGeometry(action_).translated(owner_->mapToGlobal(QPoint(0, 0)));
  }
  QAccessible::State state() const override {
    QAccessible::State st;
    st.invisible = !owner_->isVisible() || !action_->isVisible();
    st.focused = owner_->activeAction() == action_;
    st.disabled = action_->isSeparator() || !action_->isEnabled();
    st.checkable = action_->isCheckable();
    st.checked = action_->isChecked();
    return st;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }
  QStringList actionNames() const override {
    if (action_->isSeparator()) {
      return {};
    }
    return {action_->menu() != nullptr ? showMenuAction()
            : IsToggle(*action_)       ? toggleAction()
                                       : pressAction()};
  }
  void doAction(const QString& name) override {
    if (!action_->isEnabled()) {
      return;
    }
    if (name == showMenuAction() && action_->menu() != nullptr) {
      owner_->setActiveAction(action_);
    } else if (name == pressAction() || name == toggleAction()) {
      action_->trigger();
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  static bool IsToggle(const QAction& action) {
    return action.isCheckable() && action.actionGroup() == nullptr;
  }

 private:
  QPointer<QAction> action_;
  QPointer<QMenu> owner_;
};

// A drop-down menu whose items are MenuItemAccessible.
class MenuAccessible : public QAccessibleWidget {
 public:
  explicit MenuAccessible(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

  int childCount() const override { return static_cast<int>(Menu().actions().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QAction*> actions = Menu().actions();
    return index >= 0 && index < actions.size()
               ? QAccessible::queryAccessibleInterface(actions[index])
               : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr
               ? static_cast<int>(Menu().actions().indexOf(qobject_cast<QAction*>(child->object())))
               : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAction* action = Menu().actionAt(Menu().mapFromGlobal(QPoint(x, y)));
    return action != nullptr && !action->isSeparator()
               ? QAccessible::queryAccessibleInterface(action)
               : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    const QString given = QAccessibleWidget::text(t);
    return given.isEmpty() && t == QAccessible::Name ? Menu().windowTitle() : given;
  }
  // The item that opens the menu: in a menu (MenuItemAccessible) or in the menu bar, whose
  // items Qt makes as they are asked for.
  QAccessibleInterface* parent() const override {
    if (QAction* opens = Menu().menuAction()) {
      if (QAccessibleInterface* item = QAccessible::queryAccessibleInterface(opens)) {
        return item;
      }
      for (QObject* holder : opens->associatedObjects()) {
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(holder);
        for (int i = 0; bar != nullptr && i < bar->childCount(); ++i) {
          QAccessibleInterface* item = bar->child(i);
          if (item != nullptr && item->object() == opens) {
            return item;
          }
        }
      }
    }
    return QAccessibleWidget::parent();
  }

 private:
  QMenu& Menu() const { return *static_cast<QMenu*>(widget()); }
};

// The menu that shows `action` as an item, reached from the menu bar; none for an item of the
// menu bar itself, which Qt's own interfaces read right. Not the menu the action opens, nor a
// menu of no menu bar (the menu bar's own list of what does not fit), which hold it too.
QMenu* MenuOf(const QAction& action) {
  const QList<QObject*> holders = action.associatedObjects();
  if (std::any_of(holders.begin(), holders.end(),
                  [](QObject* h) { return qobject_cast<QMenuBar*>(h) != nullptr; })) {
    return nullptr;
  }
  for (QObject* holder : holders) {
    auto* menu = qobject_cast<QMenu*>(holder);
    if (menu != nullptr && menu != action.menu() &&
        !menu->menuAction()->associatedObjects().isEmpty()) {
      return menu;
    }
  }
  return nullptr;
}

QAccessibleInterface* UnitSliderFactory(const QString& /*className*/, QObject* object) {
  if (auto* action = qobject_cast<QAction*>(object)) {
    QMenu* menu = MenuOf(*action);
    return menu != nullptr ? new MenuItemAccessible(action, menu) : nullptr;
  }
  // Context menus, which no menu holds, keep Qt's own interfaces, whose items are Qt's too.
  if (auto* menu = qobject_cast<QMenu*>(object);
      menu != nullptr && !menu->menuAction()->associatedObjects().isEmpty()) {
    return new MenuAccessible(menu);
  }
  if (object->isWidgetType() && object->property(kAnnouncerProperty).isValid()) {
    return new AnnouncerAccessible(static_cast<QWidget*>(object));
  }
  if (object->isWidgetType() && object->property(kBrailleLineProperty).isValid()) {
    return new BrailleLineAccessible(static_cast<QWidget*>(object));
  }
  if (auto* combo = qobject_cast<QComboBox*>(object);
      combo != nullptr && combo->property(kComboValueProperty).isValid()) {
    return new ComboValueAccessible(combo);
  }
  if (auto* item = qobject_cast<QRadioButton*>(object);
      item != nullptr && item->property(kRadioItemProperty).isValid()) {
    return new RadioItemAccessible(item);
  }
  if (object->isWidgetType() && object->property(kWindowProperty).isValid()) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  }
  auto* slider = qobject_cast<QSlider*>(object);
  if (slider == nullptr) {
    return nullptr;
  }
  const SliderUnits* units = UnitsOf(*slider);
  return units != nullptr ? new UnitSliderAccessible(slider, *units) : nullptr;
}

constexpr const char* kNameAsTextProperty = "vardokeNameAsText";  // the name last sent

// An object on the accessibility bus as a signal names it: the bus name and the object's path.
struct BusObject {
  QString service;
  QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const BusObject& object) {
  argument.beginStructure();
  argument << object.service << object.path;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, BusObject& object) {
  argument.beginStructure();
  argument >> object.service >> object.path;
  argument.endStructure();
  return argument;
}

}  // namespace
}  // namespace vardoke::app

Q_DECLARE_METATYPE(vardoke::app::BusObject)

namespace vardoke::app {
namespace {

// The connection Qt opened to the accessibility bus, under the name it gave it.
QDBusConnection AccessibilityBus() {
  return QDBusConnection(QStringLiteral("a11y"));
}

// Qt 6.4 tells the accessibility bus of a new name with the object itself in place of the name,
// which Orca 43 then tries to speak ("bad content sent to speak()") and does not show. For the
// objects marked so, the new name goes out as the text it is, the way AT-SPI defines the event.
QAccessible::UpdateHandler qtUpdateHandler = nullptr;

void SendNameOnBus(QAccessibleInterface* iface, const QString& name) {
  QDBusConnection bus = AccessibilityBus();
  if (!bus.isConnected()) {
    return;
  }
  static const QMetaType registered = qDBusRegisterMetaType<BusObject>();
  Q_UNUSED(registered);
  const QString path =
      QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(iface));
  QDBusMessage signal = QDBusMessage::createSignal(
      path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
  const BusObject application{bus.baseService(),
                              QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
  signal << QStringLiteral("accessible-name") << 0 << 0 << QVariant::fromValue(QDBusVariant(name))
         << QVariant::fromValue(application);
  bus.send(signal);
}

void SendNameAsText(QAccessibleInterface* iface) {
  if (iface == nullptr) {
    return;
  }
  // A caption change comes before the name that follows it: the old name is not sent again.
  const QString name = iface->text(QAccessible::Name);
  if (iface->object()->property(kNameAsTextProperty).toString() == name) {
    return;
  }
  iface->object()->setProperty(kNameAsTextProperty, name);
  SendNameOnBus(iface, name);
}

void UpdateAccessibility(QAccessibleEvent* event);

void SendTheQtWay(QAccessibleEvent* event) {
  if (qtUpdateHandler != nullptr) {
    qtUpdateHandler(event);
    return;
  }
  // Qt's own way to the bus, with this handler out of the way for the while.
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(UpdateAccessibility);
}

void UpdateAccessibility(QAccessibleEvent* event) {
  QObject* object = event->object();
  if (event->type() == QAccessible::NameChanged && object != nullptr &&
      object->property(kNameAsTextProperty).isValid()) {
    SendNameAsText(event->accessibleInterface());
    return;
  }
  SendTheQtWay(event);
  // Orca 43 speaks a track bar's new value as the bare number, the slider having no value text
  // in Qt 6.4. Its name carries the value with the unit, and Orca speaks a new name of the
  // focused control: the name follows each value change and is what is heard last
  // ("Скорость 13 wpm"), the Braille line already redrawn by the value change. Each value has a
  // name of its own, so every change sends it, even one back to the name last sent before the
  // screen reader came (while none listens, nothing is sent and this handler is not called).
  if (event->type() == QAccessible::ValueChanged && object != nullptr &&
      object->property(kUnitsProperty).isValid() && event->accessibleInterface() != nullptr) {
    const QString name = event->accessibleInterface()->text(QAccessible::Name);
    object->setProperty(kNameAsTextProperty, name);
    SendNameOnBus(event->accessibleInterface(), name);
  }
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
    qtUpdateHandler = QAccessible::installUpdateHandler(UpdateAccessibility);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
}

void ReadValueOf(QComboBox& combo) {
  InstallFactory();
  combo.setProperty(kComboValueProperty, true);
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&combo);
  if (made != nullptr && dynamic_cast<ComboValueAccessible*>(made) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
  // Up and Down on the closed combo box change the value silently: it is said.
  QObject::connect(&combo, &QComboBox::currentIndexChanged, &combo, [&combo] {
    if (!combo.hasFocus() || combo.view()->isVisible() || !QAccessible::isActive()) {
      return;  // an open list says its items itself
    }
    QWidget* window = combo.window();
    auto* announcer = window->findChild<Announcer*>(QString(), Qt::FindDirectChildrenOnly);
    if (announcer == nullptr) {
      // Inside a status bar the value is read as the status, without "notification" and the
      // dialog's title before it; a dialog that has none gets one that takes no room.
      if (window->findChild<QStatusBar*>() == nullptr) {
        auto* unseen = new QStatusBar(window);
        unseen->setSizeGripEnabled(false);
        unseen->setGeometry(0, 0, 0, 0);
        unseen->show();
      }
      announcer = new Announcer(window);
    }
    announcer->Announce(combo.currentText());
  });
}

void ReadAsWindow(QWidget* window) {
  InstallFactory();
  window->setProperty(kWindowProperty, true);
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(window);
  if (made != nullptr && made->role() != QAccessible::Window) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

Announcer::Announcer(QWidget* window) : QObject(window), window_(window) {
  InstallFactory();
  // The announcer takes no room and draws nothing; only the accessibility bus sees it. A window
  // without a status bar gets one of no size for it: right in a dialog, Orca would say the word
  // "notification" and read the whole dialog again before each message.
  auto* statusBar = window->findChild<QStatusBar*>();
  if (statusBar == nullptr) {
    statusBar = new QStatusBar(window);
    statusBar->setSizeGripEnabled(false);
    statusBar->setGeometry(0, 0, 0, 0);
  }
  announcer_ = new QWidget(statusBar);
  announcer_->setProperty(kAnnouncerProperty, true);
  announcer_->setGeometry(0, 0, 0, 0);
  announcerText_ = new QWidget(announcer_);
  announcerText_->setProperty(kBrailleLineProperty, true);
  announcerText_->setGeometry(0, 0, 0, 0);
  spacing_.setSingleShot(true);
  spacing_.setInterval(kAnnouncementSpacingMs);
  connect(&spacing_, &QTimer::timeout, this, [this] {
    if (!pending_.empty()) {
      Present(pending_.front().first, pending_.front().second);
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
    // The name carries the value; each value change sends it as text (UpdateAccessibility), not
    // as Qt 6.4 would, with the slider itself as the new name, which Orca 43 cannot speak ("bad
    // content sent to speak()").
    sliders[i]->setProperty(kNameAsTextProperty, QString());
  }

  announcer_ = new Announcer(window);
  controls.start->setAccessibleName(WindowAccessibility::tr("Старт"));
  // The keys that work in every layout, where Alt with the underlined letter needs Russian.
  controls.start->setAccessibleDescription(WindowAccessibility::tr("Клавиша F5"));
  controls.pause->setAccessibleDescription(WindowAccessibility::tr("Клавиша F6"));
  controls.exit->setAccessibleName(WindowAccessibility::tr("Выход"));
  controls.pause->setProperty(kNameAsTextProperty, QString());
  PauseCaptionChanged();
  controls.file->setAccessibleName(WindowAccessibility::tr("Файл для теста"));
  controls.file->setAccessibleDescription(
      WindowAccessibility::tr("Выбор текстового файла; действует, когда выбран тест «Файл»"));
  controls.textWindow->setAccessibleName(WindowAccessibility::tr("Переданный текст"));
  connect(controls.textWindow, &QPlainTextEdit::textChanged, this, [this] { EchoChanged(); });
  echoWait_.setSingleShot(true);
  echoWait_.setInterval(kLongestEchoWaitMs);
  connect(&echoWait_, &QTimer::timeout, this, [this] { AfterEcho(); });
  connect(controls.textWindow, &EchoView::CaughtUp, this, [this] { AfterEcho(); });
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
    QRadioButton* item = controls.testType->Item(i);
    item->setProperty(kRadioItemProperty, true);
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(item);
    if (made != nullptr && dynamic_cast<RadioItemAccessible*>(made) == nullptr) {
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    item->setAccessibleName(itemNames[i]);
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
  if (!groups.isEmpty() && !spokenAnswers_) {
    announcer_->Announce(SpelledGroups(groups), groups);
  }
}

QString SpelledGroups(const QString& groups) {
  QString spelled;
  for (const QString& group : groups.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (!spelled.isEmpty()) {
      spelled += QStringLiteral(", ");
    }
    for (qsizetype i = 0; i < group.size(); ++i) {
      if (i > 0) {
        spelled += QLatin1Char(' ');
      }
      spelled += group[i];
    }
  }
  return spelled;
}

void WindowAccessibility::PauseCaptionChanged() {
  const bool resume = controls_.pause->text() != EngineText("&Пауза");  // as the engine set it
  controls_.pause->setAccessibleName(resume ? WindowAccessibility::tr("Продолжить")
                                            : WindowAccessibility::tr("Пауза"));
  SendNameChanged(controls_.pause);
}

void WindowAccessibility::Announce(const QString& message) {
  if (controls_.textWindow->Holding() || !afterEcho_.empty()) {
    afterEcho_.push_back(message);
    if (!echoWait_.isActive()) {
      echoWait_.start();
    }
    return;
  }
  announcer_->Announce(message);
}

void WindowAccessibility::AfterEcho() {
  echoWait_.stop();
  while (!afterEcho_.empty()) {
    announcer_->Announce(afterEcho_.front());
    afterEcho_.pop_front();
  }
}

namespace {
std::optional<bool> listeningSet;
}  // namespace

bool ScreenReaderListening() { return listeningSet.value_or(QAccessible::isActive()); }

void SetScreenReaderListening(std::optional<bool> listening) { listeningSet = listening; }

void Announcer::Announce(const QString& speech, const QString& braille) {
  if (!ScreenReaderListening()) {
    return;
  }
  // Orca reads the notification when it gets to the event, so two at once would both read the
  // second: they go out one after the other.
  if (spacing_.isActive()) {
    pending_.emplace_back(speech, braille);
    return;
  }
  Present(speech, braille);
  spacing_.start();
}

void Announcer::Present(const QString& speech, const QString& braille) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent event(window_, speech.isEmpty() ? braille : speech);
  QAccessible::updateAccessibility(&event);
#else
  // Orca speaks a notification when it appears: its name, then the labels inside it; and it
  // shows those labels on the Braille display. An empty speech lets the label say it all.
  announcer_->setProperty(kSpeechProperty, speech);
  announcerText_->setProperty(kBrailleProperty, braille);
  announcer_->hide();
  announcer_->show();
#endif
}

}  // namespace vardoke::app
