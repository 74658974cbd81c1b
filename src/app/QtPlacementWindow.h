#pragma once
// The settings store's view of a Qt top-level window: outer (frame) bounds in screen pixels.
//
// The frame's size comes from the window system, so reading the bounds may ask the X server. The
// placement is also kept as the window system last reported it (each move, resize, change of
// state and showing), so that it can be stored once the server can no longer be asked: after
// Freeze the bounds and state read are those kept.

#include <QObject>
#include <QRect>
#include <QWidget>

#include "app/Utils.h"

namespace vardoke::app {

class QtPlacementWindow : public PlacementWindow {
 public:
  explicit QtPlacementWindow(QWidget& window);

  int Top() const override;
  int Left() const override;
  int Width() const override;
  int Height() const override;
  WindowState State() const override;
  void SetTop(int top) override;
  void SetLeft(int left) override;
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  void SetState(WindowState state) override;
  void ProcessMessages() override;
  int DesktopRight() const override;

  // Whether a stored position has been applied through SetTop or SetLeft.
  bool PositionApplied() const { return positionApplied_; }

  // From now on the placement last reported stands for the window's (see above).
  void Freeze() { frozen_ = true; }

 private:
  // Keeps the placement up to date from the window's events.
  class Watcher : public QObject {
   public:
    explicit Watcher(QtPlacementWindow& owner) : owner_(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    QtPlacementWindow& owner_;
  };

  void Keep();

  QWidget& window_;
  bool positionApplied_ = false;
  bool frozen_ = false;
  QRect kept_;
  WindowState keptState_ = WindowState::Normal;
  Watcher watcher_{*this};
};

}  // namespace vardoke::app
