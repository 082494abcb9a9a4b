// The my-coupons page against the loopback store: tab titles with counts, the empty state of the
// unused tab, the failure toast, the goods of a product-limited coupon, the category list of a
// category-limited one, the store-wide tap to Home and the section gap that scrolls away.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coupon/CouponEventListController.h"
#include "coupon/CouponSearchGoodsController.h"
#include "coupon/CouponViewController.h"
#include "coupon_fixture.h"
#include "foundation/http_client.h"
#include "client_support/route_stub.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/ProductListRoute.h"
#include "kit/routes/ProductRoute.h"

namespace my_coupons_test {

using mall::CouponViewController;

constexpr const char* kListPath = "/api/app/100/memberCoupon/getCouponsList.json";
constexpr const char* kInfoPath = "/api/app/100/memberCoupon/couponInfo.json";

fnd::Value coupons(int count, const std::string& category = "全场通用", int firstId = 1) {
  fnd::Value out = fnd::Value::array();
  for (int i = 0; i < count; ++i)
    out.push_back({{"couponLogId", std::to_string(firstId + i)},
                   {"couponSn", "TC" + std::to_string(firstId + i)},
                   {"couponValue", "50"},
                   {"minOrderAmount", "500"},
                   {"category", category},
                   {"startTime", "2026-12-01 00:00:00"},
                   {"endTime", "2027-12-31 23:59:59"}});
  return out;
}

std::string listReply(const fnd::Value& data) { return fnd::Value{{"success", true}, {"data", data}}.dump(); }

class MyCouponsTest : public CouponPageTest {
 protected:
  // Opens the page and waits for its lists.
  std::shared_ptr<CouponViewController> open(const fnd::Value& data) {
    store.reply("GET", kListPath, listReply(data));
    auto page = ui_.push<CouponViewController>();
    EXPECT_TRUE(waitFor([&] { return page->segmentView() != nullptr; }));
    ui_.settle();
    return page;
  }
  static std::vector<std::string> titles(const CouponViewController& page) {
    std::vector<std::string> out;
    for (const auto& b : page.segmentView()->segmentToolView->btns) out.push_back(b->currentTitle());
    return out;
  }
};

TEST_F(MyCouponsTest, TabTitlesCountEachList) {
  struct Case {
    const char* name;
    fnd::Value data;
    std::vector<std::string> titles;
  };
  const std::vector<Case> cases = {
      {"three lists",
       {{"unusedCoupons", coupons(3)}, {"expiredCoupons", coupons(1)}, {"usedCoupons", coupons(0)}},
       {"未使用(3)", "已过期(1)", "已使用(0)"}},
      {"a list missing", {{"unusedCoupons", coupons(2)}, {"usedCoupons", coupons(4)}},
       {"未使用(2)", "已过期(0)", "已使用(4)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = open(c.data);
    EXPECT_EQ(titles(*page), c.titles);
    EXPECT_EQ(page->unUsedVc()->tableView()->numberOfSections(), static_cast<int>(c.data["unusedCoupons"].size()));
    EXPECT_EQ(page->usedCouponVc()->tableView()->numberOfSections(),
              static_cast<int>(c.data.value("usedCoupons", fnd::Value::array()).size()));
    ui_.tap("返回");
  }
}

TEST_F(MyCouponsTest, NoUnusedCouponShowsTheEmptyStateThatOpensTheEvents) {
  auto page = open({{"unusedCoupons", coupons(0)}, {"expiredCoupons", coupons(0)}, {"usedCoupons", coupons(0)}});
  EXPECT_EQ(titles(*page), (std::vector<std::string>{"未使用(0)", "已过期(0)", "已使用(0)"}));
  EXPECT_TRUE(std::dynamic_pointer_cast<mall::NotCouponView>(page->unUsedVc()->view()));
  EXPECT_TRUE(ui_.exists("一张劵都没有呢\n  快去抢几张吧"));
  EXPECT_FALSE(ui_.exists("更多活动可以领卷享受优惠"));
  EXPECT_EQ(page->outOfDataVc()->tableView()->numberOfSections(), 0);

  // Back from the events page with a claimed coupon: the table and its footer button instead.
  store.reply("GET", "/api/app/100/memberCoupon/getCanUseCoupons.json", R"({"success":1,"data":[]})");
  ui_.tap("去抢劵");
  ASSERT_TRUE(std::dynamic_pointer_cast<mall::CouponEventListController>(mineStack().topViewController()));
  // Its spinner covers the window until its list has loaded.
  ASSERT_TRUE(waitFor([&] { return !spinnerShown(); }));
  store.reply("GET", kListPath, listReply({{"unusedCoupons", coupons(1)}}));
  ui_.tap("返回");
  ASSERT_TRUE(waitFor([&] { return page->unUsedVc()->unusedCoupons().size() == 1; }));
  ui_.settle();
  EXPECT_EQ(titles(*page), (std::vector<std::string>{"未使用(1)", "已过期(0)", "已使用(0)"}));
  EXPECT_TRUE(page->unUsedVc()->tableView());
  EXPECT_TRUE(ui_.exists("更多活动可以领卷享受优惠"));
  EXPECT_FALSE(ui_.exists("去抢劵"));
}

// The events page opened from here keeps its first-load spinner while this page leaves the
// screen: this page takes away only a spinner it showed itself.
TEST_F(MyCouponsTest, LeavingForTheEventsPageKeepsTheEventsPagesSpinner) {
  open({{"unusedCoupons", coupons(0)}, {"expiredCoupons", coupons(0)}, {"usedCoupons", coupons(0)}});
  StoreReply held;
  held.body = R"({"success":1,"data":[]})";
  held.delaySeconds = 60;  // no answer within the test
  store.reply("GET", "/api/app/100/memberCoupon/getCanUseCoupons.json", held);
  ui_.tap("去抢劵");
  ASSERT_TRUE(std::dynamic_pointer_cast<mall::CouponEventListController>(mineStack().topViewController()));
  EXPECT_TRUE(spinnerShown());
}

// While the page waits for the store (its lists, or a coupon's goods) its spinner covers the
// cards but not the bar: "返回" leaves the page, and the spinner goes with it.
TEST_F(MyCouponsTest, TheSpinnersLeaveTheBackButtonInReach) {
  for (const bool goods : {false, true}) {
    SCOPED_TRACE(goods ? "a coupon's goods" : "the lists");
    auto page = open({{"unusedCoupons", coupons(1, "限产品", 77)}});
    StoreReply held;
    held.body = R"({"success":1,"data":{}})";
    held.delaySeconds = 60;  // no answer within the test
    store.reply("GET", goods ? kInfoPath : kListPath, held);
    if (goods) ui_.selectRow(*page->unUsedVc()->tableView(), {0, 0});
    else page->requestMyCouponData();
    ASSERT_TRUE(spinnerShown());
    ui_.tap("返回");
    EXPECT_NE(mineStack().topViewController(), page);
    EXPECT_FALSE(spinnerShown());
  }
}

TEST_F(MyCouponsTest, FailedLoadToastsAndKeepsWhatWasShown) {
  auto page = open({{"unusedCoupons", coupons(2)}});
  const auto shown = page->segmentView();
  for (const auto& [body, status] : std::vector<std::pair<std::string, int>>{
           {R"({"success":false,"message":"请先登录"})", 200}, {"{}", 502}}) {
    SCOPED_TRACE(body);
    clearToasts();
    store.reply("GET", kListPath, body, status);
    const auto before = store.count();
    page->requestMyCouponData();
    ASSERT_TRUE(waitFor([&] { return store.count() == before + 1 && !spinnerShown(); }));
    ASSERT_TRUE(waitFor([&] { return !postedToasts().empty(); }));
    EXPECT_EQ(postedToasts(), (std::vector<std::string>{"请求数据失败!"}));
    EXPECT_EQ(page->segmentView(), shown);
  }
}

// Two appearances one after the other (back from claiming a coupon, say), the store answering the
// first last: the tabs show the lists asked for last.
TEST_F(MyCouponsTest, AnAnswerToAnEarlierAppearanceDoesNotReplaceTheLatestLists) {
  auto page = open({{"unusedCoupons", coupons(0)}});
  StoreReply late;
  late.body = listReply({{"unusedCoupons", coupons(0)}});
  late.held = true;  // answered once the latest lists are shown
  store.reply("GET", kListPath, late);
  const std::size_t before = store.count();
  page->requestMyCouponData();
  ASSERT_TRUE(pollFor([&] { return store.count() == before + 1; }));
  store.reply("GET", kListPath, listReply({{"unusedCoupons", coupons(1)}}));
  page->requestMyCouponData();
  ASSERT_TRUE(waitFor([&] { return page->unUsedVc()->unusedCoupons().size() == 1; }));
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  store.release();
  ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
  ui_.settle();
  EXPECT_EQ(page->unUsedVc()->unusedCoupons().size(), 1u);
  EXPECT_EQ(titles(*page), (std::vector<std::string>{"未使用(1)", "已过期(0)", "已使用(0)"}));
  EXPECT_FALSE(spinnerShown());
}

TEST_F(MyCouponsTest, ProductLimitedCouponOpensItsGoodsOnce) {
  auto page = open({{"unusedCoupons", coupons(1, "限产品", 77)}});
  StoreReply info;
  info.body = fnd::Value{{"success", true},
                         {"data", {{"products", fnd::Value::array({{{"productId", "5001"}, {"productFullName", "冰箱一"}}})}}}}
                  .dump();
  info.held = true;  // answered once the row has been chosen twice
  store.reply("GET", kInfoPath, info);
  auto table = page->unUsedVc()->tableView();
  ui_.selectRow(*table, {0, 0});
  ui_.selectRow(*table, {0, 0});  // while the first answer is awaited
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  store.release();
  ASSERT_TRUE(waitFor([&] { return !page->unUsedVc()->isFetchingGoods(); }));
  ui_.settle();
  auto goods = std::dynamic_pointer_cast<mall::CouponSearchGoodsController>(mineStack().topViewController());
  ASSERT_TRUE(goods);
  EXPECT_EQ(mineStack().viewControllers().size(), 3u);
  EXPECT_EQ(store.last().query("couponLogId"), "77");
  EXPECT_EQ(goods->dataArr.size(), 1u);

  // A refused answer: the toast, and the member stays on the tab.
  ui_.tap("返回");
  ASSERT_TRUE(waitFor([&] { return page->segmentView() && !spinnerShown(); }));
  clearToasts();
  store.reply("GET", kInfoPath, R"({"success":false,"message":"优惠券不存在"})");
  ui_.selectRow(*page->unUsedVc()->tableView(), {0, 0});
  ASSERT_TRUE(waitFor([&] { return !page->unUsedVc()->isFetchingGoods(); }));
  EXPECT_EQ(postedToasts(), (std::vector<std::string>{"请求数据失败!"}));
  EXPECT_EQ(mineStack().topViewController(), page);
}

TEST_F(MyCouponsTest, StoreWideCouponTakesTheMemberHome) {
  auto page = open({{"unusedCoupons", coupons(1, "全场通用")}, {"expiredCoupons", coupons(1, "全场通用")}});
  ui_.selectRow(*page->outOfDataVc()->tableView(), {0, 0});  // an expired card: nothing happens
  EXPECT_EQ(shell->tabs->selectedIndex(), 4);
  ui_.selectRow(*page->unUsedVc()->tableView(), {0, 0});
  EXPECT_EQ(shell->tabs->selectedIndex(), 0);
  EXPECT_EQ(mineStack().viewControllers().size(), 1u);
}

// A category-limited coupon that names its category opens that category's product list; one that
// names none opens nothing.
TEST_F(MyCouponsTest, CategoryCouponOpensItsCategorysGoods) {
  std::vector<std::string> opened;  // the search keys of the product lists opened
  RouteStub<mall::ProductListRoute> productList([&](const mall::ProductListRoute& route) {
    if (route.type == mall::ProductListRoute::Category) opened.push_back(route.searchKey);
  });
  fnd::Value list = coupons(2, "限品类");
  list[0]["productCateId"] = "1";
  list[0]["productCateName"] = "冰箱";
  auto page = open({{"unusedCoupons", list}});
  ui_.selectRow(*page->unUsedVc()->tableView(), {1, 0});  // no category named
  EXPECT_EQ(mineStack().topViewController(), page);
  ui_.selectRow(*page->unUsedVc()->tableView(), {0, 0});
  EXPECT_EQ(opened, std::vector<std::string>{"1"});
  EXPECT_EQ(mineStack().viewControllers().size(), 3u);
}

TEST_F(MyCouponsTest, SectionGapScrollsAwayWithTheCards) {
  auto page = open({{"usedCoupons", coupons(12)}});
  auto table = page->usedCouponVc()->tableView();
  const double gap = 667.0 * 8 / 667;
  const std::vector<std::pair<double, double>> cases = {{3, -3}, {gap, -gap}, {200, -gap}, {0, 0}};
  for (const auto& [offset, top] : cases) {
    table->setContentOffset({0, offset}, false);
    page->usedCouponVc()->scrollViewDidScroll(*table);
    EXPECT_DOUBLE_EQ(table->contentInset().top, top) << offset;
  }
  // Pulled down past the top: the inset stays as it was.
  table->setContentInset({-2, 0, 0, 0});
  table->setContentOffset({0, -20}, false);
  page->usedCouponVc()->scrollViewDidScroll(*table);
  EXPECT_DOUBLE_EQ(table->contentInset().top, -2);
}

}  // namespace my_coupons_test
