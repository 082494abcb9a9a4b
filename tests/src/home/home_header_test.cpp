// The Home header: its records, the goods cell, the flash-sale countdown and the strips' sizes and taps.
#include "home/LoopView.h"
#include "services/analytics.h"
#include "support/app_test.h"
#include "ui/application.h"

using fnd::Value;
using namespace mall;

namespace {

// The countdown tests set a deadline relative to the loop's wall clock, advance the loop and
// compare the four boxes as text. The size tests change the shared main screen, which is why it is
// reset after each test.
class HomeHeaderTest : public AppTest {
 protected:
  void TearDown() override {
    ui::Screen::main().reset();
    AppTest::TearDown();
  }
  // The texts in the order day, hour, minute, second, so one comparison covers the whole count.
  static std::vector<std::string> boxes(const ThreePieceView& v) {
    return {v.dayLabel->text(), v.hourLabel->text(), v.minuteLabel->text(), v.secondLabel->text()};
  }
  // The deadline is passed as a raw value, so tests can give a number, text or null the way a
  // reply might. Numbers are seconds on the wall clock.
  std::shared_ptr<HeaderModel> promotion(const Value& deadline) {
    return HeaderModel::withDictionary({{"deadline", deadline}, {"image", "http://x/p.png"}, {"url", "http://x/p"}});
  }
};

TEST_F(HomeHeaderTest, RecordsTakeTheirOwnKeysAndTheCellShowsTheGoods) {
  // Numbers in the reply become text, and a key that is absent, such as sku, leaves an empty text.
  auto goods = YXListModel::withDictionary({{"productId", "88"}, {"title", "空调"}, {"price", 2999}, {"stock", 5}});
  EXPECT_EQ(goods->productId, "88");
  EXPECT_EQ(goods->price, "2999");
  EXPECT_EQ(goods->sku, "");
  // A banner record takes the "image" key into picurl and leaves image empty.
  auto banner = HeaderModel::bannerWithDictionary({{"image", "b.png"}, {"url", "u"}, {"title", "t"}});
  EXPECT_EQ(banner->picurl, "b.png");
  EXPECT_EQ(banner->image, "");
  EXPECT_EQ(HeaderModel::withDictionary({{"deadline", 1765000000}})->deadline, "1765000000");

  // The picture widths fit (width - 30) / 2: 145 on a 320 screen and 172.5 on a 375 one.
  for (auto [width, picture] : {std::pair{320.0, ui::Size{145, 130}}, std::pair{375.0, ui::Size{172.5, 185}}}) {
    ui::Screen::main().setSize({width, 600});
    auto cell = ui::make<HomeListCollectionViewCell>();
    cell->configData(*goods);
    EXPECT_EQ(cell->imageView->frame().size, picture) << width;
    EXPECT_EQ(cell->priceLabel->text(), "价格:￥2999");
    EXPECT_EQ(cell->nameLabel->text(), "空调");
  }
}

TEST_F(HomeHeaderTest, CountdownShowsWholeUnitsAndStopsAtZero) {
  // Holds the boxes right after the deadline is set and again one second later. 90061 is 86400 +
  // 3600 + 60 + 1, one of each unit. 100 days needs a third digit in the day box. 9.5 shows 09, as
  // the fraction is dropped. A deadline already past shows zeros.
  struct Case {
    double remaining;
    std::vector<std::string> first, second;
  };
  const Case cases[] = {
      {90061, {"01", "01", "01", "01"}, {"01", "01", "01", "00"}},
      {100 * 86400.0, {"100", "00", "00", "00"}, {"99", "23", "59", "59"}},
      {9.5, {"00", "00", "00", "09"}, {"00", "00", "00", "08"}},
      {-30, {"00", "00", "00", "00"}, {"00", "00", "00", "00"}},
  };
  for (const auto& c : cases) {
    auto block = ui::make<ThreePieceView>(ui::Rect{0, 0, 375, 175});
    block->setLeftModel(promotion(loop().wallNow() + c.remaining));
    EXPECT_EQ(boxes(*block), c.first) << c.remaining;
    advance(1);
    EXPECT_EQ(boxes(*block), c.second) << c.remaining;
    // One second has passed here. The shortest positive case is 9.5 s, so every positive one must
    // still be counting.
    EXPECT_EQ(block->isCounting(), c.remaining > 0);
  }
  // No number: nothing starts.
  for (const Value& deadline : {Value(0), Value("soon"), Value()}) {
    auto block = ui::make<ThreePieceView>(ui::Rect{0, 0, 375, 175});
    block->setLeftModel(promotion(deadline));
    EXPECT_FALSE(block->isCounting());
    EXPECT_EQ(boxes(*block), (std::vector<std::string>{"00", "00", "00", "00"}));
  }
  // A deadline too far for the boxes still counts, with a day count of many digits.
  for (const Value& deadline : {Value("1e300"), Value("inf")}) {
    auto block = ui::make<ThreePieceView>(ui::Rect{0, 0, 375, 175});
    block->setLeftModel(promotion(deadline));
    EXPECT_TRUE(block->isCounting());
    // Both deadlines give the same day count, so the time left is limited before it is divided
    // into units; infinity cannot reach the boxes.
    EXPECT_EQ(boxes(*block).front(), "11574074074");
  }
}

TEST_F(HomeHeaderTest, ARunningCountIgnoresANewDeadlineUntilItEnds) {
  auto block = ui::make<ThreePieceView>(ui::Rect{0, 0, 375, 175});
  const double now = loop().wallNow();
  block->setLeftModel(promotion(now + 3));
  block->setLeftModel(promotion(now + 90061));
  // The boxes stay at the first deadline's 3 seconds instead of the 01 01 01 01 that 90061 would
  // show.
  EXPECT_EQ(boxes(*block), (std::vector<std::string>{"00", "00", "00", "03"}));
  advance(3);
  EXPECT_EQ(boxes(*block), (std::vector<std::string>{"00", "00", "00", "00"}));
  EXPECT_FALSE(block->isCounting());
  // The clock is read again because three seconds have passed; counted from the old value, 61
  // would leave 58 seconds.
  block->setLeftModel(promotion(loop().wallNow() + 61));
  EXPECT_EQ(boxes(*block), (std::vector<std::string>{"00", "00", "01", "01"}));
}

// A held loop (a long stall, the process stopped) drops the ticks it missed; the count reads the
// clock, so it shows the time really left and ends at the deadline.
TEST_F(HomeHeaderTest, AfterAHeldLoopTheCountShowsTheTimeReallyLeft) {
  auto block = ui::make<ThreePieceView>(ui::Rect{0, 0, 375, 175});
  block->setLeftModel(promotion(loop().wallNow() + 100));
  advance(1);
  // 99 seconds are left, shown as 1 minute 39.
  EXPECT_EQ(boxes(*block), (std::vector<std::string>{"00", "00", "01", "39"}));
  loop().hold(20.5);
  // Advancing by 0 lets the loop run what is due without moving time further. 100 - 1 - 20.5 =
  // 78.5 s remain, so the seconds box reads 18.
  advance(0);
  EXPECT_EQ(boxes(*block), (std::vector<std::string>{"00", "00", "01", "18"})) << "78.5 s left";
  advance(1.5);
  EXPECT_EQ(boxes(*block), (std::vector<std::string>{"00", "00", "01", "17"}));
  // 77 s remain at this point, so a hold of 90 runs past the deadline. The count must end at zero
  // and stop, not go negative.
  loop().hold(90);
  advance(0);
  EXPECT_EQ(boxes(*block), (std::vector<std::string>{"00", "00", "00", "00"}));
  EXPECT_FALSE(block->isCounting());
}

TEST_F(HomeHeaderTest, HeaderSizesFollowTheScreen) {
  // Expected heights of the header's parts for a screen size, then the item size and menu spacing.
  // The full height is more than the sum of these parts: at 320 they make 150 + 90 + 150 + 2 * 150
  // + 55 = 745 against 765. A changed part therefore needs its total checked separately.
  struct Case {
    ui::Size screen;
    double banner, menu, block, strip, bar;
    ui::Size recommendItem;
    double menuSpacing, menuLeft;
    double headerHeight;
  };
  const Case cases[] = {
      {{320, 568}, 150, 90, 150, 150, 55, {124.16, 120.92}, 19, 15, 765},
      {{375, 667}, 170, 100, 175, 180, 55, {145.5, 142}, 30, 23, 886},
      {{414, 736}, 190, 100, 182, 180, 45, {160.63, 147.2}, 35, 35, 900},
  };
  for (const auto& c : cases) {
    // The screen is sized before the header is made, because the header height and the parts'
    // sizes follow the main screen.
    ui::Screen::main().setSize(c.screen);
    auto header = LoopView::create({0, 0, c.screen.width, LoopView::headerHeight()});
    EXPECT_EQ(LoopView::headerHeight(), c.headerHeight);
    EXPECT_EQ(header->cycleView->frame().height(), c.banner) << c.screen.width;
    EXPECT_EQ(header->mCollectionView->frame().height(), c.menu);
    EXPECT_EQ(header->three->frame().height(), c.block);
    EXPECT_EQ(header->hCollectionView->frame().height(), c.strip);
    EXPECT_EQ(header->hotCollectionView->frame().height(), c.strip);
    EXPECT_EQ(header->barView->frame().height(), c.bar);
    const auto item = header->hCollectionView->collection->collectionViewLayout().itemSize;
    // The expected item sizes are rounded to two decimals, hence the tolerance.
    EXPECT_NEAR(item.width, c.recommendItem.width, 0.01);
    EXPECT_NEAR(item.height, c.recommendItem.height, 0.01);
    const auto& menu = header->mCollectionView->collection->collectionViewLayout();
    EXPECT_EQ(menu.minimumLineSpacing, c.menuSpacing);
    EXPECT_EQ(menu.sectionInset.left, c.menuLeft);
  }
  // Countdown text scales with the screen when it is taller than 480.
  ui::Screen::main().setSize({375, 667});
  // 21.09 is the base width 18 scaled by 375 / 320.
  EXPECT_NEAR(ui::make<ThreePieceView>(ui::Rect{0, 0, 375, 175})->dayLabel->frame().width(), 21.09, 0.01);
  ui::Screen::main().setSize({320, 480});
  EXPECT_EQ(ui::make<ThreePieceView>(ui::Rect{0, 0, 320, 150})->dayLabel->frame().width(), 18);
}

TEST_F(HomeHeaderTest, TapsGoUpWithTheirAnalyticsEvents) {
  auto header = LoopView::create({0, 0, 375, LoopView::headerHeight()});
  std::vector<std::string> seen;
  // All callbacks write into one list, so the comparison below also checks the order and that no
  // tap is reported twice.
  header->transmitCurrentSelectedIndex([&](const auto& item) { seen.push_back("item " + item->title); },
                                       [&](int index) { seen.push_back("banner " + std::to_string(index)); });
  header->promotionSelected([&](long tag) { seen.push_back("promo " + std::to_string(tag)); });
  header->transferEachRecomend([&](const auto& item) { seen.push_back("each " + item->title); });
  HeaderItems menu;
  for (const char* title : {"a", "b", "c", "d", "e"}) menu.push_back(HeaderModel::withDictionary({{"title", title}}));
  header->setMenuArray(menu);
  header->setRecomendArray({HeaderModel::withDictionary({{"title", "r"}})});
  header->setPromoArray({promotion(0), promotion(0)});  // two promotions: the bottom slot is empty
  // The second banner has no picture but still counts as a page, which gives the carousel
  // something to turn to.
  header->setBannerArray({HeaderModel::bannerWithDictionary({{"image", "b1"}}), HeaderModel::bannerWithDictionary({})});

  ui_.selectItem(*header->mCollectionView->collection, ui::IndexPath::forRow(0, 0));
  ui_.selectItem(*header->mCollectionView->collection, ui::IndexPath::forRow(4, 0));
  ui_.selectItem(*header->hCollectionView->collection, ui::IndexPath::forRow(0, 0));
  // The bottom slot has no promotion, so this tap must add nothing to the list; the right button
  // then reports its tag, 201.
  header->three->bottomBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  header->three->rightBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  advance(5);  // the carousel turns to the second banner
  EXPECT_EQ(header->cycleView->currentIndex(), 1);
  // Calls the carousel's delegate method directly with the index it has reached, in place of a tap
  // on the banner.
  header->cycleScrollView(*header->cycleView, header->cycleView->currentIndex());

  EXPECT_EQ(seen, (std::vector<std::string>{"item a", "item e", "each r", "promo 201", "banner 1"}));
  // Five selections are reported above, yet just two of the header's taps are expected to record
  // an event.
  EXPECT_EQ(sdk::PageAnalytics::calls(), (std::vector<std::string>{"event yzzr", "event mfsy"}));
  // The slot left without a promotion shows the bundled placeholder picture.
  EXPECT_EQ(header->three->slotImage(2)->image()->name(), "rect.png");
  // An empty promotion list leaves the block as it was.
  header->setPromoArray({});
  // The slot's URL here is the address of its picture, not the link a tap would open.
  EXPECT_EQ(header->three->rightURL(), "http://x/p.png");
}

}  // namespace
