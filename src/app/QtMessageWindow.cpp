#include "app/QtMessageWindow.h"

#include <QCoreApplication>

namespace vardoke::app {

QEvent::Type WaveMessageEvent::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void QtMessageWindow::PostMessage(platform::UINT message, platform::WPARAM wParam,
                                  platform::LPARAM lParam) {
  QCoreApplication::postEvent(&receiver_, new WaveMessageEvent(message, wParam, lParam));
}

}  // namespace vardoke::app
