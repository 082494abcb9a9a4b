// The order confirmation rows: heights, texts, fonts and places per content, on real views.
#include <any>
#include <string>
#include <vector>

#include "checkout/OrderAmountCells.h"
#include "cart/OrderAmountText.h"
#include "checkout/OrderDiscountCells.h"
#include "checkout/OrderSettingCells.h"
#include "checkout/ShoppingOrderCells.h"
#include "foundation/dates.h"
#include "support/app_test.h"
#include "ui/application.h"

using namespace mall;

namespace order_rows_test {

// Fixture for tests that read device-wide state: the locale decides how groupedAmount writes
// separators, and the main screen's size decides where the rows place their parts. Both are
// global, so a test may change them freely as long as TearDown puts them back.
class OrderRowsTest : public AppTest {
 protected:
  void SetUp() override {
    // Fixes the separators the expected texts are written with, so 1,000.50 does not depend on the
    // machine running the test.
    AppTest::SetUp();
    fnd::setDeviceLocale("zh_CN");
  }
  // Undoes what the test changed before the base fixture shuts down. Without it the German locale
  // of the amounts test or the 320-point screen of the delivery test would leak into later tests.
  void TearDown() override {
    fnd::setDeviceLocale("");
    ui::Screen::main().reset();
    AppTest::TearDown();
  }
  // The cell laid out at its row height across the screen, as the table would show it.
  template <class Cell>
  static void showAt(Cell& cell, double height) {
    // The width comes from the current screen, so a test that resizes the screen must do so before
    // calling this. The layout pass then brings the subviews' frames up to date for the checks
    // that read them.
    cell.setFrame(ui::Rect(0, 0, ui::Screen::main().bounds().width(), height));
    cell.layoutIfNeeded();
  }
};

// A filled address for the address row. The region and the street both contain blanks, which lets
// the test tell apart stripping the region from stripping the whole line.
std::shared_ptr<AddressSingleData> sampleAddress() {
  auto address = std::make_shared<AddressSingleData>();
  address->consignee = "李雷";
  address->mobile = "13800138000";
  address->regionName = "山东 青岛 即墨区";
  address->address = "鹤山路 1 号";
  address->isDefault = "1";
  return address;
}

// The parameters run price, number, stock, while the aggregate takes number second and price
// fourth. All are strings, so a swapped pair would still compile and show up only as wrong row
// texts.
OrderRowGoods goodsLine(const std::string& price, const std::string& number, const std::string& stock) {
  return OrderRowGoods{"1001", number, "青禾 冰箱 BCD-520", price, "http://127.0.0.1/p.png", stock};
}

// Covers the two ways of writing money used by the rows: twoDecimals with a fixed pair of
// decimals, and groupedAmount with thousands separators and decimals only when there are cents.
TEST_F(OrderRowsTest, AmountTextsAreExactCents) {
  struct Case {
    std::string text;
    std::string twoDecimals;
  };
  // Parsing skips leading blanks and stops at trailing text, so "  12.5元" is 12.50. A third
  // decimal rounds half up, 0.125 to 0.13, and text without a number counts as zero instead of
  // failing.
  for (const auto& c : std::vector<Case>{{"30", "30.00"},
                                         {"0.5", "0.50"},
                                         {"  12.5元", "12.50"},
                                         {"0.125", "0.13"},
                                         {"-3", "-3.00"},
                                         {"abc", "0.00"},
                                         {"", "0.00"},
                                         {"1999.99", "1999.99"}})
    EXPECT_EQ(orderAmountOf(c.text).twoDecimals(), c.twoDecimals) << c.text;
  // The same formatting from JSON-like values: an integer, a double that binary cannot hold
  // exactly (0.1), and null, which counts as zero.
  EXPECT_EQ(twoDecimalAmount(fnd::Value(20)), "20.00");
  EXPECT_EQ(twoDecimalAmount(fnd::Value(0.1)), "0.10");
  EXPECT_EQ(twoDecimalAmount(fnd::Value()), "0.00");

  struct Grouped {
    std::int64_t cents;
    std::string text;
  };
  // Whole amounts lose their decimals, 299900 cents giving 2,999, while 100050 cents keeps both
  // digits as 1,000.50. The 12345678900 case does not fit in 32 bits, hence the std::int64_t
  // field.
  for (const auto& g : std::vector<Grouped>{{75198, "751.98"},
                                            {299900, "2,999"},
                                            {100050, "1,000.50"},
                                            {0, "0"},
                                            {12345678900, "123,456,789"},
                                            {-123450, "-1,234.50"}})
    EXPECT_EQ(groupedAmount(fnd::Money::fromCents(g.cents)), g.text) << g.cents;
  // Comes after the zh_CN cases because it changes the locale for the rest of this test.
  fnd::setDeviceLocale("de_DE");
  EXPECT_EQ(groupedAmount(fnd::Money::fromCents(100050)), "1.000,50") << "grouped as the device groups numbers";
}

TEST_F(OrderRowsTest, AddressRowShowsTheDefaultAddressOrThePromptForItsCase) {
  // An any holding true gives the tall address row and an empty one the short prompt row. The same
  // two heights are passed to showAt below, so the frames are checked at the size the table would
  // use.
  EXPECT_EQ(ShoppingOrderCell_0::cellHeightWithContent(std::any(true)), 94);
  EXPECT_EQ(ShoppingOrderCell_0::cellHeightWithContent(std::any()), 44);

  auto cell = ui::make<ShoppingOrderCell_0>(ui::TableViewCellStyle::Default, "orderCell_0");
  cell->layoutViewWithContent(sampleAddress(), true);
  showAt(*cell, 94);
  EXPECT_EQ(cell->lab_receiver->text(), "收货人:李雷");
  EXPECT_EQ(cell->lab_phone->text(), "13800138000");
  EXPECT_EQ(cell->lab_address->text(), "收货地址:山东青岛即墨区鹤山路 1 号") << "blanks go from the region only";
  EXPECT_TRUE(cell->lab_nodata->isHidden());
  EXPECT_FALSE(cell->img_address->isHidden());
  // Icon and arrow centred at the edges; receiver right of the icon; phone before the arrow.
  EXPECT_EQ(cell->img_address->frame(), ui::Rect(12, 32.5, 23, 29));
  // The arrow is 16 high, so its top is (94 - 16) / 2 = 39; its right edge stays 12 from the
  // screen edge.
  EXPECT_EQ(cell->arrow->frame(), ui::Rect(375 - 12 - 9.5, 39, 9.5, 16));
  EXPECT_NEAR(cell->lab_receiver->x(), 47, 1e-9);
  EXPECT_NEAR(cell->lab_receiver->y(), 12, 1e-9);
  // The phone ends 8 before the arrow but the address line ends 12 before it, so the two labels do
  // not share a right edge.
  EXPECT_DOUBLE_EQ(cell->lab_phone->frame().maxX(), cell->arrow->x() - 8);
  EXPECT_NEAR(cell->lab_address->x(), 47, 1e-9);
  EXPECT_NEAR(cell->lab_address->y(), 43, 1e-9);
  EXPECT_DOUBLE_EQ(cell->lab_address->frame().maxX(), cell->arrow->x() - 12);
  EXPECT_EQ(cell->lab_receiver->font(), ui::Font::named("STHeitiSC-Light", 15));
  EXPECT_EQ(cell->lab_phone->font(), ui::Font::named("Helvetica Light", 15));
  EXPECT_EQ(cell->lab_address->font(), ui::Font::named("STHeitiSC-Light", 12));

  struct Case {
    bool haveAdd;
    std::string prompt;
  };
  // The cell that just showed an address is reused without one, as a table reuses its rows. The
  // address parts must be hidden again here, or the old receiver would show behind the prompt.
  // With no address, the flag picks which prompt appears.
  for (const auto& c : {Case{true, "点击此处编辑收货人地址"}, Case{false, "无可用收货地址，点击此处编辑"}}) {
    cell->layoutViewWithContent(nullptr, c.haveAdd);
    showAt(*cell, 44);
    EXPECT_EQ(cell->lab_nodata->text(), c.prompt);
    EXPECT_FALSE(cell->lab_nodata->isHidden());
    EXPECT_EQ(cell->lab_nodata->frame(), ui::Rect(10, 0, 375 - 36, 44));
    for (const auto& hidden : {cell->lab_receiver, cell->lab_phone, cell->lab_address}) EXPECT_TRUE(hidden->isHidden());
    EXPECT_TRUE(cell->img_address->isHidden());
    EXPECT_FALSE(cell->arrow->isHidden()) << "the arrow stays";
  }
}

// Checks how the stock code, price and count become texts, and that the subtotal label grows with
// its text instead of cutting it.
TEST_F(OrderRowsTest, GoodsRowShowsStockPriceAndAnExactSubtotal) {
  EXPECT_EQ(ShoppingOrderCell_5::cellHeightWithContent(std::any()), 107);
  struct Case {
    std::string price, number, stock;
    std::string stockText;
    double stockX;
    std::string priceText, totalText;
  };
  const double w = 375;
  // Stock "0" means available, "-1" none, and a positive number is the most that can be bought;
  // empty or unreadable stock reads as "0". The unit price keeps the decimals it was given, 1299.5
  // as 1,299.5, while the subtotal is computed and written with two: 1299.5 x 3 = 3,898.50. An
  // empty price or an unreadable count makes the subtotal 0.
  for (const auto& c : std::vector<Case>{
           {"375.99", "2", "0", "有货", w - 80, "￥375.99", "小计:751.98"},
           {"2999.00", "1", "-1", "无货", w - 80, "￥2,999", "小计:2,999"},
           {"1299.5", "3", "3", "部分缺货（只能购买3件）", w - 160, "￥1,299.5", "小计:3,898.50"},
           {"", "2", "", "有货", w - 80, "￥", "小计:0"},
           {"88", "x", "abc", "有货", w - 80, "￥88", "小计:0"},
           {"12345.67", "30", "0", "有货", w - 80, "￥12,345.67", "小计:370,370.10"},
       }) {
    // A new cell per case keeps a subtotal label widened by one case from affecting the next.
    auto cell = ui::make<ShoppingOrderCell_5>(ui::TableViewCellStyle::Default, "orderCell_5");
    cell->layoutViewWithContent(goodsLine(c.price, c.number, c.stock));
    EXPECT_EQ(cell->lab_stock->text(), c.stockText) << c.stock;
    // The longer partial-stock text starts 160 from the right edge instead of 80; the label's
    // width is half the row in both cases.
    EXPECT_EQ(cell->lab_stock->frame(), ui::Rect(c.stockX, 52.5, w / 2, 14)) << c.stock;
    EXPECT_EQ(cell->lab_price->text(), c.priceText) << c.price;
    EXPECT_EQ(cell->lab_total->text(), c.totalText) << c.price << " x " << c.number;
    // The subtotal shows whole, ending at the row's right margin.
    EXPECT_FALSE(cell->lab_total->displayedLayout().truncated) << c.totalText;
    EXPECT_EQ(cell->lab_total->frame().maxX(), w - 10) << c.totalText;
    // 70 is the least width. A longer subtotal moves the left edge and leaves the right edge at
    // 365.
    EXPECT_GE(cell->lab_total->frame().width(), 70) << c.totalText;
    EXPECT_EQ(cell->lab_num->text(), "x" + c.number);
  }

  // A cell that has been given no content, so these are the frames set when it is built. The
  // subtotal starts at 375 - 80 = 295 and is 70 wide, which gives the same right edge of 365 as
  // the filled rows above.
  auto cell = ui::make<ShoppingOrderCell_5>(ui::TableViewCellStyle::Default, "orderCell_5");
  EXPECT_TRUE(cell->line2->isHidden());
  EXPECT_EQ(cell->img_thum->frame(), ui::Rect(1, 13.5, 89, 80));
  EXPECT_EQ(cell->lab_title->frame(), ui::Rect(90, 20.5, w - 95, 14));
  EXPECT_EQ(cell->lab_total->frame(), ui::Rect(w - 80, 70.5, 70, 36));
  auto blank = goodsLine("10", "1", "0");
  // An empty image address selects the bundled placeholder, so this check needs no download.
  blank.imageUrl = "";
  cell->layoutViewWithContent(blank);
  // Stops the test here if there is no image, since the next line dereferences it.
  ASSERT_TRUE(cell->img_thum->image());
  EXPECT_EQ(cell->img_thum->image()->name(), "NoImage_horizontal_zaruro");
  EXPECT_EQ(cell->img_thum->contentMode(), ui::ContentMode::ScaleAspectFit);
}

// Covers two rows: the order page's summary of the chosen method, and the row of the method list
// with icon, description and tick box.
TEST_F(OrderRowsTest, PaymentRowsShowTheMethodAndItsIcon) {
  auto row = ui::make<ShoppingOrderCell_1>(ui::TableViewCellStyle::Default, "orderCell_1");
  EXPECT_EQ(ShoppingOrderCell_1::cellHeightWithContent(std::any()), 44);
  // No chosen method is a valid state: the caption stays and the method name is empty.
  row->updateCellWithPaymentData(nullptr);
  EXPECT_EQ(row->lab_title->text(), "支付方式");
  EXPECT_EQ(row->lab_subTitle->text(), "");
  row->updateCellWithPaymentData(std::make_shared<OrderRowPayment>(OrderRowPayment{"wxpay", "微信支付", "", "1"}));
  EXPECT_EQ(row->lab_subTitle->text(), "微信支付");
  EXPECT_EQ(row->arrow->frame(), ui::Rect(348, 14.5, 9, 15));
  // The name's box starts at 348 - 92 = 256 and is 80 wide, so it ends at 336, 12 before the
  // arrow. Right alignment keeps short names against that edge.
  EXPECT_EQ(row->lab_subTitle->frame(), ui::Rect(348 - 92, 15, 80, 14));
  EXPECT_EQ(row->lab_subTitle->textAlignment(), ui::TextAlignment::Right);

  struct Case {
    std::string code, icon;
  };
  auto method = ui::make<ShoppingOrderCell_6>(ui::TableViewCellStyle::Default, "paymentTypeCell");
  EXPECT_EQ(ShoppingOrderCell_6::cellHeightWithContent(std::any()), 58);
  EXPECT_FALSE(method->chooseBox->isSelected);
  // The box takes no touches of its own; a method is chosen by selecting its row, and the box
  // merely shows the result.
  EXPECT_FALSE(method->chooseBox->isUserInteractionEnabled());
  // Both alipay codes share one icon, and "cod" matches in either case. One cell serves the whole
  // loop, so each update must replace the icon and texts left by the one before.
  for (const auto& c : std::vector<Case>{{"alipaymobile", "ic-zfb"},
                                         {"alipayapp", "ic-zfb"},
                                         {"wxpay", "ic-weixin"},
                                         {"hb", "ic-hbf"},
                                         {"cod", "ic-hdfk"},
                                         {"COD", "ic-hdfk"}}) {
    method->updateCellWithPaymentData(OrderRowPayment{c.code, "名称 " + c.code, "说明 " + c.code, "0"});
    EXPECT_EQ(method->img_thum->image()->name(), c.icon) << c.code;
    EXPECT_EQ(method->lab_title->text(), "名称 " + c.code);
    EXPECT_EQ(method->lab_subTitle->text(), "说明 " + c.code);
  }
  EXPECT_EQ(method->chooseBox->frame(), ui::Rect(345, 21.5, 15, 15));
  EXPECT_EQ(method->lab_subTitle->frame(), ui::Rect(49, 34, 375 - 110, 12));
}

// Unlike the other rows, this one scales its measures from a 375 x 667 design: horizontal ones by
// width, vertical ones by height.
TEST_F(OrderRowsTest, DeliveryTimeRowScalesWithTheScreen) {
  struct Case {
    double width, height;
    double arrowWidth, dayWidth, dayFont;
  };
  // At width 320 the factor is 320 / 375 = 0.8533, which turns 9 into 7.68, 130 into 110.93 and a
  // 12-point font into 10.24.
  for (const auto& c : {Case{375, 667, 9, 130, 12}, Case{320, 568, 7.68, 110.93, 10.24}}) {
    // Must come before the row is made: no layout pass follows, so the frames checked below are
    // those set at construction.
    ui::Screen::main().setSize({c.width, c.height});
    auto row = ui::make<ShoppingOrderCell_2>(ui::TableViewCellStyle::Default, "orderCell_2");
    EXPECT_NEAR(row->arrow->width(), c.arrowWidth, 0.005) << c.width;
    EXPECT_NEAR(row->lab_day->width(), c.dayWidth, 0.005) << c.width;
    EXPECT_NEAR(row->lab_day->font().pointSize, c.dayFont, 0.005) << c.width;
    EXPECT_EQ(row->lab_time->font(), ui::Font::named("Helvetica-Light", 12)) << "the slot's font does not scale";
    const double sx = c.width / 375;
    // The parts are chained from the right: arrow, then slot, then day, with scaled gaps of 12. At
    // width 320 the arrow starts at 320 - 23.04 = 296.96.
    EXPECT_NEAR(row->arrow->x(), c.width - 27 * sx, 1e-9);
    EXPECT_NEAR(row->lab_time->frame().maxX(), row->arrow->x() - 12 * sx, 1e-9) << "slot just before the arrow";
    EXPECT_NEAR(row->lab_day->frame().maxX(), row->lab_time->x() - 12 * sx, 1e-9) << "day just before the slot";
    // Heights follow the screen's height, not its width: 15 x 568 / 667 is about 12.77 on the
    // small screen.
    EXPECT_NEAR(row->lab_time->height(), 15 * c.height / 667, 1e-9);
    EXPECT_EQ(row->lab_day->textAlignment(), ui::TextAlignment::Right);
    EXPECT_EQ(row->lab_title->text(), "配送时间");
  }
}

// The invoice field shows kind and title joined by a dash. The row keeps the two apart and
// rebuilds the text when either is set, so they can arrive in either order.
TEST_F(OrderRowsTest, InvoiceRowRebuildsKindAndTitleAndRemarkRowTakesText) {
  auto row = ui::make<ShoppingOrderCell_3>(ui::TableViewCellStyle::Default, "orderCell_3");
  showAt(*row, 44);
  EXPECT_EQ(row->tf_receipt->text(), "电子发票-个人");
  // An empty title is kept as empty and does not fall back to the default 个人; the dash stays.
  row->setTf_receiptText("");
  EXPECT_EQ(row->tf_receipt->text(), "电子发票-");
  row->setTf_receiptText("青岛某某电器有限公司");
  row->setFaPiaoTypeText("增值税发票");
  EXPECT_EQ(row->tf_receipt->text(), "增值税发票-青岛某某电器有限公司");
  // The getter returns the title alone, without the kind shown in front of it.
  EXPECT_EQ(row->tf_receiptText(), "青岛某某电器有限公司");
  EXPECT_EQ(row->fapiao->frame(), ui::Rect(12, 14.5, 60, 15));
  // 12 + 60 for the caption and a gap of 12 give 84. The field then stretches to 12 before the
  // arrow.
  EXPECT_DOUBLE_EQ(row->tf_receipt->x(), 84);
  EXPECT_DOUBLE_EQ(row->tf_receipt->frame().maxX(), row->arrow->x() - 12);
  EXPECT_EQ(row->tf_receipt->textAlignment(), ui::TextAlignment::Right);

  auto remark = ui::make<ShoppingOrderCell_4>(ui::TableViewCellStyle::Default, "orderCell_4");
  // The row has to be in the window before the typing and the text search below can work on it.
  ui_.window()->addSubview(remark);
  EXPECT_EQ(remark->tf_remarks->placeholder(), "填写订单备注信息(选填)");
  EXPECT_EQ(remark->tf_remarks->frame(), ui::Rect(0, 0.5, 375 - 24, 44));
  EXPECT_TRUE(remark->tf_remarks->isLeftViewShown());
  ui_.type(remark->tf_remarks, "请下午送");
  EXPECT_EQ(remark->tf_remarks->text(), "请下午送");
  EXPECT_TRUE(ui_.exists("订单备注"));
}

// Two yuan signs are in use, half-width ¥ and full-width ￥, and they look nearly alike. The
// expected texts depend on which one a row writes, so copy them with care.
TEST_F(OrderRowsTest, ReductionAndChooserRowsWriteTheirSignsAndTwoDecimals) {
  auto under = ui::make<ShoppingOrderCell_8>(ui::TableViewCellStyle::Default, "orderCell_8");
  // The text before an amount is set has the half-width sign; the setter below writes the
  // full-width one.
  EXPECT_EQ(under->underOrderLabel->text(), "-¥0.00");
  EXPECT_EQ(under->underOrderStr->text(), "下单立减");
  struct Case {
    std::string money, shown;
  };
  for (const auto& c : std::vector<Case>{{"30", "-￥30.00"}, {"0.5", "-￥0.50"}, {"abc", "-￥0.00"}}) {
    under->setUnderOrderMoney(c.money);
    EXPECT_EQ(under->underOrderLabel->text(), c.shown) << c.money;
    // The field keeps the text exactly as given, even "abc"; just the label turns it into an
    // amount.
    EXPECT_EQ(under->underOrderMoney, c.money);
  }
  showAt(*under, 44);
  // This right edge, 341.5, is also where the coupon amount ends below (349.5 - 8), so amounts
  // line up down the page.
  EXPECT_DOUBLE_EQ(under->underOrderLabel->frame().maxX(), 375 - 33.5);
  EXPECT_EQ(under->underOrderStr->frame().origin, (ui::Point{12, 14.5}));

  auto full = ui::make<ShoppingOrderCell_9>(ui::TableViewCellStyle::Default, "orderCell_9");
  full->setFullActivityMoney("100");
  EXPECT_EQ(full->fullActivityLabel->text(), "-￥100.00");
  auto meal = ui::make<ShoppingOrderCell_7>(ui::TableViewCellStyle::Default, "orderCell_7");
  EXPECT_EQ(meal->mealStr->text(), "组合套餐");

  auto coupon = ui::make<ShoppingOrderCell_10>(ui::TableViewCellStyle::Default, "orderCell_10");
  EXPECT_EQ(coupon->couponNum->text(), "(0张)");
  EXPECT_EQ(coupon->couponMoney->text(), "-¥0.00");
  // The count and the amount are set by separate calls, and neither resets the other.
  coupon->setAvailableCouponNum(2);
  coupon->updateCellWithCouponData(fnd::Value(20));
  EXPECT_EQ(coupon->couponNum->text(), "(2张)");
  EXPECT_EQ(coupon->couponMoney->text(), "-¥20.00") << "half-width sign on the coupon row";
  // The amount may come as a number or as text; both end up with two decimals.
  coupon->updateCellWithCouponData(fnd::Value("15.5"));
  EXPECT_EQ(coupon->couponMoney->text(), "-¥15.50");
  showAt(*coupon, 44);
  // The count follows its caption directly, so its position depends on the caption's width.
  EXPECT_DOUBLE_EQ(coupon->couponNum->x(), coupon->couponStr->frame().maxX());
  EXPECT_EQ(coupon->arrow->frame(), ui::Rect(375 - 16 - 9.5, 14, 9.5, 16));
  EXPECT_DOUBLE_EQ(coupon->couponMoney->frame().maxX(), coupon->arrow->x() - 8);

  auto gift = ui::make<ShoppingOrderCell_11>(ui::TableViewCellStyle::Default, "orderCell_11");
  // A zero gift card amount is written without a minus sign, and the row says it is unused.
  gift->setGiftCardMoney("0");
  EXPECT_EQ(gift->giftCardLabel->text(), "¥0.00");
  EXPECT_EQ(gift->UseGiftCardLabel->text(), "未使用");

  auto code = ui::make<ShoppingOrderCell_12>(ui::TableViewCellStyle::Default, "orderCell_12");
  // Until an amount is set this row shows 未使用 in place of a zero amount.
  EXPECT_EQ(code->TnumberLabel->text(), "未使用");
  code->setTnumberMoney("20");
  EXPECT_EQ(code->TnumberLabel->text(), "-￥20.00") << "full-width sign on the T码 row";
  for (auto height : {ShoppingOrderCell_7::cellHeightWithContent(std::any()),
                      ShoppingOrderCell_10::cellHeightWithContent(std::any()),
                      ShoppingOrderCell_12::cellHeightWithContent(std::any())})
    EXPECT_EQ(height, 44);
}

// The amounts row has a full form, 92 high with the discount line, and a deposit form, 52 high
// without it. One row must be able to switch between them in both directions.
TEST_F(OrderRowsTest, AmountsRowTakesTheDepositModeAndBack) {
  struct Height {
    fnd::Value advance;
    float height;
  };
  // The height follows the deposit amount: null, empty text and zero mean no deposit, and an
  // amount above zero gives the short form. Text and numbers are both accepted.
  for (const auto& h : std::vector<Height>{{fnd::Value(), 92},
                                           {fnd::Value(""), 92},
                                           {fnd::Value("0"), 92},
                                           {fnd::Value("0.5"), 52},  // a deposit under 1 yuan is a deposit
                                           {fnd::Value("1"), 52},
                                           {fnd::Value(100), 52}})
    EXPECT_EQ(ShoppingOrderCell_13::cellHeightWithContent(h.advance), h.height) << h.advance.dump();

  auto row = ui::make<ShoppingOrderCell_13>(ui::TableViewCellStyle::Default, "orderCell_13");
  EXPECT_EQ(row->goodsMoneyLabel->text(), "¥0.00");
  row->setGoodsMoney("1998");
  row->setCouponMoney("200");
  EXPECT_EQ(row->goodsMoneyLabel->text(), "￥1998.00");
  EXPECT_EQ(row->couponMoneyLabel->text(), "-￥200.00");
  // A zero discount keeps its minus sign, unlike the zero gift card amount.
  row->setCouponMoney("0");
  EXPECT_EQ(row->couponMoneyLabel->text(), "-￥0.00");
  // Unreadable text shows as zero while the field keeps what was given.
  row->setGoodsMoney("n/a");
  EXPECT_EQ(row->goodsMoneyLabel->text(), "￥0.00");
  EXPECT_EQ(row->goodsMoney, "n/a");

  showAt(*row, 92);
  const double right = 375 - 24;
  EXPECT_DOUBLE_EQ(row->goodsMoneyLabel->frame().maxX(), right);
  EXPECT_DOUBLE_EQ(row->couponStr->y(), 45);
  EXPECT_EQ(row->freeRunMoneyLabel->frame().maxX(), right);
  EXPECT_DOUBLE_EQ(row->freeRunMoneyLabel->y(), 70) << "10 under the discount";
  EXPECT_FALSE(row->line2->isHidden());

  // The mode and the height are set separately, so a caller must give the row the height that
  // matches its mode. With the discount line gone, the freight amount moves up from 70 to 35.
  row->setIsAdvance(true);
  showAt(*row, 52);
  EXPECT_DOUBLE_EQ(row->freeRunMoneyLabel->y(), 35) << "5 under the goods amount";
  EXPECT_TRUE(row->line2->isHidden());
  // Switching back must restore the position, the label's height and the separator, since the same
  // row can serve an order without a deposit next.
  row->setIsAdvance(false);
  showAt(*row, 92);
  EXPECT_DOUBLE_EQ(row->freeRunMoneyLabel->y(), 70);
  EXPECT_EQ(row->freeRunMoneyLabel->height(), 12);
  EXPECT_FALSE(row->line2->isHidden());
}

// The banner shows its amount as the text it was given, with no padding to two decimals, and takes
// its room from the bottom of the table.
TEST_F(OrderRowsTest, FirstOrderBannerReadsItsAmountAsGivenAndShortensTheTableOnce) {
  auto banner = ui::make<OrderPreferentialView>(ui::Rect(0, 667 - 104, 375, 40), "");
  EXPECT_EQ(banner->lab_cash->text(), "首单立减￥");
  EXPECT_NEAR(banner->lab_cash->width(), 201.8, 0.01);
  EXPECT_EQ(banner->lab_cash->frame().origin, (ui::Point{15, 0.5}));
  // The banner is 40 high and the label starts at 0.5, which leaves 39.5.
  EXPECT_EQ(banner->lab_cash->height(), 39.5);
  banner->updateCash("50");
  EXPECT_EQ(banner->lab_cash->text(), "首单立减￥50");
  banner->updateCash("12.5");
  EXPECT_EQ(banner->lab_cash->text(), "首单立减￥12.5");

  auto table = ui::make<ui::TableView>(ui::Rect(0, 0, 375, 603));
  // Hidden first, so that the visibility checked below can come only from showUnderTable.
  banner->setHidden(true);
  // The full height of 603 is passed each time and the table's height is worked out from it: 603 -
  // 40 = 563. Subtracting from the current height instead would leave 483 after three calls. 563
  // is also the banner's own top, 667 - 104, so the two meet without a gap.
  for (int i = 0; i < 3; ++i) banner->showUnderTable(*table, 603, "30");
  EXPECT_FALSE(banner->isHidden());
  EXPECT_EQ(table->height(), 563) << "full height less the banner, however often the totals are recomputed";
  EXPECT_EQ(banner->lab_cash->text(), "首单立减￥30");
}

}  // namespace order_rows_test
