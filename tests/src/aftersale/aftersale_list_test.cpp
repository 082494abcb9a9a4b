// "售后服务": sections and rows of the orders, the start of an application (or the notice), the
// refresh that always ends, the bottom buttons and the more-menu.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aftersale/ProgressQueryViewController.h"
#include "aftersale/ServiceDetailsController.h"
#include "aftersale/ServiceViewController.h"
#include "aftersale_fixture.h"
#include "foundation/http_client.h"
#include "ui/alert.h"
#include "ui/bar_item.h"

namespace aftersale_list_test {

using aftersale_fixture::AftersaleTest;
using aftersale_fixture::kAftersaleListPath;
using aftersale_fixture::kAftersalePagePath;
using mall::ServiceViewController;
using mall::ServiceVCCell;

// Two orders of 2029-01-01 02:00 in Beijing; the second item of A has nothing open.
constexpr const char* kListReply = R"({"success":1,"data":[
  {"orderSn":"A100","addTimeNum":"1861927200","cOrderList":[
    {"orderSn":"A100","cOrderSn":"A10001","effectiveNumber":"2","price":"1999","productFullName":"冰箱"},
    {"orderSn":"A100","cOrderSn":"A10002","effectiveNumber":"0","price":"1999.5","productFullName":"空调"}]},
  {"orderSn":"B200","addTimeNum":"1861927200","cOrderList":[
    {"orderSn":"B200","cOrderSn":"B20001","productFullName":"热水器","price":"899"}]}]})";

// Background of the progress button at rest; the pressed one below replaces it from the tap until
// the list shows again.
const ui::Color kIdleBlue = ui::Color::rgb255(110, 208, 254);
const ui::Color kPressedBlue = ui::Color::rgb255(50, 190, 255);

class AftersaleListTest : public AftersaleTest {
 protected:
  // Wraps a bare body in a StoreReply and leaves its other fields at their defaults. A test that
  // needs a dropped connection builds the StoreReply itself and calls the overload below.
  std::shared_ptr<ServiceViewController> openList(const char* body = kListReply) {
    StoreReply reply;
    reply.body = body;
    return openList(reply);
  }
  // Registers the reply before pushing the page, because the page asks for its list as it comes
  // up. The wait is for the refresh header to stop, not for rows, so the helper also serves
  // refused and broken replies; a caller that needs rows must check for them.
  std::shared_ptr<ServiceViewController> openList(const StoreReply& reply) {
    store.reply("GET", kAftersaleListPath, reply);
    auto page = pushPage(ui::make<ServiceViewController>());
    // EXPECT rather than ASSERT: a fatal GoogleTest assertion returns without a value and does not
    // compile in a function that returns the page.
    EXPECT_TRUE(waitFor([&] { return !page->refreshHeader->isRefreshing(); }));
    ui_.settle();
    return page;
  }
  // Gives null when there is no cell at the path or it is of another class, so callers assert the
  // result before reading its labels.
  static std::shared_ptr<ServiceVCCell> cell(ServiceViewController& page, int section, int row) {
    return std::dynamic_pointer_cast<ServiceVCCell>(page.tableView->cellForRowAtIndexPath({section, row}));
  }
};

TEST_F(AftersaleListTest, OrdersAreSectionsWithTheirItemsAsRows) {
  auto page = openList();
  // With no order number set, the parameter is still sent, with an empty value.
  EXPECT_EQ(store.last().rawQuery, "orderSn=");
  EXPECT_EQ(page->tableView->numberOfSections(), 2);
  EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 2);
  EXPECT_EQ(page->tableView->numberOfRowsInSection(1), 1);
  auto header = page->viewForHeaderInSection(*page->tableView, 0);
  EXPECT_TRUE(ui_.exists("单号:A100", header.get()));
  EXPECT_TRUE(ui_.exists("2029-01-01 02:00", header.get()));

  struct Row {
    int section, row;
    std::string cost, number;
    ui::Color button;
  };
  // An item without effectiveNumber is not treated as 0 in the text: the number is simply left out
  // ("共件商品" against "共0件商品"). The button is grey in both cases and white only for the row that has
  // 2. Prices gain two decimals, so "1999.5" shows as "￥1999.50".
  for (const Row& r : {Row{0, 0, "￥1999.00", "共2件商品", ui::Color::whiteColor()},
                       Row{0, 1, "￥1999.50", "共0件商品", ui::Color::rgb255(241, 240, 245)},
                       Row{1, 0, "￥899.00", "共件商品", ui::Color::rgb255(241, 240, 245)}}) {
    SCOPED_TRACE(r.cost);
    auto c = cell(*page, r.section, r.row);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->productCost->text(), r.cost);
    EXPECT_EQ(c->proNumber->text(), r.number);
    EXPECT_EQ(c->button->backgroundColor(), r.button);
  }
  // From here on back buttons carry no titles.
  EXPECT_EQ(ui::Appearance::shared().barButtonItem.backButtonTitlePositionAdjustment, ui::Size(0, -60));
}

TEST_F(AftersaleListTest, AnOpenItemAsksForItsPageAndOpensTheFormAClosedOneShowsTheNotice) {
  auto page = openList();
  store.reply("GET", kAftersalePagePath, R"({"success":1,"data":{"cOrderSn":"A10001","count":"1","reason":["a","b"]}})");
  store.clearRequests();
  // The row's button does what the row does.
  ui_.tap(cell(*page, 0, 0)->button);
  // Waits for the form and not for the request, as the form is pushed only after the page's reply
  // has come back.
  ASSERT_TRUE(waitFor([&] { return top<mall::ServiceDetailsController>() != nullptr; }));
  auto sent = store.last();
  EXPECT_EQ(sent.path, kAftersalePagePath);
  EXPECT_EQ(sent.query("orderSn"), "A100");
  EXPECT_EQ(sent.query("cOrderSn"), "A10001");
  // The item has an effectiveNumber of 2, yet the request carries 1, so the number sent is not the
  // item's open quantity.
  EXPECT_EQ(sent.query("number"), "1");
  EXPECT_EQ(sent.query("addrId"), "0");
  auto form = top<mall::ServiceDetailsController>();
  EXPECT_EQ(form->data->cOrderSn, "A10001");
  EXPECT_TRUE(form->hidesBottomBarWhenPushed);
  nav_->popViewControllerAnimated(false);
  ui_.settle();

  // Nothing open (0, or missing): the notice, no request.
  store.clearRequests();
  // Row {0, 1} has effectiveNumber "0" and row {1, 0} has no such field; both must stop before the
  // request. The notice is dismissed within the loop, otherwise the second pass could find the
  // first row's alert and pass on it.
  for (ui::IndexPath path : {ui::IndexPath{0, 1}, ui::IndexPath{1, 0}}) {
    ui_.selectRow(*page->tableView, path);
    ui_.settle();
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(ui_.visibleAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "提示");
    EXPECT_NE(alert->message.find("超过三包期限15之后需维修的直接拨打400-699-9999进行保修。"), std::string::npos);
    EXPECT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0].title, "我知道了");
    EXPECT_EQ(alert->actions()[1].title, "联系在线客服");
    EXPECT_TRUE(ui_.pressAlert("我知道了"));
    ui_.settle();
  }
  // Requests were cleared before the loop, so zero covers the taps on both rows.
  EXPECT_EQ(store.count(), 0u);

  // A page reply with null data gives the notice too.
  store.reply("GET", kAftersalePagePath, R"({"success":1,"data":null})");
  // This row has 2 open, so it gets past the check on the quantity and does ask; here it is the
  // reply that leads to the notice, and the list stays on top.
  ui_.selectRow(*page->tableView, {0, 0});
  ASSERT_TRUE(waitFor([&] { return ui_.visibleAlert() != nullptr; }));
  EXPECT_EQ(nav_->topViewController(), page);
}

// A second item tapped while the first one's page is awaited, the store answering the first last:
// one form opens, the second item's.
TEST_F(AftersaleListTest, OnlyTheItemTappedLastOpensItsForm) {
  // The shared list reply will not do here: its second item has effectiveNumber "0" and would show
  // the notice instead of asking for a page. Here both items are open.
  auto page = openList(R"({"success":1,"data":[
    {"orderSn":"A100","addTimeNum":"1861927200","cOrderList":[
      {"orderSn":"A100","cOrderSn":"A10001","effectiveNumber":"2","price":"1999","productFullName":"冰箱"},
      {"orderSn":"A100","cOrderSn":"A10002","effectiveNumber":"1","price":"1999.5","productFullName":"空调"}]}]})");
  StoreReply late;  // held until the second item's form is open
  late.body = R"({"success":1,"data":{"cOrderSn":"A10001","count":"2","reason":["a"]}})";
  late.held = true;
  store.reply("GET", kAftersalePagePath, late);
  store.clearRequests();
  ui_.selectRow(*page->tableView, {0, 0});
  // The first request must have reached the store before the reply for this path is replaced
  // below. Otherwise it could be given the second item's answer and nothing would arrive late.
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  store.reply("GET", kAftersalePagePath, R"({"success":1,"data":{"cOrderSn":"A10002","count":"1","reason":["a"]}})");
  ui_.selectRow(*page->tableView, {0, 1});
  ASSERT_TRUE(waitFor([&] { return top<mall::ServiceDetailsController>() != nullptr; }));
  // From here the order is reversed: A10002's form is already on top when the answer for A10001 is
  // let go.
  store.release();
  // Waits until no request is under way, so the late answer has really come in. Without this the
  // checks below could pass merely because it had not arrived yet.
  ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
  ui_.settle();
  // Three controllers are the root, the list and one form. A late answer that pushed its own form
  // would make four.
  EXPECT_EQ(nav_->viewControllers().size(), 3u) << "one form over the list";
  ASSERT_TRUE(top<mall::ServiceDetailsController>());
  EXPECT_EQ(top<mall::ServiceDetailsController>()->data->cOrderSn, "A10002");
}

TEST_F(AftersaleListTest, AnEmptyListIsToldAFailedRefreshKeepsTheRowsAndEveryRefreshEnds) {
  auto page = openList(R"({"success":1,"data":[]})");
  EXPECT_EQ(posted(), std::vector<std::string>{"暂无售后数据"});
  EXPECT_EQ(page->tableView->numberOfSections(), 0);

  store.reply("GET", kAftersaleListPath, kListReply);
  // Pulling to refresh is what asks again; the page itself is the same one that was told the list
  // was empty.
  page->refreshHeader->beginRefreshing();
  ASSERT_TRUE(waitFor([&] { return !page->refreshHeader->isRefreshing(); }));
  EXPECT_EQ(page->mutableArr.size(), 2u);

  // One refusal with status 200 and one server error with no body. Both must stop the header, and
  // both must leave the two orders loaded before, so a failure may not clear the array first.
  for (auto [body, status] : {std::pair<std::string, int>{R"({"success":0,"message":"x"})", 200}, {"", 500}}) {
    store.reply("GET", kAftersaleListPath, body, status);
    page->refreshHeader->beginRefreshing();
    ASSERT_TRUE(waitFor([&] { return !page->refreshHeader->isRefreshing(); }));
    EXPECT_EQ(page->mutableArr.size(), 2u);
  }
}

// Opened for one order, the list shows that order only: a list naming another order number (an
// order or an item of one) is no answer. An item's page naming another item opens no form, which
// would apply for that item.
TEST_F(AftersaleListTest, RepliesAboutAnotherOrderOrItemShowNothingOfIt) {
  // The order's own number matches A100 and only its second item names B200, so this reply passes
  // a check made on orders alone. The shared list reply covers the other case, a whole order B200.
  const char* itemOfAnother = R"({"success":1,"data":[{"orderSn":"A100","addTimeNum":"1","cOrderList":[
    {"orderSn":"A100","cOrderSn":"A10001","effectiveNumber":"2"},
    {"orderSn":"B200","cOrderSn":"B20001","effectiveNumber":"1"}]}]})";
  // Names no order at all, neither on the order nor on its item. That is not a mismatch: the row
  // is shown when this reply comes after the retry.
  const char* unnamed = R"({"success":1,"data":[{"addTimeNum":"1","cOrderList":[
    {"cOrderSn":"A10001","effectiveNumber":"2"}]}]})";
  for (const char* list : {kListReply, itemOfAnother}) {
    store.reply("GET", kAftersaleListPath, list);
    auto page = ui::make<ServiceViewController>();
    // Set before the push, since the first request already carries the order number.
    page->setOrderSn(std::string("A100"));
    pushPage(page);
    ASSERT_TRUE(waitFor([&] { return !page->refreshHeader->isRefreshing(); }));
    ui_.settle();
    EXPECT_EQ(store.last().query("orderSn"), "A100");
    EXPECT_TRUE(page->mutableArr.empty());
    EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(ui_.exists("重新加载"));
    // Compares pointers, not text: the loop variable holds the very pointer listed above. The
    // shared list reply ends here with its page popped, and the second case goes on to the retry
    // and the item's page.
    if (list != itemOfAnother) {
      nav_->popViewControllerAnimated(false);
      ui_.settle();
      continue;
    }

    store.reply("GET", kAftersaleListPath, unnamed);
    ui_.tap("重新加载");
    // Both conditions are needed: the row shows that the new reply was taken, the header that the
    // load is over before the row is tapped.
    ASSERT_TRUE(waitFor([&] { return page->mutableArr.size() == 1 && !page->refreshHeader->isRefreshing(); }));
    ui_.settle();
    // The wait below looks for any toast, so one left from the loads above would end it too early.
    clearToasts();
    // The row asks for A10001 and the reply names A10002. A toast appears and the list stays on
    // top.
    store.reply("GET", kAftersalePagePath, R"({"success":1,"data":{"cOrderSn":"A10002","count":"1","reason":["a"]}})");
    ui_.selectRow(*page->tableView, {0, 0});
    ASSERT_TRUE(waitFor([&] { return !posted().empty(); }));
    EXPECT_EQ(store.last().query("cOrderSn"), "A10001");
    EXPECT_EQ(nav_->topViewController(), page);
    // The same row with a matching reply opens its form, so the rejected answer leaves the row
    // usable.
    store.reply("GET", kAftersalePagePath, R"({"success":1,"data":{"cOrderSn":"A10001","count":"1","reason":["a"]}})");
    ui_.selectRow(*page->tableView, {0, 0});
    EXPECT_TRUE(waitFor([&] { return top<mall::ServiceDetailsController>() != nullptr; }));
  }
}

// No answer is not "no after-sales": a first load without one shows the failure panel (a refusal
// does not), whose "重新加载" brings the rows; an item whose page gets no answer says so, and a
// second tap opens its form.
TEST_F(AftersaleListTest, NoAnswerIsToldAndCanBeTriedAgain) {
  // A refusal is an answer, so no failure panel. This page is popped because the next case needs a
  // first load of its own, on a page that has no rows yet.
  openList(R"({"success":0,"message":"x"})");
  EXPECT_FALSE(ui_.exists("重新加载"));
  nav_->popViewControllerAnimated(false);
  ui_.settle();

  StoreReply broken;
  // The body is a full, valid list, but the connection is closed, so no row may come from it.
  broken.body = kListReply;
  broken.closeConnection = true;
  auto page = openList(broken);
  EXPECT_TRUE(ui_.exists("服务器请求出错"));
  // An empty list would have posted "暂无售后数据"; a lost connection must not be mistaken for that.
  EXPECT_TRUE(posted().empty()) << "not told there are none";
  store.reply("GET", kAftersaleListPath, kListReply);
  ui_.tap("重新加载");
  ASSERT_TRUE(waitFor([&] { return page->mutableArr.size() == 2 && !page->refreshHeader->isRefreshing(); }));
  ui_.settle();
  EXPECT_FALSE(ui_.exists("重新加载"));
  EXPECT_EQ(page->tableView->numberOfSections(), 2);

  // Reuses the broken reply with a valid page as its body; closeConnection is still set, so this
  // request is dropped as well.
  broken.body = R"({"success":1,"data":{"cOrderSn":"A10001","count":"1","reason":["a"]}})";
  store.reply("GET", kAftersalePagePath, broken);
  ui_.selectRow(*page->tableView, {0, 0});
  ASSERT_TRUE(waitFor([&] { return !posted().empty(); }));
  EXPECT_EQ(posted(), std::vector<std::string>{"网络连接丢失"});  // the dropped connection
  EXPECT_EQ(nav_->topViewController(), page);
  // Passes the body alone, not the StoreReply, so the connection holds this time and the same
  // content opens the form.
  store.reply("GET", kAftersalePagePath, broken.body);
  ui_.selectRow(*page->tableView, {0, 0});
  EXPECT_TRUE(waitFor([&] { return top<mall::ServiceDetailsController>() != nullptr; }));
}

TEST_F(AftersaleListTest, BottomButtonsKeepTheirPressedColourUntilTheListShowsAgainWithoutReloading) {
  auto page = openList();
  EXPECT_EQ(page->progressBut->backgroundColor(), kIdleBlue);
  store.reply("GET", aftersale_fixture::kAftersaleProgressPath, R"({"success":1,"data":[]})");
  store.clearRequests();
  ui_.tap(page->progressBut);
  // Read after the tap has ended and the progress page has been pushed: the colour is not tied to
  // the finger being down.
  EXPECT_EQ(page->progressBut->backgroundColor(), kPressedBlue);
  auto progress = top<mall::ProgressQueryViewController>();
  ASSERT_TRUE(progress);
  EXPECT_TRUE(progress->hidesBottomBarWhenPushed);
  // The progress request must arrive before the page is popped, or the count at the end could be
  // taken too early.
  waitForRequests(1);
  nav_->popViewControllerAnimated(false);
  ui_.settle();
  EXPECT_EQ(page->progressBut->backgroundColor(), kIdleBlue);
  EXPECT_EQ(store.count(), 1u);  // the progress only; the list was not asked again
}

TEST_F(AftersaleListTest, TheMoreButtonOpensTheMenuAgainAfterADragHidIt) {
  auto page = openList();
  // The button under test is the custom view of the first right bar item.
  const auto& items = page->navigationItem().rightBarButtonItems();
  ASSERT_EQ(items.size(), 3u);
  auto more = std::dynamic_pointer_cast<ui::Button>(items[0]->customView());
  ASSERT_TRUE(more);
  ui_.tap(more);
  ASSERT_TRUE(page->moreView);
  EXPECT_FALSE(page->moreView->isHidden());
  EXPECT_TRUE(ui_.exists("购物车", page->moreView.get()));
  // Calls the scroll delegate method directly, as the start of a drag would.
  page->scrollViewWillBeginDragging(*page->tableView);
  EXPECT_TRUE(page->moreView->isHidden());
  // One tap must be enough. If the button went by a count of its own taps and not by whether the
  // menu is hidden, this second tap would try to close a menu that the drag had already hidden.
  ui_.tap(more);
  EXPECT_FALSE(page->moreView->isHidden());
  ui_.tap(more);
  EXPECT_TRUE(page->moreView->isHidden());
}

}  // namespace aftersale_list_test
