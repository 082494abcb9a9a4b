/*
 * Builds the fixed layout of an event card: texts in a left column, value and threshold centred in
 * a right one, and a tag picture in the corner. The constructor only places the views; their
 * contents are left to the user of the card.
 */
#include "coupon/CouponEventListCollectionViewCell.h"

#include "ui/application.h"

namespace mall {

CouponEventListCollectionViewCell::CouponEventListCollectionViewCell() {
  // On a 375-wide screen the card is 355 wide: the left column runs from 16 to 231, the right one
  // from 239 to 339.
  const double w = ui::Screen::main().bounds().width() - 20, h = 123;
  setFrame(ui::Rect(0, 0, w, h));
  titleLabel = ui::make<ui::Label>(ui::Rect(16, 14, w - 140, 20));
  titleLabel->setFont(ui::Font::boldSystemFont(15));
  deadlineLabel = ui::make<ui::Label>(ui::Rect(16, 88, w - 140, 18));
  deadlineLabel->setFont(ui::Font::systemFont(12));
  valueLabel = ui::make<ui::Label>(ui::Rect(w - 116, 24, 100, 40));
  valueLabel->setFont(ui::Font::boldSystemFont(30));
  valueLabel->setTextAlignment(ui::TextAlignment::Center);
  thresholdLabel = ui::make<ui::Label>(ui::Rect(w - 116, 68, 100, 18));
  thresholdLabel->setFont(ui::Font::systemFont(12));
  thresholdLabel->setTextAlignment(ui::TextAlignment::Center);
  typeLabel = ui::make<ui::Label>(ui::Rect(16, 44, w - 140, 18));
  typeLabel->setFont(ui::Font::systemFont(13));
  // Overlaps the start of the title, and is added last so that it lies on top.
  tagImage = ui::make<ui::ImageView>(ui::Rect(0, 0, 40, 40));
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{titleLabel, deadlineLabel, valueLabel,
                                                                        thresholdLabel, typeLabel, tagImage})
    contentView().addSubview(v);
}

}  // namespace mall
