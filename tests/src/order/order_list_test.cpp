// The order list screen against the loopback store: paging per tab with an out-of-date reply
// dropped, cancelling (also across a refresh), reviews taken late, the pay hand-over and buying
// again.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pay/OrderPayNewViewController.h"
#include "cart/ShoppingCartViewController.h"
#include "cart/TZShoppingCartProduct.h"
#include "client_support/session_fixture.h"
#include "foundation/http_client.h"
#include "order/OrderListCtr.h"
#include "order/OrderListModel.h"
#include "review/ReviewEditor.h"
#include "ui/navigation.h"

namespace order_list_test {

using mall::OrderListCtr;

constexpr const char* kListPath = "/api/app/100/order/orderList.json";

// An order of one line in the given states, numbered `sn`.
fnd::Value orderOf(const std::string& sn, const fnd::Value& status, const fnd::Value& payment, int goodsState,
                   int lines = 1) {
  fnd::Value goods = fnd::Value::array();
  for (int i = 0; i < lines; ++i)
    goods.push_back({{"productId", std::to_string(5001 + i)},
                     {"productName", "冰箱" + std::to_string(i)},
                     {"price", "1999"},
                     {"number", std::to_string(i + 1)},
                     {"imageUrl", ""},
                     {"orderProductStatus", goodsState},
                     {"cOrderSn", sn + "0" + std::to_string(i + 1)}});
  return {{"orderSn", sn},       {"orderStatus", status}, {"paymentStatus", payment}, {"isCod", "0"},
          {"orderType", 0},      {"orderAmount", "1999.5"}, {"paymentCode", "wxpay"},  {"productList", goods}};
}

std::string replyOf(const fnd::Value& orders) { return fnd::Value{{"success", 1}, {"data", orders}}.dump(); }

// `count` unpaid orders numbered from `first`.
std::string pageOf(int first, int count) {
  fnd::Value orders = fnd::Value::array();
  for (int i = first; i < first + count; ++i) orders.push_back(orderOf("TM" + std::to_string(i), "200", "100", 0));
  return replyOf(orders);
}

class OrderListTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    storeMember("tok-501");
    store.reply("GET", "/api/app/100/order/onlinePaymentList.json",
                R"({"data":[{"paymentCode":"alipaymobile","paymentName":"支付宝","paymentDescription":"a"},
                            {"paymentCode":"wxpay","paymentName":"微信支付","paymentDescription":"w"}]})");
    ui_.push<ui::ViewController>();
  }
  void open() {
    screen = ui_.push<OrderListCtr>();
    settle();
  }
  // Waits until no page is on its way, and no other request unless `others` may stay out (a reply
  // the store holds).
  void settle(bool others = false) {
    ASSERT_TRUE(waitFor([&] {
      return !screen->refreshHeader->isRefreshing() && (others || fnd::HttpClient::shared().inFlight() == 0);
    }));
    advance(1);  // the loading cover's fade
    ui_.settle();
  }
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    if (screen->orderListData)
      for (const auto& o : screen->orderListData->data) out.push_back(o->orderSn);
    return out;
  }
  // A completed order of two items (5001 x1, 5002 x2) bought again, the store taking both; `pages`
  // is the navigation depth before, the cart page opened on top of it.
  void buyTwoItemsAgain(std::size_t& pages) {
    store.reply("GET", kListPath, replyOf(fnd::Value::array({orderOf("TM1", "203", "101", 6, 2)})));
    store.reply("PUT", "/api/app/100/cart/update.json", R"({"success":1,"data":null})");
    open();
    pages = ui_.navigation()->viewControllers().size();
    ui_.tap("再次购买");
    ASSERT_TRUE(waitFor([&] { return ui_.navigation()->viewControllers().size() == pages + 1; }));
  }
  std::vector<StoreRequest> listRequests() const {
    std::vector<StoreRequest> out;
    for (const auto& r : store.all())
      if (r.path == kListPath) out.push_back(r);
    return out;
  }
  std::shared_ptr<OrderListCtr> screen;
};

TEST_F(OrderListTest, TheAllTabPagesTheOthersDoNotAndAnOutOfDateReplyIsDropped) {
  store.reply("GET", kListPath, pageOf(1, 10));
  open();
  EXPECT_EQ(listRequests().back().query("orderListType"), "0");
  EXPECT_EQ(listRequests().back().query("pageIndex"), "1");
  EXPECT_EQ(screen->aTableView->numberOfSections(), 10);
  EXPECT_TRUE(ui_.exists("订单号:TM1"));

  store.reply("GET", kListPath, pageOf(11, 2));
  ui_.scroll(*screen->aTableView, 100000);
  settle();
  EXPECT_EQ(listRequests().back().query("pageIndex"), "2");
  EXPECT_EQ(shown().size(), 12u);
  EXPECT_EQ(shown().back(), "TM12");

  // The end of the list: a failed page leaves the orders and ends the footer.
  store.reply("GET", kListPath, R"({"success":0,"message":"暂无订单"})");
  ui_.scroll(*screen->aTableView, 100000);
  settle();
  EXPECT_EQ(shown().size(), 12u);
  EXPECT_EQ(screen->referenceFooter->state(), sdk::RefreshFooterState::NoMoreData);
  EXPECT_TRUE(posted().empty());

  // A slow first page of 待付款 (held until 待收货's is shown) is overtaken by 待收货: only the
  // latter's orders stay.
  StoreReply slowFirst;
  slowFirst.body = pageOf(50, 1);
  slowFirst.held = true;
  store.reply("GET", kListPath, slowFirst);
  ui_.tap("待付款");
  ASSERT_TRUE(waitFor([&] { return listRequests().back().query("orderListType") == "1"; }));
  EXPECT_EQ(screen->referenceFooter->state(), sdk::RefreshFooterState::Idle);  // a new tab may load again
  store.reply("GET", kListPath, replyOf(fnd::Value::array({orderOf("TM60", "201", "101", 3)})));
  screen->selecterType(3);  // the 待收货 tab (the loading cover takes the taps meanwhile)
  settle(true);
  EXPECT_EQ(listRequests().back().query("orderListType"), "3");
  EXPECT_EQ(listRequests().back().query("pageIndex"), "0");
  EXPECT_EQ(shown(), std::vector<std::string>{"TM60"});
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  store.release();
  settle();
  EXPECT_EQ(shown(), std::vector<std::string>{"TM60"});
  EXPECT_TRUE(ui_.exists("待收货"));

  // Scrolling to the end of a tab other than 全部 asks for nothing.
  const auto before = listRequests().size();
  ui_.scroll(*screen->aTableView, 100000);
  ui_.settle();
  EXPECT_EQ(listRequests().size(), before);

  // A refresh of the tab without an answer keeps its orders; another tab without one shows none
  // of them (TM60 is no order to review), and offers to load again.
  StoreReply broken;
  broken.body = pageOf(1, 1);
  broken.closeConnection = true;
  store.reply("GET", kListPath, broken);
  screen->refreshHeader->beginRefreshing();
  settle();
  EXPECT_EQ(shown(), std::vector<std::string>{"TM60"});
  EXPECT_TRUE(ui_.exists("订单号:TM60"));
  ui_.tap("待评价");
  settle();
  EXPECT_EQ(listRequests().back().query("orderListType"), "4");
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(ui_.exists("订单号:TM60"));
  EXPECT_TRUE(ui_.exists("重新加载"));

  // The store's "暂无订单" for a tab is its answer: the tab has no orders, also where it had some
  // before (an unpaid order that expired since, refreshed), and another tab's do not stay.
  struct Case {
    std::string orderSn, shownOn, askedOn;  // askedOn "": the tab shown is refreshed
  };
  for (const Case& c : {Case{"TM70", "重新加载", ""}, Case{"TM80", "待收货", "待发货"}}) {
    SCOPED_TRACE(c.orderSn);
    store.reply("GET", kListPath, replyOf(fnd::Value::array({orderOf(c.orderSn, "200", "100", 0)})));
    ui_.tap(c.shownOn);
    settle();
    EXPECT_EQ(shown(), std::vector<std::string>{c.orderSn});
    store.reply("GET", kListPath, R"({"success":0,"message":"暂无订单"})");
    if (c.askedOn.empty()) screen->refreshHeader->beginRefreshing();
    else ui_.tap(c.askedOn);
    settle();
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(ui_.exists("订单号:" + c.orderSn));
    EXPECT_TRUE(ui_.exists("您还没有相关的订单"));
  }
}

TEST_F(OrderListTest, NoOrderAtAllShowsTheEmptyState) {
  store.reply("GET", kListPath, R"({"success":0,"message":"暂无订单"})");
  open();
  EXPECT_TRUE(ui_.exists("您还没有相关的订单"));
  EXPECT_TRUE(ui_.exists("去抢购"));
  EXPECT_TRUE(screen->aTableView->isHidden());
  EXPECT_TRUE(posted().empty());
}

// A refusal other than "暂无订单" is not "no orders": the orders shown stay, with the store's message;
// with none shown, the failure panel offers to load again.
TEST_F(OrderListTest, ARefusedFirstPageKeepsTheOrdersShownAndSaysWhy) {
  store.reply("GET", kListPath, pageOf(1, 2));
  open();
  store.reply("GET", kListPath, R"({"success":0,"message":"系统繁忙"})");
  screen->refreshHeader->beginRefreshing();
  settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"TM1", "TM2"}));
  EXPECT_TRUE(ui_.exists("订单号:TM1"));
  EXPECT_FALSE(ui_.exists("您还没有相关的订单"));
  EXPECT_EQ(posted(), std::vector<std::string>{"系统繁忙"});

  clearToasts();
  ui_.tap("待发货");
  settle();
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(ui_.exists("您还没有相关的订单"));
  EXPECT_TRUE(ui_.exists("重新加载"));
  EXPECT_EQ(posted(), std::vector<std::string>{"系统繁忙"});
}

// A first load that gets no answer is not "no orders": the failure panel offers "重新加载", which
// brings the orders.
TEST_F(OrderListTest, AFirstLoadWithoutAnAnswerOffersToLoadAgain) {
  StoreReply broken;
  broken.body = pageOf(1, 1);
  broken.closeConnection = true;
  store.reply("GET", kListPath, broken);
  open();
  EXPECT_FALSE(ui_.exists("您还没有相关的订单"));
  EXPECT_TRUE(ui_.exists("服务器请求出错"));
  store.reply("GET", kListPath, pageOf(1, 2));
  ui_.tap("重新加载");
  settle();
  EXPECT_FALSE(ui_.exists("重新加载"));
  EXPECT_TRUE(ui_.exists("订单号:TM1"));
}

// While the first page loads, the loading HUD over the list takes every touch there: the status
// tabs and the rows under it show without a number (a tap on them would do nothing), the back
// button above it keeps its number; once the page is in, the tabs take their numbers again.
TEST_F(OrderListTest, WhileTheListLoadsWhatLiesUnderItsHUDTakesNoNumber) {
  StoreReply held;
  held.body = pageOf(1, 2);
  held.held = true;
  store.reply("GET", kListPath, held);
  screen = ui_.push<OrderListCtr>();
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  advance(1);
  ui_.settle();
  const ui::RenderedScreen loading = ui::renderTree(*ui_.window());
  EXPECT_NE(loading.text.find("加载中..."), std::string::npos) << loading.text;
  EXPECT_NE(loading.text.find("Button \"待付款\"\n"), std::string::npos) << loading.text;
  EXPECT_EQ(loading.text.find("] Button \"待付款\""), std::string::npos) << loading.text;
  ASSERT_EQ(loading.tappable.size(), 2u) << loading.text;
  EXPECT_EQ(loading.tappable[0].lock(), ui_.find("返回"));
  EXPECT_EQ(loading.tappable[1].lock(), ui_.find("售后服务"));

  store.release();
  settle();
  const ui::RenderedScreen loaded = ui::renderTree(*ui_.window());
  EXPECT_EQ(loaded.text.find("加载中..."), std::string::npos) << loaded.text;
  EXPECT_NE(loaded.text.find("[8] Button \"待付款\""), std::string::npos) << loaded.text;
  store.reply("GET", kListPath, pageOf(3, 1));
  ASSERT_TRUE(ui_.tapNumber(8));
  ASSERT_TRUE(waitFor([&] { return listRequests().back().query("orderListType") == "1"; }));
  settle();
}

// A list shorter than the screen asks for no further page by itself; dragged up, it asks once.
TEST_F(OrderListTest, AShortListAsksForMoreOnlyWhenDraggedUp) {
  store.reply("GET", kListPath, pageOf(1, 1));
  open();
  advance(2);
  settle();
  EXPECT_EQ(listRequests().size(), 1u);
  store.reply("GET", kListPath, replyOf(fnd::Value::array()));
  screen->aTableView->dragToOffset({0, 80});
  settle();
  ASSERT_EQ(listRequests().size(), 2u);
  EXPECT_EQ(listRequests().back().query("pageIndex"), "2");
}

TEST_F(OrderListTest, CancellingAsksFirstAndMarksTheOrderItWasAskedFor) {
  store.reply("GET", kListPath, replyOf(fnd::Value::array({orderOf("TM1", "200", "100", 0)})));
  open();
  ui_.tap("取消订单");
  ASSERT_TRUE(ui_.pressAlert("放弃"));
  ui_.settle();
  EXPECT_TRUE(screen->cancelOrderId.empty());

  ui_.tap("取消订单");
  StoreReply cancelled;  // held until the refresh below has landed
  cancelled.body = R"({"success":1,"data":null})";
  cancelled.contentType = "application/json";
  cancelled.held = true;
  store.reply("GET", "/api/app/100/order/cancelOrder.json", cancelled);
  ASSERT_TRUE(ui_.pressAlert("确定"));
  advance(1);
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  EXPECT_EQ(store.last().path, "/api/app/100/order/cancelOrder.json");
  EXPECT_EQ(store.query("orderSn"), "TM1");
  // A refresh lands before the answer and puts another order first.
  auto newer = std::make_shared<mall::OrderData>();
  newer->safeSetValuesForKeysWithDictionary(orderOf("TM2", "200", "100", 0));
  screen->orderListData->data.insert(screen->orderListData->data.begin(), newer);
  screen->reloadUI();
  store.release();
  ASSERT_TRUE(waitFor([&] { return ui_.screen().find("取消订单成功") != std::string::npos; }));
  ui_.settle();
  ASSERT_EQ(shown(), (std::vector<std::string>{"TM2", "TM1"}));
  EXPECT_EQ(screen->orderListData->data[0]->orderStatus, "200");
  EXPECT_EQ(screen->orderListData->data[1]->orderStatus, "202");
  EXPECT_EQ(mall::goodsStateOf(*screen->orderListData->data[1]->goods(0)), 0);
  ASSERT_TRUE(ui_.pressAlert("确定"));
  ui_.settle();
  EXPECT_TRUE(ui_.exists("已取消"));
  EXPECT_TRUE(ui_.exists("再次购买"));
}

// The person left the list while the store cancelled and opened it again, loaded before the
// store had answered: the answer is told where the person is, and the list shown follows it.
TEST_F(OrderListTest, ACancellationAnsweredAfterTheListWasLeftIsToldAndShownInTheListOpenedSince) {
  struct Case {
    const char* name;
    std::string reply;
    const char* toast;
    const char* state;
  };
  const std::vector<Case> cases = {
      {"cancelled", R"({"success":1,"data":null})", "取消订单成功", "已取消"},
      {"refused", R"({"success":0,"message":"该订单不能取消"})", "该订单不能取消", "待付款"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.reply("GET", kListPath, replyOf(fnd::Value::array({orderOf("TM1", "200", "100", 0)})));
    open();
    StoreReply held;
    held.body = c.reply;
    held.held = true;
    store.reply("GET", "/api/app/100/order/cancelOrder.json", held);
    clearToasts();
    ui_.tap("取消订单");
    ASSERT_TRUE(ui_.pressAlert("确定"));
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
    ui_.navigation()->popViewControllerAnimated(false);
    std::weak_ptr<OrderListCtr> left = screen;
    screen.reset();
    ASSERT_TRUE(left.expired());
    screen = ui_.push<OrderListCtr>();
    ASSERT_TRUE(waitFor([&] { return !screen->refreshHeader->isRefreshing(); }));
    ui_.settle();
    ASSERT_TRUE(ui_.exists("去支付"));
    store.release();
    ASSERT_TRUE(waitFor([&] { return !posted().empty(); }));
    settle();
    EXPECT_EQ(posted(), std::vector<std::string>{c.toast});
    EXPECT_TRUE(ui_.exists(c.state));
    EXPECT_EQ(ui_.exists("去支付"), std::string(c.state) == "待付款");
    ui_.navigation()->popViewControllerAnimated(false);
    screen.reset();
  }
}

// The person left the review page and the list while the store had the review, and opened the list
// again, loaded before the store answered: the list shown no longer offers the review just taken.
// A list loaded after the store took it shows what the store said.
TEST_F(OrderListTest, AReviewAnsweredAfterTheListWasLeftShowsInTheListOpenedSince) {
  store.reply("GET", "/api/app/100/member/comments/leave_a_comment.json",
              R"({"success":true,"data":{"productName":"冰箱0","price":"1999","number":"1","addTime":"1502763630"}})");
  store.reply("GET", "/api/app/100/member/comments/append_comments.json",
              R"({"success":true,"data":{"productName":"冰箱0","price":"1999","number":"1","commentId":"77",)"
              R"("content":"不错","star":"5","createTime":"2017-08-15 10:20:30"}})");
  struct Case {
    const char* name;
    int before;          // the item's state in the list the review was written from
    const char* action;  // its button there
    bool append;
    int tab;              // of the list opened since
    int loaded;           // the item's state in that list
    const char* offered;  // the button it shows there before the answer
    const char* after;    // what it shows after
    bool stillOffered;
  };
  const std::vector<Case> cases = {
      {"review", 4, "评价", false, 0, 4, "评价", "已评价", false},
      {"follow-up", 5, "追评", true, 0, 5, "追评", "已评价", false},
      {"review, 待评价 tab", 4, "评价", false, 4, 4, "评价", "您还没有相关的订单", false},
      {"review, list loaded after it was taken", 4, "评价", false, 0, 5, "追评", "可追评", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.reply("GET", kListPath, replyOf(fnd::Value::array({orderOf("TM1", "201", "101", c.before)})));
    open();
    ui_.tap(c.action);
    auto editor = std::dynamic_pointer_cast<mall::ReviewEditor>(ui_.navigation()->topViewController());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(waitFor([&] { return editor->goodCommentModel != nullptr; }));
    ui_.settle();
    ui_.type(editor->textView, "很好用");
    StoreReply held;
    held.body = R"({"success":true})";
    held.held = true;
    store.reply("POST",
                c.append ? "/api/app/100/member/comments/updateAppendComments.json"
                         : "/api/app/100/member/comments/insertEltItemComment.json",
                held);
    clearToasts();
    ui_.tap("提交评价");
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
    ui_.navigation()->popViewControllerAnimated(false);
    ui_.navigation()->popViewControllerAnimated(false);
    std::weak_ptr<OrderListCtr> left = screen;
    editor.reset();
    screen.reset();
    ASSERT_TRUE(left.expired());
    store.reply("GET", kListPath, replyOf(fnd::Value::array({orderOf("TM1", "201", "101", c.loaded)})));
    screen = ui_.push<OrderListCtr>();
    settle(true);
    if (c.tab != 0) {
      screen->selecterType(c.tab);
      settle(true);
    }
    ASSERT_TRUE(ui_.exists(c.offered));
    store.release();
    ASSERT_TRUE(waitFor([&] { return posted() == std::vector<std::string>{"提交评论成功!"}; }));
    settle();
    EXPECT_EQ(ui_.exists(c.offered), c.stillOffered);
    EXPECT_TRUE(ui_.exists(c.after));
    ui_.navigation()->popViewControllerAnimated(false);
    screen.reset();
  }
}

// Without the methods (their first fetch failed) a tap on "去支付" fetches them again; while
// none come the pay page, which would offer nothing to pay with, stays closed and the list says so.
TEST_F(OrderListTest, PayingHandsTheOrderToThePayPageFetchingTheMethodsWhenNoneArrived) {
  const std::string methodsPath = "/api/app/100/order/onlinePaymentList.json";
  store.reply("GET", methodsPath, "not json");
  store.reply("GET", kListPath, replyOf(fnd::Value::array({orderOf("TM1", "200", "100", 0)})));
  open();
  EXPECT_TRUE(screen->allTapyArr.empty());
  for (const char* failing : {"not json", R"({"data":[]})"}) {
    SCOPED_TRACE(failing);
    clearToasts();
    store.clearRequests();
    store.reply("GET", methodsPath, failing);
    ui_.tap("去支付");
    ASSERT_TRUE(waitFor([&] { return !posted().empty(); }));
    EXPECT_EQ(posted(), std::vector<std::string>{mall::kNoPaymentMethodsText});
    EXPECT_EQ(store.count("GET", methodsPath), 1u);
    EXPECT_EQ(ui_.top(), screen.get());
  }
  store.reply("GET", "/api/app/100/order/onlinePaymentList.json",
              R"({"data":[{"paymentCode":"wxpay","paymentName":"微信支付","paymentDescription":"w"}]})");
  ui_.tap("去支付");
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<mall::OrderPayNewViewController*>(ui_.top()) != nullptr; }));
  auto* pay = dynamic_cast<mall::OrderPayNewViewController*>(ui_.top());
  EXPECT_EQ(pay->returnDictionary,
            (fnd::Value{{"orderSn", "TM1"}, {"orderAmount", "1999.5"}, {"paymentName", "微信支付"},
                        {"paymentCode", "wxpay"}, {"freeInfo", "w"}}));
  EXPECT_EQ(pay->backTapy, mall::OrderPayNewViewController::BackToOrders);
  EXPECT_EQ(pay->paymentTypeArray.size(), 1u);
}

TEST_F(OrderListTest, BuyingAgainSetsEveryQuantityThenOpensTheCartOnce) {
  std::size_t pages = 0;
  ASSERT_NO_FATAL_FAILURE(buyTwoItemsAgain(pages));
  std::vector<std::string> updates;
  for (const auto& r : store.all())
    if (r.path == "/api/app/100/cart/update.json") updates.push_back(r.rawQuery);
  EXPECT_EQ(updates.size(), 2u);
  std::optional<mall::TZShoppingCartProduct::Rows> rows;
  mall::TZShoppingCartProduct::getAllShoppingCartInfo([&](auto found) { rows = found; });
  ASSERT_TRUE(rows && rows->size() == 2);
  for (const auto& row : *rows) EXPECT_EQ(row->number, row->productId == "5001" ? "1" : "2");
  ui_.settle();
  EXPECT_EQ(ui_.navigation()->viewControllers().size(), pages + 1);
  // The cart shows the order's goods chosen.
  auto cart = std::dynamic_pointer_cast<mall::ShoppingCartViewController>(ui_.navigation()->topViewController());
  ASSERT_TRUE(cart);
  EXPECT_EQ(cart->SelectGoodsNumber, 2);
  EXPECT_EQ(cart->goodsIdArr.size(), 2u);
}

// The order's items carry no cart title: a row already in the cart keeps its own (and its cart
// line id), a new one is titled by the item's name, so a cart page reading the local cart shows
// every row by name while the store's list has not come (here it fails).
TEST_F(OrderListTest, BuyingAgainKeepsTheCartTitlesAndTitlesANewRowByItsName) {
  store.reply("GET", "/api/app/100/cart/list.json", R"({"success":1,"data":[{"id":"9","productId":"5001",
                  "productName":"冰箱0","productTitle":"冰箱0 三门 变频","price":"1999","number":"3","imageUrl":""}]})");
  auto cart = ui_.push<mall::ShoppingCartViewController>();
  ASSERT_TRUE(waitFor([&] { return cart->cartListArray.size() == 1 && fnd::HttpClient::shared().inFlight() == 0; }));
  store.reply("GET", "/api/app/100/cart/list.json", R"({"success":0,"message":"服务器繁忙"})");
  std::size_t pages = 0;
  ASSERT_NO_FATAL_FAILURE(buyTwoItemsAgain(pages));
  ASSERT_TRUE(waitFor([&] { return fnd::HttpClient::shared().inFlight() == 0; }));
  ui_.settle();
  std::vector<std::vector<std::string>> shown;
  for (const auto& row : cart->cartListArray)
    shown.push_back({row->productId, row->id, row->productTitle, row->productName, row->number});
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{"5001", "9", "冰箱0 三门 变频", "冰箱0", "1"},
                                                          {"5002", "", "冰箱1", "冰箱1", "2"}}));
}

// The cart changes with the store's answer even when the list is left before it; a local row the
// database refuses is told, and the cart page still opens (it reads the store's cart).
TEST_F(OrderListTest, BuyingAgainWritesTheLocalRowsAfterTheListIsLeftAndTellsOfARefusedOne) {
  store.reply("GET", kListPath, replyOf(fnd::Value::array({orderOf("TM1", "203", "101", 6, 1)})));
  StoreReply updated;  // held until the list has been left
  updated.body = R"({"success":1,"data":null})";
  updated.contentType = "application/json";
  updated.held = true;
  store.reply("PUT", "/api/app/100/cart/update.json", updated);
  open();
  ui_.tap("再次购买");
  ui_.navigation()->popViewControllerAnimated(false);
  screen.reset();
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  store.release();
  int total = 0;
  ASSERT_TRUE(waitFor([&] {
    mall::TZShoppingCartProduct::getShoppingCartProductTotal([&](int t) { total = t; });
    return total == 1;
  }));

  store.reply("GET", kListPath, replyOf(fnd::Value::array({orderOf("TM2", "203", "101", 6, 1)})));
  updated.held = false;
  store.reply("PUT", "/api/app/100/cart/update.json", updated);
  open();
  std::string sql = "create trigger refuse before update on TZShoppingCartProduct begin select raise(abort, 'no'); end";
  mall::VTDAOBase::shardVTDAOBase().search({}, sql, {}, "", true, 0, -1, [](auto) {});
  const auto pages = ui_.navigation()->viewControllers().size();
  ui_.tap("再次购买");
  ASSERT_TRUE(waitFor([&] { return ui_.navigation()->viewControllers().size() == pages + 1; }));
  EXPECT_EQ(posted(), std::vector<std::string>{"购物车已更新，本机购物车数量未能保存"});
}

// Bought again, answered after the member logged out and another logged in: the other's cart
// stays as it is and no cart page opens. (The order's goods were written into it.)
TEST_F(OrderListTest, BuyingAgainAnsweredAfterTheMemberChangedLeavesTheNextMembersCart) {
  store.reply("GET", kListPath, replyOf(fnd::Value::array({orderOf("TM1", "203", "101", 6, 1)})));
  StoreReply held;
  held.body = R"({"success":1,"data":null})";
  held.held = true;
  store.reply("PUT", "/api/app/100/cart/update.json", held);
  open();
  const auto pages = ui_.navigation()->viewControllers().size();
  ui_.tap("再次购买");
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  mall::TZLoginUser::removeUserInfoFromDataBase();
  storeMember("tok-91", "91");
  store.release();
  settle();
  int total = -1;
  mall::TZShoppingCartProduct::getShoppingCartProductTotal([&](int t) { total = t; });
  EXPECT_EQ(total, 0);
  EXPECT_EQ(ui_.navigation()->viewControllers().size(), pages);
  EXPECT_TRUE(posted().empty());
}

TEST_F(OrderListTest, BuyingAgainLoggedOutPresentsTheLoginOnceAndSendsNothing) {
  store.reply("GET", kListPath, replyOf(fnd::Value::array({orderOf("TM1", "202", "100", 0, 3)})));
  open();
  mall::TZLoginUser::removeUserInfoFromDataBase();
  ui_.tap("再次购买");
  ui_.settle();
  for (const auto& r : store.all()) EXPECT_NE(r.path, "/api/app/100/cart/update.json");
  EXPECT_TRUE(ui_.exists("输入密码"));
}

}  // namespace order_list_test
