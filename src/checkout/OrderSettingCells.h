#pragma once
// The order confirmation page's settings rows: payment method (section 2), delivery time
// (section 3), invoice (section 4) and remark (section 5), plus the row of the payment-method
// list page. The rows build and show their subviews; the pages fill them and handle taps.
#include <any>
#include <memory>
#include <string>

#include "cart/CartBars.h"
#include "checkout/OrderRowRecords.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

// "支付方式" and the chosen method's name; no icon.
class ShoppingOrderCell_1 : public ui::TableViewCell {
 public:
  ShoppingOrderCell_1(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static float cellHeightWithContent(const std::any&) { return 44; }
  // No method shows an empty name.
  void updateCellWithPaymentData(const std::shared_ptr<OrderRowPayment>& payment);

  std::shared_ptr<ui::Label> lab_title, lab_subTitle;
  std::shared_ptr<ui::ImageView> arrow;
  std::shared_ptr<ui::Label> line1;
};

// A method of the payment-method list: icon by code, name, description and the tick box.
class ShoppingOrderCell_6 : public ui::TableViewCell {
 public:
  ShoppingOrderCell_6(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static float cellHeightWithContent(const std::any&) { return 58; }
  void updateCellWithPaymentData(const OrderRowPayment& payment);
  // The icon of a method code: Alipay, WeChat Pay, Huabei, else cash on delivery.
  static std::string iconForPaymentCode(const std::string& paymentCode);

  std::shared_ptr<ui::ImageView> img_thum;
  std::shared_ptr<ui::Label> lab_title, lab_subTitle;
  std::shared_ptr<OrderSelectBtn> chooseBox;
  std::shared_ptr<ui::Label> line1, line2;
};

// "配送时间" with the day and the slot; its measures scale with the screen.
class ShoppingOrderCell_2 : public ui::TableViewCell {
 public:
  ShoppingOrderCell_2(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static float cellHeightWithContent(const std::any&) { return 44; }

  std::shared_ptr<ui::Label> lab_title, lab_day, lab_time;
  std::shared_ptr<ui::ImageView> arrow;
};

// "发票信息" and "kind-title"; both parts are kept and the text is rebuilt from them.
class ShoppingOrderCell_3 : public ui::TableViewCell {
 public:
  ShoppingOrderCell_3(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static float cellHeightWithContent(const std::any&) { return 44; }
  void setTf_receiptText(const std::string& title);
  void setFaPiaoTypeText(const std::string& kind);
  const std::string& tf_receiptText() const { return tf_receiptText_; }
  const std::string& faPiaoTypeText() const { return faPiaoTypeText_; }

  std::shared_ptr<ui::Label> fapiao, tf_receipt;
  std::shared_ptr<ui::ImageView> arrow;

  void layoutSubviews() override;

 private:
  void setUpUI();
  void configConstraint();
  void showReceipt();
  std::string tf_receiptText_ = "个人";
  std::string faPiaoTypeText_ = "电子发票";
};

// The remark field, "订单备注" on its left.
class ShoppingOrderCell_4 : public ui::TableViewCell {
 public:
  ShoppingOrderCell_4(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static float cellHeightWithContent(const std::any&) { return 44; }

  std::shared_ptr<ui::TextField> tf_remarks;
};

}  // namespace mall
