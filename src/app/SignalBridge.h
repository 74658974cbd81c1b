#pragma once
// Requests from outside to end the program, turned into the close that the Exit button makes
// (the test stopped, the device closed, the settings stored): SIGTERM, SIGHUP and SIGINT, and
// the main window destroyed by another X client (xdotool windowclose, a session's kill).
//  1. A signal's handler only writes the signal's number into a pipe; a QSocketNotifier on the
//     pipe's other end wakes the event loop, which does the rest.
//  2. There the window is closed once the event loop is the outermost one and no modal window
//     is up. A modal window (the splash, a message box, the file dialog) is dismissed first, and
//     the close is tried again 10 ms later, so that the handler that opened it ends first.
//  3. The X server's report that the window has been destroyed makes the same request. The
//     errors that follow for the dead window's id (Qt still unmaps and destroys it while the
//     window closes) are dropped instead of printed.
//  4. The X connection lost (the server gone, or the connection closed by another client's
//     xdotool windowkill): Qt's xcb plugin says "The X11 connection broke" and calls exit() from
//     inside the event loop, so the program never returns to its entry. An atexit hook runs the
//     bridge's store function then: on the thread of the event loop only, and only while the
//     bridge lives (the normal end destroys it with the window, before the entry returns). That
//     function must not touch the window system; the connection is gone.
// A signal that was ignored when the program started (nohup, a shell's background job) stays
// ignored. One bridge exists at a time; it restores the default actions when it goes.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <thread>

class QSocketNotifier;

namespace vardoke::app {

class SignalBridge : public QObject, public QAbstractNativeEventFilter {
 public:
  // `storeOnExit` runs if the program ends through exit() while the bridge lives (step 4).
  explicit SignalBridge(QWidget* window, std::function<void()> storeOnExit = {});
  ~SignalBridge() override;
  SignalBridge(const SignalBridge&) = delete;
  SignalBridge& operator=(const SignalBridge&) = delete;

  // Closes the window as Exit does, from the outermost event loop (step 2).
  void RequestClose();

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void SignalArrived();
  static void AtExit();

  QPointer<QWidget> window_;
  QSocketNotifier* notifier_ = nullptr;
  quintptr destroyedId_ = 0;  // the window's X id once the server has destroyed it
  bool pending_ = false;
  std::array<bool, 3> caught_{};  // which of SIGTERM, SIGHUP, SIGINT have our handler
  std::function<void()> storeOnExit_;
  std::thread::id loopThread_;
};

}  // namespace vardoke::app
