// The order detail's rows filled from an order record: texts, visibility and the heights they
// report on more than one screen size.
#include <string>

#include <gtest/gtest.h>

#include "order/OrderDetailCells.h"
#include "support/app_test.h"
#include "ui/application.h"

namespace order_detail_cells_test {

using namespace mall;

// Builds the record through the same keyed setter that takes a dictionary, so a test names just
// the keys it cares about and may give a value as a number or a string. A key left out is not set
// here.
OrderData orderFrom(const fnd::Value& dic) {
  OrderData order;
  order.safeSetValuesForKeysWithDictionary(dic);
  return order;
}

// Cell appears only in the return type, so it can't be deduced and each call has to name it. The
// type must provide kReuseId and a constructor taking a style and that id.
template <class Cell>
std::shared_ptr<Cell> newCell() {
  return ui::make<Cell>(ui::TableViewCellStyle::Default, Cell::kReuseId);
}

class OrderDetailCellsTest : public AppTest {};

// The height functions are static and get no screen argument, so the size set on the shared screen
// must come before they are asked. Only the height varies between the two runs while the width
// stays 375, so a factor taken from the width would fail at 812.
TEST_F(OrderDetailCellsTest, StateHeaderHeightAndPaymentLinesFollowThePaymentTimes) {
  struct Case {
    const char* deposit;
    const char* balance;
    double design;
    bool depositShown, balanceShown;
  };
  // design is the height on a 667-point screen: 96 with no deposit time, and 18 more for each
  // payment line counted. With both times on an 812-point screen the row is 132 * 812 / 667, about
  // 160.7. A balance time adds height only when a deposit time is there too, and the text "<null>"
  // counts as no time.
  const Case cases[] = {
      {"", "", 96, false, false},
      {"2026-01-01 10:00", "<null>", 114, true, false},
      {"2026-01-01 10:00", "2026-02-01 10:00", 132, true, true},
      {"", "2026-02-01 10:00", 96, false, true},  // a balance time alone keeps its own place
  };
  for (const double height : {667.0, 812.0}) {
    ui::Screen::main().setSize({375, height});
    auto cell = newCell<OrderDetailCell_State>();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.deposit) + "|" + c.balance);
      // A fresh record for each case, while the cell is kept. The last case therefore follows one
      // that showed both lines, and fill has to hide the deposit line again and empty its text.
      GroupOrderInfoAModel info;
      info.safeSetValuesForKeysWithDictionary({{"depositPayTime", c.deposit}, {"finalPayTime", c.balance}});
      EXPECT_DOUBLE_EQ(OrderDetailCell_State::cellHeightWithContent(info.depositPayTime, info.finalPayTime),
                       c.design * height / 667);
      cell->fill("待付尾款", orderFrom({{"orderSn", 20260001}, {"addTimeStr", "2026-01-01 09:00"}}), info);
      EXPECT_EQ(cell->lab_state->text(), "待付尾款");
      EXPECT_EQ(cell->lab_orderId->text(), "订单编号: 20260001");
      EXPECT_EQ(cell->lab_time->text(), "下单时间: 2026-01-01 09:00");
      EXPECT_EQ(!cell->dinJinPay->isHidden(), c.depositShown);
      EXPECT_EQ(!cell->weiKuanPay->isHidden(), c.balanceShown);
      if (c.depositShown) EXPECT_EQ(cell->dinJinPay->text(), std::string("定金支付: ") + c.deposit);
      else EXPECT_EQ(cell->dinJinPay->text(), "");
      if (c.balanceShown) {
        EXPECT_EQ(cell->weiKuanPay->text(), std::string("尾款支付: ") + c.balance);
      }
    }
    // The address row scales with the screen, 64 at 667 and about 77.9 at 812, while the goods row
    // stays at 64 on both.
    EXPECT_DOUBLE_EQ(OrderDetailCell_address::cellHeight(), 64 * height / 667);
    EXPECT_DOUBLE_EQ(OrderDetailCell_goods::cellHeight(), 64);
  }
}

TEST_F(OrderDetailCellsTest, AddressAndGoodsRows) {
  auto address = newCell<OrderDetailCell_address>();
  // The phone is given as a number too large for 32 bits and must still come out digit for digit.
  // The spaces inside the region name are dropped before the street is appended.
  address->fill(orderFrom(
      {{"consignee", "张三"}, {"phone", 13800000000}, {"regionName", "浙江省 杭州市 西湖区"}, {"address", "文三路1号"}}));
  EXPECT_EQ(address->lab_name->text(), "张三");
  EXPECT_EQ(address->lab_phone->text(), "13800000000");
  EXPECT_EQ(address->lab_address->text(), "浙江省杭州市西湖区文三路1号");

  auto goods = newCell<OrderDetailCell_goods>();
  goods->fill({{"productName", "冰箱"}, {"productActivityInfo", "满减"}, {"number", 2}, {"price", "3400"}});
  EXPECT_EQ(goods->lab_title->text(), "冰箱");
  EXPECT_EQ(goods->lab_productActivityInfo->text(), "满减");
  EXPECT_EQ(goods->lab_number->text(), "x2");
  EXPECT_EQ(goods->lab_price->text(), "￥3400.00");
  // The types are swapped from the first fill: the price is now a number and the count a string.
  // Either form of price ends with two decimals, so 12.5 reads 12.50.
  goods->fill({{"price", 12.5}, {"number", "1"}});
  EXPECT_EQ(goods->lab_price->text(), "￥12.50");
}

TEST_F(OrderDetailCellsTest, PromotionAndDiscountRows) {
  auto promo = newCell<OrderDetailCell_thisCoupon>();
  const std::pair<const char*, const char*> amounts[] = {
      {"1000", "-￥1000.00"}, {"1000.00", "-￥1000.00"}, {"0.5", "-￥0.50"}, {"12345678.91", "-￥12345678.90"}};
  for (const auto& [amount, shown] : amounts) {
    promo->fill("下单立减", amount, false);
    EXPECT_EQ(promo->lab_content->text(), shown) << amount;
  }
  EXPECT_TRUE(promo->lab_time->isHidden());
  // The last argument of fill tells whether the row is the last. Passing false starts the
  // separator 17.5 points in; the true below moves it to the left edge.
  EXPECT_EQ(promo->line2->frame().x(), 17.5);
  promo->fill("限时抢购", "20", true);  // a single row is also the last
  EXPECT_FALSE(promo->lab_time->isHidden());
  // None of the arguments carries a time, so this countdown text does not come from the caller.
  EXPECT_EQ(promo->lab_time->text(), "剩余00:09:40");
  EXPECT_EQ(promo->line2->frame().x(), 0);
  EXPECT_DOUBLE_EQ(promo->line2->alpha(), 0.5);

  auto coupon = newCell<OrderDetailCell_Coupon>();
  // The count in brackets is the length of the "available" array, three here; the empty object
  // used further down has no such key and reads as zero.
  const fnd::Value three = {{"available", fnd::Value::array({{{"couponSn", "A"}}, {{"couponSn", "B"}}, {{"couponSn", "C"}}})}};
  coupon->fillBalanceCoupon("优惠券", three, "0", true);
  EXPECT_TRUE(coupon->isCanClick);
  EXPECT_FALSE(coupon->arrowImageView->isHidden());
  EXPECT_EQ(coupon->lab_time->text(), "(3张)");
  EXPECT_EQ(coupon->lab_content->text(), "未使用");
  // The right edge of the amount must not pass the left edge of the arrow, or the two would
  // overlap.
  EXPECT_LE(coupon->lab_content->frame().x() + coupon->lab_content->frame().width(),
            coupon->arrowImageView->frame().x());
  EXPECT_EQ(coupon->line2->frame().width(), 375);
  coupon->fillBalanceCoupon("优惠券", fnd::Value::object(), "50", false);
  EXPECT_EQ(coupon->lab_time->text(), "(0张)");
  EXPECT_EQ(coupon->lab_content->text(), "-￥50.00");
  // An amount of 0.8 reads as unused just as "0" does, although three coupons are available, while
  // 50 is shown as a discount. The payment row height tested at the end differs: there 0.5 counts
  // as an amount.
  coupon->fillBalanceCoupon("优惠券", three, "0.8", false);
  EXPECT_EQ(coupon->lab_content->text(), "未使用");
  // The same cell reused for an ordinary row shows nothing of the coupon row.
  coupon->fill("礼品卡", "30", false);
  EXPECT_FALSE(coupon->isCanClick);
  EXPECT_TRUE(coupon->arrowImageView->isHidden());
  EXPECT_TRUE(coupon->lab_time->isHidden());
  EXPECT_EQ(coupon->lab_content->text(), "-￥30.00");
  // With the arrow gone the amount moves back to end 16 points from the edge of a 375-point row. A
  // fill that left the coupon layout in place would fail here.
  EXPECT_EQ(coupon->lab_content->frame().x() + coupon->lab_content->frame().width(), 375 - 16);
}

TEST_F(OrderDetailCellsTest, InvoiceRowReadsOnlyTypeOneAsVatAndAnEmptyTitleAsEmpty) {
  auto cell = newCell<OrderDetailCell_ReceiptInfo>();
  // The types come as numbers, strings and null, and whatever is not type one falls to the
  // electronic invoice. The first case is the VAT one, so the reused cell must replace that text
  // in the second.
  const std::pair<fnd::Value, const char*> types[] = {
      {1, "增值税发票"}, {"2", "电子发票"}, {0, "电子发票"}, {"7", "电子发票"}, {nullptr, "电子发票"}};
  for (const auto& [type, shown] : types) {
    InvoiceModel invoice;
    invoice.safeSetValuesForKeysWithDictionary({{"invoiceType", type}, {"invoiceTitle", nullptr}});
    cell->fill(invoice);
    EXPECT_EQ(cell->lab_ReceiptInfoTypeStr->text(), shown) << type.dump();
    EXPECT_EQ(cell->lab_ReceiptHeader->text(), "发票抬头: ");
  }
  auto pay = newCell<OrderDetailCell_payInfo>();
  // The key is spelt "papaymentName" in the record; keep it so, since the payment text is found by
  // it.
  pay->fill(orderFrom({{"papaymentName", "支付宝"}}));
  EXPECT_EQ(pay->lab_title->text(), "支付方式");
  EXPECT_EQ(pay->lab_content->text(), "支付宝");
}

TEST_F(OrderDetailCellsTest, SummaryAndAmountRowsByOrderType) {
  struct Case {
    fnd::Value type;
    const char* depositTime;
    const char* finalTime;
    bool depositRow;
    const char* caption;
    const char* amount;
  };
  // Type 1 goes through three stages. With no times it asks for the deposit of 500 and has no
  // deposit row; a deposit time adds the row but keeps the caption; both times switch to the
  // amount passed in, 1999.50. Type 2 shows the deposit row and the balance caption even without
  // times, and types 0 and 3 show neither.
  const Case cases[] = {
      {0, "", "", false, "实付款", "￥1999.50"},
      {3, "", "", false, "实付款", "￥1999.50"},
      {1, "", "", false, "支付定金", "￥500.00"},
      {1, "2026-01-01", "", true, "支付定金", "￥500.00"},
      {1, "2026-01-01", "2026-02-01", true, "实付款", "￥1999.50"},
      {2, "", "", true, "待支付尾款", "￥1999.50"},
  };
  auto money = newCell<OrderDetailCell_ProductAllMoney>();
  auto amount = newCell<OrderDetailCell_realityPay>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type.dump() + c.depositTime + c.finalTime);
    const auto order = orderFrom({{"orderType", c.type}, {"productAmount", 5000}});
    GroupOrderInfoAModel info;
    info.safeSetValuesForKeysWithDictionary(
        {{"depositPayTime", c.depositTime}, {"finalPayTime", c.finalTime}, {"depositAmount", "500"}});
    money->fill(order, info, "120.5");
    EXPECT_EQ(money->ProductAllMoneyNum->text(), "￥5000.00");
    EXPECT_EQ(money->CouponAllMoneyNum->text(), "￥120.50");
    EXPECT_EQ(money->freightNum->text(), "免运费");
    EXPECT_EQ(!money->paymentNum->isHidden(), c.depositRow);
    EXPECT_EQ(money->isPaymentNum, c.depositRow);
    EXPECT_EQ(money->paymentNum->text(), c.depositRow ? "￥500.00" : "");
    // The freight row sits right under the last row shown.
    const auto& above = c.depositRow ? money->paymentStr : money->CouponAllMoneyStr;
    // The bounds allow for spacing but not for a skipped row: freight must start below the top of
    // the row above and less than two of its heights down. With that row at 50 and 20 high,
    // freight must lie between 50 and 90, so a gap left for a hidden deposit row is caught.
    EXPECT_GT(money->freightStr->frame().y(), above->frame().y());
    EXPECT_LT(money->freightStr->frame().y(), above->frame().y() + 2 * above->frame().height());
    amount->fill(order, info, "1999.5");
    EXPECT_EQ(amount->lab_title->text(), c.caption);
    EXPECT_EQ(amount->lab_content->text(), c.amount);
  }
  // A deposit amount makes the row 19 points taller, 105 against 86. Zero and an empty text both
  // count as no deposit, matching the hidden row above.
  EXPECT_EQ(OrderDetailCell_ProductAllMoney::cellHeightWithPaymentNum("500"), 105);
  EXPECT_EQ(OrderDetailCell_ProductAllMoney::cellHeightWithPaymentNum("0.5"), 105);  // by decimal value
  EXPECT_EQ(OrderDetailCell_ProductAllMoney::cellHeightWithPaymentNum("0"), 86);
  EXPECT_EQ(OrderDetailCell_ProductAllMoney::cellHeightWithPaymentNum(""), 86);
  EXPECT_EQ(OrderDetailCell_realityPay::cellHeightWithNextPay("0"), 44);
}

}  // namespace order_detail_cells_test
