#include "app/QtPlacementWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace vardoke::app {
namespace {

WindowState StateOf(const QWidget& window) {
  const Qt::WindowStates states = window.windowState();
  if (states & Qt::WindowMinimized) {
    return WindowState::Minimized;
  }
  if (states & Qt::WindowMaximized) {
    return WindowState::Maximized;
  }
  return WindowState::Normal;
}

}  // namespace

QtPlacementWindow::QtPlacementWindow(QWidget& window) : window_(window) {
  Keep();
  window_.installEventFilter(&watcher_);
}

bool QtPlacementWindow::Watcher::eventFilter(QObject* /*watched*/, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
    case QEvent::Show:
      owner_.Keep();
      break;
    default:
      break;
  }
  return false;
}

// Qt has just taken the new geometry and frame margins from the window system: reading the frame
// now asks the server nothing.
void QtPlacementWindow::Keep() {
  if (frozen_) {
    return;
  }
  kept_ = window_.frameGeometry();
  keptState_ = StateOf(window_);
}

// For a top-level widget pos() and move() address the outer frame; the frame's size is the
// client size plus the decoration, known once the window manager has framed the window.
int QtPlacementWindow::Top() const {
  return frozen_ ? kept_.top() : window_.frameGeometry().top();
}
int QtPlacementWindow::Left() const {
  return frozen_ ? kept_.left() : window_.frameGeometry().left();
}
int QtPlacementWindow::Width() const {
  return frozen_ ? kept_.width() : window_.frameGeometry().width();
}
int QtPlacementWindow::Height() const {
  return frozen_ ? kept_.height() : window_.frameGeometry().height();
}

WindowState QtPlacementWindow::State() const {
  return frozen_ ? keptState_ : StateOf(window_);
}

void QtPlacementWindow::SetTop(int top) {
  window_.move(window_.pos().x(), top);
  positionApplied_ = true;
}

void QtPlacementWindow::SetLeft(int left) {
  window_.move(left, window_.pos().y());
  positionApplied_ = true;
}

void QtPlacementWindow::SetWidth(int width) {
  const int decoration = window_.frameGeometry().width() - window_.width();
  window_.resize(width - decoration, window_.height());
}

void QtPlacementWindow::SetHeight(int height) {
  const int decoration = window_.frameGeometry().height() - window_.height();
  window_.resize(window_.width(), height - decoration);
}

void QtPlacementWindow::SetState(WindowState state) {
  Qt::WindowStates states = window_.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == WindowState::Minimized) {
    states |= Qt::WindowMinimized;
  } else if (state == WindowState::Maximized) {
    states |= Qt::WindowMaximized;
  }
  window_.setWindowState(states);
}

void QtPlacementWindow::ProcessMessages() {
  QCoreApplication::processEvents();
}

int QtPlacementWindow::DesktopRight() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return 0;
  }
  const QRect desktop = screen->virtualGeometry();
  return desktop.x() + desktop.width();
}

}  // namespace vardoke::app
