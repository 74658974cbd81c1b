#pragma once
// A group box holding a column of radio buttons of which at most one is selected: the selected
// item is an index, -1 when none is selected.

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <vector>

namespace vardoke::app {

class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);

  int ItemIndex() const;
  // Selects item `index`; an index below -1 selects none (-1), one beyond the last item selects
  // the last.
  void SetItemIndex(int index);
  int Count() const { return static_cast<int>(buttons_.size()); }
  QRadioButton* Item(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }

  // Spreads the items evenly over the area below the caption, one per row; runs again at every
  // resize.
  void LayoutItems();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QButtonGroup group_;
  std::vector<QRadioButton*> buttons_;
};

}  // namespace vardoke::app
