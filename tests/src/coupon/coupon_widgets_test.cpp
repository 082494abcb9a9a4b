// The coupon card's looks per list, the tag bar and paged container, and the rules pop-up.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coupon/CouponCell.h"
#include "coupon/CouponRule.h"
#include "coupon/SegmentScrollView.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "support/app_test.h"
#include "ui/application.h"

using namespace mall;

namespace coupon_widgets_test {

// The reply fields are read from JSON, while the scope, the list kind and the selection are set
// afterwards because the JSON does not contain them. The number 12.5 and the unknown key pass
// through the mapping too.
std::shared_ptr<CouponModel> sampleCoupon(const std::string& category, std::uint64_t cellType, bool selected = false) {
  auto coupon = Tools::arrayToClass<CouponModel>(fnd::Value::parse(
      R"([{"couponSn":"TC1","couponLogId":7,"couponValue":12.5,"minOrderAmount":500,"startTime":"2017-06-01 00:00:00",
          "endTime":"2017-12-31 23:59:59","unknownKey":"x"}])"))[0];
  coupon->category = category;
  coupon->cellType = cellType;
  coupon->isSelected = selected;
  return coupon;
}

class CouponWidgetsTest : public AppTest {};

// The list kind decides the parts and their strength, the scope decides the colour. Kind 0 is the
// plain card, 1 is grey whatever the scope, and 2 keeps the scope's colour but fades it. Kind 3
// swaps the arrow for a choose button, and 4 is grey with a cause text. An unknown scope takes the
// orange style.
TEST_F(CouponWidgetsTest, CardStyleFollowsTheListAndTheScope) {
  struct Case {
    std::uint64_t cellType;
    const char* category;
    bool selected;
    const char* frame;        // frame picture
    const char* ink;          // text colour
    const char* arrow;        // arrow picture ("" when hidden)
    double dashAlpha;         // dashed line opacity
    double textAlpha, signAlpha;
    bool look, choose, cause;  // visible parts
  };
  const std::vector<Case> cases = {
      {0, "限品类", false, "橙色框", "F49B33", "橙色箭头", 0.4, 1, 1, true, false, false},
      {0, "全场通用", false, "蓝色框", "2196F3", "蓝色箭头", 0.4, 1, 1, true, false, false},
      {0, "限产品", false, "绿色框", "56BD47", "绿色箭头", 0.4, 1, 1, true, false, false},
      {0, "别的范围", false, "橙色框", "F49B33", "橙色箭头", 0.4, 1, 1, true, false, false},
      {1, "全场通用", false, "灰色框", "C8C8CC", "灰色箭头", 0.3, 1, 1, true, false, false},
      {2, "限产品", false, "已使用绿色框", "56BD47", "已使用绿色箭头", 0.2, 0.45, 0.55, true, false, false},
      {3, "全场通用", true, "蓝色框", "2196F3", "", 1, 1, 1, false, true, false},
      {3, "限产品", false, "绿色框", "56BD47", "", 1, 1, 1, false, true, false},
      {4, "限产品", false, "灰色框", "C8C8CC", "", 1, 1, 1, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cellType) + " " + c.category);
    // Each row gets a new cell, so no look can be left over from the row before.
    auto cell = ui::make<CouponCell>(ui::TableViewCellStyle::Default, CouponCell::kIdentifier);
    cell->setModel(sampleCoupon(c.category, c.cellType, c.selected));
    EXPECT_EQ(cell->backGroundBoxView->image()->name(), c.frame);
    for (auto* label : {cell->CouponMoney.get(), cell->CouponMoneySign.get(), cell->subLabel.get(),
                        cell->couponName.get(), cell->dateLabel.get()})
      EXPECT_EQ(label->textColor(), colorWithHex(c.ink));
    // The dashed line has the same ink as the texts but its own opacity, which is part of the
    // colour and not of the view.
    EXPECT_EQ(*cell->shapeLayer().strokeColor, colorWithHex(c.ink, c.dashAlpha));
    EXPECT_EQ(cell->CouponMoney->alpha(), c.textAlpha);
    EXPECT_EQ(cell->CouponMoneySign->alpha(), c.signAlpha);
    EXPECT_EQ(!cell->lookLabel->isHidden(), c.look);
    EXPECT_EQ(!cell->arrowImageView->isHidden(), c.look);
    // The arrow and its label are compared just where they are visible; the table leaves the arrow
    // name empty for the kinds that hide them.
    if (c.look) {
      EXPECT_EQ(cell->arrowImageView->image()->name(), c.arrow);
      EXPECT_EQ(cell->lookLabel->textColor(), colorWithHex(c.ink));
    }
    EXPECT_EQ(!cell->chooseBtn->isHidden(), c.choose);
    EXPECT_EQ(cell->chooseBtn->isSelected(), c.selected);
    if (c.choose) {
      EXPECT_EQ(cell->chooseBtn->currentImage()->name(), c.selected ? "chooseSelected" : "chooseNormal");
    }
    EXPECT_EQ(!cell->causeLabel->isHidden(), c.cause);
    if (c.cause) {
      EXPECT_EQ(cell->causeLabel->text(), "此劵未达到使用时间");
    }
    // The texts do not depend on the list.
    EXPECT_EQ(cell->CouponMoney->text(), " 12.5");
    EXPECT_EQ(cell->CouponMoneySign->text(), "¥");
    EXPECT_EQ(cell->subLabel->text(), "满500元可用");
    EXPECT_EQ(cell->couponName->text(), c.category);
    // The time of day is cut off, the hyphens become dots, and the two days are joined by "--".
    EXPECT_EQ(cell->dateLabel->text(), "2017.06.01--2017.12.31");
  }
}

// Missing values must leave the label empty and not produce half a sentence. Without a minimum
// amount there is no "满…元可用", and without dates there is no "--" either.
TEST_F(CouponWidgetsTest, CardTextsOfMissingAndOddValues) {
  EXPECT_EQ(CouponCell::cutString("2017-06-01"), "2017.06.01");
  EXPECT_EQ(CouponCell::cutString("2017-06-01 08:00:00"), "2017.06.01");
  EXPECT_EQ(CouponCell::cutString(""), "");
  auto cell = ui::make<CouponCell>(ui::TableViewCellStyle::Default, CouponCell::kIdentifier);
  auto bare = std::make_shared<CouponModel>();
  bare->couponValue = "50";
  cell->setModel(bare);
  EXPECT_EQ(cell->CouponMoney->text(), " 50");
  EXPECT_EQ(cell->couponName->text(), "");
  EXPECT_EQ(cell->subLabel->text(), "");
  EXPECT_EQ(cell->dateLabel->text(), "");
  EXPECT_EQ(cell->backGroundBoxView->image()->name(), "橙色框") << "no scope: the first style";
  // The card lies 16 in from each side, the choose button 14 from the card's right.
  EXPECT_EQ(cell->ContainerView->frame(), ui::Rect(16, 0, 343, 100));
  // The button is 24 wide and 14 from the right edge, together 38, so it starts at 343 - 38 = 305.
  EXPECT_EQ(cell->chooseBtn->frame(), ui::Rect(343 - 38, 4, 24, 24));
  // The line keeps 6.5 free on both sides: 343 - 6.5 = 336.5.
  EXPECT_EQ(cell->shapeLayer().path, (std::vector<ui::Point>{ui::Point(6.5, 31), ui::Point(336.5, 31)}));
}

// Tag i gets the count i * 2, so titles can be told apart by number as well: the third one reads
// "T3(4)".
std::shared_ptr<SegmentScrollView> segmentOf(std::size_t tags) {
  std::vector<std::string> titles;
  std::vector<fnd::Value> counts;
  std::vector<std::shared_ptr<ui::View>> pages;
  for (std::size_t i = 0; i < tags; ++i) {
    titles.push_back("T" + std::to_string(i + 1));
    counts.push_back(fnd::Value(i * 2));
    pages.push_back(ui::make<ui::View>());
  }
  return SegmentScrollView::initWithFrame(ui::Rect(0, 64, 375, 603), titles, pages, counts);
}

// Up to five tags share the width, so three are 125 wide each. With more, a tag is 375 / 5 = 75
// wide and the strip becomes longer than the screen; seven tags make 525, which leaves 150 to
// scroll.
TEST_F(CouponWidgetsTest, TagBarScrollsOnlyWithMoreThanFiveTags) {
  auto three = segmentOf(3);
  auto& bar3 = *three->segmentToolView;
  ASSERT_EQ(bar3.btns.size(), 3u);
  EXPECT_EQ(bar3.btn_w, 125);
  EXPECT_EQ(bar3.btns[2]->currentTitle(), "T3(4)");
  EXPECT_EQ(bar3.bgScrollView->contentSize().width, 375);
  EXPECT_TRUE(bar3.btns[0]->isSelected());
  // The line is 32 wide and centred under its tag: (125 - 32) / 2 = 46.5.
  EXPECT_EQ(bar3.selectLine->frame(), ui::Rect((125 - 32) / 2.0, 35.5, 32, 4));
  EXPECT_EQ(bar3.btns[0]->titleLabel().font(), ui::Font::systemFont(14));
  bar3.btnClick(*bar3.btns[2]);
  EXPECT_EQ(bar3.bgScrollView->contentOffset().x, 0) << "five tags or fewer never scroll";

  ui_.show(ui::make<ui::ViewController>());
  auto seven = segmentOf(7);
  ui_.window()->addSubview(seven);
  auto& bar = *seven->segmentToolView;
  EXPECT_EQ(bar.btn_w, 75) << "a fifth of the screen each";
  struct Case {
    std::size_t tag;  // counted from 1
    double stripX, pageX;
  };
  // The strip centres the selected tag as far as its ends allow. Tag 4 has its middle at 262.5,
  // and 262.5 - 187.5 = 75. Tag 6 would need 225 and stops at 150, while tag 2 would need -75 and
  // stops at 0. The pages below move by 375 for each tag.
  for (const auto& c : {Case{6, 150, 5 * 375}, Case{4, 75, 3 * 375}, Case{2, 0, 375}, Case{7, 150, 6 * 375}}) {
    bar.btnClick(*bar.btns[c.tag - 1]);  // the strip may hide the tag from a finger
    EXPECT_EQ(bar.bgScrollView->contentOffset().x, c.stripX) << c.tag;
    EXPECT_EQ(seven->bgScrollView->contentOffset().x, c.pageX) << c.tag;
    EXPECT_EQ(bar.defaultIndex, static_cast<std::int64_t>(c.tag));
    EXPECT_EQ(bar.selectLine->frame().x(), bar.btns[c.tag - 1]->frame().x() + (75 - 32) / 2.0);
    // A tap gives the tag the named font, while the tag selected at the start has the system font.
    EXPECT_EQ(bar.btns[c.tag - 1]->titleLabel().font(), ui::Font::named("PingFangSC-Regular", 14));
  }
  int calls = 0;
  bar.block = [&calls](std::int64_t) { ++calls; };
  // Tag 7 is still selected from the loop, and at offset 150 it is on screen, so a real tap
  // reaches it.
  ui_.tap(bar.btns[6]);
  EXPECT_EQ(calls, 0) << "the selected tag again: nothing";
}

// Swiping the pages moves the selection along, but the block is for taps and stays silent. The new
// tag also keeps the system font, unlike after a tap.
TEST_F(CouponWidgetsTest, SwipeSelectsTheTagWithoutTheTapBlock) {
  ui_.show(ui::make<ui::ViewController>());
  auto container = segmentOf(3);
  ui_.window()->addSubview(container);
  auto& bar = *container->segmentToolView;
  int calls = 0;
  bar.block = [&calls](std::int64_t) { ++calls; };
  // The bar takes 40 of the container's 603, which leaves 563 for a page.
  EXPECT_EQ(container->bgScrollView->subviews()[0]->frame(), ui::Rect(0, 40, 375, 563)) << "pages start under the bar";
  for (int page : {1, 2}) {
    ui_.scrollTo(*container->bgScrollView, ui::Point(375.0 * page, 0));
    // defaultIndex counts from 1 and the pages and buttons from 0, hence the extra 1.
    EXPECT_EQ(bar.defaultIndex, page + 1);
    EXPECT_TRUE(bar.btns[static_cast<std::size_t>(page)]->isSelected());
    EXPECT_FALSE(bar.btns[0]->isSelected());
    EXPECT_EQ(bar.btns[static_cast<std::size_t>(page)]->titleLabel().font(), ui::Font::systemFont(14));
  }
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(container->bgScrollView->contentOffset().x, 750);
}

// Types 0 and 1 show built-in rules and are given no content; type 2 shows the text passed in. The
// layout is the same for the three.
TEST_F(CouponWidgetsTest, RulesPopUpCoversTheWindowUntilClosed) {
  struct Case {
    int type;
    std::string content, title, text;
  };
  const std::string vat = "发票抬头:青禾\n税号:123\n";
  for (const auto& c : {Case{0, "", "优惠卷使用规则", CouponRule::rulesText(0)},
                        Case{1, "", "礼品卡使用规则", CouponRule::rulesText(1)}, Case{2, vat, "增值税发票", vat}}) {
    SCOPED_TRACE(c.type);
    auto below = ui::make<ui::ViewController>();
    ui_.show(below);
    // The number of views in the window is noted first, so the last check can tell that closing
    // removes the pop-up and leaves nothing else behind.
    const std::size_t before = ui_.window()->subviews().size();
    auto rule = CouponRule::showInKeyWindow(c.type, c.content);
    EXPECT_EQ(rule->superview(), ui_.window().get());
    EXPECT_EQ(rule->frame(), ui_.window()->bounds());
    EXPECT_EQ(rule->backgroundColor(), ui::Color::blackColor().withAlpha(0.7));
    EXPECT_EQ(rule->couponRuleTitle->text(), c.title);
    EXPECT_EQ(rule->couponRuleContent->text(), c.text);
    // The box keeps 24 free on both sides, 375 - 48 = 327, and the text inside keeps 15, 327 - 30
    // = 297.
    EXPECT_EQ(rule->containerView->frame(), ui::Rect(24, 118, 327, 412));
    EXPECT_EQ(rule->couponRuleTitle->frame().y(), 30);
    EXPECT_EQ(rule->couponRuleContent->frame(), ui::Rect(15, 65, 297, 267));
    // The button stands 40 below the text: 65 + 267 + 40 = 372.
    EXPECT_EQ(rule->yesBtn->frame(), ui::Rect(136, 65 + 267 + 40, 66, 17));
    EXPECT_EQ(rule->contentLineSpacing, 10);
    ui_.tap(rule->yesBtn);
    EXPECT_EQ(rule->superview(), nullptr);
    EXPECT_EQ(ui_.window()->subviews().size(), before) << "the screen under it is unchanged";
  }
  const std::string& coupons = CouponRule::rulesText(0);
  // The line breaks are counted, so adding or removing a line in the rules means changing these
  // numbers too.
  EXPECT_EQ(std::count(coupons.begin(), coupons.end(), '\n'), 6);
  EXPECT_EQ(coupons.substr(0, 3), "1. ");
  EXPECT_EQ(std::count(CouponRule::rulesText(1).begin(), CouponRule::rulesText(1).end(), '\n'), 5);
}

}  // namespace coupon_widgets_test
