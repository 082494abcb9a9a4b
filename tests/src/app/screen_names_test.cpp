// The pages features open by class name or storyboard identifier are there once the client is
// put together: a name nobody registers is a tap that does nothing.
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "kit/ScreenRegistry.h"
#include "support/app_test.h"
#include "ui/scene.h"
#include "web/WebViewController.h"

namespace screen_names_test {

using ScreenNamesTest = AppTest;

// Two separate lookups are covered: a class name through ScreenRegistry, and a storyboard with an
// identifier through Storyboard. Both answer null for a name they don't know. The lists are kept
// by hand, so a feature that opens another page by name needs its spelling added here too.
TEST_F(ScreenNamesTest, EveryPageOpenedByNameIsRegistered) {
  // The names the features, the tab root and the launch open, as they spell them.
  const char* const classNames[] = {
      "AddressInfoCtr", "AgainGoodsAssess", "BannerWebViewController", "CollectProductsViewController",
      "CouponEventListController", "CouponViewController", "EditAddressViewController", "EmployNewCardController",
      "GiftCardController", "GoodsCommentVc", "GoodsCommentsAndOdersCtr", "GoodsImgAndIntroduceCtr",
      "GoodsStanderParCtr", "HaveGoodsNoticeViewController", "HomeViewController", "IntroPageViewController",
      "InvoiceViewController", "LocateViewController", "LoginViewController", "LogisticsTrackingViewController",
      "MemberCenterViewController", "MyGiftCardController", "MyTYardController", "OrderDetailCtr", "OrderListCtr",
      "OrderPayNewViewController", "PaySuccessViewController", "ProductListViewController", "RegisterView",
      "RuleWebView", "SearchPageViewController", "ServiceViewController", "ShoppingCartViewController",
      "ShoppingOrderCtr", "SingleGoodsCtr", "StoreAroundCtr", "UseCouponViewController", "WebViewController"};
  // EXPECT rather than ASSERT lets the loop run on, so one run reports all the names that fail,
  // each printed after its check.
  for (const char* name : classNames) EXPECT_NE(mall::ScreenRegistry::make(name), nullptr) << name;

  // The two strings form one key: the storyboard comes first and the identifier second, and in the
  // last row both happen to be spelled the same.
  const std::pair<const char*, const char*> scenes[] = {{"PayAboutStoryboard", "ServiceViewCon"},
                                                        {"PayAboutStoryboard", "ProgressQueryViewController"},
                                                        {"PayAboutStoryboard", "ServiceDetailsController"},
                                                        {"PayAboutStoryboard", "AftermarketApplySucController"},
                                                        {"GiftCardStoryboard", "GiftCardBindingController"},
                                                        {"GiftCardAndHStoryboard", "ForgetPasswordController"},
                                                        {"AboutVCStoryboard", "OrderPayNewVC"},
                                                        {"AboutVCStoryboard", "HBStagingController"},
                                                        {"AboutVCStoryboard", "AboutVCStoryboard"}};
  for (const auto& [storyboard, identifier] : scenes)
    EXPECT_NE(ui::Storyboard::instantiate(storyboard, identifier), nullptr) << storyboard << " " << identifier;
}

TEST_F(ScreenNamesTest, TheBannerPageShowsItsLinkInTheWebContainer) {
  // The banner name leads to a WebViewController, with the link handed over under the key
  // "bannerLinkUrl". The cast gives null both for an unregistered name and for a page of another
  // class, so the check that follows covers both cases before url() is read.
  auto page = std::dynamic_pointer_cast<mall::WebViewController>(
      mall::ScreenRegistry::make("BannerWebViewController", {{"bannerLinkUrl", std::string("http://s/event.html")}}));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->url(), "http://s/event.html");
}

}  // namespace screen_names_test
