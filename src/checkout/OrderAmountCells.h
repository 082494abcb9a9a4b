#pragma once
// The last row of the order confirmation page (goods amount, discount, free shipping) and the
// first-order banner at the bottom of the page. Both show amounts the page computes.
#include <memory>
#include <string>

#include "foundation/value.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

class ShoppingOrderCell_13 : public ui::TableViewCell {
 public:
  ShoppingOrderCell_13(ui::TableViewCellStyle style, std::string reuseIdentifier);
  // 52 for a deposit order (`advance` above 0), else 92.
  static float cellHeightWithContent(const fnd::Value& advance);
  // "￥" and the amount with two decimals.
  void setGoodsMoney(const std::string& money);
  // "-￥" and the amount with two decimals.
  void setCouponMoney(const std::string& money);
  // Deposit mode: "(免运费)" under the goods amount and no bottom separator; normal mode: under
  // the discount with the separator.
  void setIsAdvance(bool advance);
  bool isAdvance() const { return isAdvance_; }

  std::shared_ptr<ui::Label> goodsMoneyStr, goodsMoneyLabel, couponStr, couponMoneyLabel, freeRunMoneyLabel, line2;
  std::string goodsMoney, couponMoney;

  void layoutSubviews() override;

 private:
  void setUpUI();
  void configConstraint();
  bool isAdvance_ = false;
};

// A white strip reading "首单立减￥amount".
class OrderPreferentialView : public ui::View {
 public:
  OrderPreferentialView(const ui::Rect& frame, const std::string& price);
  // The amount goes into the text as it is, without number formatting.
  void updateCash(const std::string& cash);
  // Shows the banner with the amount and makes the table `fullTableHeight` less the banner's
  // height; the same result however often it is called.
  void showUnderTable(ui::TableView& table, double fullTableHeight, const std::string& cash);

  std::shared_ptr<ui::Label> lab_cash;
};

}  // namespace mall
