#include "app/WindowPlayer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "app/ErrorHandling.h"

namespace vardoke::app {

void WindowPlayer::SetStartEnabled(bool enabled) {
  if (handlers_.startEnabled) {
    handlers_.startEnabled(enabled);
  }
}

void WindowPlayer::ShowWarningDialog(const std::string& text) {
  if (handlers_.warning) {
    handlers_.warning(text);
  }
}

void WindowPlayer::ShowMessage(const std::string& text) {
  if (handlers_.message) {
    handlers_.message(text);
  }
}

void WindowPlayer::ProcessMessages(bool waitForMore) {
  QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
  if (waitForMore) {
    flags |= QEventLoop::WaitForMoreEvents;
  }
  QCoreApplication::processEvents(flags);
}

void WindowPlayer::WaitForMessages(int milliseconds) {
  QTimer limit;
  limit.setSingleShot(true);
  limit.start(milliseconds);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool WindowPlayer::event(QEvent* event) {
  if (event->type() == WaveMessageEvent::EventType()) {
    const auto& message = static_cast<const WaveMessageEvent&>(*event);
    RunHandler([&] { engine_.OnWaveMessage(message.Message, message.LParam); });
    return true;
  }
  return QObject::event(event);
}

}  // namespace vardoke::app
