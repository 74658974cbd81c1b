#include "app/SignalBridge.h"

#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <utility>

namespace vardoke::app {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};
constexpr int kRetryMs = 10;

int signalPipe[2] = {-1, -1};

// The bridge whose store function the atexit hook runs; the hook stays registered.
SignalBridge* exitBridge = nullptr;
bool atExitRegistered = false;

// Async-signal-safe: one write, errno kept.
void OnSignal(int number) {
  const int saved = errno;
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

SignalBridge::SignalBridge(QWidget* window, std::function<void()> storeOnExit)
    : QObject(window),
      window_(window),
      storeOnExit_(std::move(storeOnExit)),
      loopThread_(std::this_thread::get_id()) {
  // Registered after everything the store uses has been made (the registry's state among it),
  // so the hook runs before any of that is destroyed.
  exitBridge = this;
  if (!atExitRegistered) {
    atExitRegistered = std::atexit(&SignalBridge::AtExit) == 0;
  }
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    signalPipe[0] = signalPipe[1] = -1;
  } else {
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalBridge::SignalArrived);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A signal ignored from the start stays ignored: that is how nohup and a shell's
    // background jobs ask a program to outlive a hangup or an interrupt.
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      struct sigaction before {};
      if (::sigaction(kSignals[i], nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
        caught_[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
      }
    }
  }
  QCoreApplication::instance()->installNativeEventFilter(this);
}

SignalBridge::~SignalBridge() {
  if (exitBridge == this) {
    exitBridge = nullptr;
  }
  if (QCoreApplication* app = QCoreApplication::instance()) {
    app->removeNativeEventFilter(this);
  }
  if (signalPipe[0] >= 0) {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      if (caught_[i]) {
        std::signal(kSignals[i], SIG_DFL);
      }
    }
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
  }
}

void SignalBridge::AtExit() {
  SignalBridge* bridge = exitBridge;
  if (bridge == nullptr || !bridge->storeOnExit_ ||
      std::this_thread::get_id() != bridge->loopThread_) {
    return;
  }
  exitBridge = nullptr;
  bridge->storeOnExit_();
}

void SignalBridge::SignalArrived() {
  char bytes[64];
  while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
  }
  RequestClose();
}

void SignalBridge::RequestClose() {
  if (window_ == nullptr) {
    return;
  }
  // Modal windows run event loops of their own: dismiss them and come back once the handler
  // that opened them has ended.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr || QThread::currentThread()->loopLevel() > 1) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else if (modal != nullptr) {
      modal->close();
    }
    if (!pending_) {
      pending_ = true;
      QTimer::singleShot(kRetryMs, this, [this] {
        pending_ = false;
        RequestClose();
      });
    }
    return;
  }
  window_->close();
}

bool SignalBridge::nativeEventFilter(const QByteArray& eventType, void* message,
                                     qintptr* /*result*/) {
  if (eventType != "xcb_generic_event_t" || window_ == nullptr) {
    return false;
  }
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const auto type = static_cast<std::uint8_t>(event->response_type & 0x7f);
  if (type == XCB_DESTROY_NOTIFY) {
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (destroyed->window == window_->internalWinId() && destroyedId_ == 0) {
      destroyedId_ = destroyed->window;
      QTimer::singleShot(0, this, &SignalBridge::RequestClose);
    }
    return false;
  }
  if (type == 0 && destroyedId_ != 0) {
    const auto* error = static_cast<const xcb_generic_error_t*>(message);
    return error->resource_id == destroyedId_;
  }
  return false;
}

}  // namespace vardoke::app
