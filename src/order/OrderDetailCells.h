#pragma once
// The rows of the order detail: state header, address, goods, promotion and discount rows, pay
// method, invoice, money summary and amount row. Cells build their subviews once, keep no order
// data and are filled by the screen each time a row is configured; every fill rewrites every text
// and visibility it touches, so nothing of a reused row's earlier content shows.
#include <memory>
#include <string>

#include "foundation/value.h"
#include "order/OrderListData.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

// "￥" and the amount's decimal value with two decimals ("-￥" with `minus`); no number reads as 0.
std::string detailYuanText(const std::string& amount, bool minus = false);

class OrderDetailCell_State : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseId = "orderDetailState";
  OrderDetailCell_State(ui::TableViewCellStyle style, std::string reuseIdentifier);
  // 96, 114 with a deposit time, 132 with both times; scaled by screen height / 667.
  static double cellHeightWithContent(const std::string& depositPayTime, const std::string& finalPayTime);
  void fill(const std::string& state, const OrderData& order, const GroupOrderInfoAModel& info);
  std::shared_ptr<ui::Label> lab_state, lab_orderId, lab_time, dinJinPay, weiKuanPay;
  std::shared_ptr<ui::ImageView> detailStateImage;
};

class OrderDetailCell_address : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseId = "orderDetailAddress";
  OrderDetailCell_address(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static double cellHeight();  // 64 scaled by screen height / 667
  void fill(const OrderData& order);
  std::shared_ptr<ui::Label> lab_name, lab_phone, lab_address;
  std::shared_ptr<ui::ImageView> detailAddressImage;
};

class OrderDetailCell_goods : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseId = "orderDetailGoods";
  OrderDetailCell_goods(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static double cellHeight() { return 64; }
  void fill(const fnd::Value& goods);
  std::shared_ptr<ui::ImageView> img_thumb;
  std::shared_ptr<ui::Label> lab_title, lab_productActivityInfo, lab_price, lab_number;
};

// A promotion row ("限时抢购", "下单立减", "满减活动"); the flash-sale row shows its countdown.
class OrderDetailCell_thisCoupon : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseId = "OrderDetailThisCoupon";
  static constexpr const char* kFirstTimeText = "剩余00:09:40";
  OrderDetailCell_thisCoupon(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static double cellHeight() { return 44; }
  void fill(const std::string& title, const std::string& amount, bool last);
  std::shared_ptr<ui::Label> lab_title, lab_time, lab_content, line2;
};

// A discount row; the balance-coupon row of an unpaid balance is tappable (arrow, coupon count).
class OrderDetailCell_Coupon : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseId = "OrderDetailCoupon";
  OrderDetailCell_Coupon(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static double cellHeight() { return 44; }
  void setIsCanClick(bool canClick);
  // An ordinary discount row.
  void fill(const std::string& title, const std::string& amount, bool last);
  // The balance-coupon row: the count of available coupons and the chosen value ("未使用" below 1).
  void fillBalanceCoupon(const std::string& title, const fnd::Value& couponsMap, const std::string& couponValue,
                         bool last);
  std::shared_ptr<ui::Label> lab_title, lab_time, lab_content, line2;
  bool isCanClick = false;
  std::shared_ptr<ui::ImageView> arrowImageView;

 private:
  void setSeparator(bool last);
};

class OrderDetailCell_payInfo : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseId = "orderDetailPayInfo";
  OrderDetailCell_payInfo(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static double cellHeight() { return 44; }
  void fill(const OrderData& order);
  std::shared_ptr<ui::Label> lab_title, lab_content;
};

class OrderDetailCell_ReceiptInfo : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseId = "orderDetailReceiptInfo";
  OrderDetailCell_ReceiptInfo(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static double cellHeight() { return 76; }
  void fill(const InvoiceModel& invoice);
  std::shared_ptr<ui::Label> lab_ReceiptInfoStr, lab_ReceiptInfoTypeStr, lab_ReceiptHeader;
  bool tapAttached = false;  // the screen attaches its tap recogniser once per cell
};

class OrderDetailCell_ProductAllMoney : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseId = "orderDetailProductAllMoney";
  OrderDetailCell_ProductAllMoney(ui::TableViewCellStyle style, std::string reuseIdentifier);
  // 86 when the deposit amount's decimal value is 0 (or it is no number), else 105.
  static double cellHeightWithPaymentNum(const std::string& paymentNum);
  void setIsPaymentNum(bool shown);
  void fill(const OrderData& order, const GroupOrderInfoAModel& info, const std::string& currentTotalAmount);
  std::shared_ptr<ui::Label> ProductAllMoneyStr, ProductAllMoneyNum, CouponAllMoneyStr, CouponAllMoneyNum, paymentStr,
      paymentNum, freightStr, freightNum;
  bool isPaymentNum = false;
};

class OrderDetailCell_realityPay : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseId = "orderDetailRealityPay";
  OrderDetailCell_realityPay(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static double cellHeightWithNextPay(const std::string&) { return 44; }
  void fill(const OrderData& order, const GroupOrderInfoAModel& info, const std::string& currentOrderAmount);
  std::shared_ptr<ui::Label> lab_title, lab_content, line2;
};

}  // namespace mall
