// The product page's body: the base-info table's texts, stock rows, nearby stores, activity link,
// review folding and district chooser; the two-part pager's switch and layout; the picture strip;
// the picture-and-text page's row heights and the parameter rows.
#include "kit/PhotoBrowser.h"
#include "kit/Tools.h"
#include "product/SGImgShowView.h"
#include "product/SingleGoodsDetailCells.h"
#include "product_page_fixture.h"
#include "region/RegionPickers.h"
#include "services/web_image.h"

using fnd::Value;
using namespace mall;

namespace product_views_test {

// Each test first queues the goods and stock replies, then calls openProduct(), and reads the
// result from the table cells of the opened page. The fixture adds a typed cell lookup and a
// builder of review JSON to what ProductPageTest offers.
class ProductViewsTest : public ProductPageTest {
 protected:
  void TearDown() override {
    // The picture manager is shared by the whole process, so its memory cache outlives a test.
    // Without clearing it, a picture loaded here could give a later test its row height at once,
    // where that test expects the starting height.
    sdk::WebImageManager::sharedManager().clearMemory();
    ProductPageTest::TearDown();
  }
  // Returns null both when the table has no cell at the place and when the cell is of another
  // class, so callers assert the result before they read its labels.
  template <class Cell>
  std::shared_ptr<Cell> row(SingleGoodsCtr& page, int section, int row) {
    return std::dynamic_pointer_cast<Cell>(page.dragView->baseInfoView->singleDetailTable->cellForRowAtIndexPath({section, row}));
  }
  // Returns JSON text and not a Value, so that a test can join several reviews into the text of an
  // array, among them elements that are no review. review(2, false) has the content "第1行\n第2行".
  static std::string review(int lines, bool pictures) {
    std::string content;
    // The line break goes before each line but the first, so the content has exactly `lines` lines
    // and no trailing break that could be measured as one more.
    for (int i = 0; i < lines; ++i) content += (i ? "\n" : "") + std::string("第") + std::to_string(i + 1) + "行";
    Value item = {{"commentId", "7"}, {"star", "4"}, {"memberName", "j****m"}, {"content", content}};
    // Pictures add a fixed 74 points to a review row, so the tests choose them per review to check
    // the height with and without the strip.
    if (pictures) item["shareImages"] = {"/r/1.png", "/r/2.png"};
    return item.dump();
  }
};

// One stock reply serves all the cases, while the goods reply is replaced before each page is
// opened, because the page takes its texts from the reply it gets on opening.
TEST_F(ProductViewsTest, ThePriceRowShowsPriceDepositAndActivityTitles) {
  struct Case {
    Value fields;
    const char* priceTitle;
    const char* price;
    bool depositShown;
    const char* deposit;
  };
  // An advance payment wins over the activity: with both set the title stays "商城价：" and the
  // deposit shows. The activity alone changes the title to "抢购价：" and leaves the amount as it is.
  // The last case fixes the number format: "1999.5" gets a thousands separator and keeps its
  // single decimal, with no padding to two.
  const Case cases[] = {
      {Value::object(), "商城价：", "￥12,999", false, ""},
      {{{"activityType", "1"}}, "抢购价：", "￥12,999", false, ""},
      {{{"advance", "500"}, {"activityType", "1"}}, "商城价：", "￥12,999", true, "￥500"},
      {{{"price", "1999.5"}}, "商城价：", "￥1,999.5", false, ""},
  };
  replyStock(stock("1", "0"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.dump());
    replyGoods(goods(c.fields));
    auto page = openProduct();
    auto cell = row<SingleGoodsDetailCell_goodsType>(*page, 0, 0);
    // A fatal check, since the lines below dereference the cell. It ends the whole test and not
    // just this case.
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->lab_name->text(), "澜川 冰箱");
    EXPECT_EQ(cell->lab_priceName->text(), c.priceTitle);
    EXPECT_EQ(cell->lab_price->text(), c.price);
    EXPECT_EQ(!cell->lab_dingjin->isHidden(), c.depositShown);
    // The text of a hidden deposit label is left unchecked, so a cell may keep whatever it held
    // there.
    if (c.depositShown) {
      EXPECT_EQ(cell->lab_dingjin->text(), c.deposit);
    }
  }
}

// Two things are checked together because both come from the same reply: the wording of the stock
// row, and which badges show and where they stand.
TEST_F(ProductViewsTest, TheStockRowAndTheBadgesFollowTheStockReply) {
  struct Case {
    const char* hasStock;
    const char* canBook;
    const char* cod;
    const char* stockText;
    const char* estimate;
    bool payAfter;
    double freeSendX;
  };
  // hasStock is decided first: with both flags "1" the text is "有货", and canBook counts only once
  // hasStock is "0". The estimate is left empty only when the goods can be neither bought nor
  // booked. With supportCOD "0" the pay-after badge is hidden and the free-delivery badge moves 80
  // points left, from 155 to 75, so that no gap stays.
  const Case cases[] = {
      {"1", "0", "1", "有货", "预计12月20日送达", true, 155},
      {"1", "1", "0", "有货", "预计12月20日送达", false, 75},
      {"0", "1", "1", "无货可预订", "预计12月20日送达", true, 155},
      {"0", "0", "1", "无货", "", true, 155},
  };
  replyGoods(goods());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stockText);
    replyStock(ok({{"expectTime", "12月20日"}, {"hasStock", c.hasStock}, {"supportCOD", c.cod}, {"minisite", ""},
                   {"canBook", c.canBook}}));
    // The page is opened anew for each case, after its stock reply is in place, so the rows show
    // that case's reply.
    auto page = openProduct();
    auto district = row<SingleGoodsDetailCell_addressAndStock>(*page, 0, 2);
    auto badges = row<SingleGoodsDetailCell_sendInfo>(*page, 0, 3);
    ASSERT_TRUE(district && badges);
    EXPECT_EQ(district->lab_address->text(), "山东>青岛>即墨");
    EXPECT_EQ(district->lab_stock->text(), c.stockText);
    EXPECT_EQ(district->lab_arrivalTime->text(), c.estimate);
    EXPECT_EQ(!badges->but_payAfter->isHidden(), c.payAfter);
    EXPECT_FALSE(badges->but_freeSend->isHidden());
    EXPECT_TRUE(badges->but_coinsurance->isHidden());
    EXPECT_EQ(badges->but_freeSend->frame().x(), c.freeSendX);
  }
}

// A web address adds the nearby-stores part to the table, 84 points high. An empty address, or one
// with another scheme such as javascript:, adds nothing and leaves nothing to tap.
TEST_F(ProductViewsTest, NearbyStoresShowOnlyForAWebAddressAndMoveTheLowerPart) {
  replyGoods(goods());
  struct Case {
    const char* minisite;
    bool shown;
  };
  // Height of the table without the stores, taken from the first case; 0 means not measured yet.
  // The case with the empty address must therefore stay first in the list, or the differences
  // below would be taken from the wrong base.
  double without = 0;
  for (const Case& c : {Case{"", false}, Case{"https://stores.example/1803", true}, Case{"javascript:alert(1)", false}}) {
    SCOPED_TRACE(c.minisite);
    replyStock(stock("1", "0", c.minisite));
    auto page = openProduct();
    const double h = page->dragView->baseInfoView->height();
    if (!without) without = h;
    EXPECT_EQ(h - without, c.shown ? 84 : 0);
    // In spite of its name this flag follows the store address here: the two stock arguments are
    // the same in all three cases, and only the address differs.
    EXPECT_EQ(page->haveStock, c.shown);
    // The hint, the tab strip and the switch threshold follow the table.
    EXPECT_EQ(page->dragView->upIndicateView->frame().y(), h + 300);
    // The tab strip starts where the upper content ends. The threshold is the offset at which the
    // end of the content meets the bottom of a view as high as the pager, plus 44 points of
    // further pull. The cast rounds the expected value as the float member does, since comparing
    // it with the unrounded double could fail.
    const double content = page->dragView->scrollView->contentSize().height;
    EXPECT_EQ(page->dragView->barView->frame().y(), content);
    EXPECT_EQ(page->dragView->moveMaxLimit, static_cast<float>(content - page->dragView->height() + 44));
    if (c.shown) {
      // The selection is passed to the table's delegate method directly, so the row needn't be on
      // the screen. Section 3 is the stores part, which is there only when the address is
      // accepted.
      page->dragView->baseInfoView->didSelectRowAtIndexPath(*page->dragView->baseInfoView->singleDetailTable, {3, 0});
      ASSERT_TRUE(opened<mall::StoreAroundRoute>());
      EXPECT_EQ(opened<mall::StoreAroundRoute>()->url, c.minisite);
    }
  }
}

// The row shows the text with the link's tags taken out. Whether a tap opens something depends on
// the address inside the tag, not on the text.
TEST_F(ProductViewsTest, TheActivityLinkIsShownUnderlinedAndOpensOnlyWebAddresses) {
  struct Case {
    const char* text;
    const char* shown;
    const char* opens;  // nullptr: a tap opens nothing
  };
  // Both kinds of quotes are understood. A javascript: address loses its tags but opens nothing. A
  // tag that is never closed is no link, so the text is shown as it came. An empty text is
  // replaced by "暂无".
  const Case cases[] = {
      {"满999减100 <a href='https://x.example/e'>活动详情</a>", "满999减100 活动详情", "https://x.example/e"},
      {"满999减100 <a href=\"https://x.example/d\">活动详情</a>", "满999减100 活动详情", "https://x.example/d"},
      {"满999减100 <a href='javascript:alert(1)'>活动详情</a>", "满999减100 活动详情", nullptr},
      {"满999减100 <a href='https://x.example/e'", "满999减100 <a href='https://x.example/e'", nullptr},
      {"", "暂无", nullptr},
  };
  replyStock(stock("1", "0"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    replyGoods(goods({{"productActivityInfo", c.text}}));
    auto page = openProduct();
    auto cell = row<SingleGoodsDetailCell_activity>(*page, 0, 1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->lab_activity->text(), c.shown);
    auto& view = *page->dragView->baseInfoView;
    view.didSelectRowAtIndexPath(*view.singleDetailTable, {0, 1});
    // The cases that open nothing run after two that did, so opened() has to report nothing left
    // over from an earlier case.
    auto* event = opened<mall::RuleWebRoute>();
    ASSERT_EQ(event != nullptr, c.opens != nullptr);
    // Underline, address and title exist only for a working link; the other cases end here.
    if (!c.opens) continue;
    const auto& attributed = cell->lab_activity->attributedText();
    ASSERT_TRUE(attributed);
    // Attributes are looked up by UTF-16 position, not by byte. "满999减100 " is 9 units long but 13
    // bytes in UTF-8, so index 9 is the first character of the link, while 13 would lie past its
    // last one.
    EXPECT_TRUE(attributed->attributesAt(fnd::utf16Length("满999减100 ")).underline);
    EXPECT_FALSE(attributed->attributesAt(0).underline);
    EXPECT_TRUE(event->isEventPag);
    EXPECT_EQ(event->url, c.opens);
    // The title of the opened page is the text between the link's tags.
    EXPECT_EQ(event->eventTitle, "活动详情");
  }
}

// Unfolding a review has to change four heights in step: the row, the table, the pager's content
// and, through them, where the lower part begins. The test measures the first three before and
// after.
TEST_F(ProductViewsTest, ALongReviewFoldsToThreeLinesAndUnfoldsWithThePager) {
  replyStock(stock("1", "0"));
  // The bare number 5 stands between the reviews to show that an element of the wrong type is
  // skipped and does not spoil the rest of the list.
  replyGoods(goods({{"commentViewAs", Value::parse("[" + review(6, true) + "," + review(2, false) + ", 5, " +
                                                   review(10, false) + "," + review(4, false) + "]")}}));
  auto page = openProduct();
  auto& info = *page->dragView->baseInfoView;
  ASSERT_EQ(info.comments().size(), 4u);  // the element that is no review is left out
  // One state per review, at the same index as comments(): "0" is folded and "1" unfolded. The
  // list must be as long as the filtered reviews, not as the reply, or the states would belong to
  // the wrong rows.
  EXPECT_EQ(info.commentCellState, (std::vector<std::string>(4, "0")));
  const double line = SingleGoodsDetailCell_commentDetail::lineHeight();
  // Row n of section 2 shows comments()[n - 1], so row 1 is the review of six lines and row 2 the
  // one of two lines. As the 5 is dropped, row 3 is the review of ten lines.
  auto longOne = row<SingleGoodsDetailCell_commentDetail>(*page, 2, 1);
  auto shortOne = row<SingleGoodsDetailCell_commentDetail>(*page, 2, 2);
  ASSERT_TRUE(longOne && shortOne);
  EXPECT_FALSE(longOne->but_Extend->isHidden());
  EXPECT_TRUE(shortOne->but_Extend->isHidden());
  // A folded row is three lines of text, 50 points of fixed parts and 74 for the picture strip.
  // The comparison allows a small error, because line heights may be fractions and are summed in
  // different orders.
  EXPECT_NEAR(info.singleDetailTable->rectForRowAtIndexPath({2, 1}).height(), 3 * line + 50 + 74, 1e-3);
  const double before = info.height(), contentBefore = page->dragView->scrollView->contentSize().height;
  // The transparent area around the arrow folds as the arrow does (the row lies below the screen).
  longOne->but_board->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  ui_.settle();
  // The height of the whole text. Row, table and pager content must each grow by the same amount,
  // full less the three lines already shown; if the pager missed the change, its lower part would
  // overlap the longer table.
  const double full = SingleGoodsDetailCell_commentDetail::contentHeight(info.comments()[0]->content);
  EXPECT_EQ(info.commentCellState[0], "1");
  EXPECT_NEAR(info.singleDetailTable->rectForRowAtIndexPath({2, 1}).height(), full + 50 + 74, 1e-3);
  EXPECT_NEAR(info.height() - before, full - 3 * line, 1e-3);
  EXPECT_NEAR(page->dragView->scrollView->contentSize().height - contentBefore, full - 3 * line, 1e-3);
  // The fourth review (beyond three) folds as well.
  EXPECT_NEAR(info.singleDetailTable->rectForRowAtIndexPath({2, 3}).height(), 3 * line + 50, 1e-3);
}

// The chooser is opened twice: first it is cancelled with the back button, then a district is
// picked. Both ways must restore the title and the button, and only the pick may change the
// district.
TEST_F(ProductViewsTest, TheDistrictChooserTakesTheTitleAndBackClosesIt) {
  replyGoods(goods());
  replyStock(stock("1", "0"));
  auto page = openProduct();
  auto district = row<SingleGoodsDetailCell_addressAndStock>(*page, 0, 2);
  ASSERT_TRUE(district);
  district->tapMethod();
  ui_.settle();
  EXPECT_EQ(page->title(), "选择送货地址");
  EXPECT_TRUE(page->chooseAddressState);
  // The back button is the custom view of the second item on the left of the bar. The same button
  // serves for cancelling and for going back, so the test keeps it and reads its title again after
  // the chooser has closed.
  auto backButton = std::dynamic_pointer_cast<ui::Button>(page->navigationItem().leftBarButtonItems().at(1)->customView());
  ASSERT_TRUE(backButton);
  EXPECT_EQ(backButton->titleForState(ui::ControlState::Normal), "取消");
  EXPECT_TRUE(ui_.byClass<AreaSelectedAlertView>());
  // While the chooser is open this tap must close it and leave the page where it is; the check of
  // the navigation stack further down proves that the page was not popped.
  ui_.tap(backButton);
  // While the chooser slides away, a tap already reaches the page below it.
  {
    // The chooser is still in the view tree during its slide, so it has to be found here;
    // otherwise the hit test below would prove nothing.
    auto leaving = ui_.byClass<AreaSelectedAlertView>();
    ASSERT_TRUE(leaving);
    const ui::Rect frame = leaving->frameInWindow();
    auto hit = ui_.window()->hitTest({frame.midX(), frame.midY()});
    // No hit at all is accepted, and so is a hit on another view; only a view inside the leaving
    // chooser fails the check.
    EXPECT_FALSE(hit && hit->isDescendantOf(leaving.get()));
  }
  advance(1);  // the chooser slides away
  ui_.settle();
  EXPECT_EQ(page->title(), "商品详情");
  EXPECT_FALSE(page->chooseAddressState);
  EXPECT_EQ(backButton->titleForState(ui::ControlState::Normal), "返回");
  EXPECT_FALSE(ui_.byClass<AreaSelectedAlertView>());
  EXPECT_EQ(ui_.navigation()->viewControllers().back(), page);
  // A district picked becomes the current one; its stock is asked and shown.
  district->tapMethod();
  auto& info = *page->dragView->baseInfoView;
  ASSERT_TRUE(info.areaAltV);
  // The new reply must be in place before the pick, because the pick is what makes the page ask
  // for the stock again.
  replyStock(stock("0", "0"));
  // Counted by path: without a region file the chooser also asks the store for the tree.
  constexpr const char* kStock = "/api/app/100/item/checkStock/1001.json";
  const std::size_t before = store.count("GET", kStock);
  // Calls the callback that takes the chosen region, in place of tapping through the lists. The
  // names make up the address text, while of the three ids it is areaId that goes to the store as
  // regionId.
  info.areaAltV->callBackRegion(Value{{"provinceId", "16"}, {"province", "山东"}, {"cityId", "173"},
                                      {"city", "青岛"}, {"areaId", "1805"}, {"area", "城阳"}});
  // Waits for the text and not for the request, since the request reaches the store before its
  // answer is shown. Once the text has changed, the count can be compared exactly.
  waitUntil([&] { return district->lab_stock->text() == "无货"; });
  EXPECT_EQ(store.count("GET", kStock), before + 1);
  EXPECT_EQ(store.last().query("regionId"), "1805");
  // The choice is also kept in HomePageModel, outside the page, where other code can read it.
  EXPECT_EQ(HomePageModel::getUserRegionsID(), "1805");
  EXPECT_EQ(district->lab_address->text(), "山东>青岛>城阳");
  EXPECT_EQ(page->title(), "商品详情");
  EXPECT_FALSE(page->chooseAddressState);
  // With neither stock nor booking the buy button turns into the arrival notice.
  EXPECT_EQ(page->shoppingBarView->buyNow->titleForState(ui::ControlState::Normal), "到货通知");
  advance(1);
  // The chooser is closed now, so the same button leaves the page.
  ui_.tap(backButton);
  EXPECT_NE(ui_.navigation()->viewControllers().back(), page);
}

// The pager has two states: 0 shows the base info and 1 the lower part with its two pages. The
// test crosses each boundary by a single point, and counts requests to show that a page is loaded
// when it is first needed and not again.
TEST_F(ProductViewsTest, TheLowerPartOpensOnlyPastTheThresholdAndLoadsItsPageOnce) {
  replyGoods(goods());
  replyStock(stock("1", "0"));
  store.reply("GET", "/api/app/100/item/details/1001.json", ok(Value::array()));
  // One value is a number and the other a text, to show that the row prints both kinds: 216
  // becomes "216".
  store.reply("GET", "/api/app/100/item/attrs/1001.json",
              ok(Value::parse(R"([{"attrName":"容积","attrValue":216},{"attrName":"能效","attrValue":"一级"}])")));
  auto page = openProduct();
  auto& pager = *page->dragView;
  const float limit = pager.moveMaxLimit;
  // A drag to exactly the threshold must not switch; the comparison is strict.
  pager.scrollView->dragToOffset({0, limit});
  advance(0.5);
  EXPECT_EQ(pager.state, 0);
  EXPECT_TRUE(pager.barView->isHidden());
  // Counted before the switch, so that the wait below ends with a request sent because of it.
  const std::size_t before = store.count();
  // One point more than the threshold is enough to switch.
  pager.scrollView->dragToOffset({0, limit + 1}, true);
  advance(0.5);
  EXPECT_EQ(pager.state, 1);
  EXPECT_FALSE(pager.barView->isHidden());
  // The lower part fills the pager.
  EXPECT_EQ(pager.scrollView->contentOffset().y, pager.scrollView->contentSize().height);
  waitUntil([&] { return store.count() > before; });
  EXPECT_EQ(store.last().path, "/api/app/100/item/details/1001.json");
  // Swiping to the second page selects its tab and loads the parameters.
  pager.goodDetailScroll->dragToOffset({375, 0});
  // The pages are 375 wide, so the offset 375 is page 1, and the tab strip has to follow the
  // swipe.
  EXPECT_EQ(pager.segmentView->index(), 1);
  // categoryCtrArray has the same order as the tabs: pictures at 0, parameters at 1.
  auto parameters = std::dynamic_pointer_cast<GoodsStanderParCtr>(pager.categoryCtrArray[1]);
  waitUntil([&] { return parameters->goodsInfo != nullptr; });
  ASSERT_EQ(parameters->categoryTable->numberOfRowsInSection(0), 2);
  auto first = std::dynamic_pointer_cast<SGS_Cell>(parameters->categoryTable->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->standerLab->text(), "216");
  // The line must be as tall as its row, whose height may differ with its text.
  EXPECT_EQ(first->line->frame().height(), parameters->categoryTable->rectForRowAtIndexPath({0, 0}).height());
  // The tab strip takes taps where it shows.
  ui_.tap(pager.segmentView->segmentButArray()[0]);
  // A tap works in the other direction from a swipe: the tab sets the page's offset, 0 for the
  // first and 375 for the second.
  EXPECT_EQ(pager.segmentView->index(), 0);
  EXPECT_EQ(pager.goodDetailScroll->contentOffset().x, 0);
  ui_.tap(pager.segmentView->segmentButArray()[1]);
  EXPECT_EQ(pager.goodDetailScroll->contentOffset().x, 375);
  // Back on the first page no request is sent again; a pull of more than 60 points returns up.
  const std::size_t loaded = store.count();
  pager.goodDetailScroll->dragToOffset({0, 0});
  ui_.settle();
  EXPECT_EQ(store.count(), loaded);
  auto pictures = pager.categoryCtrArray[0];
  // A negative offset is a pull beyond the top of the list. Exactly 60 points leaves the lower
  // part open and 61 closes it, so this limit is strict as well.
  pictures->categoryTable->dragToOffset({0, -60});
  advance(0.5);
  EXPECT_EQ(pager.state, 1);
  pictures->categoryTable->dragToOffset({0, -61});
  advance(0.5);
  EXPECT_EQ(pager.state, 0);
}

// The pager must work out its layout from the height it is told and not add to its present one;
// otherwise each repeated message would make the content longer.
TEST_F(ProductViewsTest, TheSameHeightTwiceLaysThePagerOutTheSame) {
  replyGoods(goods());
  replyStock(stock("1", "0"));
  auto page = openProduct();
  auto& pager = *page->dragView;
  // Sends the message that tells the pager the table's height. The height travels as a decimal
  // text, not as a number.
  auto post = [] {
    fnd::NotificationCenter::defaultCenter().post(kSingleGoodsTableHeightChanged, {},
                                                  fnd::AnyMap{{"height", std::string("600.000000")}});
  };
  post();
  const auto content = pager.scrollView->contentSize();
  const auto limit = pager.moveMaxLimit;
  post();
  EXPECT_EQ(pager.scrollView->contentSize(), content);
  EXPECT_EQ(pager.moveMaxLimit, limit);
  // The parts add up to 989: the table's 600 and 389 points that don't depend on it.
  EXPECT_EQ(content.height, 600 + 1 + 44 + 300 + 44);
  EXPECT_EQ(pager.baseInfoView->height(), 600);
}

// A row is as high as its picture scaled to the page's width. Three pictures cover the three ways:
// already cached, fetched later, and not readable.
TEST_F(ProductViewsTest, PictureRowsTakeThePicturesProportionsOrTwoHundred) {
  sdk::WebImageManager::installViewLoader();  // as the app does
  store.replyPicture("/d/tall.png", {750, 1500});
  store.replyPicture("/d/late.png", {375, 100});
  store.reply("GET", "/d/broken.png", "not a picture");
  std::shared_ptr<ui::Image> tall;
  // Loads the tall picture before the page exists, so that its size is known when the page first
  // works out the row heights. The other two are left unloaded on purpose.
  fnd::Subscription load = sdk::WebImageManager::sharedManager().loadImage(
      store.url("/d/tall.png"), 0, [&](std::shared_ptr<ui::Image> image) { tall = image; });
  ASSERT_TRUE(waitFor([&] { return tall != nullptr; }));
  store.reply("GET", "/api/app/100/item/details/1001.json",
              ok({store.url("/d/tall.png"), store.url("/d/late.png"), store.url("/d/broken.png")}));
  auto page = ui::make<GoodsImgAndIntroduceCtr>();
  // The id is part of the request's path, so it must be set before showGoodsInfo().
  page->goodsId = "1001";
  page->showIndicate = true;
  ui_.show(ui::make<ui::NavigationController>(page));
  page->showGoodsInfo();
  waitUntil([&] { return page->goodsInfo != nullptr; });
  // A cached picture has its height at once, the others start at 200.
  EXPECT_EQ(page->cellHeightArray, (std::vector<std::string>{"750", "200", "200"}));
  EXPECT_NE(ui_.screen().find("Image tall.png 750×1500"), std::string::npos) << ui_.screen();
  page->categoryTable->setContentOffset({0, 700});  // the rows below the tall picture come into view
  ui_.settle();
  // This picture is already 375 wide, so its row shrinks from 200 to its own height of 100.
  waitUntil([&] { return page->cellHeightArray[1] == "100"; });
  // The fetched picture shows in its reloaded row; the broken one leaves its row empty.
  const std::string screen = ui_.screen();
  EXPECT_NE(screen.find("Image late.png 375×100"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("broken.png"), std::string::npos) << screen;
  // Waits for a change that must not come: a picture that cannot be decoded keeps the starting
  // height for good.
  EXPECT_FALSE(waitFor([&] { return page->cellHeightArray[2] != "200"; }, 1));
  EXPECT_EQ(page->categoryTable->rectForRowAtIndexPath({0, 0}).height(), 750);
  EXPECT_EQ(page->categoryTable->rectForRowAtIndexPath({0, 2}).height(), 200);
  EXPECT_FALSE(page->backgroundImageView);
  // Shown again: nothing is asked again.
  const std::size_t before = store.count();
  // goodsInfo is already set, which is what keeps a second showing from asking the store again.
  page->showGoodsInfo();
  ui_.settle();
  EXPECT_EQ(store.count(), before);
}

// A failure and an empty list look the same on the screen but differ in state: after a failure
// goodsInfo stays null, so the next showing asks again, while an empty list counts as loaded.
TEST_F(ProductViewsTest, NoPicturesShowTheEmptyPictureAndAFailureAsksAgain) {
  store.reply("GET", "/api/app/100/item/details/1001.json", Value{{"success", 0}, {"message", "失败"}}.dump());
  auto page = ui::make<GoodsImgAndIntroduceCtr>();
  page->goodsId = "1001";
  page->showIndicate = true;
  ui_.show(ui::make<ui::NavigationController>(page));
  page->showGoodsInfo();
  // goodsInfo can't serve as the signal here, because it stays null after a failure; the empty
  // picture tells that the answer was handled.
  waitUntil([&] { return page->backgroundImageView != nullptr; });
  EXPECT_FALSE(page->goodsInfo);
  store.reply("GET", "/api/app/100/item/details/1001.json", ok(Value::array()));
  const std::size_t before = store.count();
  page->showGoodsInfo();
  waitUntil([&] { return page->goodsInfo != nullptr; });
  // Exactly one more request: the second showing repeats the failed one and does not send it
  // twice.
  EXPECT_EQ(store.count(), before + 1);
  EXPECT_TRUE(page->backgroundImageView);
  EXPECT_EQ(page->categoryTable->numberOfRowsInSection(0), 0);
}

TEST_F(ProductViewsTest, TheCarouselFollowsTheSwipeAndOpensEveryPicture) {
  auto parent = ui::make<BaseViewController>();
  ui_.show(ui::make<ui::NavigationController>(parent));
  auto strip = SGImgShowView::initWithFrame({0, 0, 375, 300}, {"/a.png", "/b.png", "/c.png"}, parent);
  strip->configComplete();
  // A second build must first remove the views of the first; otherwise the strip would hold six
  // pictures instead of three.
  strip->configComplete();  // built again, not twice
  parent->view()->addSubview(strip);
  ASSERT_EQ(strip->scrollView->subviews().size(), 3u);
  EXPECT_EQ(strip->pageControl->numberOfPages(), 3);
  struct Case {
    double x;
    int dot;
  };
  // The dot is the nearest page, kept within the pictures. 187 / 375 is just under a half and
  // stays at 0, while 188 / 375 is just over and gives 1. 1000 / 375 is about 2.67, which would
  // round to 3 but is held at 2, the last picture.
  for (const Case& c : {Case{187, 0}, Case{188, 1}, Case{-100, 0}, Case{1000, 2}}) {
    strip->scrollView->setContentOffset({c.x, 0});
    EXPECT_EQ(strip->pageControl->currentPage(), c.dot) << c.x;
  }
  ui_.settle();
  ui_.tap(strip->scrollView->subviews()[2]);
  // The browser may be presented by the navigation controller or by the page itself, so both are
  // asked. If neither presents one, the cast gives null and the check below stops the test.
  auto browser = std::dynamic_pointer_cast<PhotoBrowser>(parent->navigationController()->presentedViewController()
                                                             ? parent->navigationController()->presentedViewController()
                                                             : parent->presentedViewController());
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->curIndex(), 2);
  EXPECT_EQ(browser->photosMutableArray().size(), 3u);
  // Without pictures: one placeholder and nothing to swipe.
  auto none = SGImgShowView::initWithFrame({0, 0, 375, 300}, {}, parent);
  // With no pictures neither the scroll view nor the page control is created, so code that uses
  // them has to allow for null.
  none->configComplete();
  EXPECT_FALSE(none->scrollView);
  EXPECT_FALSE(none->pageControl);
  ASSERT_EQ(none->subviews().size(), 1u);
}

// The height functions are static and need no page, so this is a plain test without a fixture.
TEST(ProductRowsTest, RowHeightsComeFromTheirTexts) {
  // The height of one line at size 13 in a width of 355. The huge height lets the text take all
  // the room it needs.
  const double line13 = Tools::sizeForText("一", ui::Font::systemFont(13), ui::Size(355, 1e9)).height();
  EXPECT_EQ(SingleGoodsDetailCell_activity::cellHeightWithContent(std::nullopt), 44);
  EXPECT_EQ(SingleGoodsDetailCell_activity::cellHeightWithContent(std::string()), 44);
  EXPECT_EQ(SingleGoodsDetailCell_activity::cellHeightWithContent(std::string("一行")), 44);
  // Up to one line the row keeps its minimum of 44, and a missing text counts as an empty one.
  // Longer texts take their own height plus 20.
  EXPECT_FLOAT_EQ(SingleGoodsDetailCell_activity::cellHeightWithContent(std::string("一\n二\n三")), 3 * line13 + 20);
  CommentItemData review;
  review.content = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10";
  review.shareImages = {"/a.png"};
  const double line = SingleGoodsDetailCell_commentDetail::lineHeight();
  const double full = SingleGoodsDetailCell_commentDetail::contentHeight(review.content);
  // The flag says whether the review is unfolded. Folding limits only the text, so the 50 points
  // of fixed parts and the 74 of the picture strip are the same in both states.
  EXPECT_FLOAT_EQ(SingleGoodsDetailCell_commentDetail::cellHeightWithContent(review, false), 3 * line + 50 + 74);
  EXPECT_FLOAT_EQ(SingleGoodsDetailCell_commentDetail::cellHeightWithContent(review, true), full + 50 + 74);
  // Without pictures the 74 points go away entirely.
  review.shareImages.clear();
  EXPECT_FLOAT_EQ(SingleGoodsDetailCell_commentDetail::cellHeightWithContent(review, true), full + 50);
}

}  // namespace product_views_test
