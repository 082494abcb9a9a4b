// The mall home channel against the loopback store: grouping, the rows, the carousel on the
// virtual clock, link routing, failures and the drag that uncovers the background picture.
#include <memory>
#include <string>
#include <vector>

#include "client_support/session_fixture.h"
#include "home/MallHomeCtr.h"
#include "home/RecommendGoodsCell.h"
#include "client_support/route_stub.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/ProductRoute.h"
#include "region/HomePageModel.h"
#include "ui/application.h"
#include "ui/navigation.h"

using fnd::Value;
using namespace mall;

namespace {

// Each reply in these tests is queued under this path, so a request sent anywhere else would not
// receive it.
constexpr const char* kHomePagePath = "/api/app/100/item/homePage.json";

// Takes the place of the web page screen and keeps the parameters it was opened with, so a test
// can read the link that was passed.
class OpenedPage : public ui::ViewController {
 public:
  std::string className;
  fnd::AnyMap parameters;
};

// The price is a Value, not a string, so that a caller can pass a number as well as text; product
// "6" does, to check the conversion to text.
Value productItem(const std::string& id, const std::string& type, Value price = "1999.00") {
  return {{"productId", id}, {"productType", "商品" + id}, {"imageUrl", "http://p/" + id + ".png"}, {"price", price},
          {"type", type},    {"brandAndCateName", "澜川"}};
}

// Entry 0 links to a web address and each later entry to a bare product id, 9000 plus its index.
// So pictures(2, "n") gives n0 with the address and n1 with "9001". A count of 0 gives an empty
// array, not a missing field.
Value pictures(int count, const std::string& prefix) {
  Value list = Value::array();
  for (int i = 0; i < count; ++i)
    list.push_back({{"bannerImageUrl", "http://p/" + prefix + std::to_string(i) + ".png"},
                    {"bannerLinkUrl", i == 0 ? Value("http://s/event.html") : Value(std::to_string(9000 + i))}});
  return list;
}

// Banners and new goods share one entry shape; the prefixes "b" and "n" in the picture addresses
// tell them apart in the checks.
std::string homeReply(int banners, int latest, Value products) {
  return Value{
      {"success", 1},
      {"message", ""},
      {"data", {{"sliderList", pictures(banners, "b")}, {"latest", pictures(latest, "n")}, {"productList", products}}}}
      .dump();
}

// Types A, B, A, C, A, A, B: only A reaches four products; its second one has id "0".
Value typedProducts() {
  return Value::array({productItem("1", "A"), productItem("2", "B"), productItem("0", "A"), productItem("4", "C"),
                       productItem("5", "A"), productItem("6", "A", 2999.5), productItem("7", "B")});
}

class MallHomeTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The factory copies the parameters into the page before returning it, so they can be read as
    // soon as the page is on top.
    ScreenRegistry::registerScreen("BannerWebViewController", [](const fnd::AnyMap& parameters) {
      auto page = ui::make<OpenedPage>();
      page->className = "BannerWebViewController";
      page->parameters = parameters;
      return page;
    });
    HomePageModel::createDefaultRegions();
  }
  // The channel as the channel home sets it up, made current.
  std::shared_ptr<MallHomeCtr> openChannel() {
    // The store's reply must be queued before this is called, because the last step sends the
    // request.
    auto page = ui_.push<MallHomeCtr>();
    page->initPar();
    page->setCategoryId("0");
    page->view()->setHeight(ui::Screen::main().bounds().height() - 157);
    page->addTableWithRefresh(true, false);
    page->addBackgroundImageView();
    page->backgroundImageView->setHidden(true);
    page->addUpScrollBarWithShowing(true);
    page->homeViewModify();
    // Comes last, once the table, the background picture and the pager exist. The page is returned
    // with its request still running, so callers wait before they check any content.
    page->loadGoods(true);
    return page;
  }
  // The flag clears after a failed load too, so this says that the request has ended, not that it
  // succeeded; dataEffective tells the two apart.
  void waitForReply(const MallHomeCtr& page) {
    EXPECT_TRUE(waitFor([&] { return !page.dataRequesting; }));
  }
  // Gives null when another kind of screen is on top, which is why the tests assert it before
  // reading its fields.
  OpenedPage* opened() { return dynamic_cast<OpenedPage*>(ui_.top()); }
  const ProductRoute* product() { return RouteStub<ProductRoute>::of(ui_.top()); }
  RouteStub<ProductRoute> productPage_;
};

TEST_F(MallHomeTest, ProductsAreGroupedByTypeInOrderWithTheHeadFirst) {
  HomePageData data;
  data.setResponseModelFromDic(Value::parse(homeReply(0, 0, typedProducts())));
  // Grouping is run on the bare model first, so its result can be checked before the page filters
  // and reorders it.
  MallHomeModel::integrationDataForProductList(data);
  std::vector<std::vector<std::string>> ids;
  for (const auto& group : data.productGroups) {
    ids.emplace_back();
    // Joining id and type, as in "0A", shows in one string both the order and the group a product
    // landed in.
    for (const auto& p : group) ids.back().push_back(p->productId + p->type);
  }
  // Groups come in the order in which their type first appears, and products keep their reply
  // order inside a group.
  EXPECT_EQ(ids, (std::vector<std::vector<std::string>>{{"1A", "0A", "5A", "6A"}, {"2B", "7B"}, {"4C"}}));
  // Grouping empties the flat list; afterwards the products are reached through productGroups.
  EXPECT_TRUE(data.productList.empty());
  EXPECT_EQ(data.productGroups[0][3]->price, "2999.5") << "numbers keep their text form";

  // This page is never pushed and sends no request: the grouped data is handed straight to its
  // handler.
  MallHomeCtr page;
  page.handleRequestDataWithData(data);
  // A has four products and stays; B with two and C with one go.
  ASSERT_EQ(page.goodsArray.size(), 1u) << "groups of three or fewer are dropped";
  std::vector<std::string> row;
  for (const auto& p : page.goodsArray[0]) row.push_back(p->productId);
  // The group went in as 1, 0, 5, 6, so the product with id "0" has moved to the front.
  EXPECT_EQ(row, (std::vector<std::string>{"0", "1", "5", "6"}));
}

TEST_F(MallHomeTest, ALoadShowsSixBannersTwoNewGoodsAndTheRecommendedRows) {
  // Nine banners and five new goods exceed what the page shows, so the counts below prove the
  // limits of six and two.
  store.reply("GET", kHomePagePath, homeReply(9, 5, typedProducts()));
  auto page = openChannel();
  waitForReply(*page);
  EXPECT_EQ(store.last().path, kHomePagePath);
  EXPECT_FALSE(store.last().header("Authorization").empty());
  EXPECT_TRUE(page->dataEffective);
  EXPECT_EQ(page->goodsList.size(), 1u);
  EXPECT_FALSE(page->goodsTable->tableHeaderView()->isHidden());
  EXPECT_FALSE(page->goodsTable->tableFooterView()->isHidden());
  EXPECT_EQ(page->scrollView->subviews().size(), 6u);
  // One screen width of 375 for each banner shown, 2250 in all.
  EXPECT_DOUBLE_EQ(page->scrollView->contentSize().width, 375 * 6);
  EXPECT_EQ(page->pageControlView->numberOfPages(), 6);

  auto& table = *page->goodsTable;
  // Section 0 holds the new goods and section 1 the recommended groups, with one row for each
  // group that was kept.
  ASSERT_EQ(table.numberOfSections(), 2);
  EXPECT_EQ(table.numberOfRowsInSection(0), 2);
  EXPECT_EQ(table.numberOfRowsInSection(1), 1);
  EXPECT_TRUE(ui_.exists("新品首发"));
  auto first = std::dynamic_pointer_cast<NewGoodsCell>(table.cellForRowAtIndexPath({0, 0}));
  auto second = std::dynamic_pointer_cast<NewGoodsCell>(table.cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(first && second);
  // The bottom line is hidden on the first row and visible on the second, the last one.
  EXPECT_TRUE(first->lineBottom->isHidden());
  EXPECT_FALSE(second->lineBottom->isHidden());
  EXPECT_EQ(first->img_goods->imageURL(), "http://p/n0.png");
}

TEST_F(MallHomeTest, WithoutNewGoodsTheRecommendedGroupsAreTheOnlySection) {
  store.reply("GET", kHomePagePath, homeReply(0, 0, typedProducts()));
  auto page = openChannel();
  waitForReply(*page);
  // With no new goods their section is left out, not kept empty, so the recommended rows move up
  // from section 1 to section 0.
  ASSERT_EQ(page->goodsTable->numberOfSections(), 1);
  EXPECT_EQ(page->goodsTable->numberOfRowsInSection(0), 1);
  ui_.settle();
  EXPECT_TRUE(ui_.exists("推荐商品"));
  EXPECT_FALSE(ui_.exists("新品首发"));
  // No banners: the placeholder picture, no dots, and the turn moves nothing.
  ASSERT_EQ(page->scrollView->subviews().size(), 1u);
  EXPECT_EQ(page->pageControlView->numberOfPages(), 0);
  // Eleven seconds would span at least two turns if the carousel were running over banners.
  advance(11);
  EXPECT_EQ(page->scrollView->contentOffset().x, 0);
}

TEST_F(MallHomeTest, BannersTurnEveryFiveSecondsAndWrapAfterTheLast) {
  store.reply("GET", kHomePagePath, homeReply(3, 0, Value::array()));
  auto page = openChannel();
  waitForReply(*page);
  // Resumed after the load: the first turn comes at the next pass, then one every 5 s.
  std::vector<int> pages;
  // A small step past zero lets the first turn happen and keeps the later samples clear of the
  // exact 5 s marks.
  advance(0.1);
  pages.push_back(page->pageControlView->currentPage());
  for (int i = 0; i < 3; ++i) {
    // Samples fall just before and just after each turn: 4.9 and 5.1 s, 9.9 and 10.1 s, 14.9 and
    // 15.1 s.
    advance(4.8);
    pages.push_back(page->pageControlView->currentPage());
    advance(0.2);
    pages.push_back(page->pageControlView->currentPage());
  }
  // Page 1 is reached at once, 2 after 5 s, 0 after 10 s when the three banners wrap, and 1 after
  // 15 s.
  EXPECT_EQ(pages, (std::vector<int>{1, 1, 2, 2, 0, 0, 1}));
  // A new load pauses the turns until it has succeeded; a failed one leaves them paused.
  store.reply("GET", kHomePagePath, R"({"success":0,"message":"系统繁忙"})");
  page->headerRereshing();
  waitForReply(*page);
  advance(20);
  // Four more turns in these 20 s would have gone 2, 0, 1, 2, so staying on 1 shows that the
  // carousel is paused.
  EXPECT_EQ(page->pageControlView->currentPage(), 1);
}

TEST_F(MallHomeTest, LinksOpenTheBannerWebPageOrTheProductPage) {
  Value products = typedProducts();
  store.reply("GET", kHomePagePath, homeReply(2, 2, products));
  auto page = openChannel();
  waitForReply(*page);
  ui_.settle();

  // Banner 0 links to a web page, banner 1 to product 9001.
  ui_.tap(page->scrollView->subviews()[0]);
  ASSERT_TRUE(opened());
  EXPECT_EQ(opened()->className, "BannerWebViewController");
  EXPECT_EQ(opened()->parameters.get<std::string>("bannerLinkUrl").value_or(""), "http://s/event.html");
  EXPECT_TRUE(opened()->hidesBottomBarWhenPushed);
  ui_.back();
  // This row is the second new good, whose link is the bare text "9001"; a link of that form opens
  // the product page with the text as its id.
  ui_.selectRow(*page->goodsTable, {0, 1});
  ASSERT_TRUE(product());
  EXPECT_EQ(product()->goodsId, "9001");
  ui_.back();
  // A recommended product.
  page->goodsTable->scrollToRowAtIndexPath({1, 0}, ui::TableViewScrollPosition::Top, false);
  // Lets the scrolled table lay out, so that the cell for section 1 is there to fetch.
  ui_.settle();
  auto row = std::dynamic_pointer_cast<RecommendGoodsCell>(page->goodsTable->cellForRowAtIndexPath({1, 0}));
  ASSERT_TRUE(row);
  // The row's products are 0, 1, 5, 6. Child 1 opens product 5, so the children count from the
  // product after the head, 0.
  ui_.tap(row->goodsCollectionView->subviews()[1]);
  ASSERT_TRUE(product());
  EXPECT_EQ(product()->goodsId, "5");
  ui_.back();
  // The empty forms open nothing.
  for (const std::optional<std::string>& link :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("<null>")}) {
    // An absent link, an empty one and the literal text "<null>" must each leave the channel on
    // top.
    page->goGoodsDetailCtr(link);
    EXPECT_EQ(ui_.top(), page.get());
  }
}

TEST_F(MallHomeTest, AFailedLoadHidesTheHeaderAndEndsTheRequest) {
  store.reply("GET", kHomePagePath, R"({"success":0,"message":"系统繁忙"})");
  auto page = openChannel();
  // Checked before the wait, since the flag must be up from the moment the request is sent.
  EXPECT_TRUE(page->dataRequesting);
  waitForReply(*page);
  EXPECT_FALSE(page->dataEffective);
  EXPECT_TRUE(page->goodsList.empty());
  EXPECT_TRUE(page->goodsTable->tableHeaderView()->isHidden());
  // A failure leaves no sections at all, so no section title shows either.
  EXPECT_EQ(page->goodsTable->numberOfSections(), 0);
  EXPECT_EQ(ui_.toasts(), (std::vector<std::string>{"系统繁忙"}));
  // The API token arrived again: the page loads again.
  store.reply("GET", kHomePagePath, homeReply(1, 1, typedProducts()));
  fnd::NotificationCenter::defaultCenter().post(kRefreshHomePageByApiToken);
  // Waits on dataEffective because dataRequesting is already false from the failed load, and
  // waiting on that could return before the new request starts.
  EXPECT_TRUE(waitFor([&] { return page->dataEffective; }));
  EXPECT_EQ(page->goodsTable->numberOfSections(), 2);
}

TEST_F(MallHomeTest, DraggingPastTheEndUncoversTheBackgroundAndPullingDownBringsTheListBack) {
  store.reply("GET", kHomePagePath, homeReply(1, 2, typedProducts()));
  auto page = openChannel();
  waitForReply(*page);
  ui_.settle();
  auto& table = *page->goodsTable;
  const double pageHeight = page->view()->height();
  // The offset at which the last row meets the bottom of the page; the drags below are measured
  // from here.
  const double end = table.contentSize().height - pageHeight;
  // One point short of the 55 point limit: the list must settle back in place.
  table.dragToOffset({0, end + 54});
  advance(1);
  EXPECT_EQ(table.y(), 0);
  EXPECT_TRUE(page->isUpsate);
  table.dragToOffset({0, end + 56});
  // Bouncing is off while the list slides away and back on once the slide has ended.
  EXPECT_FALSE(table.bounces);
  advance(MallHomeCtr::kSlideDuration);
  // The list now sits one full page height above its place, leaving the background picture in
  // view.
  EXPECT_DOUBLE_EQ(table.y(), -pageHeight);
  EXPECT_TRUE(table.bounces);
  EXPECT_FALSE(page->isUpsate);
  EXPECT_TRUE(page->tableFollow);
  // The list rides on the background layer, and comes back past 55 points down.
  page->backgroundScroll->setContentOffset({0, -20});  // held there by the finger
  // While tableFollow is set, pulling the background down by 20 lowers the list by the same 20.
  EXPECT_DOUBLE_EQ(table.y(), -pageHeight + 20);
  page->backgroundScroll->dragToOffset({0, -56});
  // Following stops on release, before the slide back, so that the background's offset no longer
  // moves the list.
  EXPECT_FALSE(page->tableFollow);
  advance(MallHomeCtr::kSlideDuration);
  EXPECT_EQ(table.y(), 0);
  EXPECT_TRUE(page->isUpsate);
}

TEST_F(MallHomeTest, TheCarouselTimerEndsWithThePage) {
  store.reply("GET", kHomePagePath, homeReply(2, 0, Value::array()));
  // Weak pointers let the test watch the timer and the page without keeping either alive.
  std::weak_ptr<fnd::Timer> timer;
  std::weak_ptr<MallHomeCtr> weak;
  {
    auto page = openChannel();
    waitForReply(*page);
    timer = page->timer;
    weak = page;
    // Drops the navigation's hold on the page; the local pointer goes at the end of the block.
    ui_.reset();
  }
  EXPECT_TRUE(weak.expired());
  // Longer than one 5 s turn, so the timer has had a turn come due after its page went away.
  advance(6);
  EXPECT_TRUE(timer.expired());
}

}  // namespace
