#include "app/QtPlacementWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace vardoke::app {

// For a top-level widget pos() and move() address the outer frame; the frame's size is the
// client size plus the decoration, known once the window manager has framed the window.
int QtPlacementWindow::Top() const {
  return window_.frameGeometry().top();
}
int QtPlacementWindow::Left() const {
  return window_.frameGeometry().left();
}
int QtPlacementWindow::Width() const {
  return window_.frameGeometry().width();
}
int QtPlacementWindow::Height() const {
  return window_.frameGeometry().height();
}

WindowState QtPlacementWindow::State() const {
  const Qt::WindowStates states = window_.windowState();
  if (states & Qt::WindowMinimized) {
    return WindowState::Minimized;
  }
  if (states & Qt::WindowMaximized) {
    return WindowState::Maximized;
  }
  return WindowState::Normal;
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

int QtPlacementWindow::PrimaryScreenWidth() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : 0;
}

}  // namespace vardoke::app
