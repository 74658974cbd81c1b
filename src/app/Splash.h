#pragma once
// The splash window: the product name in large letters for three seconds, shown modally when
// the main window first becomes active. It closes itself by its timer and frees itself.

#include <QDialog>
#include <QFrame>
#include <QTimer>

namespace vardoke::app {

// A frame of two one-pixel bevels around its inner area: the outer lowered, the inner raised.
class BevelPanel : public QFrame {
  Q_OBJECT
 public:
  explicit BevelPanel(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A centred caption on an opaque background with a shadow offset toward the right and bottom.
class ShadowLabel : public QWidget {
  Q_OBJECT
 public:
  ShadowLabel(const QString& caption, QWidget* parent);
  QString Caption() const { return caption_; }
  static constexpr int kShadowSize = 2;  // [px]

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

class TSplashFrm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 395;   // [px]
  static constexpr int kClientHeight = 141;  // [px]
  static constexpr int kShowTimeMs = 3000;

  // Parentless, as the application owns it; the timer starts counting here. It deletes itself
  // once it has closed.
  TSplashFrm();

  // Centres the splash on `screen` (the one that holds the main window).
  void CentreOn(const QScreen* screen);

  BevelPanel* Panel1;
  ShadowLabel* RxLabel1;
  QTimer* Timer1;

  void Timer1Timer();
};

}  // namespace vardoke::app
