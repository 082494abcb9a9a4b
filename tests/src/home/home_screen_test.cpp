// The Home tab against the loopback store: both requests, the caches, paging, taps and scans.
#include "client_support/session_fixture.h"
#include "foundation/bundle.h"
#include "foundation/http_client.h"
#include "foundation/sandbox.h"
#include "home/HomeReplyCache.h"
#include "home/HomeViewController.h"
#include "kit/AlertViews.h"
#include "kit/AppStore.h"
#include "client_support/route_stub.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/CouponEventListRoute.h"
#include "kit/routes/LoginRoute.h"
#include "kit/routes/ProductRoute.h"
#include "kit/routes/WebRoute.h"
#include "kit/ShellSingletons.h"
#include "services/qr_scanner.h"
#include "ui/application.h"
#include "ui/navigation.h"

using fnd::Value;
using namespace mall;

namespace {

// The fixture opens the Home tab against the loopback store. Tests stub both replies before
// open(), because pushing the page sends the header and goods requests at once. The route stubs
// take the place of the screens a tap leads to; as members they exist before the test body runs
// and outlast it.
class HomeScreenTest : public SessionTest {
 protected:
  // The links decide where taps lead: the second banner is the coupon link, and the recommended
  // item carries product number 8865 in its address. Promotions fill the left, right and bottom
  // slots in order, so p2 is the bottom one.
  static std::string header() {
    return R"({"success":1,"data":{
      "banner":[{"image":"http://p/b1.png","url":"http://s/b1","title":"大促"},{"image":"http://p/b2.png","url":"http://s/c/getCanUseCoupons.json","title":"领券"}],
      "menu":[{"image":"http://p/m.png","url":"http://s/menu","title":"新品"}],
      "promotions":[{"image":"http://p/p0.png","url":"http://s/p0","title":"p0","deadline":0},
                    {"image":"http://p/p1.png","url":"http://s/p1","title":"p1"},
                    {"image":"http://p/p2.png","url":"http://s/p2","title":"p2"}],
      "recommend":[{"image":"http://p/r.png","url":"http://s/item/8865.html","title":"小荐"}],
      "hotshow":[{"image":"http://p/h.png","url":"http://s/hot","title":"红人"}]}})";
  }
  // Ids run from first to first + count - 1, which lets a test recognise a page by its products:
  // goodsPage(11, 10) holds 11 to 20.
  static std::string goodsPage(int first, int count) {
    Value data = Value::array();
    for (int i = first; i < first + count; ++i)
      data.push_back({{"productId", std::to_string(i)}, {"title", "商品" + std::to_string(i)}, {"price", "99"}});
    return Value{{"success", 1}, {"data", data}}.dump();
  }
  // Seeing two requests at the store is not enough, since their replies may still be on the way.
  // The second wait lets the completions run, so tests can read the lists straight away.
  std::shared_ptr<HomeViewController> open() {
    auto home = ui_.push<HomeViewController>();
    EXPECT_TRUE(waitFor([&] { return store.count() >= 2 && home->refreshFooter; }));
    // Their replies taken: a request leaves the client's list as its completion runs.
    EXPECT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
    return home;
  }
  // Looks at the screen on top at the moment of the call and gives null when it is another kind,
  // so ask again after each navigation.
  const ProductRoute* product() { return RouteStub<ProductRoute>::of(ui_.top()); }
  const WebRoute* web() { return RouteStub<WebRoute>::of(ui_.top()); }

  RouteStub<ProductRoute> productPage_;
  RouteStub<LoginRoute> loginPage_;
  RouteStub<WebRoute> webPage_;
  RouteStub<CouponEventListRoute> couponEvents_;
};

TEST_F(HomeScreenTest, LoadsHeaderAndGoodsWithoutTheBearerHeaderAndCachesThem) {
  store.reply("GET", "/community/app/getHomeInfo.html", header());
  store.reply("GET", "/community/app/getPreferentialGoodsList.html", goodsPage(1, 10));
  auto home = open();
  // Neither request may carry the login token.
  for (const auto& request : store.all()) EXPECT_FALSE(request.hasHeader("Authorization")) << request.path;
  // The two requests can arrive in either order, so the goods request is looked for at both ends
  // of the record.
  const auto goods = store.all().back().path == "/community/app/getPreferentialGoodsList.html" ? store.all().back()
                                                                                               : store.all().front();
  EXPECT_EQ(goods.query("pageIndex"), "1");
  EXPECT_EQ(goods.query("pageSize"), "10");
  EXPECT_EQ(home->listDataArray.size(), 10u);
  EXPECT_EQ(home->bannerDataArray.size(), 2u);
  EXPECT_EQ(home->loopView->three->leftURL(), "http://p/p0.png");
  EXPECT_TRUE(HomeReplyCache::homeData().has_value());
  EXPECT_TRUE(HomeReplyCache::goodsReply().has_value());
}

TEST_F(HomeScreenTest, FailedRequestsFallBackOnTheCachesOfTheLastLaunch) {
  // The caches are filled before the page opens, as an earlier launch would have left them.
  HomeReplyCache::storeHomeReply(Value::parse(header()));
  HomeReplyCache::storeGoodsReply(Value::parse(goodsPage(1, 3)));
  store.reply("GET", "/community/app/getHomeInfo.html", "", 500);  // not JSON: a failed request
  store.reply("GET", "/community/app/getPreferentialGoodsList.html", "", 500);
  auto home = open();
  // The cached goods page has 3 products, a count that cannot come from the failed request.
  EXPECT_TRUE(waitFor([&] { return home->listDataArray.size() == 3; }));
  EXPECT_EQ(home->menuDataArray.size(), 1u);
  EXPECT_EQ(home->loopView->mCollectionView->dataArray().front()->title, "新品");
}

TEST_F(HomeScreenTest, PagesUntilAnEmptyPageShowsTheNoMoreDataTitle) {
  store.reply("GET", "/community/app/getHomeInfo.html", header());
  store.reply("GET", "/community/app/getPreferentialGoodsList.html", goodsPage(1, 10));
  auto home = open();
  ASSERT_EQ(home->listDataArray.size(), 10u);
  // The reply is exchanged after the first page has loaded, so it answers the request for page 2.
  store.reply("GET", "/community/app/getPreferentialGoodsList.html", R"({"success":0,"data":[]})");
  home->refreshFooter->beginRefreshing();
  EXPECT_TRUE(waitFor([&] { return home->refreshFooter->state() == sdk::RefreshFooterState::NoMoreData; }));
  EXPECT_EQ(store.last().query("pageIndex"), "2");
  EXPECT_EQ(home->refreshFooter->stateLabel()->text(), "--------没有更多数据--------");
  // The goods cache takes any dictionary reply, so this empty page replaces the ten goods stored
  // before.
  EXPECT_EQ(HomeReplyCache::goodsReply(), (Value{{"success", "0"}, {"data", Value::array()}}));
  // A later page that fails appends nothing and is asked for again.
  home->refreshFooter->resetNoMoreData();
  store.reply("GET", "/community/app/getPreferentialGoodsList.html", "", 500);
  home->loadMoreData();
  EXPECT_TRUE(waitFor([&] { return home->pageNum == 2; }));
  // The failed page leaves the ten products already listed in place.
  EXPECT_EQ(home->listDataArray.size(), 10u);
  // Offline, the pull loads nothing.
  OverallModel::shareInstance().offline = true;
  // The count is taken before the pull; an unchanged count shows that no request went out.
  const auto sent = store.count();
  home->refreshHeader->beginRefreshing();
  EXPECT_FALSE(home->refreshHeader->isRefreshing());
  EXPECT_EQ(store.count(), sent);
  // The flag sits in a shared object, so it is put back before the test ends.
  OverallModel::shareInstance().offline = false;
}

// A refresh while a further page is out, the store answering that page last: the list holds the
// refreshed first page alone, and paging goes on from it.
TEST_F(HomeScreenTest, APageAskedBeforeARefreshIsDropped) {
  store.reply("GET", "/community/app/getHomeInfo.html", header());
  store.reply("GET", "/community/app/getPreferentialGoodsList.html", goodsPage(1, 10));
  auto home = open();
  ASSERT_EQ(home->listDataArray.size(), 10u);
  StoreReply late;
  late.body = goodsPage(11, 10);
  // A held reply stays at the store until release(), which fixes the order of the two answers.
  late.held = true;  // answered once the refreshed first page is shown
  store.reply("GET", "/community/app/getPreferentialGoodsList.html", late);
  const std::size_t before = store.count("GET", "/community/app/getPreferentialGoodsList.html");
  home->refreshFooter->beginRefreshing();
  // The page request must have reached the store before the reply is exchanged below. Otherwise it
  // could be given the refreshed page in place of the held one.
  ASSERT_TRUE(
      pollFor([&] { return store.count("GET", "/community/app/getPreferentialGoodsList.html") == before + 1; }));
  store.reply("GET", "/community/app/getPreferentialGoodsList.html", goodsPage(101, 10));
  home->refreshHeader->beginRefreshing();
  ASSERT_TRUE(waitFor([&] { return !home->listDataArray.empty() && home->listDataArray.front()->productId == "101"; }));
  // Confirms that the old page is still waiting after the refresh has been shown, so that the
  // release really delivers it last.
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  store.release();
  ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
  ui_.settle();
  // Ten products, 101 to 110: the late page with 11 to 20 was neither appended nor put in place of
  // the list. The page number stays 1, so the next request asks for page 2.
  ASSERT_EQ(home->listDataArray.size(), 10u);
  EXPECT_EQ(home->listDataArray.front()->productId, "101");
  EXPECT_EQ(home->listDataArray.back()->productId, "110");
  EXPECT_EQ(home->pageNum, 1);
  EXPECT_EQ(home->refreshFooter->state(), sdk::RefreshFooterState::Idle);
}

TEST_F(HomeScreenTest, TapsOpenTheirScreens) {
  store.reply("GET", "/community/app/getHomeInfo.html", header());
  store.reply("GET", "/community/app/getPreferentialGoodsList.html", goodsPage(1, 2));
  auto home = open();
  auto* navigation = home->navigationController();
  // Returns to Home without animation, so the next tap starts from the Home tab at once.
  auto back = [&] { navigation->popToRootViewControllerAnimated(false); };

  ui_.selectItem(*home->mainCollectionView, ui::IndexPath::forRow(1, 0));
  ASSERT_NE(product(), nullptr);
  // The second row shows product 2, as the stubbed ids start at 1.
  EXPECT_EQ(product()->goodsId, "2");
  back();

  ui_.selectItem(*home->loopView->hCollectionView->collection, ui::IndexPath::forRow(0, 0));
  ASSERT_NE(product(), nullptr);
  // The number is taken from the link .../item/8865.html, so a recommended product opens the
  // product page and not the web page.
  EXPECT_EQ(product()->goodsId, "8865");
  back();

  ui_.selectItem(*home->loopView->mCollectionView->collection, ui::IndexPath::forRow(0, 0));
  ASSERT_NE(web(), nullptr);
  EXPECT_EQ(web()->originTitle, "新品");
  // A menu entry passes its name as originTitle and leaves title unset, while a banner and a
  // promotion set title.
  EXPECT_EQ(web()->title, std::nullopt);
  EXPECT_TRUE(web()->showShare);
  back();

  home->loopView->cycleScrollView(*home->loopView->cycleView, 0);
  ASSERT_NE(web(), nullptr);
  EXPECT_EQ(web()->title, "大促");
  back();

  // The coupon link: the login page for a shopper who is not logged in.
  home->loopView->cycleScrollView(*home->loopView->cycleView, 1);
  // The login page is presented over the navigation, not pushed, so it is dismissed below and
  // back() is not used.
  ASSERT_NE(navigation->presentedViewController(), nullptr);
  EXPECT_NE(RouteStub<LoginRoute>::of(ui_.top()), nullptr);
  navigation->dismissViewControllerAnimated(false);

  home->loopView->three->bottomBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  ASSERT_NE(web(), nullptr);
  // The bottom button belongs to the third promotion.
  EXPECT_EQ(web()->url, "http://s/p2");
  EXPECT_EQ(web()->title, "p2");
}

TEST_F(HomeScreenTest, ScannedTextsOpenOnlyWebAddresses) {
  store.reply("GET", "/community/app/getHomeInfo.html", header());
  store.reply("GET", "/community/app/getPreferentialGoodsList.html", goodsPage(1, 2));
  auto home = open();
  const struct {
    const char* text;
    const char* title;
  } cases[] = {{"https://shop.example/item/1.html", "是否打开此链接"},
               {"HTTP://shop.example/", "是否打开此链接"},
               {"6901234567890", "文本信息"},
               {"javascript:alert(1)", "文本信息"},
               {"tel:10086", "文本信息"}};
  for (const auto& c : cases) {
    home->scan();
    ASSERT_NE(sdk::QRScannerViewController::latest(), nullptr);
    // Gives the scanner's answer as if the code had been read.
    sdk::QRScannerViewController::latest()->answer(c.text);
    ui_.settle();
    auto alert = ui_.visibleAlert();
    ASSERT_NE(alert, nullptr) << c.text;
    EXPECT_EQ(alert->alertTitle(), c.title) << c.text;
    EXPECT_EQ(alert->alertMessage(), c.text);
    // Closes the alert by its own button without opening anything, so the next scan starts from
    // Home again.
    ui_.pressAlert(std::string(c.title) == "文本信息" ? "确定" : "取消");
  }
  // The handler is called directly this time, and 打开 confirms the link.
  home->scanned("https://shop.example/item/1.html");
  ui_.pressAlert("打开");
  ASSERT_NE(web(), nullptr);
  EXPECT_EQ(web()->url, "https://shop.example/item/1.html");
}

TEST_F(HomeScreenTest, ALaterVersionInTheStoreShowsTheNoticeWhoseButtonOpensTheStorePage) {
  store.reply("GET", "/community/app/getHomeInfo.html", header());
  store.reply("GET", "/community/app/getPreferentialGoodsList.html", goodsPage(1, 2));
  auto home = open();
  auto& bundle = fnd::Bundle::mainBundle();
  // The lookup is pointed at the loopback store. The installed version is 1.9.2, which the replies
  // below are compared with.
  bundle.setInfoValue("AppStoreLookupURL", store.url("/lookup"));
  bundle.setInfoValue("AppStoreID", "1234567890");
  bundle.setInfoValue("AppStorePageURL", "https://apps.example/app/id1234567890");
  bundle.setInfoValue("CFBundleShortVersionString", "1.9.2");
  // Runs one lookup with the given reply and tells whether the notice is on screen. The old
  // bagView is dropped first, so a notice from an earlier round cannot count for this one.
  auto lookUp = [&](int status, const std::string& reply) {
    store.reply("POST", "/lookup", reply, status);
    // Taken before the call, so the wait below is for this lookup and not for an earlier one.
    const auto asked = store.count("POST", "/lookup");
    home->bagView = nullptr;
    home->updateVersions();
    EXPECT_TRUE(waitFor([&] { return store.count("POST", "/lookup") > asked && fnd::HttpClient::shared().inFlight() == 0; }));
    ui_.settle();
    return home->bagView && home->bagView->superview() != nullptr;
  };
  // Not later, no version, or a failed lookup: nothing shows.
  EXPECT_FALSE(lookUp(200, R"({"resultCount":1,"results":[{"version":"1.9.2"}]})"));
  EXPECT_FALSE(lookUp(200, R"({"resultCount":1,"results":[{"version":"1.9.1"}]})"));
  EXPECT_FALSE(lookUp(200, R"({"resultCount":0,"results":[]})"));
  // The body names a much later version, but the status is 500, so it must be ignored.
  EXPECT_FALSE(lookUp(500, R"({"results":[{"version":"9.0"}]})"));
  EXPECT_EQ(store.last().form("id"), "1234567890");

  // 1.10.0 is later than 1.9.2 though "1" sorts before "9" as text.
  ASSERT_TRUE(lookUp(200, R"({"resultCount":1,"results":[{"version":"1.10.0"}]})"));
  // The notice's backing view covers the whole screen; the card sits inside it.
  EXPECT_EQ(home->bagView->frame(), ui::Screen::main().bounds());
  auto card = ui_.byClass<CustomAlertView>(home->bagView.get());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->frame(), (ui::Rect{30, 150, 315, 170}));
  ui_.tap(card->DetermineBut);
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), "https://apps.example/app/id1234567890");
  // The button also takes the notice away after opening the store page.
  EXPECT_EQ(home->bagView->superview(), nullptr);
}

TEST_F(HomeScreenTest, VersionsCompareByTheirRunsOfDigits) {
  // Runs of digits are compared as numbers: 10 is after 9, and 02 equals 2. An additional run
  // makes 2.0.1 later than 2.0. With equal digits the letters decide, so 1.0b is after 1.0a. The
  // 20-digit run is larger than a 64-bit integer can hold and must still compare as greater than
  // 9.
  const struct {
    const char* version;
    const char* current;
    bool later;
  } cases[] = {{"1.0.10", "1.0.9", true}, {"2.0.1", "2.0", true},  {"2.0", "2.0.1", false},
               {"1.02", "1.2", false},    {"1.2", "1.2", false},   {"0.9", "1.0.0", false},
               {"10.0", "9.9.9", true},   {"1.0b", "1.0a", true}, {"99999999999999999999.0", "9.0", true}};
  for (const auto& c : cases) EXPECT_EQ(isLaterVersion(c.version, c.current), c.later) << c.version << " " << c.current;
}

TEST_F(HomeScreenTest, TheLoginCheckAsksForTheLoginPageAndATouchEndsEditing) {
  store.reply("GET", "/community/app/getHomeInfo.html", header());
  store.reply("GET", "/community/app/getPreferentialGoodsList.html", goodsPage(1, 2));
  auto home = open();
  // The check does more than answer: when nobody is logged in it also brings up the login page,
  // which has to be dismissed before the next step.
  EXPECT_FALSE(home->isLoginState());
  EXPECT_NE(RouteStub<LoginRoute>::of(ui_.top()), nullptr);
  home->dismissViewControllerAnimated(false);

  auto field = ui::make<ui::TextField>(ui::Rect{10, 100, 200, 30});
  home->view()->addSubview(field);
  // The field has to be editing first, otherwise the check after the touch would prove nothing.
  ASSERT_TRUE(field->becomeFirstResponder());
  home->touchesBegan({});
  EXPECT_FALSE(field->isFirstResponder());

  // Shown again, the status bar is shown.
  ui::Application::shared().statusBarHidden = true;
  // Called directly, so the effect on the status bar can be seen without moving between screens.
  home->viewWillAppear(false);
  EXPECT_FALSE(ui::Application::shared().statusBarHidden);
}

}  // namespace
