// The plain web pages: the after-sales policy page of the environment, an event page (web
// addresses only), and the nearby stores with the spinner and the failure toast.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/Router.h"
#include "kit/routes/RuleWebRoute.h"
#include "kit/routes/StoreAroundRoute.h"
#include "network/ServerEnvironment.h"
#include "services/progress_hud.h"
#include "client_support/session_fixture.h"
#include "ui/navigation.h"
#include "web/PlainWebPages.h"

namespace plain_pages_test {

using mall::RuleWebView;
using mall::StoreAroundCtr;

// Drives the rule page and the nearby-stores page against the loopback store. Replies are planted
// by path first, then the router builds the screen for a route, and pushing it lets the test wait
// on its web view. Addresses that must not load are shown by three things together: no URL, no
// load running and an empty request log. That log therefore has to be cleared before each such
// check.
class PlainPagesTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // Must come before any open(), which gets its pages from the router alone.
    mall::registerPlainWebPages();
    ui_.push<ui::ViewController>();
  }
  template <class Page, class Route>
  std::shared_ptr<Page> open(const Route& route) {
    // The caller names the page type and the route type is deduced. A page of another type casts
    // to null, which can only be recorded here, since ASSERT_TRUE needs a function returning void.
    auto page = std::dynamic_pointer_cast<Page>(mall::Router::make(route));
    EXPECT_TRUE(page);
    ui_.pushController(page);
    return page;
  }
  void page(const std::string& path, const std::string& html) {
    StoreReply r;
    r.contentType = "text/html;charset=UTF-8";
    r.body = html;
    store.reply("GET", path, r);
  }
};

TEST_F(PlainPagesTest, RulePageShowsThePolicyOrAWebEventPage) {
  page("/community/app/afterSalesServicePolicy.html", "<title>售后政策</title><p>七天无理由退货。</p>");
  page("/event/1.html", "<title>冬季冰箱节</title><p>冰箱满减。</p>");
  auto policy = open<RuleWebView>(mall::RuleWebRoute{});
  // The title belongs to the screen: the planted page calls itself 售后政策.
  EXPECT_EQ(policy->navigationItem().title(), "售后服务政策");
  EXPECT_EQ(policy->webView->frame(), ui::Rect(0, 0, 375, 603));
  ASSERT_TRUE(waitFor([&] { return ui_.exists("七天无理由退货。"); }));
  EXPECT_EQ(policy->webView->URL(), mall::ServerEnvironment::CommunityBaseUrl() + "/app/afterSalesServicePolicy.html");

  struct Case {
    std::string url, title;
    bool loads;
  };
  // The second row shows that an empty route title stays empty although the page has one of its
  // own. The last four addresses must leave the web view untouched.
  for (const auto& c : std::vector<Case>{{store.url("/event/1.html"), "冬季冰箱节", true},
                                         {store.url("/event/1.html?id=2"), "", true},
                                         {"javascript:alert(1)", "活动", false},
                                         {"file:///etc/passwd", "活动", false},
                                         {"not a url", "活动", false},
                                         {"", "活动", false}}) {
    store.clearRequests();
    auto event = open<RuleWebView>(mall::RuleWebRoute{true, c.url, c.title});
    EXPECT_EQ(event->navigationItem().title(), c.title);
    if (c.loads) {
      // Not loading is also true before a load starts, so the wait asks for a URL as well.
      ASSERT_TRUE(waitFor([&] { return !event->webView->isLoading() && event->webView->URL(); })) << c.url;
      EXPECT_EQ(event->webView->URL(), c.url);
      EXPECT_TRUE(ui_.exists("冰箱满减。"));
    } else {
      EXPECT_FALSE(event->webView->isLoading()) << c.url;
      EXPECT_FALSE(event->webView->URL()) << c.url;
      EXPECT_EQ(store.count(), 0u) << c.url;
    }
  }
}

TEST_F(PlainPagesTest, NearbyStoresShowASpinnerAndReportAFailure) {
  page("/minisite/7", "<title>附近门店</title><p>塔沃体验店（人民路）</p>");
  auto shown = open<StoreAroundCtr>(mall::StoreAroundRoute{store.url("/minisite/7")});
  EXPECT_EQ(sdk::ProgressHUD::HUDsForView(*shown->view()).size(), 1u);
  ASSERT_TRUE(waitFor([&] { return !shown->webView->isLoading(); }));
  // The spinner may outlast the load, so the clock moves on before the view is searched.
  advance(1);
  EXPECT_TRUE(sdk::ProgressHUD::HUDsForView(*shown->view()).empty());
  EXPECT_TRUE(ui_.exists("塔沃体验店（人民路）"));
  EXPECT_TRUE(ui_.toasts().empty());

  // Nobody answers there.
  auto failed = open<StoreAroundCtr>(
      mall::StoreAroundRoute{"http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/minisite/8"});
  ASSERT_TRUE(waitFor([&] { return !failed->webView->isLoading(); }));
  advance(1);
  EXPECT_TRUE(sdk::ProgressHUD::HUDsForView(*failed->view()).empty());
  // The list was empty after the first page, so this one entry comes from the failed load.
  EXPECT_EQ(ui_.toasts(), (std::vector<std::string>{"网络不给力呀"}));
  EXPECT_EQ(ui_.top(), failed.get()) << "the screen stays open";

  store.clearRequests();
  auto broken = open<StoreAroundCtr>(mall::StoreAroundRoute{"::"});
  EXPECT_FALSE(broken->webView->URL());
  EXPECT_EQ(store.count(), 0u);
}

}  // namespace plain_pages_test
