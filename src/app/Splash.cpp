#include "app/Splash.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace vardoke::app {

namespace {
const QColor kAqua(0, 255, 255);
}  // namespace

BevelPanel::BevelPanel(QWidget* parent) : QFrame(parent) {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipText));
  setPalette(pal);
  setAutoFillBackground(true);
}

void BevelPanel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QColor shadow = palette().color(QPalette::Dark);
  const QColor highlight = palette().color(QPalette::Light);
  const auto bevel = [&painter](QRect r, const QColor& topLeft, const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
  };
  bevel(rect(), shadow, highlight);                         // outer, lowered
  bevel(rect().adjusted(1, 1, -1, -1), highlight, shadow);  // inner, raised
}

ShadowLabel::ShadowLabel(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption) {
  QFont font(QStringLiteral("Liberation Serif"));
  font.setPixelSize(48);
  font.setBold(true);
  setFont(font);
}

void ShadowLabel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), kAqua);
  const QRect area = rect().adjusted(0, 0, -kShadowSize, -kShadowSize);
  painter.setPen(palette().color(QPalette::Light));  // the button-highlight colour
  painter.drawText(area.translated(kShadowSize, kShadowSize), Qt::AlignCenter, caption_);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(area, Qt::AlignCenter, caption_);
}

TSplashFrm::TSplashFrm() : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kClientWidth, kClientHeight);
  setAccessibleName(QStringLiteral("Vardoke 2"));  // what it shows; else read as a bare "dialog"
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipText));
  setPalette(pal);

  Panel1 = new BevelPanel(this);
  Panel1->setGeometry(0, 0, kClientWidth, kClientHeight);
  RxLabel1 = new ShadowLabel(QStringLiteral("Vardoke 2"), Panel1);
  RxLabel1->setGeometry(2, 2, kClientWidth - 4, kClientHeight - 4);

  Timer1 = new QTimer(this);
  Timer1->setTimerType(Qt::PreciseTimer);
  Timer1->setInterval(kShowTimeMs);
  connect(Timer1, &QTimer::timeout, this, &TSplashFrm::Timer1Timer);
  Timer1->start();
}

void TSplashFrm::CentreOn(const QScreen* screen) {
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen == nullptr) {
    return;
  }
  const QRect area = screen->geometry();
  move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

// Closing a modal dialog by reject() ends its exec() with the result Rejected; exec() then
// deletes it, since it is marked to be deleted on close.
void TSplashFrm::Timer1Timer() {
  reject();
}

}  // namespace vardoke::app
