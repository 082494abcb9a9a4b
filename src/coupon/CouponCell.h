#pragma once
// The coupon card row: face value, threshold, scope and validity, with a choose button on the
// checkout's usable list and the reason on its unusable list.
#include <functional>
#include <memory>

#include "coupon/CouponModel.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

class CouponCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "CouponCell";
  static constexpr const char* kUnusableCause = "此劵未达到使用时间";

  CouponCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  // A parked card of the table, else a new one.
  static std::shared_ptr<CouponCell> cellWithTableView(ui::TableView& table);

  // Lays the card out from the coupon: type 3 shows the choose button (selected for the chosen
  // coupon) and no reason; type 4 hides the button and shows the reason.
  void setModel(std::shared_ptr<CouponModel> model);
  const std::shared_ptr<CouponModel>& model() const { return model_; }
  // The coupon's index in its list, also the choose button's tag.
  void setCellTag(long tag);
  long cellTag() const { return cellTag_; }
  void setChooseCouponBlock(std::function<void(ui::Button&)> block) { chooseCouponBlock_ = std::move(block); }
  // The choose button's action: runs the block with the button.
  void BtnClick(ui::Button& button);

  std::shared_ptr<ui::View> ContainerView;
  std::shared_ptr<ui::Button> chooseBtn;
  std::shared_ptr<ui::Label> CouponMoney, subLabel, dateLabel, couponName, causeLabel;

 private:
  std::shared_ptr<CouponModel> model_;
  long cellTag_ = 0;
  std::function<void(ui::Button&)> chooseCouponBlock_;
};

}  // namespace mall
