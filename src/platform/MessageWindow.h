#pragma once
// A window handle as the platform layer sees it: something that notifications can be posted to.
//
// The wave-output layer never calls into the application directly. It posts each notification
// (message number plus two parameters) to the window passed at open time; the application binds
// PostMessage to its toolkit's event queue, tests bind it to a plain queue. PostMessage may be
// called from a thread other than the one that owns the window, and must not wait for the
// message to be handled.

#include "platform/WinTypes.h"

namespace vardoke::platform {

class MessageWindow {
 public:
  virtual ~MessageWindow() = default;
  // Queues the message for later handling on the window's own thread. Thread-safe, never blocks
  // on the receiver.
  virtual void PostMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

using HWND = MessageWindow*;

}  // namespace vardoke::platform
