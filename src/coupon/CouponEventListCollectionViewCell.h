#pragma once
// A coupon event card of an older design: title, deadline, value, threshold, type and a tag
// picture. Nothing in the app shows it; the events page uses CouponEventARowStyleCell.
#include <memory>

#include "ui/collection_view.h"
#include "ui/controls.h"

namespace mall {

class CouponEventListCollectionViewCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kIdentifier = "CouponEventListCollectionViewCell";
  CouponEventListCollectionViewCell();

  std::shared_ptr<ui::Label> titleLabel, deadlineLabel, valueLabel, thresholdLabel, typeLabel;
  std::shared_ptr<ui::ImageView> tagImage;
};

}  // namespace mall
