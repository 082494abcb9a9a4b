// The category channel pages: the goods list reply, its ordering and price ranges, the row of two
// goods and its sizes, and a channel page against the loopback store.
#include "client_support/session_fixture.h"
#include "foundation/dates.h"
#include "home/GoodsBaseCtr.h"
#include "home/OtherGoodsCell.h"
#include "client_support/route_stub.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/ProductRoute.h"
#include "kit/Tools.h"
#include "region/HomePageModel.h"
#include "ui/application.h"
#include "ui/navigation.h"

using fnd::Value;
using namespace mall;

namespace {

// Six goods as a server sends them: numbers and texts mixed, one price missing.
Value sampleGoods() {
  return Value::parse(R"([
    {"productId":"1","price":999,     "saleNumber":50, "addTime":300,"totalCommentCount":"7",  "stock":"1"},
    {"productId":"2","price":"1999",  "saleNumber":900,"addTime":100,"totalCommentCount":"120","stock":0},
    {"productId":"3","price":"1000",  "saleNumber":30, "addTime":500,"totalCommentCount":"15", "stock":"1"},
    {"productId":"4","price":2000,    "saleNumber":700,"addTime":200,"totalCommentCount":"3",  "stock":"1"},
    {"productId":"5","price":"5999.5","saleNumber":10, "addTime":400,"totalCommentCount":"800","stock":"0"},
    {"productId":"6","price":null,    "saleNumber":80, "addTime":600,"totalCommentCount":"",   "stock":1}])");
}

std::shared_ptr<OtherGoodsData> replyOf(const Value& data) {
  auto reply = std::make_shared<OtherGoodsData>();
  reply->setResponseModelFromDic({{"success", 1}, {"data", data}});
  return reply;
}

std::string ids(const GoodsList& goods) {
  std::string out;
  for (const auto& g : goods) out += g->productId.text();
  return out;
}

class ChannelGoodsTest : public SessionTest {
 protected:
  void TearDown() override {
    ui::Screen::main().reset();
    fnd::setDeviceLocale("");
    SessionTest::TearDown();
  }

  RouteStub<ProductRoute> productPage_;

  static std::string listPath(const std::string& category = "2723") {
    return "/api/app/100/item/list/" + category + ".json";
  }
  static std::string listReply(const Value& data) { return Value{{"success", 1}, {"data", data}}.dump(); }
  static void setDistrict(const std::string& areaId) {
    HomePageModel::saveUserRegions({{"provinceId", "16"},
                                    {"province", "山东"},
                                    {"cityId", "173"},
                                    {"city", "青岛"},
                                    {"areaId", areaId},
                                    {"area", "区" + areaId}});
  }

  // A fridge channel set up the way the channel home sets up its pages, shown on a navigation
  // stack and made the current channel.
  std::shared_ptr<GoodsBaseCtr> openFridges() {
    auto page = std::dynamic_pointer_cast<GoodsBaseCtr>(ScreenRegistry::make("FridgeCtr"));
    EXPECT_TRUE(page);
    page->initPar();
    page->setCategoryId("2723");
    page->view()->setFrame({0, 0, 375, 667 - 20 - 44 - 44 - 49});
    page->addTableWithRefresh(true, false);
    page->addBackgroundImageView();
    page->backgroundImageView->setHidden(true);
    page->addUpScrollBarWithShowing(true);
    ui_.pushController(page);
    load(*page);
    return page;
  }
  void load(GoodsBaseCtr& page) {
    page.loadGoods(false);
    EXPECT_TRUE(waitFor([&] { return !page.dataRequesting; }));
    ui_.settle();
  }
  std::vector<std::shared_ptr<OtherGoodsCell>> rows(GoodsBaseCtr& page) {
    ui_.settle();
    std::vector<std::shared_ptr<OtherGoodsCell>> out;
    for (std::size_t i = 0; auto cell = ui_.byClass<OtherGoodsCell>(page.goodsTable.get(), i); ++i) out.push_back(cell);
    return out;
  }
};

TEST(ChannelGoodsOrdering, ConditionsApplyInOrderToTheServerList) {
  struct Case {
    std::vector<std::string> conditions;
    std::string expected;
  };
  const Case cases[] = {
      {{}, "123456"},
      {{"-1-0"}, "123456"},
      {{"1"}, "246135"},             // most sold first
      {{"2"}, "542316"},             // dearest first; numeric texts by value; no price last
      {{"3"}, "132456"},             // cheapest first; no price still last
      {{"4"}, "635142"},             // newest first
      {{"5"}, "523146"},             // most reviewed first; no count last
      {{"6"}, "123456"},             // every stock state
      {{"7"}, "1346"},               // in stock only, order kept
      {{"9"}, "123456"},             // unknown code
      {{"1", "7", "0-1000"}, "61"},  // in stock below 1000, most sold first
      {{"1000-2000"}, "23"},         // from 1000 up to but not including 2000
      {{"2000以上-0"}, "45"},        // at least the bound before the two characters
      {{"3", "2000以上-0"}, "45"},   // a range keeps the order it is given
      {{"999-1000", "2"}, "1"},
      {{"500以上"}, "123456"},      // no "-": no filtering
      {{"5-0"}, "123456"},          // a bound shorter than its wording: no filtering
      {{"2", "abc", "7"}, "4316"},  // a bad range is skipped, later conditions still apply
  };
  auto reply = replyOf(sampleGoods());
  const GoodsList server = reply->data;
  for (const auto& c : cases) {
    EXPECT_EQ(ids(reply->sortWithConditions(c.conditions, reply->data)), c.expected)
        << ::testing::PrintToString(c.conditions);
    EXPECT_EQ(ids(reply->sortOriData), c.expected);
  }
  EXPECT_EQ(reply->data, server);  // the reply's own list never changes
}

TEST(ChannelGoodsOrdering, ReplyKeepsValueKindsAndSurvivesOddData) {
  auto reply = replyOf(sampleGoods());
  ASSERT_EQ(reply->data.size(), 6u);
  EXPECT_TRUE(reply->data[0]->price.isNumber());
  EXPECT_EQ(reply->data[0]->price.text(), "999");
  EXPECT_EQ(reply->data[1]->price.text(), "1999");
  EXPECT_EQ(reply->data[5]->price.text(), "");  // null becomes the empty text
  EXPECT_FALSE(reply->data[1]->inStock());
  EXPECT_TRUE(reply->data[5]->inStock());

  for (const Value& data : {Value(""), Value(nullptr), Value::object(), Value(12)})
    EXPECT_TRUE(replyOf(data)->data.empty()) << data.dump();
  auto mixed = replyOf(Value::parse(R"([{"productId":"1","productTitle":"<null>"},"x",3,{"productId":2}])"));
  ASSERT_EQ(mixed->data.size(), 2u);
  EXPECT_EQ(mixed->data[0]->productTitle.text(), "");
  EXPECT_EQ(mixed->data[1]->productId.text(), "2");
}

TEST_F(ChannelGoodsTest, RowSizesFollowTheScreenWidth) {
  struct Case {
    double width;
    float rowHeight;
    double pictureHeight, fontSize;
  };
  const Case cases[] = {
      {320, 232.10667f, 133.6, 14},
      {375, 272.0f, 160.0, 16},
      {414, 300.288f, 178.72, 17},
  };
  for (const auto& c : cases) {
    ui::Screen::main().setSize({c.width, 667});
    EXPECT_FLOAT_EQ(OtherGoodsCell::cellHeight(), c.rowHeight) << c.width;
    auto cell = ui::make<OtherGoodsCell>(ui::TableViewCellStyle::Default, "otherCellId");
    EXPECT_DOUBLE_EQ(cell->firstItem->frame().width(), c.width / 2);
    EXPECT_DOUBLE_EQ(cell->secondItem->frame().x(), c.width / 2);
    EXPECT_NEAR(cell->firstItem->frame().height(), c.rowHeight - 1, 1e-4);
    EXPECT_NEAR(cell->firstItem->img_goodsThumb->frame().height(), c.pictureHeight, 1e-3) << c.width;
    EXPECT_EQ(cell->firstItem->lab_goodsNameInfo->font().pointSize, c.fontSize);
    EXPECT_EQ(cell->firstItem->lab_commentPerson->font().pointSize, c.fontSize - 3);
    EXPECT_FALSE(cell->firstItem->line->isHidden());
    EXPECT_TRUE(cell->secondItem->line->isHidden());
  }
}

TEST_F(ChannelGoodsTest, AnItemShowsItsGoodsOrTheNoMoreGoodsText) {
  fnd::setDeviceLocale("zh_CN");
  auto item = ui::make<OtherGoodSCellItem>(ui::Rect(0, 0, 187.5, 271), true);
  auto goods = GoodsInfo::withDictionary({{"productId", 88},
                                          {"productNameFirst", "澜川"},
                                          {"productNameSecond", "冰箱"},
                                          {"imageUrl", "http://p/88.png"},
                                          {"totalCommentCount", 12},
                                          {"goodCommentRate", 98},
                                          {"price", "2999.50"},
                                          {"stock", "0"}});
  item->updateGoodsCellItemWithInfo(goods);
  EXPECT_EQ(item->lab_goodsNameInfo->text(), "澜川冰箱");
  EXPECT_EQ(item->lab_commentPerson->text(), "12人评价");
  EXPECT_EQ(item->lab_goodComment->text(), "98%好评");
  EXPECT_EQ(item->lab_goodComment->frame().y(), item->lab_commentPerson->frame().y());
  EXPECT_EQ(item->lab_price->text(), "￥2,999.5");
  EXPECT_EQ(item->lab_stock->text(), "无货");
  EXPECT_EQ(item->img_goodsThumb->imageURL(), "http://p/88.png");
  EXPECT_EQ(item->goodsId, "88");
  EXPECT_TRUE(item->lab_noGoods->isHidden());
  const double line = Tools::heightForFont(item->lab_goodsNameInfo->font());
  EXPECT_NEAR(item->lab_goodsNameInfo->frame().height(), line + 1, 0.5);

  goods->price = ReplyText(Value(2999));
  goods->stock = "1";
  goods->productNameSecond = "对开门 风冷无霜 变频 一级能效 超薄嵌入式 大容量 家用电冰箱";
  item->updateGoodsCellItemWithInfo(goods);
  EXPECT_EQ(item->lab_price->text(), "￥2,999");
  EXPECT_EQ(item->lab_stock->text(), "有货");
  EXPECT_NEAR(item->lab_goodsNameInfo->frame().height(), 2 * line + 1, 0.5);

  std::vector<std::optional<std::string>> taps;
  item->setClickCellBlock([&](const std::optional<std::string>& id) { taps.push_back(id); });
  item->updateGoodsCellItemWithInfo(nullptr);
  EXPECT_FALSE(item->lab_noGoods->isHidden());
  EXPECT_EQ(item->lab_noGoods->text(), "一 没有更多宝贝啦 一");
  EXPECT_TRUE(item->lab_price->isHidden());
  EXPECT_TRUE(item->img_goodsThumb->isHidden());
  EXPECT_EQ(item->backgroundColor(), std::optional(ui::Color::hex("efeff4")));
  item->tapMethod();
  EXPECT_EQ(taps, (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST_F(ChannelGoodsTest, APageWithoutACityAsksForTheDefaultCityAndShowsRowsOfTwo) {
  store.reply("GET", listPath(), listReply(Value::parse(R"([
      {"productId":"11","productNameFirst":"A","price":100,"stock":"1"},
      {"productId":"12","productNameFirst":"B","price":200,"stock":"1"},
      {"productId":"","productNameFirst":"C","price":300,"stock":"1"}])")));
  auto page = openFridges();
  ASSERT_EQ(store.count(), 1u);
  EXPECT_EQ(store.last().method, "GET");
  EXPECT_EQ(store.query("cityId"), "13");
  EXPECT_EQ(store.query("regionId"), "135");
  EXPECT_EQ(page->goodsList.size(), 3u);

  auto cells = rows(*page);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0]->firstItem->lab_goodsNameInfo->text(), "A");
  EXPECT_EQ(cells[0]->secondItem->lab_goodsNameInfo->text(), "B");
  EXPECT_EQ(cells[1]->firstItem->lab_goodsNameInfo->text(), "C");
  EXPECT_FALSE(cells[1]->secondItem->lab_noGoods->isHidden());
  EXPECT_EQ(page->goodsTable->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).height(), 272);

  // Goods without an id and the empty half open nothing; a goods opens its product page.
  ui_.tap(cells[1]->firstItem);
  ui_.tap(cells[1]->secondItem);
  EXPECT_EQ(ui_.top(), page.get());
  ui_.tap(cells[0]->secondItem);
  auto* product = RouteStub<ProductRoute>::of(ui_.top());
  ASSERT_TRUE(product);
  EXPECT_EQ(product->goodsId, "12");
  EXPECT_TRUE(ui_.top()->hidesBottomBarWhenPushed);
}

TEST_F(ChannelGoodsTest, ConditionsBeforeAnyReplyShowTheEmptyStateAndLaterRepliesTakeThem) {
  store.reply("GET", listPath(), "", 500);  // a failed request
  auto page = openFridges();
  EXPECT_FALSE(page->dataRequesting);
  EXPECT_TRUE(page->goodsList.empty());

  page->setScreenCondictions({"3"});
  page->goodsScreenWithConditions({"3"});
  EXPECT_FALSE(page->backgroundImageView->isHidden());
  EXPECT_TRUE(ui_.exists("此商品未入江湖，请看看其他的吧"));

  // The next showing loads again; the stored conditions order the new goods at once.
  store.reply("GET", listPath(), listReply(sampleGoods()));
  load(*page);
  EXPECT_EQ(ids(page->goodsList), "132456");
  EXPECT_TRUE(page->backgroundImageView->isHidden());
  EXPECT_EQ(store.count(), 2u);
}

TEST_F(ChannelGoodsTest, ADistrictChangeReloadsAndTheSameDistrictShowsTheServerOrderAgain) {
  setDistrict("2446");
  store.reply("GET", listPath(), listReply(sampleGoods()));
  auto page = openFridges();
  EXPECT_EQ(store.query("cityId"), "173");
  EXPECT_EQ(store.query("regionId"), "2446");

  page->goodsScreenWithConditions({"7", "3"});
  EXPECT_EQ(ids(page->goodsList), "1346");

  // Same district: no request, the reply's goods in the server's order.
  load(*page);
  page->setScreenCondictions({});
  EXPECT_EQ(store.count(), 1u);
  EXPECT_EQ(ids(page->goodsList), "123456");

  // Conditions that leave nothing show the empty state; the page then counts as showing nothing
  // and loads again when shown (the channel home clears the conditions right after).
  page->goodsScreenWithConditions({"7", "3000以上-0"});
  EXPECT_FALSE(page->backgroundImageView->isHidden());
  page->loadGoods(false);
  page->setScreenCondictions({});
  EXPECT_TRUE(waitFor([&] { return !page->dataRequesting; }));
  EXPECT_EQ(store.count(), 2u);
  EXPECT_EQ(ids(page->goodsList), "123456");
  EXPECT_TRUE(page->backgroundImageView->isHidden());

  // Another district: the list empties and a new load goes out.
  setDistrict("2447");
  store.reply("GET", listPath(), listReply(Value::parse(R"([{"productId":"9"}])")));
  page->loadGoods(false);
  EXPECT_TRUE(page->dataRequesting);
  EXPECT_TRUE(page->goodsList.empty());
  EXPECT_TRUE(waitFor([&] { return !page->dataRequesting; }));
  EXPECT_EQ(store.count(), 3u);
  EXPECT_EQ(store.query("regionId"), "2447");
  EXPECT_EQ(ids(page->goodsList), "9");

  // A reply whose "data" is no list shows an empty table, and the page stays usable.
  setDistrict("2448");
  store.reply("GET", listPath(), R"({"success":1,"data":""})");
  load(*page);
  EXPECT_TRUE(page->goodsList.empty());
  EXPECT_TRUE(rows(*page).empty());
}

}  // namespace
