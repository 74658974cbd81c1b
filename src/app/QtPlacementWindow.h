#pragma once
// The settings store's view of a Qt top-level window: outer (frame) bounds in screen pixels.

#include <QWidget>

#include "app/Utils.h"

namespace vardoke::app {

class QtPlacementWindow : public PlacementWindow {
 public:
  explicit QtPlacementWindow(QWidget& window) : window_(window) {}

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
  int PrimaryScreenWidth() const override;

  // Whether a stored position has been applied through SetTop or SetLeft.
  bool PositionApplied() const { return positionApplied_; }

 private:
  QWidget& window_;
  bool positionApplied_ = false;
};

}  // namespace vardoke::app
