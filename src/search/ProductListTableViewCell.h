#pragma once
// A product row: the square picture on the left, then the title, the price, the share of good
// reviews, the review count with its icon and the stock text for the delivery city. Kind 2 is a
// favourite (full name, price text and picture only); kind 1 a category list's item; any other
// kind a keyword list's item, which shows no share of good reviews.
#include <cstdint>
#include <memory>
#include <string>

#include "core/CollectProductModel.h"
#include "core/SearchModels.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

class ProductListTableViewCell : public ui::TableViewCell {
 public:
  static constexpr double kRowHeight = 135;

  ProductListTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  void setCityName(std::string name) { cityName = std::move(name); }
  void configWithData(const std::shared_ptr<ProductInfoModel>& data, std::int64_t kind);
  void configWithData(const CollectProductModel& favourite);
  void layoutSubviews() override;

  std::shared_ptr<ui::ImageView> productImageView, commentCountImageView;
  std::shared_ptr<ui::Label> titleLabel, priceLabel, goodCommentRateLabel, commentCountLabel, stockFlagLabel;
  std::shared_ptr<ProductInfoModel> productInfo;
  std::int64_t type = 0;
  std::string cityName;

 private:
  // Places the labels whose width follows their text, on the line of the good-review share.
  void layoutReviewLine();
  double bottomLineY() const;
  bool favourite_ = false;
};

}  // namespace mall
