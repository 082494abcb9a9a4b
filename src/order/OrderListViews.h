#pragma once
// The order list's views: a section header with the order number, a goods row per sub-order (the
// short one without buttons for state 0, the one with its state and buttons for the others) and a
// section footer with the count, the amount, the order's state and up to two buttons. The views
// keep nothing but the record they show and set all of their state-dependent content each time.
//
// Buttons carry the position they act on in their tags: footer left 100 + section, right 300 +
// section; goods row left row + 1000 × section, right row + 2000 × section (at most 999 items).
#include <memory>
#include <string>

#include "foundation/value.h"
#include "order/OrderListData.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

// What a footer reports: 0 cancel, 1 pay, 2 buy again, with the section.
enum OrderFooterTouch : int { FooterCancel = 0, FooterPay = 1, FooterBuyAgain = 2 };
// What a goods row reports: 5 chat, 7 review, 8 append a review, 9 logistics.
enum OrderGoodsTouch : int { GoodsChat = 5, GoodsReview = 7, GoodsAppendReview = 8, GoodsLogistics = 9 };

class OrderFooterViewDelegat {
 public:
  virtual ~OrderFooterViewDelegat() = default;
  virtual void touchType(int type, int index) = 0;
};

class OrderListNoPayTableViewCellDelegate {
 public:
  virtual ~OrderListNoPayTableViewCellDelegate() = default;
  virtual void touchType(int type, int index, int goodsIndex) = 0;
};

class OrderHeaderViewNoDate : public ui::TableViewHeaderFooterView {
 public:
  static constexpr double kHeight = 40;
  explicit OrderHeaderViewNoDate(std::string reuseIdentifier);
  std::shared_ptr<ui::Label> orderIdLabel, statusLabel;
};

class OrderFotterView : public ui::TableViewHeaderFooterView {
 public:
  static constexpr double kTallHeight = 80, kShortHeight = 37;
  explicit OrderFotterView(std::string reuseIdentifier);
  // 80 when the order is unpaid, cancelled or completed (the button row may show), else 37.
  static double heightForOrder(const OrderData& order);

  void setOrderData(std::shared_ptr<OrderData> order);
  std::shared_ptr<OrderData> orderData;
  std::shared_ptr<ui::Label> OrderTypeLabel, numberGoodsLabel, orderPriceLabel;
  std::shared_ptr<ui::Button> orderBtn1, orderBtn2;
  double heightHidden = 0;  // the button row: 45 when buttons may show, else 0
  std::weak_ptr<OrderFooterViewDelegat> delegate;

 private:
  void report(ui::Control& button, int type, int tagBase);
};

// The short goods row (state 0): picture, name, activity line, price and quantity.
class OrderListPayTableViewCell : public ui::TableViewCell {
 public:
  static constexpr double kHeight = 64;
  OrderListPayTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  virtual void setDic(const fnd::Value& dic);
  fnd::Value dic;
  std::shared_ptr<ui::ImageView> orderImageView;
  std::shared_ptr<ui::Label> orderGoodsContentLabel, orderPriceLabel, orderNumLabel, eventLab;
};

// The goods row of the other states: the short row's content with the state text and buttons.
class OrderListNoPayTableViewCell : public OrderListPayTableViewCell {
 public:
  static constexpr double kHeight = 113;
  OrderListNoPayTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  void setDic(const fnd::Value& dic) override;
  std::shared_ptr<ui::Label> goodsTypeLabel;
  std::shared_ptr<ui::Button> orderBtn1, orderBtn2;
  std::weak_ptr<OrderListNoPayTableViewCellDelegate> delegate;

 private:
  void report(ui::Control& button, int type, int tagBase);
};

// "￥" and the amount's decimal value with two decimals ("1999" → "￥1999.00").
std::string orderYuanText(const std::string& amount);
// The border every order button gets: radius 4, 0.5 point, colour (25, 25, 26).
void styleOrderButton(ui::Button& button);

}  // namespace mall
