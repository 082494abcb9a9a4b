#pragma once
// The order confirmation page's discount rows (sections 6 to 11): three rows that show a
// reduction the server gave, and three that open a chooser (coupon, gift card, T码). All are 44
// high; the page decides which show.
#include <any>
#include <memory>
#include <string>

#include "foundation/value.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

// A title on the left and "-￥amount" 33.5 from the right, between two separators.
class OrderReductionRowCell : public ui::TableViewCell {
 public:
  static float cellHeightWithContent(const std::any&) { return 44; }
  void layoutSubviews() override;

 protected:
  OrderReductionRowCell(std::string reuseIdentifier, const std::string& title, const std::string& bottomLineHex);
  // Keeps the text and shows it with two decimals after "-￥".
  void showReduction(std::string& kept, const std::string& money);
  std::shared_ptr<ui::Label> titleLabel_, amountLabel_;

 private:
  void setUpUI(const std::string& title, const std::string& bottomLineHex);
  void configConstraint();
};

class ShoppingOrderCell_7 : public OrderReductionRowCell {
 public:
  ShoppingOrderCell_7(ui::TableViewCellStyle style, std::string reuseIdentifier);
  void setMealMoney(const std::string& money) { showReduction(mealMoney, money); }
  std::shared_ptr<ui::Label> mealStr, mealLabel;
  std::string mealMoney;
};

class ShoppingOrderCell_8 : public OrderReductionRowCell {
 public:
  ShoppingOrderCell_8(ui::TableViewCellStyle style, std::string reuseIdentifier);
  void setUnderOrderMoney(const std::string& money) { showReduction(underOrderMoney, money); }
  std::shared_ptr<ui::Label> underOrderStr, underOrderLabel;
  std::string underOrderMoney;
};

class ShoppingOrderCell_9 : public OrderReductionRowCell {
 public:
  ShoppingOrderCell_9(ui::TableViewCellStyle style, std::string reuseIdentifier);
  void setFullActivityMoney(const std::string& money) { showReduction(fullActivityMoney, money); }
  std::shared_ptr<ui::Label> fullActivityStr, fullActivityLabel;
  std::string fullActivityMoney;
};

// A title, an optional count or balance right after it, the arrow 16 from the right and an
// amount or state label 8 before the arrow.
class OrderChooserRowCell : public ui::TableViewCell {
 public:
  static float cellHeightWithContent(const std::any&) { return 44; }
  void layoutSubviews() override;
  std::shared_ptr<ui::ImageView> arrow;

 protected:
  OrderChooserRowCell(std::string reuseIdentifier, const std::string& title, const std::string& countText,
                      const std::string& stateText, bool bottomLine);
  std::shared_ptr<ui::Label> titleLabel_, countLabel_, stateLabel_;

 private:
  void setUpUI(const std::string& title, const std::string& countText, const std::string& stateText,
               bool bottomLine);
  void configConstraint();
};

class ShoppingOrderCell_10 : public OrderChooserRowCell {
 public:
  ShoppingOrderCell_10(ui::TableViewCellStyle style, std::string reuseIdentifier);
  // "(n张)".
  void setAvailableCouponNum(long number);
  // "-¥" and the coupon value with two decimals; the value is not kept.
  void updateCellWithCouponData(const fnd::Value& couponValue);
  std::shared_ptr<ui::Label> couponStr, couponNum, couponMoney;
  long availableCouponNum = 0;
};

class ShoppingOrderCell_11 : public OrderChooserRowCell {
 public:
  ShoppingOrderCell_11(ui::TableViewCellStyle style, std::string reuseIdentifier);
  // "¥" and the gift-card total with two decimals.
  void setGiftCardMoney(const std::string& money);
  std::shared_ptr<ui::Label> giftCardStr, giftCardLabel, UseGiftCardLabel;
  std::string giftCardMoney;
};

class ShoppingOrderCell_12 : public OrderChooserRowCell {
 public:
  ShoppingOrderCell_12(ui::TableViewCellStyle style, std::string reuseIdentifier);
  // "-￥" and the code's value with two decimals.
  void setTnumberMoney(const std::string& money);
  std::shared_ptr<ui::Label> TnumberStr, TnumberLabel;
  std::string TnumberMoney;
};

}  // namespace mall
