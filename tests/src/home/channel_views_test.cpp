// The mall home rows, the picture strip and the sort and filter panel, driven as a shopper would.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/bundle.h"
#include "foundation/dates.h"
#include "home/RecommendGoodsCell.h"
#include "home/ScreenView.h"
#include "support/app_test.h"
#include "ui/application.h"
#include "ui/gesture.h"

using namespace mall;

namespace {

// The picture address is built from the id, so a test can tell from the address which product a
// view shows.
std::shared_ptr<ProductIndexList> product(const std::string& id, const std::string& name, const std::string& price) {
  auto p = std::make_shared<ProductIndexList>();
  p->productId = id;
  p->productType = name;
  p->price = price;
  p->imageUrl = "http://p/" + id + ".png";
  p->type = "A";
  return p;
}

// Builds a head product with id "0" followed by count - 1 products. Their ids run from 501 and
// their prices repeat after four: groupOf(5) ends with id 504 at price "1". The head is there even
// for a count of 0; an empty group has to be passed as {}.
ProductGroup groupOf(int count) {
  ProductGroup group{product("0", "头图", "0")};
  const char* prices[] = {"2999.50", "12999", "899", "1"};
  for (int i = 1; i < count; ++i)
    group.push_back(product(std::to_string(500 + i), "商品" + std::to_string(i), prices[(i - 1) % 4]));
  return group;
}

// Tests here resize the main screen, which is shared by the whole process, so it is reset after
// each test before the base fixture is torn down.
class ChannelViewsTest : public AppTest {
 protected:
  void TearDown() override {
    ui::Screen::main().reset();
    AppTest::TearDown();
  }
};

TEST_F(ChannelViewsTest, RecommendedRowShowsTheThreeProductsAfterTheHeadAtScreenWidthSizes) {
  // Set before the cells format their prices, whose expected texts have a comma between the
  // thousands.
  fnd::setDeviceLocale("zh_CN");
  for (double width : {320.0, 375.0, 414.0}) {
    ui::Screen::main().setSize({width, 667});
    auto cell = ui::make<RecommendGoodsCell>(ui::TableViewCellStyle::Default, "mallHomeCell");
    const auto group = groupOf(5);
    cell->updateCellWithGoodsArray(group);
    // The row height is a fixed share of the screen width: 320 * 1.109375 = 355. The static method
    // must give the same number, since it answers for the height without a cell.
    EXPECT_DOUBLE_EQ(cell->height(), width * 1.109375) << width;
    EXPECT_DOUBLE_EQ(RecommendGoodsCell::cellHeightWithGoodsArray(group), width * 1.109375);
    EXPECT_EQ(cell->categoryImgView->imageURL(), "http://p/0.png");
    const auto& items = cell->goodsCollectionView->subviews();
    ASSERT_EQ(items.size(), 3u) << "the fifth product is not shown";
    std::vector<std::string> names, prices;
    for (std::size_t i = 0; i < items.size(); ++i) {
      auto item = std::dynamic_pointer_cast<RecommendGoodsCellItem>(items[i]);
      ASSERT_TRUE(item);
      // Items share the width in thirds: at 375 they start at 0, 125 and 250. The dividing line is
      // hidden on the first item, which has no neighbour on its left.
      EXPECT_DOUBLE_EQ(item->frame().x(), static_cast<double>(i) * width / 3);
      EXPECT_DOUBLE_EQ(item->frame().height(), width * 0.578125);
      EXPECT_EQ(item->leftLine->isHidden(), i == 0);
      names.push_back(item->lab_name->text());
      prices.push_back(item->lab_price->text());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"商品1", "商品2", "商品3"}));
    // The fraction is cut off, not rounded: 2999.50 reads ￥2,999 and not ￥3,000.
    EXPECT_EQ(prices, (std::vector<std::string>{"￥2,999", "￥12,999", "￥899"}));
  }
  ui::Screen::main().setSize({320, 667});
  // A head and three products is the smallest group that gets a height.
  EXPECT_DOUBLE_EQ(RecommendGoodsCell::cellHeightWithGoodsArray(groupOf(4)), 355);
  fnd::setDeviceLocale("");
}

TEST_F(ChannelViewsTest, RecommendedRowOfThreeOrFewerHasNoHeight) {
  auto cell = ui::make<RecommendGoodsCell>(ui::TableViewCellStyle::Default, "mallHomeCell");
  // The frame starts 100 high, so the 0 checked below must come from the update.
  cell->setFrame({0, 0, 375, 100});
  cell->updateCellWithGoodsArray(groupOf(3));
  EXPECT_EQ(cell->height(), 0);
  EXPECT_TRUE(cell->goodsCollectionView->subviews().empty());
  EXPECT_EQ(RecommendGoodsCell::cellHeightWithGoodsArray({}), 0);
}

TEST_F(ChannelViewsTest, ATapAnywhereOnAnItemReportsItsProductId) {
  auto cell = ui::make<RecommendGoodsCell>(ui::TableViewCellStyle::Default, "mallHomeCell");
  std::vector<std::string> chosen;
  // The block collects ids by reference, in the order of the taps.
  cell->setChooseCellBlock([&](const std::string& id) { chosen.push_back(id); });
  cell->setFrame({0, 0, 375, 44});
  cell->updateCellWithGoodsArray(groupOf(4));
  auto root = ui::make<ui::View>(ui::Rect{0, 0, 375, 667});
  root->addSubview(cell);
  // Layout has to run before the items' window frames are read, because the tap points are
  // computed from them.
  root->layoutIfNeeded();
  const auto& items = cell->goodsCollectionView->subviews();
  // The middle item's picture, then its empty bottom-right margin.
  const ui::Rect second = items[1]->frameInWindow();
  ui::tap(*root, {second.midX(), second.y() + 40});
  // Two points inside the item's right and bottom edges, so the tap still belongs to the middle
  // item. Its id is 502, as the head takes no place among the items.
  ui::tap(*root, {second.maxX() - 2, second.maxY() - 2});
  ui::tap(*root, {items[2]->frameInWindow().midX(), items[2]->frameInWindow().midY()});
  EXPECT_EQ(chosen, (std::vector<std::string>{"502", "502", "503"}));
}

TEST_F(ChannelViewsTest, NewGoodsRowFollowsTheScreenWidth) {
  ui::Screen::main().setSize({320, 568});
  EXPECT_DOUBLE_EQ(NewGoodsCell::cellHeight(), 140);
  ui::Screen::main().setSize({375, 667});
  auto cell = ui::make<NewGoodsCell>(ui::TableViewCellStyle::Default, "newGoodsId");
  // The height grows in proportion from 140 at width 320, giving 164.0625 at 375. The bottom line
  // sits half a point above that edge.
  EXPECT_DOUBLE_EQ(cell->img_goods->height(), 375.0 / 320 * 140);
  EXPECT_DOUBLE_EQ(cell->lineBottom->y(), 375.0 / 320 * 140 - 0.5);
  EXPECT_TRUE(cell->lineBottom->isHidden());
  EXPECT_FALSE(cell->lineTop->isHidden());
}

TEST_F(ChannelViewsTest, PictureStripScrollsOverItsPicturesAndReportsTheTappedTag) {
  struct Listener : HorizontalSlideViewDelegate {
    std::vector<long> tags;
    void horizontalSlideview(HorizontalSlideView&, long tag) override { tags.push_back(tag); }
  };
  auto listener = std::make_shared<Listener>();
  auto strip = ui::make<HorizontalSlideView>(ui::Rect{0, 0, 375, 165});
  strip->setDelegate(listener);
  // Without pictures the strip stays empty, even though a heading is given.
  strip->fillViewWithDataArray({}, "热卖", {}, ui::Color::blackColor(), ui::Color::grayColor());
  EXPECT_TRUE(strip->scrollView->subviews().empty());
  // Five pictures with three titles: the shorter list of titles does not reduce the pictures.
  strip->fillViewWithDataArray({"http://p/1", "http://p/2", "http://p/3", "http://p/4", "http://p/5"}, "热卖",
                               {"一", "二", "三"}, ui::Color::blackColor(), ui::Color::grayColor());
  EXPECT_DOUBLE_EQ(strip->scrollView->contentSize().width, 585);
  EXPECT_EQ(strip->topTitleLabel->text(), "热卖");
  // Tags go up by one with the pictures. The third has 102 and the fifth has 104, and it is the
  // fifth that imageView holds after the fill.
  EXPECT_EQ(strip->imageView->tag(), 104);
  auto third = strip->viewWithTag(102);
  ASSERT_TRUE(third);
  EXPECT_DOUBLE_EQ(third->frame().x(), 240);
  // The delegate receives the tag of the tapped picture, not its index.
  ui::tap(*third);
  EXPECT_EQ(listener->tags, (std::vector<long>{102}));
}

// ---- The sort and filter panel ----

class ScreenViewTest : public AppTest {
 protected:
  // The panel is made over the view of a pushed page, for category 2723, whose price entries
  // several tests rely on. The selection block appends to handed, so its size tells how many
  // confirmations got through.
  void SetUp() override {
    AppTest::SetUp();
    page = ui_.push<ui::ViewController>();
    panel = ScreenView::screenTableAlertWithContent(fnd::Value::array(), page->view(), "2723");
    panel->configureSelectionBlock([this](const std::vector<std::string>& c) { handed.push_back(c); });
  }
  // Showing is animated; buttons are tapped after the animation has run and the interface has
  // settled.
  void open() {
    panel->show();
    advance(ScreenView::kDuration);
    ui_.settle();
  }
  // Looks the tag up inside the panel, so equal tags elsewhere on the page are not found. Tests
  // that replace panel get the buttons of the new one.
  std::shared_ptr<ui::Button> button(long tag) {
    auto b = std::dynamic_pointer_cast<ui::Button>(ui_.byTag(tag, panel.get()));
    EXPECT_TRUE(b) << tag;
    return b;
  }
  void tap(long tag) { ui_.tap(button(tag)); }
  // A choice is read from the button's look: a white title means chosen.
  bool chosen(long tag) { return button(tag)->currentTitleColor() == ui::Color::whiteColor(); }
  void confirm() {
    ui_.tap("确定");
    advance(ScreenView::kDuration);
  }

  std::shared_ptr<ui::ViewController> page;
  std::shared_ptr<ScreenView> panel;
  std::vector<std::vector<std::string>> handed;
};

TEST_F(ScreenViewTest, ConfirmationHandsOverTheChosenConditionsInGroupOrder) {
  // A case pairs the taps with the two forms of the result: the conditions given to the block,
  // where a price is its range text, and the codes kept in selectedType, where a price is a number
  // counted from 8. Tag 302 gives "1500-2500" and "10". The unlimited entry is handed over as
  // "-1-0", and the last, open-ended one gets "-0" added.
  struct Case {
    std::vector<long> taps;
    std::vector<std::string> conditions, codes;
  };
  // "PriceType" 2723: 不限, 0-1500, 1500-2500, 2500-4000, 4000-6000, 6000以上.
  const Case cases[] = {
      {{}, {}, {}},
      {{301, 201, 100}, {"1", "7", "0-1500"}, {"1", "7", "9"}},
      {{302}, {"1500-2500"}, {"10"}},
      {{300}, {"-1-0"}, {"8"}},
      {{305}, {"6000以上-0"}, {"13"}},
      {{101, 101, 101}, {"2"}, {"2"}},
      {{101, 101}, {"3"}, {"3"}},
      {{101, 103, 200}, {"5", "6"}, {"5", "6"}},
  };
  for (const auto& c : cases) {
    // A fresh panel for each case, because a confirmed choice is kept and would show up in the
    // next one.
    panel = ScreenView::screenTableAlertWithContent(fnd::Value::array(), page->view(), "2723");
    panel->configureSelectionBlock([this](const std::vector<std::string>& got) { handed.push_back(got); });
    handed.clear();
    open();
    // The order of taps does not matter: 301, 201, 100 comes out as "1", "7", "0-1500". Repeated
    // taps on 101 alternate between "2" and "3", so three taps give "2" again.
    for (long tag : c.taps) tap(tag);
    confirm();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], c.conditions);
    EXPECT_EQ(panel->selectedType, c.codes);
    EXPECT_FALSE(panel->isOpen);
    // After the closing animation the panel must also have left the page's view.
    EXPECT_EQ(panel->superview(), nullptr);
  }
}

TEST_F(ScreenViewTest, PriceButtonTurnsItsArrowAndOtherChoicesAreExclusive) {
  open();
  tap(101);
  EXPECT_EQ(button(101)->currentTitle(), "价格↓");
  tap(101);
  EXPECT_EQ(button(101)->currentTitle(), "价格↑");
  tap(102);
  // Choosing another sort button removes the arrow as well as the chosen look.
  EXPECT_EQ(button(101)->currentTitle(), "价格");
  EXPECT_FALSE(chosen(101));
  EXPECT_TRUE(chosen(102));
  tap(100);
  EXPECT_FALSE(chosen(102));
  // The same rule for the other two groups: a later choice replaces the earlier one of its own
  // group.
  tap(200);
  tap(201);
  EXPECT_FALSE(chosen(200));
  EXPECT_TRUE(chosen(201));
  tap(301);
  tap(303);
  EXPECT_FALSE(chosen(301));
  EXPECT_TRUE(chosen(303));
  EXPECT_TRUE(chosen(100)) << "groups do not touch each other";
}

TEST_F(ScreenViewTest, ReopeningShowsTheConfirmedChoiceAndDismissingKeepsIt) {
  open();
  // The panel takes 667 - 139 = 528 points, and its confirm button ends on the same bottom edge.
  EXPECT_DOUBLE_EQ(panel->alertBg->height(), 667 - 139);
  EXPECT_DOUBLE_EQ(panel->finishButton->frame().maxY(), 667 - 139);
  // Two taps turn the price arrow upwards, code "3"; tag 302 is code "10". This pair is the
  // confirmed choice that the rest of the test compares with.
  tap(101);
  tap(101);
  tap(302);
  confirm();
  ASSERT_EQ(handed.size(), 1u);

  open();
  EXPECT_TRUE(chosen(101));
  EXPECT_EQ(button(101)->currentTitle(), "价格↑");
  EXPECT_TRUE(chosen(302));
  EXPECT_FALSE(chosen(100));
  // The screen's text tells the chosen look apart, as a person sees it.
  EXPECT_EQ(button(101)->renderText(), "\"价格↑\" (selected)");
  EXPECT_EQ(button(302)->renderText(), "\"1500-2500\" (selected)");
  EXPECT_EQ(button(100)->renderText(), "\"销量\"");
  // A new choice, then the dimmed area: nothing is handed over and the confirmation stays.
  tap(100);
  tap(304);
  ui_.tap(panel->subviews().front());
  advance(ScreenView::kDuration);
  EXPECT_FALSE(panel->isOpen);
  EXPECT_EQ(handed.size(), 1u);
  EXPECT_EQ(panel->selectedType, (std::vector<std::string>{"3", "10"}));

  // Reopening redraws the buttons from the confirmed codes, so the abandoned 304 is no longer
  // marked.
  open();
  EXPECT_TRUE(chosen(302));
  EXPECT_FALSE(chosen(304));
  panel->removeSelectedAlertView(true);
  advance(ScreenView::kDuration);
  EXPECT_EQ(handed.back(), (std::vector<std::string>{"3", "1500-2500"}));
}

TEST_F(ScreenViewTest, EntriesBeyondTheSeventhShowChosenButChangeNoCode) {
  // A category with nine entries: the eighth and ninth buttons exist but choose nothing.
  const auto dir = home() / "bundle";
  std::filesystem::create_directories(dir);
  {
    // The stream lives in its own block so that the file is closed, and its text written out,
    // before the panel reads it.
    std::ofstream out(dir / "PriceType.plist");
    out << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>9</key><array>)";
    for (const char* e : {"不限", "0-1", "1-2", "2-3", "3-4", "4-5", "5-6", "6-7", "7以上"})
      out << "<string>" << e << "</string>";
    out << "</array></dict></plist>";
  }
  // The resource path has to change before the panel is made. The main bundle is shared by the
  // process, so the path is put back further down.
  fnd::Bundle::mainBundle().setResourcePath(dir);
  panel = ScreenView::screenTableAlertWithContent(fnd::Value::array(), page->view(), "9");
  panel->configureSelectionBlock([this](const std::vector<std::string>& got) { handed.push_back(got); });
  open();
  EXPECT_EQ(panel->priceArray.size(), 9u);
  // The ninth button stands 50 points below the fifth.
  EXPECT_DOUBLE_EQ(button(308)->frame().y(), button(304)->frame().y() + 50);
  // Tag 306 is the seventh entry and sets code 8 + 6 = 14. Tag 307 then takes over the chosen look
  // but leaves the code at 14, so the confirmation hands over "5-6", the seventh entry's range.
  tap(306);
  tap(307);
  EXPECT_TRUE(chosen(307));
  EXPECT_EQ(panel->priceType, 14);
  confirm();
  EXPECT_EQ(handed.back(), (std::vector<std::string>{"5-6"}));
  // Codes count from 8: 16 is index 8, the ninth and last entry, and gets the open-ended "-0". 20
  // would be index 12, past the nine entries, and falls back to the unlimited "-1-0".
  EXPECT_EQ(panel->getProductPric("16"), "7以上-0");
  EXPECT_EQ(panel->getProductPric("20"), "-1-0");
  fnd::Bundle::mainBundle().setResourcePath({});

  // A category missing from the file gets no price buttons.
  panel = ScreenView::screenTableAlertWithContent(fnd::Value::array(), page->view(), "1");
  open();
  EXPECT_TRUE(panel->priceArray.empty());
  // Asking for the first price tag gives null, while the panel itself still opens.
  EXPECT_EQ(panel->viewWithTag(300), nullptr);
}

}  // namespace
