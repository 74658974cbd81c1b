#pragma once
// Binds the platform layer's message window to a Qt object: every message posted becomes a
// WaveMessageEvent in that object's event queue.

#include <QEvent>

#include "platform/MessageWindow.h"

namespace vardoke::app {

class WaveMessageEvent : public QEvent {
 public:
  static QEvent::Type EventType();
  WaveMessageEvent(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam)
      : QEvent(EventType()), Message(message), WParam(wParam), LParam(lParam) {}

  const platform::UINT Message;
  const platform::WPARAM WParam;
  const platform::LPARAM LParam;
};

class QtMessageWindow : public platform::MessageWindow {
 public:
  // The receiver must outlive every PostMessage call (the window outlives its device).
  explicit QtMessageWindow(QObject& receiver) : receiver_(receiver) {}
  // Thread-safe: QCoreApplication::postEvent queues the event and returns at once.
  void PostMessage(platform::UINT message, platform::WPARAM wParam,
                   platform::LPARAM lParam) override;

 private:
  QObject& receiver_;
};

}  // namespace vardoke::app
