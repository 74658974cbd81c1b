#include "app/RadioGroup.h"

#include <algorithm>

namespace vardoke::app {

namespace {
constexpr int kCaptionHeight = 14;  // [px] room for the caption above the first item
constexpr int kMargin = 8;          // [px]
constexpr int kItemHeight = 17;     // [px] a radio button's own height
}  // namespace

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(this) {
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    group_.addButton(button, i);
    buttons_.push_back(button);
  }
}

int TRadioGroup::ItemIndex() const {
  return group_.checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
  index = std::clamp(index, -1, Count() - 1);
  if (index < 0) {
    // An exclusive group never lets the last checked button go.
    group_.setExclusive(false);
    for (QRadioButton* button : buttons_) {
      button->setChecked(false);
    }
    group_.setExclusive(true);
  } else {
    buttons_[static_cast<std::size_t>(index)]->setChecked(true);
  }
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  LayoutItems();
}

void TRadioGroup::LayoutItems() {
  if (buttons_.empty()) {
    return;
  }
  const int rows = Count();
  const int rowHeight = (height() - kCaptionHeight - 2) / rows;
  for (int i = 0; i < rows; ++i) {
    const int top = kCaptionHeight + i * rowHeight + (rowHeight - kItemHeight) / 2;
    buttons_[static_cast<std::size_t>(i)]->setGeometry(kMargin, top, width() - 2 * kMargin,
                                                       kItemHeight);
  }
}

}  // namespace vardoke::app
