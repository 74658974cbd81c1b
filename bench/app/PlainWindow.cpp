// The trainer's main window drawn by Qt alone: the same widgets in the same places, with the same
// style, fonts, palette and style sheet, but none of the trainer's own code (no settings, no
// sound, no accessibility helpers, no menu commands). time_to_window.sh can time it in place of
// the empty window (VARDOKE_YARDSTICK=plain): what the trainer costs beyond it is the trainer's
// own, what both cost is Qt's for drawing these controls.

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyleFactory>
#include <algorithm>

#include "app/StartupPhases.h"

namespace {

QString U(const char* utf8) {
  return QString::fromUtf8(utf8);
}

QLabel* Label(const QString& caption, QWidget* parent, int left, int top, int width) {
  auto* label = new QLabel(caption, parent);
  label->setGeometry(left, top, width, 13);
  return label;
}

QGroupBox* Box(const QString& caption, QWidget* parent, int left, int width) {
  auto* box = new QGroupBox(caption, parent);
  box->setGeometry(left, 230, width, 125);
  return box;
}

void Bar(QWidget* parent, int left, int minimum, int maximum, int position, int tick) {
  auto* bar = new QSlider(Qt::Vertical, parent);
  bar->setGeometry(left, 14, 33, 109);
  bar->setRange(minimum, maximum);
  bar->setValue(position);
  bar->setTickPosition(QSlider::TicksRight);
  bar->setTickInterval(tick);
  bar->setInvertedAppearance(true);
}

QPushButton* Button(const QString& caption, QWidget* parent, int left, int top, int width,
                    int height) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(left, top, width, height);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

int main(int argc, char** argv) {
  VARDOKE_PHASE("main");
  VARDOKE_PHASE("prepared");
  QApplication app(argc, argv);
  VARDOKE_PHASE("application");
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) {
    QApplication::setStyle(style);
  }
  VARDOKE_PHASE("style");

  QMainWindow window(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  window.setWindowTitle(U("Plain - Qt 6 window with the trainer's widgets"));
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(11);
  window.setFont(font);
  QPalette pal = window.palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  window.setPalette(pal);
  window.setAutoFillBackground(true);
  auto* client = new QWidget(&window);
  client->setFixedSize(544, 375);
  client->setAutoFillBackground(true);
  client->setStyleSheet(QStringLiteral(
      "QGroupBox { border: 1px solid palette(mid); margin-top: 6px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 7px;"
      " padding: 0px 2px; }"));
  window.setCentralWidget(client);

  Button(U("&Старт"), client, 4, 204, 75, 21);
  Button(U("&Пауза"), client, 80, 204, 75, 21)->setEnabled(false);
  auto* status = new QStatusBar(client);
  status->setGeometry(0, 356, 544, 19);
  status->setSizeGripEnabled(false);

  QGroupBox* speed = Box(U("Скорость(wpm)"), client, 4, 96);
  Bar(speed, 14, 5, 80, 12, 5);
  QLabel* labels[] = {Label(U("5"), speed, 46, 20, 6),
                      Label(U("80"), speed, 46, 104, 12),
                      Label(U("40"), speed, 46, 60, 12),
                      nullptr,
                      nullptr,
                      nullptr,
                      nullptr,
                      nullptr};
  QGroupBox* spacing = Box(U("Пауза знака"), client, 100, 96);
  labels[3] = Label(U("Std."), spacing, 48, 20, 19);
  labels[4] = Label(U("Long"), spacing, 48, 104, 24);
  Bar(spacing, 14, 0, 7, 0, 1);

  auto* text = new QPlainTextEdit(client);
  text->setGeometry(0, 0, 544, 197);
  text->setReadOnly(true);
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont fixed(QStringLiteral("DejaVu Sans Mono"));
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setPixelSize(13);
  text->setFont(fixed);

  QGroupBox* test = Box(U("Тест"), client, 400, 139);
  const char* items[] = {"Цифры", "Буквы", "Буквы рус", "Файл"};
  for (int i = 0; i < 4; ++i) {
    auto* item = new QRadioButton(U(items[i]), test);
    item->setGeometry(8, 14 + i * 27 + 5, 123, 17);
    item->setChecked(i == 0);
  }

  QGroupBox* pitch = Box(U("Тон(Hz)"), client, 196, 96);
  labels[5] = Label(U("400"), pitch, 50, 18, 18);
  labels[6] = Label(U("1600"), pitch, 50, 104, 24);
  Bar(pitch, 16, 4, 16, 10, 2);
  QGroupBox* level = Box(U("Уровень"), client, 292, 64);
  Bar(level, 14, 0, 8, 0, 1);

  Button(QStringLiteral("..."), client, 464, 326, 24, 20)->raise();
  Button(U("Выход"), client, 464, 204, 75, 21);
  auto* groups = new QSpinBox(client);
  groups->setGeometry(156, 204, 53, 21);
  groups->setRange(10, 500);
  groups->setSingleStep(10);
  QFont bold = font;
  bold.setBold(true);
  groups->setFont(bold);
  (new QCheckBox(U("Настр. последовательность"), client))->setGeometry(284, 206, 167, 17);
  labels[7] = Label(U("Кол-во групп"), client, 210, 208, 65);
  for (QLabel* label : labels) {
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
  }

  auto* menu = new QMenuBar(&window);
  menu->setNativeMenuBar(false);
  window.setMenuBar(menu);
  menu->addMenu(U("&Тест"));
  menu->addMenu(U("С&ервис"));
  menu->addMenu(U("Сп&равка"));
  window.layout()->setSizeConstraint(QLayout::SetFixedSize);
  VARDOKE_PHASE("window");
  window.show();
  VARDOKE_PHASE("show");
  return QApplication::exec();
}
