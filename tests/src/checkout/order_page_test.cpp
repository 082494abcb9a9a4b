// The order confirmation page against the loopback store: its defaults and sections, the
// totals in exact money, the submit button, the checks, the submission and what follows it,
// and the reload rules after an address change.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cart/OrderAmountText.h"
#include "pay/OrderPayNewViewController.h"
#include "pay/OrderSubmitSucceedCtr.h"
#include "checkout/InvoiceViewController.h"
#include "checkout/ShoppingOrderCtr.h"
#include "client_support/session_fixture.h"
#include "coupon/CouponModel.h"
#include "foundation/http_client.h"
#include "foundation/text.h"
#include "giftcard/MyGiftCardController.h"
#include "region/AddressBook.h"
#include "client_support/route_stub.h"
#include "kit/routes/CouponChooserRoute.h"
#include "kit/routes/InvoiceRoute.h"
#include "kit/routes/PayGiftCardsRoute.h"
#include "kit/routes/TCodeRoute.h"
#include "kit/routes/ShoppingOrderRoute.h"
#include "network/NetConnectManager.h"
#include "services/customer_service_chat.h"
#include "services/progress_hud.h"
#include "ui/application.h"
#include "ui/gesture.h"
#include "ui/navigation.h"

using namespace mall;

namespace order_page_test {

constexpr const char* kPageInfo = "/api/app/100/order/pageInfo.json";
constexpr const char* kSubmit = "/api/app/100/order/submitOrder.json";

fnd::Value address(const std::string& id, const std::string& isDefault, const std::string& regionId = "1803") {
  return {{"id", id},         {"consignee", "收货人" + id}, {"provinceId", "18"},
          {"cityId", "180"},  {"regionId", regionId},       {"regionName", "北京 北京 东城区"},
          {"address", "街道" + id}, {"mobile", "13800138000"}, {"isDefault", isDefault}};
}

fnd::Value goodsLine(const std::string& id, const std::string& number, const std::string& price,
                     const std::string& stock = "0") {
  return {{"productId", id},       {"number", number},  {"productName", "商品" + id},
          {"price", price},        {"imageUrl", ""},    {"stockStatus", stock}};
}

// An ordinary order of two goods lines (19.90 × 2 and 1000 × 1), two addresses, four methods,
// two coupons and delivery times.
fnd::Value pageInfo() {
  return {{"addressList", {address("11", "0"), address("12", "1"), address("13", "1")}},
          {"paymentList",
           {{{"paymentCode", "alipaymobile"}, {"paymentName", "支付宝"}, {"isDefault", "1"}},
            {{"paymentCode", "wxpay"}, {"paymentName", "微信支付"}, {"isDefault", "1"}},
            {{"paymentCode", "cod"}, {"paymentName", "货到付款"}, {"isDefault", "0"}}}},
          {"shippingDate", {"12月16日", 5, "12月17日"}},
          {"shippingTime", {"09:00-12:00", "14:00-18:00"}},
          {"timeIsShow", true},
          {"invoiceTitle", "个人"},
          {"invoiceContent", "明细"},
          {"isSupportCOD", "1"},
          {"orderPromotionAmount", "0"},
          {"productList", {goodsLine("1001", "2", "19.90"), goodsLine("1002", "1", "1000")}},
          {"advance", "0"},
          {"couponsMap",
           {{"available", {{{"couponSn", "C1"}, {"couponValue", "50"}}, {{"couponSn", "C2"}, {"couponValue", "30"}}}},
            {"unavailable", fnd::Value::array()}}},
          {"giftcardMap", {{"totalNum", nullptr}}},
          {"underOrderAmount", "0"},
          {"orderReductionAmount", "0"}};
}

std::string envelope(const fnd::Value& data) { return fnd::Value{{"success", 1}, {"data", data}}.dump(); }

class OrderPageTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    storeMember("member-token");
    setApiToken("api-token");
    ui_.push<ui::ViewController>();
  }
  std::shared_ptr<ShoppingOrderCtr> open(const fnd::Value& info, const ShoppingOrderRoute& inputs = {}) {
    store.reply("GET", kPageInfo, envelope(info));
    return openWithReply(inputs);
  }
  // Each submission held by the store until release(), then its connection dropped: no answer.
  void dropSubmissions() {
    StoreReply dropped;
    dropped.body = envelope({{"orderSn", "SN-1"}, {"orderAmount", "899"}, {"paymentCode", "wxpay"}});
    dropped.held = true;
    dropped.closeConnection = true;
    store.reply("POST", kSubmit, dropped);
  }
  // The page, with the store holding back its answer for the gift cards.
  std::shared_ptr<ShoppingOrderCtr> openWithGiftCardsHeld() {
    StoreReply held;
    held.body = envelope(fnd::Value::array());
    held.delaySeconds = 60;  // no answer within the test
    store.reply("GET", "/api/app/100/memberGiftcard/getPayMemberGiftcardList.json", held);
    return open(pageInfo());
  }
  std::shared_ptr<ShoppingOrderCtr> openWithReply(ShoppingOrderRoute route) {
    if (route.id_numArray.empty() && route.goodsInfoArray.empty())
      route = {.goodsInfoArray = cartRows({{"1001", "2"}, {"1002", "1"}}), .isBook = route.isBook};
    auto page = std::dynamic_pointer_cast<ShoppingOrderCtr>(Router::make(route));
    EXPECT_TRUE(page);
    ui_.pushController(page);
    waitLoaded(*page, nullptr);
    return page;
  }
  // Until the page's load ends: a new reply taken, or the table gone after a failure.
  void waitLoaded(ShoppingOrderCtr& page, const std::shared_ptr<ShoppingOrderData>& earlier) {
    EXPECT_TRUE(waitFor([&] { return (page.orderData() && page.orderData() != earlier) || !page.tableView->superview(); }));
    ui_.settle();
  }
  // The address list's word that address `id` was added as the default (or made the default of
  // those listed); the page loads again.
  void addDefaultAddress(ShoppingOrderCtr& page, const std::string& id,
                         AddressOperationType operation = AddressOperationAdd) {
    auto added = std::make_shared<AddressSingleData>();
    added->id = id;
    added->isDefault = "1";
    const auto earlier = page.orderData();
    fnd::NotificationCenter::defaultCenter().post(
        kOperatingAddressSuccess, {}, {{kAddressObjKey, added}, {kAddressTypeKey, std::to_string(operation)}});
    waitLoaded(page, earlier);
  }
  static TZShoppingCartProduct::Rows cartRows(const std::vector<std::pair<std::string, std::string>>& lines) {
    TZShoppingCartProduct::Rows rows;
    for (const auto& [id, number] : lines) {
      auto row = std::make_shared<TZShoppingCartProduct>();
      row->id = row->productId = id;
      row->number = number;
      row->price = "1";
      rows.push_back(row);
    }
    return rows;
  }
  static std::vector<double> heights(ShoppingOrderCtr& page) {
    std::vector<double> out;
    for (int s = 0; s < ShoppingOrderCtr::kSectionCount; ++s)
      out.push_back(page.heightForRowAtIndexPath(*page.tableView, {s, 0}).value_or(-1));
    return out;
  }
  void postCard(ShoppingOrderCtr& page, const fnd::AnyMap& info) { postFor(page, kEmployNewCardNotification, info); }
  // A T码 the store accepted for the page: code "T-9" of `value`.
  void postTCode(ShoppingOrderCtr& page, const std::string& value) {
    postFor(page, kTMarNotification, {{"couponCode", std::string("T-9")}, {"couponValue", value}});
  }
  // A child page's result posted for `page` (its object), as the gift-card and T码 pages post.
  void postFor(ShoppingOrderCtr& page, const std::string& name, const fnd::AnyMap& info) {
    std::shared_ptr<ui::ViewController> poster =
        std::static_pointer_cast<ui::ViewController>(page.self<ShoppingOrderCtr>());
    fnd::NotificationCenter::defaultCenter().postFrom(name, poster, info);
  }
  std::string footerAmount(ShoppingOrderCtr& page) { return page.orderFooterView->realPayMoney->text(); }
  // The invoice page finds the member's VAT details stored, titled "塔沃公司".
  void replyStoredVatDetails() {
    store.reply("GET", "/api/app/100/order/echoInvoice.json",
                envelope({{"invoiceTitle", "塔沃公司"},
                          {"taxPayerNumber", "91370200MA3C123456"},
                          {"registerAddress", "青岛市崂山区海尔路1号"},
                          {"registerPhone", "053288889999"},
                          {"bankName", "中国银行青岛分行"},
                          {"bankCardNumber", "6222020200112233"}}));
  }
  // The invoice page opened from the order page, its VAT form shown: its submit button (none when
  // the form did not come).
  std::shared_ptr<ui::Button> openVatInvoice(ShoppingOrderCtr& page) {
    ui_.selectRow(*page.tableView, {ShoppingOrderCtr::InvoiceSection, 0});
    auto* invoice = dynamic_cast<InvoiceViewController*>(ui_.top());
    if (!invoice || !waitFor([&] { return invoice->htableview != nullptr; })) return nullptr;
    ui_.tap(invoice->invoiceType->vatBtn);
    ui_.scroll(*invoice->htableview, 1000);
    auto row = ui_.byClass<InvoiceSubmit>(invoice->htableview.get());
    return row ? row->confirmBtn : nullptr;
  }
  // VAT details sent from the invoice page, back on the order page and the order submitted, all
  // before the loop takes the store's answer to the details; false when a step was not reached.
  bool submitWhileTheInvoiceIsSaved(ShoppingOrderCtr& page) {
    auto save = openVatInvoice(page);
    auto back = ui_.findOrNull("返回");
    if (!save || !back) return false;
    ui::tapReachable(*save);
    ui::tapReachable(*back);
    if (ui_.top() != &page) return false;
    ui::tapReachable(*page.orderFooterView->submitButton);
    return true;
  }
  // The order as the store last received it.
  StoreRequest sentOrder() const {
    StoreRequest order;
    for (const StoreRequest& sent : store.all())
      if (sent.path == kSubmit) order = sent;
    return order;
  }
};

TEST_F(OrderPageTest, LoadDerivesTheDefaultsAndSizesTheSections) {
  auto page = open(pageInfo());
  EXPECT_EQ(store.last().query("productIds"), "1001,1002");
  EXPECT_EQ(store.last().query("numbers"), "2,1");
  EXPECT_EQ(page->title(), "确认订单");
  const OrderDraft& draft = page->draft();
  ASSERT_TRUE(draft.address.chosen);
  EXPECT_EQ(draft.address.chosen->id, "12") << "the first of two marked default";
  ASSERT_TRUE(page->paymentTypeData);
  EXPECT_EQ(page->paymentTypeData->paymentCode, "wxpay") << "the last of two marked default";
  ASSERT_EQ(draft.deliveryTime.days.size(), 2u) << "the number among the days is left out";
  EXPECT_EQ(draft.deliveryTime.chosen, "12月16日,09:00-12:00");
  EXPECT_EQ(draft.coupon.sn, "C1");
  EXPECT_EQ(draft.invoice.title, "个人");
  EXPECT_EQ(heights(*page), (std::vector<double>{94, 107, 44, 44, 44, 44, 0, 0, 0, 44, 44, 44, 92}));
  EXPECT_EQ(page->numberOfRowsInSection(*page->tableView, ShoppingOrderCtr::GoodsSection), 2);
  EXPECT_TRUE(page->orderFooterView->submitButton->isUserInteractionEnabled());

  // A deposit order without delivery times or coupons: the reduction, coupon and gift-card rows
  // go and the amounts row is the short one.
  fnd::Value deposit = pageInfo();
  deposit["advance"] = "100";
  deposit["underOrderAmount"] = "5";
  deposit["timeIsShow"] = false;
  deposit["couponsMap"]["available"] = nullptr;
  deposit["addressList"] = fnd::Value::array();
  page = open(deposit);
  EXPECT_EQ(heights(*page), (std::vector<double>{44, 107, 44, 0, 44, 44, 0, 0, 0, 0, 0, 44, 52}));
  EXPECT_FALSE(page->draft().coupon.sn);
  EXPECT_EQ(page->draft().coupon.tag, -1);
  EXPECT_FALSE(page->draft().address.list);
  EXPECT_FALSE(page->draft().invoice.title) << "no reply title without an address";
  EXPECT_EQ(page->orderFooterView->paymentMoney->text(), "¥ 100.00");
  EXPECT_TRUE(page->orderFooterView->realPayMoney->isHidden());
}

// One deposit rule for the amounts row's layout and height and for the T码 row's tap: the amount
// a deposit order comes to is its deposit, however large the discounts of the ordinary amount.
TEST_F(OrderPageTest, ADepositOrderIsOneRuleForTheAmountsRowAndTheTCodeTap) {
  TCodeRoute tcode;
  RouteStub<TCodeRoute> tcodePage([&](const TCodeRoute& route) { tcode = route; });
  struct Case {
    std::string advance;
    bool deposit;
    double amountsHeight;
  };
  for (const Case& c : {Case{"50", true, 52}, Case{"0.50", true, 52}, Case{"0", false, 92}}) {
    SCOPED_TRACE(c.advance);
    fnd::Value info = pageInfo();
    info["advance"] = c.advance;
    info["productList"] = {goodsLine("1001", "1", "100")};
    info["couponsMap"]["available"] = {{{"couponSn", "C9"}, {"couponValue", "100"}}};
    tcode = {};
    auto page = open(info, {.goodsInfoArray = cartRows({{"1001", "1"}})});
    EXPECT_EQ(heights(*page).back(), c.amountsHeight);
    ASSERT_TRUE(page->goodsAndCouponCell);
    EXPECT_EQ(page->goodsAndCouponCell->isAdvance(), c.deposit);
    EXPECT_EQ(page->goodsAndCouponCell->couponStr->isHidden(), c.deposit);
    ui_.selectRow(*page->tableView, {ShoppingOrderCtr::TCodeSection, 0});
    ui_.settle();
    EXPECT_EQ(tcode.orderPage.lock() == page, c.deposit) << "nothing ordinary is due after the coupon";
    if (ui_.top() != page.get()) ui_.navigation()->popViewControllerAnimated(false);
    ui_.navigation()->popViewControllerAnimated(false);
    ui_.settle();
  }
}

// The pieces ordered: the whole numbers of the counts text, from the cart rows or the one product.
TEST_F(OrderPageTest, TheGoodsCountAddsTheCountsTextsWholeNumbers) {
  struct Case {
    TZShoppingCartProduct::Rows rows;
    std::vector<std::string> idNum;
    std::int64_t count;
  };
  const std::vector<Case> cases = {
      {cartRows({{"1001", "2"}, {"1002", "3"}}), {}, 5},
      {cartRows({{"1001", "2件"}, {"1002", "abc"}, {"1003", " 4"}}), {}, 6},
      {cartRows({{"1001", "2"}}), {"1009", "1"}, 1},
      {{}, {}, 0},
  };
  for (const auto& c : cases) {
    auto page = ui::make<ShoppingOrderCtr>();
    page->goodsInfoArray = c.rows;
    page->id_numArray = c.idNum;
    EXPECT_EQ(page->getOrderGoodsCount(), c.count) << page->getAllCounts();
  }
}

TEST_F(OrderPageTest, AFailedLoadLeavesTheFooterDisabledAndRemovesTheTable) {
  store.reply("GET", kPageInfo, R"({"success":0,"message":"商品已下架"})");
  auto page = openWithReply({});
  EXPECT_FALSE(page->tableView->superview());
  EXPECT_TRUE(page->orderFooterView->superview());
  EXPECT_FALSE(page->orderFooterView->submitButton->isUserInteractionEnabled());
  EXPECT_EQ(footerAmount(*page), "");
  const std::size_t before = store.count();
  ui_.tap(page->orderFooterView->submitButton);
  ui_.settle();
  EXPECT_EQ(store.count(), before);
}

TEST_F(OrderPageTest, TotalsSubtractEveryDiscountInExactMoney) {
  struct Case {
    const char* name;
    const char* promotion;
    const char* underOrder;
    const char* reduction;
    const char* card;
    const char* tcode;
    const char* footer;
    const char* discounts;
  };
  // Goods: 19.90 × 2 + 1000 = 1039.80; the first coupon takes 50.
  const std::vector<Case> cases = {
      {"coupon only", "0", "0", "0", "", "", "￥989.80", "-￥50.00"},
      {"all discounts", "10", "5", "20", "100.5", "3", "￥851.30", "-￥188.50"},
      {"more off than the goods", "0", "0", "0", "2000", "", "￥0.00", "-￥2050.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fnd::Value info = pageInfo();
    info["orderPromotionAmount"] = c.promotion;
    info["underOrderAmount"] = c.underOrder;
    info["orderReductionAmount"] = c.reduction;
    auto page = open(info);
    if (*c.card) postCard(*page, {{"balance", std::string(c.card)}, {"cardPassword", std::string("CARD-1")}});
    if (*c.tcode) postTCode(*page, c.tcode);
    ui_.settle();
    EXPECT_EQ(footerAmount(*page), c.footer);
    ASSERT_TRUE(page->goodsAndCouponCell);
    EXPECT_EQ(page->goodsAndCouponCell->goodsMoneyLabel->text(), "￥1039.80");
    EXPECT_EQ(page->goodsAndCouponCell->couponMoneyLabel->text(), c.discounts);
    EXPECT_EQ(page->orderPreView->isHidden(), std::string(c.promotion) == "0");
  }
  // A four-digit amount reaches the footer grouped and shows without the grouping.
  fnd::Value big = pageInfo();
  big["couponsMap"]["available"] = fnd::Value::array();
  big["productList"] = fnd::Value::array({goodsLine("1001", "3", "4999")});
  auto page = open(big);
  EXPECT_EQ(page->updatePayTotal(), groupedAmount(fnd::Money::fromCents(1499700)));
  EXPECT_EQ(footerAmount(*page), "￥14997.00");
}

// The button follows the draft's rule (its cases: order_draft_test); the opener's reservation
// flag reaches it.
TEST_F(OrderPageTest, SubmitButtonShowsWhetherTheOrderMayBeSubmitted) {
  auto live = [](const std::shared_ptr<ShoppingOrderCtr>& page) {
    return page->orderFooterView->submitButton->isUserInteractionEnabled();
  };
  fnd::Value noAddressNoStock = pageInfo();
  noAddressNoStock["addressList"] = fnd::Value::array({address("11", "0")});
  noAddressNoStock["productList"][1]["stockStatus"] = "-1";
  EXPECT_TRUE(live(open(pageInfo())));
  EXPECT_FALSE(live(open(noAddressNoStock)));
  EXPECT_TRUE(live(open(noAddressNoStock, {.isBook = 1}))) << "a reservation";
  fnd::Value noDays = pageInfo();
  noDays["shippingDate"] = fnd::Value::array();
  EXPECT_FALSE(live(open(noDays, {.isBook = 1}))) << "times asked, none offered";
}

TEST_F(OrderPageTest, ChecksStopASubmissionWithTheFirstFailingToast) {
  fnd::Value info = pageInfo();
  auto page = open(info, {.goodsInfoArray = cartRows({{"1001", "3"}, {"1002", "1"}})});
  const std::size_t before = store.count();
  struct Case {
    const char* name;
    std::string title, remark, code, toast;
  };
  const std::string fifty(50, 'a');
  const std::vector<Case> cases = {
      {"title of 51", fifty + "b", "", "wxpay", "发票抬头最多为50字符"},
      {"remark of 16", fifty, "一二三四五六七八九十一二三四五六", "wxpay", "备注最多为15字符"},
      {"cash on delivery with 3", fifty, "一二三四五六七八九十一二三四五", "COD", "您选择了货到付款方式，商品1001商品不能多于2件"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearToasts();
    page->chooseInvoice(std::string("电子发票"), c.title);
    page->tf_beizhu->setText(c.remark);
    page->paymentTypeData->paymentCode = c.code;
    ui_.tap(page->orderFooterView->submitButton);
    ui_.settle();
    EXPECT_EQ(posted(), std::vector<std::string>{c.toast});
  }
  EXPECT_EQ(store.count(), before);
}

TEST_F(OrderPageTest, SubmissionSendsTheChoicesThenClearsTheCartAndOpensThePayPage) {
  TZShoppingCartProduct::saveCartProductInArray(cartRows({{"1001", "2"}, {"1002", "1"}, {"1003", "1"}}), {});
  fnd::Value info = pageInfo();
  info["orderPromotionAmount"] = "10";
  auto page = open(info);
  page->chooseInvoice(std::string("增值税发票"), std::string("塔沃公司"));
  page->tf_beizhu->setText("放门口");
  postCard(*page, {{"balance", std::string("100")}, {"cardPassword", std::string("CARD-1")},
                   {"payPwd", std::string("pay-123")}, {"seleNumber", std::string("0")}});
  postTCode(*page, "3");
  store.reply("POST", kSubmit,
              envelope({{"orderSn", "SN-77"}, {"orderAmount", "866.80"}, {"paymentCode", "wxpay"}}));
  ui_.tap(page->orderFooterView->submitButton);
  ASSERT_TRUE(waitFor([&] { return ui_.top() != page.get(); }));
  ui_.settle();

  const StoreRequest sent = store.last();
  EXPECT_EQ(sent.path, kSubmit);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"paymentCode", "wxpay"},  {"shippingDate", "12月16日"}, {"shippingTime", "09:00-12:00"},
      {"invoiceTitle", "塔沃公司"}, {"invoiceType", "1"},     {"remark", "放门口"},
      {"productIds", "1001,1002"}, {"numbers", "2,1"},       {"couponCode", "T-9"},
      {"couponSn", "C1"},        {"giftCardPassword", "CARD-1"}, {"payPwd", "pay-123"},
      {"deviceId", ui::Application::shared().advertisingIdentifier}, {"orderPromotionAmount", "10"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(sent.form(key), value) << key;
  EXPECT_EQ(sent.body.find("isBook"), std::string::npos);

  // The ordered goods left the local cart before the cart page was told.
  std::vector<std::string> left;
  TZShoppingCartProduct::getAllShoppingCartInfo([&](auto rows) {
    if (rows)
      for (const auto& r : *rows) left.push_back(r->productId);
  });
  EXPECT_EQ(left, std::vector<std::string>{"1003"});
  EXPECT_EQ(notes().named(kSubmitGoodsSucceed).size(), 1u);
  EXPECT_FALSE(page->draft().giftCard.sendsPasswords()) << "the card's passwords are forgotten once the order is placed";
  ASSERT_FALSE(sdk::CustomerServiceChat::calls().empty());
  EXPECT_NE(sdk::CustomerServiceChat::calls().back().find("创建订单 - SN-77 866.80 1"), std::string::npos);

  auto* pay = dynamic_cast<OrderPayNewViewController*>(ui_.top());
  ASSERT_TRUE(pay);
  EXPECT_EQ(pay->returnDictionary["orderSn"], "SN-77");
  EXPECT_EQ(pay->backTapy, OrderPayNewViewController::BackToCart);
  EXPECT_EQ(pay->paymentTypeArray.size(), 3u);
}

TEST_F(OrderPageTest, HandOverFollowsTheRepliedMethodAndAmount) {
  struct Case {
    const char* name;
    const char* code;
    const char* amount;
    bool payPage;
  };
  const std::vector<Case> cases = {
      {"cash on delivery", "cod", "899", false},
      {"upper-case code with an amount", "COD", "899", true},
      {"nothing to pay", "wxpay", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fnd::Value info = pageInfo();
    info["advance"] = "100";
    auto page = open(info, {.id_numArray = {"1001", "1"}, .isBook = 1, .isGoodsDetails = true});
    postCard(*page, {{"balance", std::string("100")}, {"cardPassword", std::string("CARD-1")}});
    postTCode(*page, "3");
    store.reply("POST", kSubmit, envelope({{"orderSn", "SN-1"}, {"orderAmount", c.amount}, {"paymentCode", c.code}}));
    ui_.tap(page->orderFooterView->submitButton);
    ASSERT_TRUE(waitFor([&] { return ui_.top() != page.get(); }));
    ui_.settle();
    // A deposit order sends the T码 but neither coupon nor gift card.
    EXPECT_EQ(store.form("couponCode"), "T-9");
    EXPECT_EQ(store.form("isBook"), "1");
    for (const char* key : {"couponSn", "giftCardPassword", "payPwd"})
      EXPECT_EQ(store.last().body.find(key), std::string::npos) << key;
    if (c.payPage) {
      auto* pay = dynamic_cast<OrderPayNewViewController*>(ui_.top());
      ASSERT_TRUE(pay);
      EXPECT_EQ(pay->backTapy, OrderPayNewViewController::BackToProduct);
    } else {
      EXPECT_TRUE(dynamic_cast<OrderSubmitSucceedCtr*>(ui_.top()));
    }
  }
}

// Submissions of the order now with the store (one request held by the store takes an item of
// the connection manager until it ends).
std::size_t submissionsOut() {
  std::size_t n = 0;
  for (const auto& [handle, item] : NetConnectManager::sharedInstance().connItems())
    if (item && fnd::hasSuffix(item->url, "order/submitOrder.json")) ++n;
  return n;
}

TEST_F(OrderPageTest, AnOrderWithTheStoreTakesNoSecondSubmissionUntilItIsAnswered) {
  StoreReply held;
  held.body = envelope({{"orderSn", "SN-1"}, {"orderAmount", "899"}, {"paymentCode", "wxpay"}});
  held.delaySeconds = 60;  // no answer within the test
  store.reply("POST", kSubmit, held);
  auto first = open(pageInfo());
  ui_.tap(first->orderFooterView->submitButton);
  ASSERT_EQ(submissionsOut(), 1u);
  ui_.tap(first->orderFooterView->submitButton);
  EXPECT_EQ(submissionsOut(), 1u) << "a second tap on the same page";
  // Back to the cart and settled again before the answer: the new page sends nothing.
  ui_.tap("返回");
  auto second = open(pageInfo());
  clearToasts();
  ui_.tap(second->orderFooterView->submitButton);
  EXPECT_EQ(submissionsOut(), 1u);
  EXPECT_EQ(posted(), std::vector<std::string>{"订单提交中，请稍候"});
  EXPECT_EQ(ui_.top(), second.get());
  EXPECT_TRUE(sdk::ProgressHUD::HUDsForView(*second->view()).empty());
}

// A submission the store gives no answer to is told with the network error's text, and the order
// can be sent again; while it is out, a second tap sends nothing.
TEST_F(OrderPageTest, AnOrderThatGetsNoAnswerIsToldAndCanBeSentAgain) {
  dropSubmissions();
  auto page = open(pageInfo());
  clearToasts();
  ui_.tap(page->orderFooterView->submitButton);
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  ui_.tap(page->orderFooterView->submitButton);
  EXPECT_EQ(submissionsOut(), 1u);
  store.release();
  ASSERT_TRUE(waitFor([&] { return submissionsOut() == 0; }));
  ui_.settle();
  EXPECT_EQ(posted(), std::vector<std::string>{"网络连接丢失"});
  EXPECT_TRUE(sdk::ProgressHUD::HUDsForView(*page->view()).empty());
  EXPECT_EQ(ui_.top(), page.get());

  store.reply("POST", kSubmit, envelope({{"orderSn", "SN-1"}, {"orderAmount", "899"}, {"paymentCode", "wxpay"}}));
  ui_.tap(page->orderFooterView->submitButton);
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<OrderPayNewViewController*>(ui_.top()) != nullptr; }));
  EXPECT_EQ(store.count("POST", kSubmit), 2u);

  // No store at all.
  auto again = open(pageInfo());
  store.stop();
  clearToasts();
  ui_.tap(again->orderFooterView->submitButton);
  ASSERT_TRUE(waitFor([&] { return !posted().empty(); }));
  EXPECT_EQ(posted(), std::vector<std::string>{"服务器请求出错"});
  EXPECT_EQ(ui_.top(), again.get());
}

// An order whose answer was lost goes again with the same token, by which the store knows it; an
// order changed since (an address that loads the page again, another coupon, a remark) goes with
// a new one. The answer at last leads to the pay page, and the goods leave the cart once.
TEST_F(OrderPageTest, AnOrderSentAgainAfterALostAnswerKeepsItsTokenUntilTheOrderChanges) {
  TZShoppingCartProduct::saveCartProductInArray(cartRows({{"1001", "2"}, {"1002", "1"}, {"1003", "1"}}), {});
  dropSubmissions();
  auto page = open(pageInfo());
  auto sentUnanswered = [&] {
    ui_.tap(page->orderFooterView->submitButton);
    EXPECT_TRUE(pollFor([&] { return store.holding() == 1; }));
    store.release();
    EXPECT_TRUE(waitFor([&] { return submissionsOut() == 0; }));
    ui_.settle();
    return store.last().form("submitToken");
  };
  std::string token = sentUnanswered();
  EXPECT_EQ(token.size(), 36u) << token;
  EXPECT_EQ(sentUnanswered(), token);
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"another address", [&] { addDefaultAddress(*page, "11", AddressOperationSetDefault); }},
      {"another coupon", [&] { page->chooseCoupon(nullptr, -1); }},
      {"a remark", [&] { page->tf_beizhu->setText("放门口"); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    change();
    const std::string renewed = sentUnanswered();
    EXPECT_NE(renewed, token);
    EXPECT_EQ(sentUnanswered(), renewed) << "kept again while the order stays";
    token = renewed;
  }
  EXPECT_EQ(store.count("POST", kSubmit), 8u);
  EXPECT_EQ(notes().named(kSubmitGoodsSucceed).size(), 0u);

  store.reply("POST", kSubmit, envelope({{"orderSn", "SN-1"}, {"orderAmount", "899"}, {"paymentCode", "wxpay"}}));
  ui_.tap(page->orderFooterView->submitButton);
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<OrderPayNewViewController*>(ui_.top()) != nullptr; }));
  ui_.settle();
  EXPECT_EQ(store.last().form("submitToken"), token);
  EXPECT_EQ(notes().named(kSubmitGoodsSucceed).size(), 1u);
  std::vector<std::string> left;
  TZShoppingCartProduct::getAllShoppingCartInfo([&](auto rows) {
    if (rows)
      for (const auto& r : *rows) left.push_back(r->productId);
  });
  EXPECT_EQ(left, std::vector<std::string>{"1003"});
}

// The person went back while the store had the order: what it answers still shows where they are.
TEST_F(OrderPageTest, AnOrderAnsweredAfterThePageWasLeftIsStillMadeKnown) {
  struct Case {
    const char* name;
    std::string reply;
    const char* toast;
    std::vector<std::string> cartLeft;
  };
  const std::vector<Case> cases = {
      {"placed",
       envelope({{"orderSn", "SN-5"}, {"orderAmount", "899"}, {"paymentCode", "wxpay"}}),
       "订单提交成功",
       {"1003"}},
      {"refused", R"({"success":0,"message":"商品库存不足"})", "商品库存不足", {"1001", "1002", "1003"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZShoppingCartProduct::saveCartProductInArray(cartRows({{"1001", "2"}, {"1002", "1"}, {"1003", "1"}}), {});
    store.reply("POST", kSubmit, c.reply);
    auto page = open(pageInfo());
    clearToasts();
    auto back = ui_.find("返回");
    // The tap sends the order; "返回" leaves the page before the loop takes the answer.
    ui::tapReachable(*page->orderFooterView->submitButton);
    ASSERT_EQ(submissionsOut(), 1u);
    ui::tapReachable(*back);
    ASSERT_NE(ui_.top(), page.get());
    page.reset();
    ASSERT_TRUE(waitFor([&] { return submissionsOut() == 0 && !posted().empty(); }));
    ui_.settle();
    EXPECT_EQ(posted(), std::vector<std::string>{c.toast});
    std::vector<std::string> left;
    TZShoppingCartProduct::getAllShoppingCartInfo([&](auto rows) {
      if (rows)
        for (const auto& r : *rows) left.push_back(r->productId);
    });
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.cartLeft);
    EXPECT_FALSE(dynamic_cast<OrderPayNewViewController*>(ui_.top()));
  }
}

// Back from the invoice page while the store saves its VAT details: the order goes at once with the
// invoice the page shows, and the answer to the details the person walked away from, accepted or
// refused, changes nothing and tells nothing.
TEST_F(OrderPageTest, VatDetailsAnsweredAfterTheInvoicePageWasLeftDoNotReachTheOrder) {
  const std::string saveInvoice = "/api/app/100/order/submitInvoice.json";
  replyStoredVatDetails();
  store.reply("POST", kSubmit, envelope({{"orderSn", "SN-7"}, {"orderAmount", "899"}, {"paymentCode", "wxpay"}}));
  for (const char* answer : {R"({"success":1,"data":{}})", R"({"success":0,"message":"发票信息保存失败"})"}) {
    SCOPED_TRACE(answer);
    StoreReply held;
    held.body = answer;
    held.held = true;
    store.reply("POST", saveInvoice, held);
    auto page = open(pageInfo());
    store.clearRequests();
    clearToasts();
    ASSERT_TRUE(submitWhileTheInvoiceIsSaved(*page));
    ASSERT_TRUE(waitFor([&] { return store.count("POST", kSubmit) == 1 && store.holding() == 1; }));
    EXPECT_EQ(sentOrder().form("invoiceType"), "0");
    EXPECT_EQ(sentOrder().form("invoiceTitle"), "个人");
    store.release();
    ASSERT_TRUE(waitFor([&] { return fnd::HttpClient::shared().inFlight() == 0; }));
    ui_.settle();
    EXPECT_EQ(page->draft().invoice.type, "0");
    EXPECT_FALSE(page->draft().invoice.kind);
    EXPECT_TRUE(posted().empty());
    ui_.navigation()->popToRootViewControllerAnimated(false);
    ui_.settle();
  }
}

TEST_F(OrderPageTest, GiftCardResultsCountOnlyWhenPostedForThisPage) {
  auto page = open(pageInfo());
  fnd::NotificationCenter::defaultCenter().post(kEmployNewCardNotification, {},
                                                {{"balance", std::string("100")}, {"payPwd", std::string("x")}});
  EXPECT_FALSE(page->draft().giftCard.amount);
  EXPECT_EQ(footerAmount(*page), "￥989.80");
  postCard(*page, {{"balance", std::string("100")}, {"payPwd", std::string("pay-1")}});
  EXPECT_EQ(page->draft().giftCard.amount, "100");
  EXPECT_EQ(footerAmount(*page), "￥889.80");
  ui_.settle();
  ASSERT_TRUE(page->giftCardCell);
  EXPECT_EQ(page->giftCardCell->UseGiftCardLabel->text(), "-¥100.00");
  EXPECT_TRUE(page->giftCardCell->giftCardLabel->isHidden());
}

// The card list hears of the card used last time only when there is one: with none it marks no
// card; after a result with an index it marks that one.
TEST_F(OrderPageTest, TheCardListIsToldOfALastChoiceOnlyWhenOneWasMade) {
  RouteStub<PayGiftCardsRoute> cardsPage;
  store.reply("GET", "/api/app/100/memberGiftcard/getPayMemberGiftcardList.json",
              envelope({{{"cardNumber", "G1"}, {"balance", "100"}}, {{"cardNumber", "G2"}, {"balance", "50"}}}));
  auto page = open(pageInfo());
  auto openCards = [&] {
    ui_.selectRow(*page->tableView, {ShoppingOrderCtr::GiftCardSection, 0});
    ASSERT_TRUE(waitFor([&] { return RouteStub<PayGiftCardsRoute>::of(ui_.top()) != nullptr; }));
  };
  openCards();
  auto cards = RouteStub<PayGiftCardsRoute>::of(ui_.top());
  EXPECT_FALSE(cards->seleNum);
  EXPECT_EQ(cards->cards.size(), 2u);
  EXPECT_EQ(cards->orderPage.lock().get(), page.get());
  ui_.back();
  ui_.settle();

  postCard(*page, {{"balance", std::string("50")}, {"payPwd", std::string("pay-1")}, {"seleNumber", std::string("1")}});
  openCards();
  EXPECT_EQ(RouteStub<PayGiftCardsRoute>::of(ui_.top())->seleNum, "1");
}

// The spinner over the window while the gift cards load goes with the order page, and only it.
TEST_F(OrderPageTest, TheGiftCardSpinnerGoesWithThePage) {
  auto page = openWithGiftCardsHeld();
  ui::View& window = *ui::Application::shared().windows().front();
  auto other = sdk::ProgressHUD::showHUDAddedTo(window, false);
  ui_.selectRow(*page->tableView, {ShoppingOrderCtr::GiftCardSection, 0});
  EXPECT_EQ(sdk::ProgressHUD::HUDsForView(window).size(), 2u);
  ui_.navigation()->popToRootViewControllerAnimated(false);
  EXPECT_EQ(sdk::ProgressHUD::HUDsForView(window), std::vector<std::shared_ptr<sdk::ProgressHUD>>{other});
}

// While the gift cards load, the page's content is covered but "返回" leaves the page.
TEST_F(OrderPageTest, TheGiftCardSpinnerLeavesTheBackButtonInReach) {
  auto page = openWithGiftCardsHeld();
  ui::View& window = *ui::Application::shared().windows().front();
  ui_.selectRow(*page->tableView, {ShoppingOrderCtr::GiftCardSection, 0});
  ASSERT_EQ(sdk::ProgressHUD::HUDsForView(window).size(), 1u);
  EXPECT_EQ(ui::tap(window, {20, 600}), sdk::ProgressHUD::HUDsForView(window).front()) << "the content is covered";
  ui_.tap("返回");
  EXPECT_NE(ui_.navigation()->viewControllers().back(), page);
  EXPECT_TRUE(sdk::ProgressHUD::HUDsForView(window).empty());
}

TEST_F(OrderPageTest, AReloadAfterAnAddressChangeKeepsTheShoppersChoicesButDropsTheTCode) {
  fnd::Value info = pageInfo();
  info["addressList"] = fnd::Value::array();
  auto page = open(info);
  page->chooseInvoice(std::string("增值税发票"), std::string("塔沃公司"));
  page->chooseCoupon(nullptr, -1);
  postCard(*page, {{"balance", std::string("100")}, {"cardPassword", std::string("CARD-1")}});
  postTCode(*page, "3");
  EXPECT_EQ(footerAmount(*page), "￥936.80");

  // The member's first address: it becomes the default and the page loads again.
  info["addressList"] = {address("21", "1"), address("22", "0")};
  info["couponsMap"]["available"] = fnd::Value::array({fnd::Value{{"couponSn", "C9"}, {"couponValue", "20"}}});
  store.reply("GET", kPageInfo, envelope(info));
  addDefaultAddress(*page, "21");
  const OrderDraft& draft = page->draft();
  EXPECT_EQ(draft.address.chosen->id, "21");
  EXPECT_EQ(draft.coupon.sn, "C9");
  EXPECT_EQ(draft.coupon.tag, 0);
  EXPECT_FALSE(draft.tCode.code);
  EXPECT_EQ(draft.tCode.value, "0");
  EXPECT_EQ(page->TnumberCell->TnumberLabel->text(), "未使用");
  EXPECT_EQ(draft.giftCard.amount, "100");
  EXPECT_EQ(draft.invoice.title, "塔沃公司");
  EXPECT_EQ(draft.invoice.type, "1");
  EXPECT_EQ(page->faPiaoCell->tf_receiptText(), "塔沃公司");
  // Goods 1039.80 − coupon 20 − card 100.
  EXPECT_EQ(footerAmount(*page), "￥919.80");

  // Deleting or editing an address that is not the default does not load again.
  auto other = std::make_shared<AddressSingleData>();
  other->id = "22";
  other->isDefault = "0";
  const std::size_t after = store.count();
  for (const char* type : {"2", "1"})
    fnd::NotificationCenter::defaultCenter().post(kOperatingAddressSuccess, {},
                                                  {{kAddressObjKey, other}, {kAddressTypeKey, std::string(type)}});
  ui_.settle();
  EXPECT_EQ(store.count(), after);
  ASSERT_EQ(draft.address.list->size(), 1u);
  EXPECT_EQ(draft.address.list->front()->id, "21");
}

// A member without an address adds the first one from the page: the reload proposes the store's
// invoice title as a first load with that address does, and the order carries it.
TEST_F(OrderPageTest, TheFirstAddressAddedBringsTheInvoiceTitleIntoTheOrder) {
  fnd::Value info = pageInfo();
  info["addressList"] = fnd::Value::array();
  auto page = open(info);
  EXPECT_EQ(page->faPiaoCell->tf_receiptText(), "");

  info["addressList"] = fnd::Value::array({address("21", "1")});
  store.reply("GET", kPageInfo, envelope(info));
  addDefaultAddress(*page, "21");
  EXPECT_EQ(page->faPiaoCell->tf_receiptText(), "个人");

  store.reply("POST", kSubmit, envelope({{"orderSn", "SN-21"}, {"orderAmount", "989.80"}, {"paymentCode", "wxpay"}}));
  ui_.tap(page->orderFooterView->submitButton);
  ASSERT_TRUE(waitFor([&] { return store.count("POST", kSubmit) == 1; }));
  EXPECT_EQ(sentOrder().form("invoiceTitle"), "个人");
  EXPECT_EQ(sentOrder().form("invoiceType"), "0");
}

// Two addresses made the default one after the other, the store answering the first reload last:
// the page shows the second one and its order, not the answer that came in last.
TEST_F(OrderPageTest, OnlyTheLatestReloadAfterAnAddressChangeIsShown) {
  auto page = open(pageInfo());
  auto setDefault = [&](const std::string& id) {
    auto chosen = std::make_shared<AddressSingleData>();
    chosen->id = id;
    chosen->isDefault = "1";
    fnd::NotificationCenter::defaultCenter().post(kOperatingAddressSuccess, {},
                                                  {{kAddressObjKey, chosen}, {kAddressTypeKey, std::string("0")}});
  };
  fnd::Value first = pageInfo(), second = pageInfo();
  first["addressList"] = {address("11", "1"), address("12", "0")};
  first["productList"] = {goodsLine("1001", "2", "25.00"), goodsLine("1002", "1", "1000")};
  second["addressList"] = {address("11", "0"), address("12", "1")};
  StoreReply late;
  late.body = envelope(first);
  late.held = true;  // answered once the second reload's answer is shown
  store.reply("GET", kPageInfo, late);
  const std::size_t before = store.count("GET", kPageInfo);
  setDefault("11");
  ASSERT_TRUE(pollFor([&] { return store.count("GET", kPageInfo) == before + 1; }));
  store.reply("GET", kPageInfo, envelope(second));
  const auto earlier = page->orderData();
  setDefault("12");
  waitLoaded(*page, earlier);
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  store.release();
  ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
  ui_.settle();
  ASSERT_TRUE(page->draft().address.chosen);
  EXPECT_EQ(page->draft().address.chosen->id, "12");
  // Goods 1039.80 − the first coupon's 50.
  EXPECT_EQ(footerAmount(*page), "￥989.80");
}

// Back from the address list while the store still has the new default: the order carries no
// address (the store takes the member's default), so a tap then is refused until the page shows
// where the order goes. Made default and loaded again, the order goes with the new address shown;
// refused, the page keeps the old one and the order goes; a reload that fails leaves nothing to
// submit.
TEST_F(OrderPageTest, AnOrderWaitsForTheAddressChosenOnTheListToShow) {
  const std::string setDefault = "/api/app/100/memberAddress/setDefaultAddr.json";
  store.reply("POST", kSubmit, envelope({{"orderSn", "SN-9"}, {"orderAmount", "899"}, {"paymentCode", "wxpay"}}));
  fnd::Value chosen = pageInfo();
  chosen["addressList"] = {address("11", "1"), address("12", "0"), address("13", "0")};
  struct Case {
    const char* name;
    std::string defaultReply;
    std::string reloadReply;  // empty: no reload
    const char* shown;        // the address the page shows after the answer
    std::size_t orders;       // sent by a tap after the answer
    std::vector<std::string> toasts;
  };
  const std::vector<Case> cases = {
      {"made default", R"({"success":1})", envelope(chosen), "11", 1, {}},
      {"refused", R"({"success":0,"message":"地址不存在"})", "", "12", 1, {"地址不存在", "默认地址设置失败"}},
      {"reload failed", R"({"success":1})", R"({"success":0,"message":"商品已下架"})", nullptr, 0, {"商品已下架"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = open(pageInfo());
    StoreReply held;
    held.body = c.defaultReply;
    held.held = true;
    store.reply("POST", setDefault, held);
    ui_.selectRow(*page->tableView, {ShoppingOrderCtr::AddressSection, 0});
    auto* list = dynamic_cast<AddressInfoCtr*>(ui_.top());
    ASSERT_TRUE(list);
    ui_.selectRow(*list->tableView, {0, 0});
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
    ASSERT_EQ(store.last().form("addrId"), "11");
    ui_.tap("返回");
    ASSERT_EQ(ui_.top(), page.get());
    clearToasts();
    const std::size_t orders = store.count("POST", kSubmit), loads = store.count("GET", kPageInfo);
    ui_.tap(page->orderFooterView->submitButton);
    EXPECT_EQ(posted(), std::vector<std::string>{"收货地址更新中，请稍候"});
    EXPECT_EQ(submissionsOut(), 0u);
    EXPECT_EQ(store.count("POST", kSubmit), orders);

    if (!c.reloadReply.empty()) store.reply("GET", kPageInfo, c.reloadReply);
    const auto earlier = page->orderData();
    clearToasts();
    store.release();
    ASSERT_TRUE(waitFor([&] { return !AddressModel::changesOut(); }));
    if (!c.reloadReply.empty()) waitLoaded(*page, earlier);
    ui_.settle();
    EXPECT_EQ(store.count("GET", kPageInfo), loads + (c.reloadReply.empty() ? 0 : 1));
    EXPECT_EQ(posted(), c.toasts);
    if (c.shown) {
      ASSERT_TRUE(page->draft().address.chosen);
      EXPECT_EQ(page->draft().address.chosen->id, c.shown);
      EXPECT_TRUE(ui_.exists("收货人:收货人" + std::string(c.shown)));
    } else {
      EXPECT_FALSE(page->tableView->superview());
    }
    ui_.tap(page->orderFooterView->submitButton);
    if (c.orders) ASSERT_TRUE(waitFor([&] { return dynamic_cast<OrderPayNewViewController*>(ui_.top()) != nullptr; }));
    else EXPECT_EQ(submissionsOut(), 0u);
    EXPECT_EQ(store.count("POST", kSubmit), orders + c.orders);
    ui_.navigation()->popToRootViewControllerAnimated(false);
  }
}

// An order submitted while the page loads again after an address change (the spinner covers the
// button, so pressed from code) is refused until the page shows the new information, then goes.
TEST_F(OrderPageTest, AnOrderIsRefusedWhileThePageLoadsAgainAfterAnAddressChange) {
  store.reply("POST", kSubmit, envelope({{"orderSn", "SN-10"}, {"orderAmount", "899"}, {"paymentCode", "wxpay"}}));
  auto page = open(pageInfo());
  fnd::Value chosen = pageInfo();
  chosen["addressList"] = {address("11", "1"), address("12", "0")};
  StoreReply reload;
  reload.body = envelope(chosen);
  reload.held = true;
  store.reply("GET", kPageInfo, reload);
  auto address11 = std::make_shared<AddressSingleData>();
  address11->id = "11";
  fnd::NotificationCenter::defaultCenter().post(kOperatingAddressSuccess, {},
                                                {{kAddressObjKey, address11}, {kAddressTypeKey, std::string("0")}});
  clearToasts();
  page->orderFooterView->submitButton->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(posted(), std::vector<std::string>{"收货地址更新中，请稍候"});
  EXPECT_EQ(submissionsOut(), 0u);
  EXPECT_EQ(store.count("POST", kSubmit), 0u);

  const auto earlier = page->orderData();
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  store.release();
  waitLoaded(*page, earlier);
  EXPECT_EQ(page->draft().address.chosen->id, "11");
  ui_.tap(page->orderFooterView->submitButton);
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<OrderPayNewViewController*>(ui_.top()) != nullptr; }));
  EXPECT_EQ(store.count("POST", kSubmit), 1u);
}

// The order goes with the address the page shows (empty for none). The store's refusal of it, the
// member's default address having changed on another device, is shown and the page loads again
// with the address the order would go to now, which the next submission carries; another refusal
// leaves the page as it is.
TEST_F(OrderPageTest, AnOrderForAnAddressChangedElsewhereIsRefusedAndThePageShowsTheNewOne) {
  auto lastSubmission = [&] {
    const auto requests = store.all();
    auto it = std::find_if(requests.rbegin(), requests.rend(), [](const StoreRequest& r) { return r.path == kSubmit; });
    return it == requests.rend() ? StoreRequest() : *it;
  };
  auto refuse = [&](const char* code, const char* message) {
    store.reply("POST", kSubmit, fnd::Value{{"success", 0}, {"errorCode", code}, {"message", message}}.dump());
  };
  auto page = open(pageInfo());
  ASSERT_TRUE(ui_.exists("收货人:收货人12"));
  refuse("1202", "商品库存不足");
  ui_.tap(page->orderFooterView->submitButton);
  ASSERT_TRUE(waitFor([&] { return submissionsOut() == 0 && store.count("POST", kSubmit) == 1; }));
  ui_.settle();
  EXPECT_EQ(store.count("GET", kPageInfo), 1u) << "another refusal loads nothing";

  fnd::Value changed = pageInfo();
  changed["addressList"] = {address("11", "1"), address("12", "0")};
  store.reply("GET", kPageInfo, envelope(changed));
  refuse("1206", "收货地址已变更，请重新确认订单");
  clearToasts();
  const auto earlier = page->orderData();
  ui_.tap(page->orderFooterView->submitButton);
  waitLoaded(*page, earlier);
  EXPECT_EQ(lastSubmission().form("addressId"), "12");
  EXPECT_EQ(posted(), std::vector<std::string>{"收货地址已变更，请重新确认订单"});
  EXPECT_EQ(ui_.top(), page.get());
  EXPECT_TRUE(ui_.exists("收货人:收货人11"));
  EXPECT_FALSE(ui_.exists("收货人:收货人12"));

  store.reply("POST", kSubmit, envelope({{"orderSn", "SN-12"}, {"orderAmount", "899"}, {"paymentCode", "wxpay"}}));
  ui_.tap(page->orderFooterView->submitButton);
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<OrderPayNewViewController*>(ui_.top()) != nullptr; }));
  EXPECT_EQ(lastSubmission().form("addressId"), "11");

  // A booking without an address says so: the store refuses it once the member has one.
  fnd::Value none = pageInfo();
  none["addressList"] = fnd::Value::array();
  auto booking = open(none, {.isBook = 1});
  ui_.tap(booking->orderFooterView->submitButton);
  ASSERT_TRUE(waitFor([&] { return submissionsOut() == 0 && store.count("POST", kSubmit) == 4; }));
  const StoreRequest sent = lastSubmission();
  EXPECT_NE(sent.body.find("addressId="), std::string::npos);
  EXPECT_EQ(sent.form("addressId"), "");
}

// A page left open while its member logged out and another logged in shows the first member's
// address, coupons and gift cards: its 提交订单 sends nothing and the page goes.
TEST_F(OrderPageTest, AnOrderPageOfAMemberWhoLoggedOutSubmitsNothing) {
  store.reply("POST", kSubmit, envelope({{"orderSn", "SN-11"}, {"orderAmount", "899"}, {"paymentCode", "wxpay"}}));
  auto page = open(pageInfo());
  storeMember("member-8", "502");
  clearToasts();
  ui_.tap(page->orderFooterView->submitButton);
  EXPECT_EQ(posted(), std::vector<std::string>{"登录账号已变更，请重新下单"});
  EXPECT_EQ(submissionsOut(), 0u);
  EXPECT_EQ(store.count("POST", kSubmit), 0u);
  ui_.settle();
  EXPECT_NE(ui_.top(), page.get());
}

TEST_F(OrderPageTest, TapsOpenTheChildPagesWithTheirInputs) {
  CouponChooserRoute coupons;
  RouteStub<CouponChooserRoute> couponsPage([&](const CouponChooserRoute& route) { coupons = route; });
  InvoiceRoute invoice;
  RouteStub<InvoiceRoute> invoicePage([&](const InvoiceRoute& route) { invoice = route; });
  TCodeRoute tcode;
  RouteStub<TCodeRoute> tcodePage([&](const TCodeRoute& route) { tcode = route; });
  auto page = open(pageInfo());
  auto back = [&] {
    ui_.navigation()->popViewControllerAnimated(false);
    ui_.settle();
  };
  ui_.selectRow(*page->tableView, {ShoppingOrderCtr::CouponSection, 0});
  ui_.settle();
  EXPECT_EQ(coupons.selectedCouponTag, 0);
  auto chosen = coupons.choosedCoupon;
  ASSERT_TRUE(chosen);
  back();
  auto second = std::make_shared<CouponModel>();
  second->couponSn = "C2";
  second->couponValue = "30";
  chosen(second, 1);
  EXPECT_EQ(page->draft().coupon.sn, "C2");
  EXPECT_EQ(footerAmount(*page), "￥1009.80");

  ui_.selectRow(*page->tableView, {ShoppingOrderCtr::InvoiceSection, 0});
  ui_.settle();
  EXPECT_EQ(invoice.normalSelectTag, 1);
  EXPECT_EQ(invoice.invoiceContent, "明细");
  EXPECT_TRUE(invoice.invoiceTitle);
  back();

  ui_.selectRow(*page->tableView, {ShoppingOrderCtr::TCodeSection, 0});
  ui_.settle();
  EXPECT_EQ(tcode.diction, (fnd::Value{{"productIds", "1001,1002"}, {"numbers", "2,1"}, {"regionId", "1803"}}));
  EXPECT_EQ(tcode.orderPage.lock(), page);
  back();

  // The delivery-time picker: "完成" right away gives the first day and slot; another day resets
  // the slot wheel.
  ui_.selectRow(*page->tableView, {ShoppingOrderCtr::DeliveryTimeSection, 0});
  ui_.settle();
  auto picker = page->timeChoosePickerView;
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->y(), 667 - 220 - 64);
  picker->picker->pick(1, 1);
  picker->picker->pick(1, 0);
  EXPECT_EQ(picker->picker->selectedRowInComponent(1), 0);
  ui_.tap(picker->but_finished);
  ui_.settle();
  EXPECT_EQ(page->draft().deliveryTime.chosen, "12月17日,09:00-12:00");
  EXPECT_EQ(picker->y(), 667);
  ui_.selectRow(*page->tableView, {ShoppingOrderCtr::DeliveryTimeSection, 0});
  ui_.settle();
  ui_.tap(page->timeChoosePickerView->but_cansel);
  ui_.settle();
  EXPECT_EQ(page->draft().deliveryTime.chosen, "12月17日,09:00-12:00");
}

}  // namespace order_page_test

namespace order_page_test {

TEST_F(OrderPageTest, FooterShowsOneAmountAndRunsItsBlockOnlyWhileEnabled) {
  int pressed = 0;
  auto footer = ui::make<OrderFooterView>(ui::Rect(0, 559, 375, 44), [&] { ++pressed; });
  ui_.pushController(ui::make<ui::ViewController>());
  ui_.top()->view()->addSubview(footer);
  EXPECT_EQ(footer->realPayMoney->text(), "");
  ui_.tap(footer->submitButton);
  EXPECT_EQ(pressed, 0) << "grey until the order has loaded";
  footer->setSubmitEnabled(true);
  ui_.tap(footer->submitButton);
  ui_.tap(footer->submitButton);
  EXPECT_EQ(pressed, 2);
  footer->updateCash("12,345");
  EXPECT_EQ(footer->realPayMoney->text(), "￥12345.00");
  EXPECT_TRUE(footer->paymentMoney->isHidden());
  footer->updatepayMentMoney("100");
  EXPECT_EQ(footer->paymentMoney->text(), "¥ 100.00");
  EXPECT_TRUE(footer->realPayLabel->isHidden());
  EXPECT_TRUE(footer->realPayMoney->isHidden());
  EXPECT_FALSE(footer->paymentMoneyLabel->isHidden());
}

}  // namespace order_page_test
