// The tab root: five stacks in order, the tab rules a shopper's taps go through, the cart badge,
// and the intro pages that end in the tab root.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/IntroPageViewController.h"
#include "cart/ShoppingCartViewController.h"
#include "cart/TZShoppingCartProduct.h"
#include "client_support/route_stub.h"
#include "client_support/session_fixture.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/LoginRoute.h"
#include "kit/ShellSingletons.h"
#include "network/LoginModel.h"
#include "network/ServerEnvironment.h"
#include "ui/animation.h"
#include "ui/gesture.h"
#include "ui/navigation.h"
#include "web/WebViewController.h"

namespace {

using mall::AppDelegate;

// Each test gets a fresh AppDelegate that is also the application's delegate, and a database
// opened before it. Tests call buildRoot() before stack(), because stack() dereferences the tab
// root the delegate has built.
class TabRootTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    delegate = std::make_shared<AppDelegate>();
    ui::Application::shared().delegate = delegate;
  }
  // Stands in for the login page. It is a member, so it exists before SetUp runs, and the cart tab
  // test asks RouteStub::of whether the page pushed came from it.
  RouteStub<mall::LoginRoute> login_;
  // The tab root in the key window.
  ui::TabBarController& buildRoot() {
    ui_.window();
    delegate->initRootViewCtrlByTabBar();
    ui_.settle();
    return *delegate->tabBarViewController();
  }
  // A bad index throws from at(), and a tab that is not a navigation stack throws from the
  // reference cast, so a mistake fails the test instead of reading a wrong object.
  ui::NavigationController& stack(int index) {
    return dynamic_cast<ui::NavigationController&>(*delegate->tabBarViewController()->viewControllers().at(index));
  }
  // Writes straight to the table through the DAO, with no cart page involved, so a badge change
  // after it comes from watching the data. The quantity is text, as the row stores it.
  static void addCartRow(const std::string& productId, const std::string& number) {
    auto row = std::make_shared<mall::TZShoppingCartProduct>();
    row->productId = productId;
    row->number = number;
    mall::VTDAOBase::shardVTDAOBase().insertToDB(row);
  }

  std::shared_ptr<AppDelegate> delegate;
};

TEST_F(TabRootTest, FiveStacksInOrderWithTheirItemsAndLook) {
  auto& tabs = buildRoot();
  ASSERT_EQ(ui_.window()->rootViewController(), delegate->tabBarViewController());
  const std::vector<std::string> titles{"首页", "分类", "圈子", "购物车", "我的"};
  // This has to be an ASSERT: the loop below indexes the stacks by the number of titles.
  ASSERT_EQ(tabs.viewControllers().size(), titles.size());
  for (std::size_t i = 0; i < titles.size(); ++i) {
    auto& nav = stack(static_cast<int>(i));
    EXPECT_EQ(nav.tabBarItem().title, titles[i]);
    EXPECT_EQ(nav.viewControllers().front()->title(), titles[i]);
    // Image names count from 1 while tabs count from 0, so tab 0 uses "Tabbaritem_n1" and tab 4
    // uses "Tabbaritem_n5".
    EXPECT_EQ(nav.tabBarItem().image->name(), "Tabbaritem_n" + std::to_string(i + 1));
    EXPECT_TRUE(nav.tabBarItem().selectedImage->alwaysOriginal());
    EXPECT_EQ(nav.navigationBar().titleTextAttributes.font, ui::Font::boldSystemFont(18));
  }
  // Of the two tabs compared here, the middle one has its title nudged by 3 points and its
  // neighbour has none, which shows the shift is not applied to all tabs alike.
  EXPECT_EQ(stack(2).tabBarItem().imageInsets, (ui::EdgeInsets{0, -2, 0, 2}));
  EXPECT_EQ(stack(2).tabBarItem().titlePositionAdjustment, (ui::Size{3, 0}));
  EXPECT_EQ(stack(1).tabBarItem().titlePositionAdjustment, (ui::Size{0, 0}));
  // The expected addresses are built from the environment's own base URL, so the test holds
  // whichever server is configured.
  const std::string community = mall::ServerEnvironment::CommunityBaseUrl();
  EXPECT_EQ(dynamic_cast<mall::WebViewController&>(*stack(1).viewControllers().front()).url(),
            community + "/mobile/productItem");
  EXPECT_EQ(dynamic_cast<mall::WebViewController&>(*stack(2).viewControllers().front()).url(),
            community + "/Circle/CircleIndex.html");
  auto selectedLook = ui::Appearance::shared().tabBarItem.titleTextAttributes[ui::ControlState::Selected];
  EXPECT_EQ(selectedLook.color, ui::Color::hex("32beff"));
  EXPECT_EQ(selectedLook.font, ui::Font::named("Helvetica", 11));
  EXPECT_EQ(tabs.tabBar().barTintColor, ui::Color::hex("fafafa"));
}

// The tap is refused as a tab change, yet it has an effect: the circle page is pushed on the stack
// already showing. Hence index 0 stays selected while stack 0 grows from one page to two, and the
// tab bar hides.
TEST_F(TabRootTest, TheCircleTabOpensItsPageOnTheCurrentTab) {
  auto& tabs = buildRoot();
  EXPECT_FALSE(ui_.selectTab(2));
  EXPECT_EQ(tabs.selectedIndex(), 0);
  ASSERT_EQ(stack(0).viewControllers().size(), 2u);
  auto& circle = dynamic_cast<mall::WebViewController&>(*stack(0).topViewController());
  EXPECT_EQ(circle.url(), mall::ServerEnvironment::CommunityBaseUrl() + "/Circle/CircleIndex.html");
  EXPECT_EQ(circle.title(), "圈子");
  EXPECT_TRUE(tabs.tabBar().isHidden());
}

// Follows one login page through its life: pushed when the cart is opened logged out, remembered
// in flagLoginVC, then dropped from the cart stack and forgotten when another tab is tapped after
// a login.
TEST_F(TabRootTest, TheCartTabsLoginPageStaysUntilALoginAndLeavesOnTheNextTab) {
  auto& tabs = buildRoot();
  auto& cart = stack(3);
  ASSERT_TRUE(ui_.selectTab(3));
  ASSERT_EQ(cart.viewControllers().size(), 2u) << "nobody is logged in: the cart pushes the login page";
  EXPECT_EQ(delegate->flagLoginVC, cart.topViewController());
  EXPECT_TRUE(RouteStub<mall::LoginRoute>::of(cart.topViewController().get()));

  EXPECT_FALSE(ui_.selectTab(3)) << "re-tapping the selected tab is refused while logged out";
  // Still two pages: the refused tap has not pushed a second login page.
  EXPECT_EQ(cart.viewControllers().size(), 2u);

  storeMember("member-1");
  ASSERT_TRUE(ui_.selectTab(0));
  EXPECT_EQ(cart.viewControllers().size(), 1u) << "the login page left the cart stack";
  EXPECT_EQ(delegate->flagLoginVC, nullptr);
  EXPECT_TRUE(ui_.selectTab(0)) << "logged in, the same tab may be tapped again";

  // From code nothing is asked: the rules and selectedVC stay out of it.
  mall::TZLoginUser::removeUserInfoFromDataBase();
  // Tab 4 now shows, but selectedVC still points at stack 0. The rules compare a tap with
  // selectedVC and not with the visible index, so tapping tab 0 next counts as a repeat and is
  // refused while logged out.
  tabs.setSelectedIndex(4);
  EXPECT_EQ(tabs.selectedIndex(), 4);
  EXPECT_EQ(delegate->selectedVC, tabs.viewControllers()[0]);
  EXPECT_FALSE(ui_.selectTab(0)) << "tab 0 was the last one the rules let through";
}

TEST_F(TabRootTest, TheBadgeShowsPositiveCountsOnly) {
  buildRoot();
  ASSERT_TRUE(delegate->badgeV);
  auto& badge = *delegate->badgeV;
  EXPECT_EQ(badge.superview(), &delegate->tabBarViewController()->tabBar());
  EXPECT_EQ(badge.frame(), ui::Rect(266.25, 0, 18, 18));
  EXPECT_FALSE(badge.isUserInteractionEnabled());
  EXPECT_EQ(badge.backgroundColor(), ui::Color::hex("32beff"));
  EXPECT_TRUE(badge.isHidden()) << "an empty cart";

  // The badge keeps the text it is given, whatever it is; just its visibility depends on reading
  // it as a number above zero. So "12" shows, while "abc" stays stored as the value of a hidden
  // badge.
  const std::vector<std::pair<std::string, bool>> cases{{"12", true}, {"3", true},       {"0", false},  {"-1", false},
                                                        {"", false},  {"<null>", false}, {"abc", false}};
  for (const auto& [value, shown] : cases) {
    mall::ShoppingCartBadge::setBadgeValueForShoppingCart(value);
    EXPECT_EQ(!badge.isHidden(), shown) << value;
    EXPECT_EQ(badge.value(), value);
  }

  // The total adds up quantities, not rows: two rows of 2 and 1 give "3". It also brings back the
  // badge that the last case, "abc", left hidden.
  addCartRow("7", "2");
  addCartRow("8", "1");
  delegate->showShoppingCartTotal();
  EXPECT_FALSE(badge.isHidden());
  EXPECT_EQ(badge.value(), "3");
}

TEST_F(TabRootTest, TheBadgeFollowsTheCartTableAndTheLoginReply) {
  buildRoot();
  storeMember("member-2");
  ASSERT_TRUE(ui_.selectTab(3));  // the cart screen observes its table
  addCartRow("7", "4");
  EXPECT_EQ(delegate->badgeV->value(), "4");
  EXPECT_FALSE(delegate->badgeV->isHidden());

  // The number is saved before the notice is posted, since the notice carries no count itself. The
  // reply's 12 then replaces the 4 taken from the local table, and a reply of 0 hides the badge.
  mall::LoginModel::saveCartNumber(fnd::Value("12"));
  fnd::NotificationCenter::defaultCenter().post(mall::BROADCAST_LGOIN_SUCCESS);
  EXPECT_EQ(delegate->badgeV->value(), "12");
  mall::LoginModel::saveCartNumber(fnd::Value("0"));
  fnd::NotificationCenter::defaultCenter().post(mall::BROADCAST_LGOIN_SUCCESS);
  EXPECT_TRUE(delegate->badgeV->isHidden());
}

// The Cart tab never shown: the badge still follows the local cart, and an order that takes the
// goods away leaves it hidden.
TEST_F(TabRootTest, TheBadgeFollowsTheCartWithoutTheCartPage) {
  buildRoot();
  storeMember("member-2");
  addCartRow("7", "1");
  EXPECT_EQ(delegate->badgeV->value(), "1");
  EXPECT_FALSE(delegate->badgeV->isHidden());
  // The order notice is posted from the removal's completion, so the row for product 7 is dealt
  // with first. The total falls from 1 to 0, which hides the badge but leaves "0" as its value.
  mall::TZShoppingCartProduct::removeProductIDArray(
      {"7"}, [](bool) { fnd::NotificationCenter::defaultCenter().post(mall::kSubmitGoodsSucceed); });
  EXPECT_TRUE(delegate->badgeV->isHidden());
  EXPECT_EQ(delegate->badgeV->value(), "0");
}

TEST_F(TabRootTest, OnANarrowScreenTheBadgeSitsAt225) {
  // The size is set before the root is built so that the badge is laid out for 320 points; on the
  // 375 point screen it sits at 266.25.
  ui::Screen::main().setSize({320, 568});
  buildRoot();
  EXPECT_EQ(delegate->badgeV->frame(), ui::Rect(225, 0, 18, 18));
}

TEST_F(TabRootTest, TheIntroEndsOnceInTheTabRoot) {
  auto intro = ui::make<mall::IntroPageViewController>();
  ui_.show(intro);
  EXPECT_EQ(intro->view()->backgroundColor(), ui::Color::pattern("bg"));
  auto& scroll = *intro->scrollView;
  const double W = 375;
  // Five pages of 375 points make 1875: four pictures at offsets 0 to 3 * W, then an empty page
  // that serves to detect a swipe past the last picture.
  EXPECT_EQ(scroll.contentSize(), (ui::Size{5 * W, 667}));
  // Leaves 10 points to the right edge (305 + 60 = 365 of 375) and 10 to the bottom (627 + 30 =
  // 657 of 667).
  EXPECT_EQ(intro->skip_btn->frame(), ui::Rect(305, 627, 60, 30));

  scroll.setContentOffset({-40, 0});
  EXPECT_EQ(scroll.contentOffset().x, 0) << "nothing left of the first picture";
  scroll.pageTo(3);
  EXPECT_TRUE(intro->skip_btn->isHidden());
  EXPECT_EQ(intro->control->currentPage(), 3);
  scroll.pageTo(2);
  EXPECT_FALSE(intro->skip_btn->isHidden());

  // Moving the dots is not enough by itself, so the test sends the event a tap would send. The
  // offset reads 375 at once, while the 0.3 s animation is found in the log.
  intro->control->setCurrentPage(1);
  intro->control->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  EXPECT_EQ(scroll.contentOffset().x, W);
  EXPECT_EQ(ui::Animation::log().back().duration, 0.3);

  // At 1130 the intro stays; at 1131 the tab root takes over the window. The local pointer keeps
  // the intro alive after that, so the later scroll and skip press still reach it and must leave
  // the same root in place.
  scroll.setContentOffset({3 * W + 5, 0});
  EXPECT_EQ(ui_.window()->rootViewController(), intro) << "5 points into the empty page is not enough";
  scroll.setContentOffset({3 * W + 6, 0});
  auto root = delegate->tabBarViewController();
  ASSERT_TRUE(root);
  EXPECT_EQ(ui_.window()->rootViewController(), root);
  scroll.setContentOffset({3 * W + 30, 0});
  intro->jumpBtnClicked(*intro->skip_btn);
  EXPECT_EQ(delegate->tabBarViewController(), root) << "later events build no second root";
}

// Reached by the dots or by a finger, the last picture shows no "跳过"; a finger's leftward swipe
// there ends the intro.
TEST_F(TabRootTest, TheLastPictureHasNoSkipButtonAndALeftSwipeThereEndsTheIntro) {
  auto intro = ui::make<mall::IntroPageViewController>();
  ui_.show(intro);
  for (int k = 0; k < 3; ++k) ui_.tap(intro->control);
  EXPECT_EQ(intro->control->currentPage(), 3);
  EXPECT_TRUE(intro->skip_btn->isHidden()) << "the dots";
  intro->control->setCurrentPage(0);
  intro->control->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  EXPECT_FALSE(intro->skip_btn->isHidden());

  // A negative dx drags leftward, to the next picture. 150 points is less than half of the 375
  // point page, yet one swipe is expected to turn a whole page.
  auto swipe = [&](double dx) { ui::drag(*ui_.window(), {187, 300}, {187 + dx, 300}, 6, 0.1); };
  // A rightward swipe on the first picture has nowhere to go. Three leftward ones then reach page
  // 3 with the intro still up, and the fourth ends it.
  swipe(150);
  EXPECT_EQ(intro->scrollView->contentOffset().x, 0);
  for (int k = 0; k < 3; ++k) swipe(-150);
  EXPECT_EQ(intro->control->currentPage(), 3);
  EXPECT_TRUE(intro->skip_btn->isHidden()) << "a finger";
  EXPECT_EQ(ui_.window()->rootViewController(), intro);
  swipe(-150);
  EXPECT_TRUE(delegate->tabBarViewController());
  EXPECT_EQ(ui_.window()->rootViewController(), delegate->tabBarViewController());
}

}  // namespace
