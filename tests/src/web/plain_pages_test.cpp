// The plain web pages: the after-sales policy page of the environment, an event page (web
// addresses only), and the nearby stores with the spinner and the failure toast.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/ScreenRegistry.h"
#include "network/ServerEnvironment.h"
#include "services/progress_hud.h"
#include "support/app_test.h"
#include "ui/navigation.h"
#include "web/PlainWebPages.h"

namespace plain_pages_test {

using mall::RuleWebView;
using mall::StoreAroundCtr;

class PlainPagesTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    mall::registerPlainWebPages();
    ui_.push<ui::ViewController>();
  }
  template <class Page>
  std::shared_ptr<Page> open(const std::string& name, const fnd::AnyMap& parameters) {
    auto page = std::dynamic_pointer_cast<Page>(mall::ScreenRegistry::make(name, parameters));
    EXPECT_TRUE(page);
    ui_.pushController(page);
    return page;
  }
};

TEST_F(PlainPagesTest, RulePageShowsThePolicyOrAWebEventPage) {
  auto policy = open<RuleWebView>("RuleWebView", {});
  EXPECT_EQ(policy->navigationItem().title(), "售后服务政策");
  EXPECT_EQ(policy->webView->requests(),
            (std::vector<std::string>{mall::ServerEnvironment::CommunityBaseUrl() + "/app/afterSalesServicePolicy.html"}));
  EXPECT_EQ(policy->webView->frame(), ui::Rect(0, 0, 375, 603));

  struct Case {
    std::string url, title;
    bool loads;
  };
  for (const auto& c : std::vector<Case>{{"https://m.example.com/event/1.html", "冬季冰箱节", true},
                                         {"http://m.example.com/e?id=2", "", true},
                                         {"javascript:alert(1)", "活动", false},
                                         {"file:///etc/passwd", "活动", false},
                                         {"not a url", "活动", false},
                                         {"", "活动", false}}) {
    auto page = open<RuleWebView>("RuleWebView", {{"isEventPag", true}, {"url", c.url}, {"eventTitle", c.title}});
    EXPECT_EQ(page->navigationItem().title(), c.title);
    EXPECT_EQ(page->webView->requests(), c.loads ? std::vector<std::string>{c.url} : std::vector<std::string>{})
        << c.url;
    EXPECT_FALSE(page->webView->isLoading() && !c.loads);
  }
}

TEST_F(PlainPagesTest, NearbyStoresShowASpinnerAndReportAFailure) {
  auto page = open<StoreAroundCtr>("StoreAroundCtr", {{"url", std::string("https://m.example.com/minisite/7")}});
  EXPECT_EQ(page->webView->requests(), (std::vector<std::string>{"https://m.example.com/minisite/7"}));
  EXPECT_EQ(sdk::ProgressHUD::HUDsForView(*page->view()).size(), 1u);
  page->webView->finishLoad();
  advance(1);
  EXPECT_TRUE(sdk::ProgressHUD::HUDsForView(*page->view()).empty());
  EXPECT_TRUE(ui_.toasts().empty());

  page->webView->loadRequest("https://m.example.com/minisite/8");
  page->webView->failLoad(fnd::Error::url(-1009, "offline"));
  advance(1);
  EXPECT_TRUE(sdk::ProgressHUD::HUDsForView(*page->view()).empty());
  EXPECT_EQ(ui_.toasts(), (std::vector<std::string>{"网络不给力呀"}));
  EXPECT_EQ(ui_.top(), page.get()) << "the screen stays open";

  auto broken = open<StoreAroundCtr>("StoreAroundCtr", {{"url", std::string("::")}});
  EXPECT_TRUE(broken->webView->requests().empty());
}

}  // namespace plain_pages_test
