// The order records filled from replies, the four order requests against the loopback store with
// their completions, and the list's rows and footers in every state.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "client_support/session_fixture.h"
#include "foundation/http_client.h"
#include "order/OrderListData.h"
#include "order/OrderListModel.h"
#include "order/OrderListViews.h"

namespace order_records_test {

using mall::OrderData;
using mall::OrderListData;

// Feeds a parsed reply straight into the list model, so the record tests need no request and no
// waiting.
std::shared_ptr<OrderListData> filledFrom(const fnd::Value& reply) {
  auto data = std::make_shared<OrderListData>();
  data->setResponseModelFromDic(reply);
  return data;
}

class OrderRecordsTest : public SessionTest {};

TEST_F(OrderRecordsTest, RecordsReadNumbersAndTextsAlikeAndNullAsEmpty) {
  // The reply mixes the shapes the records have to absorb: numbers where texts are usual, null,
  // the text "<null>", an empty string, an unknown key, and a list element that is no object. The
  // second order leaves out most keys to show the defaults.
  const auto reply = filledFrom(fnd::Value::parse(R"({"success":"1","data":[
      {"orderSn":"TM1","orderStatus":200,"paymentStatus":"100","isCod":0,"orderType":2,"orderAmount":1999.5,
       "remark":"<null>","consignee":null,"address":"","unknownKey":"x",
       "productList":[{"productId":5001,"orderProductStatus":6,"cOrderSn":"TM101"}],
       "groupOrderInfoA":{"depositPayTime":"<null>","tailIsCoupon":"true","distancePaymentTime":120},
       "invoice":{"invoiceType":1,"invoiceTitle":"塔沃"}},
      "not an order",
      {"orderSn":"TM2","orderStatus":"203","groupOrderInfoA":null}]})"));
  ASSERT_EQ(reply->responseStatusCode, mall::ResponseStatusSuccess);
  ASSERT_EQ(reply->data.size(), 2u);  // the element that is no dictionary is left out
  const OrderData& first = *reply->data[0];
  // The field keeps the text form whatever the reply sent; the number comes back through
  // orderStatusCode().
  EXPECT_EQ(first.orderStatus, "200");
  EXPECT_EQ(first.orderStatusCode(), mall::OrderUnconfirmed);
  EXPECT_EQ(first.orderAmount, "1999.5");
  EXPECT_EQ(first.remark, "");
  EXPECT_EQ(first.consignee, "");
  EXPECT_EQ(first.address, "");
  // Holds here with status 200, paymentStatus "100" and isCod 0, although these arrived as a mix
  // of numbers and text.
  EXPECT_TRUE(first.awaitsPayment());
  EXPECT_EQ(first.orderTypeCode(), mall::OrderBalance);
  EXPECT_EQ(mall::goodsStateOf(*first.goods(0)), 6);
  // The list holds one item, so index 1 is past its end and gives null instead of failing. Callers
  // must check before dereferencing.
  EXPECT_EQ(first.goods(1), nullptr);
  const auto presale = first.groupOrderInfo();
  EXPECT_EQ(presale.depositPayTime, "");
  EXPECT_EQ(presale.distancePaymentTime, "120");
  EXPECT_TRUE(fnd::boolValue(std::string_view(presale.tailIsCoupon)));
  EXPECT_EQ(first.invoiceInfo().invoiceType, "1");

  const OrderData& second = *reply->data[1];
  // Status "203" is enough for this; the order carries no paymentStatus.
  EXPECT_TRUE(second.canBuyAgain());
  EXPECT_EQ(second.goodsCount(), 0);
  // A null group still gives a record with empty fields, so callers can read it without a check.
  EXPECT_EQ(second.groupOrderInfo().depositAmount, "");

  // With "data" null or absent the list is empty.
  EXPECT_TRUE(filledFrom(fnd::Value::parse(R"({"success":1,"data":null})"))->data.empty());
  EXPECT_TRUE(filledFrom(fnd::Value::parse(R"({"success":1})"))->data.empty());

  struct Case {
    int code;
    const char* text;
  };
  // 204 lies just past the known states and must give an empty text.
  for (const Case& c : {Case{200, "未确认"}, Case{201, "已确认"}, Case{202, "已取消"}, Case{203, "已完成"}, Case{204, ""}})
    EXPECT_EQ(mall::orderStateText(c.code), c.text) << c.code;
}

TEST_F(OrderRecordsTest, RequestsSendTheirParametersAndCompleteOnce) {
  store.reply("GET", "/api/app/100/order/orderList.json", R"({"success":1,"data":[{"orderSn":"TM1"}]})");
  // Stays empty until the completion runs, so the wait can tell "not answered yet" from "answered
  // with false".
  std::optional<bool> listed;
  mall::OrderListModel::getOrderListWithType(
      fnd::Value{{"orderListType", "2"}, {"pageIndex", "0"}},
      [&](bool success, std::shared_ptr<OrderListData> reply, std::optional<std::string> text) {
        listed = success;
        EXPECT_TRUE(reply && reply->data.size() == 1);
        // On success the text is present but empty when the store sent no message. The failures
        // below pass no text at all.
        EXPECT_EQ(text, std::optional<std::string>(""));
      });
  ASSERT_TRUE(waitFor([&] { return listed.has_value(); }));
  EXPECT_TRUE(*listed);
  // Looks at the query as it was sent: position 0 means orderListType comes first, ahead of
  // pageIndex.
  EXPECT_EQ(store.last().rawQuery.find("orderListType=2"), 0u);
  EXPECT_EQ(store.query("pageIndex"), "0");
  EXPECT_TRUE(store.last().hasHeader("Authorization"));

  // "暂无订单" fails without a toast; another failure shows the server's message. A failure hands
  // on the reply model, which holds the store's envelope when the store answered.
  store.reply("GET", "/api/app/100/order/orderDetail.json", R"({"success":0,"message":"暂无订单"})");
  std::optional<bool> detailed;
  mall::OrderDetailModel::getOrderDetailWithId("TM 1", [&](bool success, auto reply, auto text) {
    // Set before the assertion below, which leaves only this lambda when it fails. The wait
    // outside then still ends at once instead of running to its limit.
    detailed = success;
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->returnDic().value("message", fnd::Value()), "暂无订单");
    EXPECT_TRUE(reply->data.empty());
    EXPECT_FALSE(text);
  });
  ASSERT_TRUE(waitFor([&] { return detailed.has_value(); }));
  EXPECT_FALSE(*detailed);
  // The space in the id survives the trip through the URL encoding.
  EXPECT_EQ(store.query("orderSn"), "TM 1");
  store.reply("GET", "/api/app/100/order/cancelOrder.json", R"({"success":"0","message":"该订单不能取消"})");
  std::optional<bool> cancelled;
  mall::CanselOrderModel::canselOrderWithId("TM1", [&](bool success, std::optional<std::string> text) {
    cancelled = success;
    EXPECT_FALSE(text);
  });
  // Must be read before the wait, while the request is still open; once it has completed the count
  // would no longer show it.
  EXPECT_EQ(fnd::HttpClient::shared().awaitedInFlight(), 1u);  // a change a quit waits for
  ASSERT_TRUE(waitFor([&] { return cancelled.has_value(); }));
  EXPECT_FALSE(*cancelled);
  // Compares the whole list of toasts, so it also proves that the "暂无订单" failure earlier in this
  // test posted none.
  EXPECT_EQ(posted(), (std::vector<std::string>{"该订单不能取消"}));

  // The payment list: a reply without "data" gives nothing; one with it the methods in order.
  store.reply("GET", "/api/app/100/order/onlinePaymentList.json", R"({"success":1})");
  // The outer optional tells whether the completion ran, the inner one whether it delivered a
  // list. A reply without "data" therefore ends as a set outer value holding an empty inner one.
  std::optional<std::optional<mall::PaymentTypeList>> methods;
  mall::fetchOnlinePaymentList([&](auto list) { methods = list; });
  ASSERT_TRUE(waitFor([&] { return methods.has_value(); }));
  EXPECT_FALSE(*methods);
  EXPECT_EQ(store.query("version"), "1");
  // This reply has no "success" key, yet the list is delivered: the presence of "data" decides.
  store.reply("GET", "/api/app/100/order/onlinePaymentList.json",
              R"({"data":[{"paymentCode":"alipaymobile","paymentName":"支付宝"},{"paymentCode":"wxpay"}]})");
  // Without the reset the wait below would return at once on the result of the first fetch.
  methods.reset();
  mall::fetchOnlinePaymentList([&](auto list) { methods = list; });
  ASSERT_TRUE(waitFor([&] { return methods.has_value(); }));
  ASSERT_TRUE(*methods);
  ASSERT_EQ((*methods)->size(), 2u);
  EXPECT_EQ((*methods)->at(1)->paymentCode, "wxpay");
}

// Records a footer's or goods row's reports.
struct OrderTouches : mall::OrderFooterViewDelegat, mall::OrderListNoPayTableViewCellDelegate {
  // One entry per report, in the order received. Footers add two numbers, {type, order index};
  // goods rows add three, {type, order index, goods index}.
  std::vector<std::vector<int>> seen;
  void touchType(int type, int index) override { seen.push_back({type, index}); }
  void touchType(int type, int index, int goodsIndex) override { seen.push_back({type, index, goodsIndex}); }
};

TEST_F(OrderRecordsTest, FootersShowTheStateAndTheActionsItAllows) {
  struct Case {
    const char* order;
    const char* state;
    const char* left;   // "" hidden
    const char* right;  // "" hidden
    double height;
  };
  // States 202 and 203 win over the payment: the second row is unpaid and still reads "已取消". At
  // state 200 an unpaid order reads "待付款" only when isCod is 0. orderType 2 takes away the cancel
  // action, and the fourth row keeps height 80 with both buttons hidden. As the footer is reused,
  // the sequence also checks that a button shown for one order is hidden again for the next.
  const std::vector<Case> cases = {
      {R"({"orderStatus":"203","paymentStatus":"101"})", "已完成", "", "再次购买", 80},
      {R"({"orderStatus":202,"paymentStatus":"100"})", "已取消", "", "再次购买", 80},
      {R"({"orderStatus":"200","isCod":"1","paymentStatus":"100"})", "未确认", "", "取消订单", 80},
      {R"({"orderStatus":"200","isCod":"1","paymentStatus":"100","orderType":2})", "未确认", "", "", 80},
      {R"({"orderStatus":"200","isCod":"0","paymentStatus":"100","orderType":"2"})", "待付款", "", "去支付", 80},
      {R"({"orderStatus":"200","isCod":0,"paymentStatus":100})", "待付款", "取消订单", "去支付", 80},
      {R"({"orderStatus":"201","isCod":"0","paymentStatus":"101"})", "已确认", "", "", 37},
      {R"({"orderStatus":"200","isCod":"0","paymentStatus":"101"})", "未确认", "", "", 37},
  };
  auto touches = std::make_shared<OrderTouches>();
  auto footer = ui::make<mall::OrderFotterView>("f");  // one footer reused for every order
  footer->delegate = touches;
  // The tag carries the order's index above a base for each button, 100 for the left and 300 for
  // the right. Both must report index 4.
  footer->orderBtn1->setTag(100 + 4);
  footer->orderBtn2->setTag(300 + 4);
  for (const Case& c : cases) {
    auto order = std::make_shared<OrderData>();
    order->safeSetValuesForKeysWithDictionary(fnd::Value::parse(c.order));
    order->orderAmount = "1999";
    // Two empty items are enough, since the label counts the entries of the list.
    order->productList = fnd::Value::parse(R"([{},{}])");
    footer->setOrderData(order);
    EXPECT_EQ(footer->OrderTypeLabel->text(), c.state) << c.order;
    EXPECT_EQ(footer->orderBtn1->isHidden() ? "" : footer->orderBtn1->currentTitle(), c.left) << c.order;
    EXPECT_EQ(footer->orderBtn2->isHidden() ? "" : footer->orderBtn2->currentTitle(), c.right) << c.order;
    EXPECT_EQ(mall::OrderFotterView::heightForOrder(*order), c.height) << c.order;
    EXPECT_EQ(footer->numberGoodsLabel->text(), "共计2件商品");
    EXPECT_EQ(footer->orderPriceLabel->text(), "￥1999.00");
    // Each shown button reports only its own action.
    touches->seen.clear();
    if (!footer->orderBtn2->isHidden()) footer->orderBtn2->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    if (!footer->orderBtn1->isHidden()) footer->orderBtn1->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    std::vector<std::vector<int>> expected;
    const std::string right = c.right, left = c.left;
    // The type follows the action, not the button: cancel is 0 on the right in the third row and
    // on the left in the sixth. The right button is pressed first, so the sixth row expects {1, 4}
    // and then {0, 4}.
    if (!right.empty()) expected.push_back({right == "再次购买" ? 2 : right == "去支付" ? 1 : 0, 4});
    if (!left.empty()) expected.push_back({0, 4});
    EXPECT_EQ(touches->seen, expected) << c.order;
  }
}

TEST_F(OrderRecordsTest, GoodsRowsShowTheItemStateAndReportTheirPosition) {
  struct Case {
    // A Value, so that the states can arrive as numbers and as texts.
    fnd::Value state;
    const char* text;
    const char* first;  // "" hidden
    // -1 marks a state without a first button, which is then not pressed.
    int firstType;
  };
  const std::vector<Case> cases = {
      {2, "待发货", "联系客服", 5}, {"3", "待收货", "", -1}, {4, "待评价", "评价", 7},
      {"5", "可追评", "追评", 8},   {6, "已评价", "", -1},
  };
  auto touches = std::make_shared<OrderTouches>();
  auto row = ui::make<mall::OrderListNoPayTableViewCell>(ui::TableViewCellStyle::Default, "r");
  row->delegate = touches;
  // The tag packs both positions: goods index plus a multiple of the order index, 1000 for the
  // first button and 2000 for the second. 3007 and 6007 must both come back as order 3, goods 7.
  row->orderBtn1->setTag(7 + 1000 * 3);
  row->orderBtn2->setTag(7 + 2000 * 3);
  for (const Case& c : cases) {
    row->setDic({{"productName", "冰箱"}, {"price", "1999"}, {"number", 2}, {"orderProductStatus", c.state}});
    EXPECT_EQ(row->goodsTypeLabel->text(), c.text);
    EXPECT_EQ(row->orderBtn1->isHidden() ? "" : row->orderBtn1->currentTitle(), c.first) << c.text;
    EXPECT_EQ(row->orderBtn2->currentTitle(), "物流追踪");
    EXPECT_EQ(row->orderPriceLabel->text(), "￥1999.00");
    EXPECT_EQ(row->orderNumLabel->text(), "X2");
    // The item carries no event text, so the placeholder is shown.
    EXPECT_EQ(row->eventLab->text(), "暂无");
    touches->seen.clear();
    row->orderBtn2->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    if (c.firstType >= 0) row->orderBtn1->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // The tracking button is pressed first and reports type 9 in each of these states; the first
    // button's type depends on the state.
    std::vector<std::vector<int>> expected = {{9, 3, 7}};
    if (c.firstType >= 0) expected.push_back({c.firstType, 3, 7});
    EXPECT_EQ(touches->seen, expected) << c.text;
  }
  // A state without a meaning gets neither text nor actions.
  row->setDic({{"orderProductStatus", 1}});
  // The row still held "已评价" and a visible tracking button from the last case, so this also checks
  // that old content is cleared.
  EXPECT_EQ(row->goodsTypeLabel->text(), "");
  EXPECT_TRUE(row->orderBtn1->isHidden());
  EXPECT_TRUE(row->orderBtn2->isHidden());
}

}  // namespace order_records_test
