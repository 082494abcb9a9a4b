// The screen bases: back button and title, the more-menu and its search entry, the prompt over
// the window, the login check and chat entry, date texts; the table-screen templates with their
// page logging; the guide page with a region choice.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_support/route_stub.h"
#include "client_support/session_fixture.h"
#include "client_support/shell_fixture.h"
#include "foundation/dates.h"
#include "foundation/user_defaults.h"
#include "kit/AlertViews.h"
#include "kit/AppShell.h"
#include "kit/BaseTableCtr.h"
#include "kit/BaseTableViewController.h"
#include "kit/BaseViewController.h"
#include "kit/ChatSettings.h"
#include "kit/LoadingPageViewController.h"
#include "kit/PPHudView.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/LoginRoute.h"
#include "services/customer_service_chat.h"
#include "services/analytics.h"
#include "ui/animation.h"
#include "ui/navigation.h"

namespace {

using mall::BaseViewController;

// Runs the screen tests on top of a stored session, with the database opened once the base fixture
// is ready. The helpers below build a tabbed app and read what is presented over it.
class ScreenBaseTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
  }
  RouteStub<mall::LoginRoute> login_;
  // Four stacks in a tab root, the first holding a root and a pushed screen; returns the pushed one.
  std::shared_ptr<BaseViewController> pushedInTabs() {
    shell = std::make_shared<TestShell>();
    ui::Application::shared().delegate = shell;
    shell->tabs = ui::make<ui::TabBarController>();
    std::vector<std::shared_ptr<ui::ViewController>> stacks;
    // Four stacks give tab indexes 0 to 3, and the more-menu's cart row selects index 3.
    for (int i = 0; i < 4; ++i) stacks.push_back(ui::make<ui::NavigationController>(ui::make<BaseViewController>()));
    shell->tabs->setViewControllers(stacks);
    ui_.show(shell->tabs);
    // The push lands on the selected stack, which is the first one after the tabs are shown.
    return ui_.push<BaseViewController>();
  }
  // What the key window's root presents (a screen's presentation is hosted by the root).
  static std::shared_ptr<ui::ViewController> presented() {
    // There may be no key root yet; the result is then null, the same as when nothing is
    // presented.
    auto* root = ui::keyRootController();
    return root ? root->presentedViewController() : nullptr;
  }
  std::shared_ptr<TestShell> shell;
};

TEST_F(ScreenBaseTest, OnlyAPushedScreenGetsTheBackButtonWhichPops) {
  auto root = ui_.push<BaseViewController>();
  EXPECT_TRUE(root->navigationItem().leftBarButtonItems().empty());
  // The window is 667 high; the status bar takes 20 and the navigation bar 44, which leaves 603
  // for the content.
  EXPECT_EQ(root->viewH, 603);
  EXPECT_EQ(root->edgesForExtendedLayout, ui::RectEdge::None);
  mall::PPHudView::show();
  // Going back from the only screen in a stack takes the spinner down but pops nothing, so the
  // count below stays at 1.
  root->backAction(nullptr);
  EXPECT_EQ(mall::PPHudView::sharedHud().superview(), nullptr) << "the spinner goes";
  EXPECT_EQ(ui_.navigation()->viewControllers().size(), 1u);

  auto pushed = ui_.push<BaseViewController>();
  const auto& items = pushed->navigationItem().leftBarButtonItems();
  // The fixed space comes first and the button second, and the checks below rely on that order.
  // The test stops here if either is missing.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->systemItem, ui::BarButtonSystemItem::FixedSpace);
  EXPECT_EQ(items[0]->width, 4);
  auto back = std::dynamic_pointer_cast<ui::Button>(items[1]->customView());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->bounds().size, (ui::Size{44, 44}));
  EXPECT_EQ(back->titleColorForState(ui::ControlState::Normal), ui::Color::rgb255(33, 150, 243));
  EXPECT_EQ(back->titleLabel().font(), ui::Font::named("PingFangSC-Regular", 17));
  EXPECT_EQ(back->contentEdgeInsets(), (ui::EdgeInsets{0, -10, 0, 14}));
  EXPECT_EQ(ui_.navigation()->navigationBar().barTintColor, ui::Color::whiteColor());

  pushed->setNavigationBarTitle("订单详情");
  auto title = std::dynamic_pointer_cast<ui::Label>(pushed->navigationItem().titleView());
  ASSERT_TRUE(title);
  // The label is sized to its text, so its frame must match the measured size of the same string
  // in the same font.
  EXPECT_EQ(title->frame().size, ui::sizeOfText("订单详情", ui::Font::boldSystemFont(17)));
  EXPECT_EQ(title->textColor(), ui::Color::rgb255(46, 48, 51));

  pushed->hiddenNavigationBarLine(true);
  EXPECT_TRUE(ui_.navigation()->navigationBar().hairline().isHidden());
  // Covering the page and uncovering it makes it appear again, which brings the hidden line back.
  // A page that wants the line gone has to hide it after each appearance.
  ui_.push<ui::ViewController>();
  ui_.navigation()->popViewControllerAnimated(false);
  EXPECT_FALSE(ui_.navigation()->navigationBar().hairline().isHidden()) << "every appearance shows it again";

  ui_.tap("返回");
  EXPECT_EQ(ui_.navigation()->viewControllers().size(), 1u);
}

// A page that covers the window as it loads.
class CoveringPage : public BaseViewController {
 public:
  // The cover goes up during loading, before the page has appeared and before the page below has
  // left. The test of overlapping covers depends on this order.
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    showCover();
  }
};

// A page's cover goes when the page leaves the screen (another tab, popped); a cover shown since
// for another page stays when the first page's request answers late.
TEST_F(ScreenBaseTest, APagesCoverGoesWhenItLeavesTheScreenAndLeavesALaterOne) {
  // All pages share this one spinner, so a page may take it down only while the cover is its own.
  auto& spinner = mall::PPHudView::sharedHud();
  auto page = pushedInTabs();
  page->showCover();
  // The cover hangs on the window and not on the page's view, so it would outlast the page if
  // leaving the screen did not remove it.
  EXPECT_EQ(spinner.window(), ui_.window().get());
  ui_.selectTab(1);
  EXPECT_EQ(spinner.superview(), nullptr) << "another tab";
  ui_.selectTab(0);
  page->showCover();
  ui_.navigation()->popToRootViewControllerAnimated(false);
  EXPECT_EQ(spinner.superview(), nullptr) << "popped";

  auto below = ui_.push<BaseViewController>();
  below->showCover();
  // Loading the new page takes the spinner over before the page below disappears. That
  // disappearance must not remove the cover, which by then belongs to the page above.
  auto above = ui_.push<CoveringPage>();
  EXPECT_NE(spinner.superview(), nullptr) << "the page above covers the window as it loads";
  // This stands for the late answer of the lower page: its request to hide is ignored because the
  // cover is no longer its own.
  below->hideCover();
  EXPECT_NE(spinner.superview(), nullptr);
  above->hideCover();
  EXPECT_EQ(spinner.superview(), nullptr);
}

// While a page waits under its cover, its bar stays in reach: "返回" leaves the page and takes the
// cover with it. The rest of the window is covered; a spinner shown for no page covers it all.
TEST_F(ScreenBaseTest, APagesCoverLeavesItsBarInReach) {
  auto& spinner = mall::PPHudView::sharedHud();
  auto page = pushedInTabs();
  // The button lies well inside the page's content, so a tap on it meets the cover, while a tap on
  // the bar does not.
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 100, 375, 200));
  int taps = 0;
  button->addTarget(page.get(), [&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
  page->view()->addSubview(button);
  page->showCover();
  ui_.tap(button);
  EXPECT_EQ(taps, 0) << "the page's content is covered";
  // Showing the spinner for no page while the page's cover is up widens it over the bar, so the
  // tap on the back button does not get through.
  mall::PPHudView::show();
  ui_.tap("返回");
  EXPECT_EQ(ui_.navigation()->viewControllers().size(), 2u) << "a spinner for no page covers the bar too";
  mall::PPHudView::dismiss();

  // The page's cover has to be requested again, since the dismissal above took the shared spinner
  // down.
  page->showCover();
  ui_.tap("返回");
  EXPECT_EQ(ui_.navigation()->viewControllers().size(), 1u);
  EXPECT_EQ(spinner.superview(), nullptr);
}

TEST_F(ScreenBaseTest, TheMoreMenuIsBuiltOnceAndItsCartRowGoesToTheCartTab) {
  auto page = pushedInTabs();
  const std::vector<std::string> images{"ic-Ellipse.png", "IC-CAR.png", "ic-home.png"};
  page->showMore(images, {"查找", "购物车", "首页"});
  // The second call with the same rows must reuse the menu; a second copy would show up in the
  // count of cart titles below.
  page->showMore(images, {"查找", "购物车", "首页"});
  ASSERT_TRUE(page->moreView);
  // Three rows of 40 make the height of 120. The menu is 100 wide and ends 10 points from the
  // right edge: 375 − 100 − 10 = 265.
  EXPECT_EQ(page->moreView->frame(), ui::Rect(265, 10, 100, 120));
  EXPECT_EQ(ui_.findAll("购物车", page->view().get()).size(), 1u) << "one menu";
  auto cart = std::dynamic_pointer_cast<ui::Button>(ui_.byTag(BaseViewController::kMoreCartTag, page->moreView.get()));
  ASSERT_TRUE(cart);
  // Touch down alone only highlights the row. The full tap further on clears the colour, hides the
  // menu and moves to the cart.
  cart->sendActionsForControlEvents(ui::ControlEvent::TouchDown);
  EXPECT_EQ(cart->backgroundColor(), ui::Color::rgb255(92, 204, 255, 0.8));

  ui_.tap(cart);
  EXPECT_EQ(cart->backgroundColor(), ui::Color::clearColor());
  EXPECT_TRUE(page->moreView->isHidden());
  EXPECT_EQ(shell->tabs->selectedIndex(), 3);
  // The page's own stack is popped to its root as well as the tab being changed, so coming back to
  // the first tab does not show this page again.
  EXPECT_EQ(page->navigationController(), nullptr) << "its stack went back to the root";

  auto other = ui_.push<BaseViewController>();
  other->showMore({"ic-Ellipse.png", "IC-CAR.png"}, {"查找"});  // the shorter list counts
  // Two images but one title make a single row of 40.
  EXPECT_EQ(other->moreView->frame().height(), 40);
}

TEST_F(ScreenBaseTest, TheSearchRowOpensTheSearchPageAndAListFollowsTheKeyword) {
  auto page = pushedInTabs();
  auto* navigation = page->navigationController();
  page->showMore({"ic-Ellipse.png", "IC-CAR.png", "ic-home.png"}, {"查找", "购物车", "首页"});
  // Emptying the log makes sure that the last entry read below comes from opening the search page.
  ui::Animation::clearLog();
  ui_.tap(ui_.byTag(BaseViewController::kMoreSearchTag));
  ASSERT_EQ(navigation->viewControllers().size(), 3u);
  auto search = navigation->topViewController();
  EXPECT_TRUE(search->hidesBottomBarWhenPushed);
  ASSERT_FALSE(ui::Animation::log().empty());
  EXPECT_EQ(ui::Animation::log().back().kind, "layer:fade");
  EXPECT_EQ(ui::Animation::log().back().duration, 0.25);

  auto field = std::dynamic_pointer_cast<ui::TextField>(search->navigationItem().titleView());
  ASSERT_TRUE(field);
  // An empty keyword is refused with a prompt and the search page stays open, so the same field
  // can be filled in and sent again.
  ui_.pressReturn(field);
  EXPECT_TRUE(ui_.exists("搜索关键字不能空")) << "the prompt over the page";
  ui_.type(field, "冰箱");
  ui_.pressReturn(field);
  // A valid keyword runs in two steps: the search page closes with a fade of 0.1 s, and the list
  // is pushed once that time has passed. At 0.09 s the old page is still on top; at 0.11 s the
  // list is there.
  EXPECT_EQ(navigation->topViewController(), page) << "the search page closed itself";
  EXPECT_EQ(ui::Animation::log().back().duration, 0.1);
  advance(0.09);
  EXPECT_EQ(navigation->topViewController(), page);
  advance(0.02);
  // The count is again 3 because the list has taken the place of the search page: root, page,
  // list.
  ASSERT_EQ(navigation->viewControllers().size(), 3u);
  auto list = navigation->topViewController();
  EXPECT_TRUE(list->hidesBottomBarWhenPushed);
  auto box = std::dynamic_pointer_cast<ui::TextField>(list->navigationItem().titleView());
  ASSERT_TRUE(box);
  // The keyword travels into the list's own search box.
  EXPECT_EQ(box->text(), "冰箱");
}

TEST_F(ScreenBaseTest, ThePromptCoversTheWindowUntilItsConfirm) {
  auto page = ui_.push<BaseViewController>();
  page->addPromptView({{"title", "温馨提示"}, {"content", "您没有安装微信"}});
  ASSERT_TRUE(page->bagView);
  // The prompt is attached to the window, so it also covers the navigation bar.
  EXPECT_EQ(page->bagView->superview(), ui_.window().get());
  EXPECT_EQ(page->bagView->frame(), ui::Rect(0, 0, 375, 667));
  auto card = ui_.byClass<mall::CustomAlertView>(page->bagView.get());
  ASSERT_TRUE(card);
  // The card leaves 30 points on both sides: 375 − 2 × 30 = 315.
  EXPECT_EQ(card->frame(), ui::Rect(30, 150, 315, 170));
  EXPECT_EQ(card->layer().cornerRadius, 15);
  EXPECT_EQ(card->TitleLabel->text(), "温馨提示");
  EXPECT_EQ(card->ContentLabel->text(), "您没有安装微信");
  ui_.tap("确定");
  // The page keeps the backdrop object after the confirm; it is only taken out of the window.
  EXPECT_EQ(page->bagView->superview(), nullptr);
  EXPECT_TRUE(console().contains("oooooooooooooooo"));

  struct Closer : mall::conditionRemoveDelegate {
    int calls = 0;
    void conditionRemove() override { ++calls; }
  };
  auto closer = std::make_shared<Closer>();
  // With this flag set the confirm is handed to the delegate and the backdrop stays up, so whoever
  // sets it must also remove the backdrop.
  page->bagViewAction = true;
  page->delegate = closer;
  page->addPromptView({{"title", "提示"}, {"content", "x"}});
  ui_.tap("确定");
  EXPECT_EQ(closer->calls, 1);
  EXPECT_EQ(page->bagView->superview(), ui_.window().get()) << "the delegate decides";
}

TEST_F(ScreenBaseTest, TheChatEntryAsksForALoginFirst) {
  // The chat address checked below is this host followed by a fixed path, so it has to be in place
  // before the chat opens.
  fnd::Bundle::mainBundle().setInfoValue(mall::kChatServiceHostKey, "https://kefu.example.test");
  auto page = ui_.push<BaseViewController>();
  sdk::ChatGoodsInfo goods;
  goods.goodsId = "1001";
  goods.goodsTitle = "冰箱";
  // Without a stored member the call presents the login page in its own navigation stack, and no
  // chat opens.
  page->invokeChat(goods, "商品详情");
  auto shown = std::dynamic_pointer_cast<ui::NavigationController>(presented());
  ASSERT_TRUE(shown);
  EXPECT_TRUE(RouteStub<mall::LoginRoute>::of(shown->topViewController().get()));
  // The login page has to go first, because the root presents one controller at a time and the
  // chat needs that place. The chat does not follow by itself: the call is made again.
  ui::keyRootController()->dismissViewControllerAnimated(false);

  // A stored member is what lets the same call through to the chat.
  storeMember("member-3");
  page->invokeChat(goods, "商品详情");
  shown = std::dynamic_pointer_cast<ui::NavigationController>(presented());
  ASSERT_TRUE(shown);
  auto chat = std::dynamic_pointer_cast<sdk::ChatWindowController>(shown->topViewController());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->settingId, "kf_3172_1502846630195");
  EXPECT_EQ(chat->erpParam, "https://kefu.example.test/t2d/func/getflashserver.php");
  // The text passed with the goods does not become the window's title, which stays empty.
  EXPECT_EQ(chat->pageTitle, "");
  EXPECT_EQ(chat->isSingle, "0");
  EXPECT_FALSE(chat->pushOrPresent);
  EXPECT_EQ(chat->productInfo.goodsId, "1001");
  EXPECT_EQ(chat->productInfo.appGoodsInfoType, "1");
  EXPECT_EQ(chat->productInfo.clientGoodsInfoType, "1");
  ui_.tap("关闭");
  EXPECT_EQ(presented(), nullptr);
}

TEST_F(ScreenBaseTest, DateTextsByType) {
  // The texts follow the device's time zone, so it is fixed here: 1500000000 is 02:40 UTC and
  // reads 10:40 at UTC+8.
  fnd::setDeviceTimeZone("Asia/Shanghai");
  BaseViewController page;
  // Numbers in text form are accepted like real ones. Type 1 gives the date, type 0 adds hours and
  // minutes, and type 3 adds seconds.
  EXPECT_EQ(page.timeConverSion(fnd::Value("0"), 1), "1970-01-01");
  EXPECT_EQ(page.timeConverSion(fnd::Value(1500000000), 0), "2017-07-14 10:40");
  EXPECT_EQ(page.timeConverSion(fnd::Value(1500000000), 3), "2017-07-14 10:40:00");
  // Text that is no number counts as 0, which is 08:00 on the first day of 1970 in Shanghai.
  EXPECT_EQ(page.timeConverSion(fnd::Value("abc"), 3), "1970-01-01 08:00:00");
  // A type without a format gives an empty text, and so does a missing value.
  EXPECT_EQ(page.timeConverSion(fnd::Value(1500000000), 2), "");
  EXPECT_EQ(page.timeConverSion(std::nullopt, 1), "");
  // The setting outlives this test, so it is cleared to keep other tests from running in Shanghai
  // time.
  fnd::setDeviceTimeZone("");
}

// The template's steps in order, on a table of the chosen type.
class OrderList : public mall::BaseTableCtr {
 public:
  // The type is stored because the table is made later, when the view loads, and not in the
  // constructor.
  explicit OrderList(int type) : type_(type) {}
  std::shared_ptr<ui::TableView> genTable() override { return genTableWithRefresh(true, false, type_); }
  // The recorded text depends on whether the table already exists, so the step list proves the
  // order: table, interface, data.
  void loadUI() override { steps.push_back(aTableView ? "loadUI after the table" : "loadUI"); }
  void tloadData() override { steps.push_back("tloadData"); }
  std::vector<std::string> steps;

 private:
  int type_;
};

TEST_F(ScreenBaseTest, TableTemplatesTakeTheirFrameAndStyleFromTheType) {
  struct Case {
    int type;
    ui::TableViewStyle style;
    ui::Rect frame;
  };
  // Heights start from the 603 points of content. Type 3 gives up 32 at the bottom (571), and type
  // 4 starts 40 lower and loses as much (563). The unlisted type 9 gets the full frame and the
  // grouped style, the same as type 1.
  for (const Case& c :
       {Case{0, ui::TableViewStyle::Plain, {0, 0, 375, 603}}, Case{1, ui::TableViewStyle::Grouped, {0, 0, 375, 603}},
        Case{3, ui::TableViewStyle::Grouped, {0, 0, 375, 571}}, Case{4, ui::TableViewStyle::Grouped, {0, 40, 375, 563}},
        Case{9, ui::TableViewStyle::Grouped, {0, 0, 375, 603}}}) {
    auto page = ui::make<OrderList>(c.type);
    // Asking for the view loads it, and that runs the template's steps.
    page->view();
    ASSERT_TRUE(page->aTableView);
    EXPECT_EQ(page->aTableView->style(), c.style) << c.type;
    EXPECT_EQ(page->aTableView->frame(), c.frame) << c.type;
    EXPECT_EQ(page->aTableView->separatorStyle, ui::TableViewCellSeparatorStyle::None);
    EXPECT_EQ(page->aTableView->dataSource(), page);
    EXPECT_EQ(page->steps, (std::vector<std::string>{"loadUI after the table", "tloadData"}));
  }
}

// Adds nothing of its own: its name is what the log shows for a page without a title, so renaming
// it changes the expected texts below.
class FilterViewController : public mall::BaseTableViewController {};

TEST_F(ScreenBaseTest, TableScreensAreLoggedAsPagesUnderTitleOrClassName) {
  auto root = ui_.push<BaseViewController>();
  auto* navigation = ui_.navigation();
  auto filter = ui::make<FilterViewController>();
  navigation->pushViewController(filter, false);
  EXPECT_TRUE(sdk::PageAnalytics::calls().empty()) << "the page starts one pass later";
  // The begin report is queued on the loop, so each push or pop needs a pass before the log is
  // read.
  loop().runPending();
  EXPECT_EQ(sdk::PageAnalytics::calls(), (std::vector<std::string>{"begin FilterViewController"}));
  EXPECT_EQ(filter->tableView()->backgroundColor(), ui::Color::rgba(0.957, 0.957, 0.957, 1));
  ASSERT_TRUE(filter->tableView()->tableFooterView());

  auto titled = ui::make<FilterViewController>();
  titled->setTitle("筛选");
  navigation->pushViewController(titled, false);
  loop().runPending();
  // Popping uncovers the first page, which is logged as begun a second time. On each change the
  // page that leaves ends before the next one begins.
  navigation->popViewControllerAnimated(false);
  loop().runPending();
  EXPECT_EQ(sdk::PageAnalytics::calls(),
            (std::vector<std::string>{"begin FilterViewController", "end FilterViewController", "begin 筛选",
                                      "end 筛选", "begin FilterViewController"}));
  (void)root;
}

// A client left open shows pages for as long as it runs: the page reports keep the latest.
TEST_F(ScreenBaseTest, ALongSessionKeepsTheLatestPageReports) {
  auto root = ui_.push<BaseViewController>();
  // Each round reports at least a begin and an end, so the loop produces at least twice the number
  // kept and older entries have to be dropped.
  for (std::size_t i = 0; i < sdk::PageAnalytics::kCallsKept; ++i) {
    auto page = ui::make<FilterViewController>();
    page->setTitle("筛选" + std::to_string(i));
    ui_.navigation()->pushViewController(page, false);
    loop().runPending();
    ui_.navigation()->popViewControllerAnimated(false);
    loop().runPending();
  }
  const auto& calls = sdk::PageAnalytics::calls();
  EXPECT_LE(calls.size(), sdk::PageAnalytics::kCallsKept);
  // Guards the step back by two from the end of the list further down.
  ASSERT_GE(calls.size(), 2u);
  const std::string last = "筛选" + std::to_string(sdk::PageAnalytics::kCallsKept - 1);
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"begin " + last, "end " + last}));
  (void)root;
}

TEST_F(ScreenBaseTest, TheGuidePageClosesAtOnceWithoutPictures) {
  // An empty optional means that the block was not called, which differs from a call with false.
  std::optional<bool> closed;
  auto guide = ui::make<mall::LoadingPageViewController>();
  guide->configureSelectionBlock([&](const fnd::Value&, bool done) { closed = done; });
  auto host = ui_.push<BaseViewController>();
  host->presentViewController(guide, false);
  // With no pictures stored the page closes within this call, so the checks follow without running
  // the loop or moving the clock.
  guide->createPageScro();
  EXPECT_EQ(closed, true);
  EXPECT_EQ(presented(), nullptr);
  // Closing records that the first run is over, and this decides how the guide behaves the next
  // time.
  EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().stringForKey("firstRun"), "no");
}

TEST_F(ScreenBaseTest, TheGuidePageWaitsForItsPicturesThenCloses) {
  // The pictures are stored before any guide is made, because the guide reads its list from the
  // defaults.
  mall::VTUserDefaults::setValue(fnd::Value::array({{{"bannerImageUrl", store.url("/guide-1.png")}},
                                                    {{"bannerImageUrl", store.url("/guide-2.png")}}}),
                                 mall::UserDefaultsKey::LoadingPage_Info);
  // Here the optional shows only whether the guide has closed; the region's value is not checked.
  std::optional<fnd::Value> region;
  auto makeGuide = [&] {
    auto guide = ui::make<mall::LoadingPageViewController>();
    guide->configureSelectionBlock([&](const fnd::Value& chosen, bool) { region = chosen; });
    ui_.top()->presentViewController(guide, false);
    guide->createPageScro();
    return guide;
  };
  ui_.push<BaseViewController>();

  // The first run with two pictures: no timer; a scroll past the last picture closes it.
  auto first = makeGuide();
  ASSERT_EQ(first->guideViews.size(), 2u);
  // Each page shows the placeholder until its own picture has arrived.
  EXPECT_EQ(first->guideViews[0]->image()->name(), mall::LoadingPageViewController::kPlaceholderImage);
  // The pictures load asynchronously, so the test waits for the loading cover to be removed or
  // fully faded.
  ASSERT_TRUE(waitFor([&] { return first->coverView->superview() == nullptr || first->coverView->alpha() == 0; }));
  // Five seconds is well beyond the 3 s timer of later runs, so a timer started by mistake would
  // have closed the page by now.
  advance(5);
  EXPECT_FALSE(region) << "no timer on the first run with several pictures";
  // With pages 375 wide the second and last rests at offset 375, so this is a pull of 94 points
  // past it.
  first->pageScroll->setContentOffset({375 + 94, 0});
  ASSERT_TRUE(region);

  // Later runs show the last picture only and close 3 s after it has loaded.
  region.reset();
  auto later = makeGuide();
  ASSERT_EQ(later->guideViews.size(), 1u);
  // The faded cover marks the end of loading, from which the 3 s count: at 2.9 s the page is still
  // open, at 3.1 s it has closed.
  ASSERT_TRUE(waitFor([&] { return later->coverView->alpha() == 0; }));
  advance(2.9);
  EXPECT_FALSE(region);
  advance(0.2);
  EXPECT_TRUE(region);
}

}  // namespace
