// The checkout's coupon chooser as an opener uses it by class name: the two counted tabs, the
// choice that returns to the opener, the untick that stays, the refusal, the back button and the
// rules card.
#include <memory>
#include <string>
#include <vector>

#include "checkout/UseCouponViewController.h"
#include "coupon/CouponCell.h"
#include "coupon/CouponRule.h"
#include "kit/Router.h"
#include "kit/routes/CouponChooserRoute.h"
#include "support/app_test.h"
#include "ui/navigation.h"

using namespace mall;

namespace coupon_chooser_test {

// Numbers the coupons on through both lists, so a serial number also tells which list a card came
// from. With 2 and 1, SN0 and SN1 are available and SN2 is unavailable, worth 10, 20 and 30.
fnd::Value chooserMap(int available, int unavailable) {
  fnd::Value map = {{"available", fnd::Value::array()}, {"unavailable", fnd::Value::array()}};
  for (int i = 0; i < available + unavailable; ++i)
    map[i < available ? "available" : "unavailable"].push_back(
        {{"couponSn", "SN" + std::to_string(i)}, {"couponValue", 10 * (i + 1)}, {"minOrderAmount", "100"},
         {"category", "全场通用"}, {"startTime", "2026-12-01 00:00:00"}, {"endTime", "2027-01-31 23:59:59"}});
  return map;
}

// One call of the choice block in comparable form. An untick arrives as an empty serial with index
// -1; the defaulted comparison lets a test check the whole sequence of calls at once.
struct ChoiceReport {
  std::string sn;  // "" for none
  long index;
  bool operator==(const ChoiceReport&) const = default;
};

class CouponChooserTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The chooser must be registered before open asks the router for it. The opener pushed next is
    // the page the tests expect to be back on top after a choice or the back button.
    registerCouponChooser();
    opener = ui_.push<ui::ViewController>();
  }
  // Opens the chooser as the order pages do; `withBlock` false opens it without a choice block.
  std::shared_ptr<UseCouponViewController> open(const fnd::Value& map, long index, bool withBlock = true) {
    mall::CouponChooserRoute route{index, map};
    // Left unset, the route has no choice block at all, which is a different case from a block
    // that does nothing.
    if (withBlock)
      route.choosedCoupon = [this](std::shared_ptr<CouponModel> c, long i) { reports.push_back({c ? c->couponSn : "", i}); };
    auto page = std::dynamic_pointer_cast<UseCouponViewController>(mall::Router::make(route));
    EXPECT_TRUE(page);
    ui_.pushController(page);
    return page;
  }
  std::shared_ptr<CouponCell> usableCard(UseCouponViewController& page, int section) {
    // The table is laid out first so that the cell exists when it's asked for. Coupons sit one to
    // a section, so the section is the coupon's index and the row stays 0.
    page.useCouponVc()->tableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<CouponCell>(page.useCouponVc()->tableView()->cellForRowAtIndexPath({section, 0}));
  }
  static std::vector<std::string> tagTitles(const UseCouponViewController& page) {
    std::vector<std::string> out;
    for (const auto& b : page.segmentView()->segmentToolView->btns) out.push_back(b->currentTitle());
    return out;
  }
  std::shared_ptr<ui::ViewController> opener;
  std::vector<ChoiceReport> reports;
};

TEST_F(CouponChooserTest, TabsCountBothListsAndAMissingListIsEmpty) {
  struct Case {
    fnd::Value map;
    std::vector<std::string> titles;
  };
  // A list that is text instead of an array, a missing key and a null map are each treated as an
  // empty list, so both tabs still appear with a 0.
  const std::vector<Case> cases = {
      {chooserMap(2, 1), {"可用优惠卷(2)", "不可用优惠卷(1)"}},
      {chooserMap(0, 0), {"可用优惠卷(0)", "不可用优惠卷(0)"}},
      {fnd::Value{{"available", "oops"}}, {"可用优惠卷(0)", "不可用优惠卷(0)"}},
      {fnd::Value(), {"可用优惠卷(0)", "不可用优惠卷(0)"}},
  };
  for (const auto& c : cases) {
    auto page = open(c.map, 0);
    EXPECT_EQ(tagTitles(*page), c.titles) << c.map.dump();
    EXPECT_EQ(page->title(), "使用优惠劵");
    // The segment view starts 64 below the top and is shorter by the same 64, so it ends exactly
    // at the bottom of the page.
    EXPECT_EQ(page->segmentView()->frame(), ui::Rect(0, 64, 375, page->view()->height() - 64));
    EXPECT_TRUE(page->segmentView()->segmentToolView->btns[0]->isSelected());
    // Goes back so that the next case opens over the opener and not over the previous chooser.
    ui_.tap("返回");
  }
  auto page = open(chooserMap(2, 1), -1);
  page->unUseCouponVc()->tableView()->layoutIfNeeded();
  auto grey = std::dynamic_pointer_cast<CouponCell>(page->unUseCouponVc()->tableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(grey);
  // The unusable list's first card is the third coupon built, hence SN2.
  EXPECT_EQ(grey->model()->couponSn, "SN2");
  EXPECT_EQ(grey->model()->cellType, CouponCellCheckoutUnusable);
  EXPECT_EQ(usableCard(*page, 1)->model()->cellType, CouponCellCheckoutUsable);
  EXPECT_TRUE(reports.empty());
}

TEST_F(CouponChooserTest, ChoiceUntickAndRefusalReachTheOpener) {
  // Opened with the first coupon applied: another is refused until it is unticked.
  auto page = open(chooserMap(3, 0), 0);
  EXPECT_TRUE(usableCard(*page, 0)->chooseBtn->isSelected());
  // While one coupon is ticked, a tap on another gives the toast and nothing else: no report and
  // no change of page.
  ui_.tap(usableCard(*page, 2)->chooseBtn);
  EXPECT_EQ(ui_.toasts(), (std::vector<std::string>{"请先取消已勾选优惠卷再进行选择!"}));
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(ui_.top(), page.get());

  ui_.tap(usableCard(*page, 0)->chooseBtn);
  EXPECT_EQ(reports, (std::vector<ChoiceReport>{{"", -1}}));
  EXPECT_EQ(ui_.top(), page.get()) << "unticking leaves the chooser open";

  // Selecting the row works like tapping the card's button, and it is accepted now because the
  // first coupon was unticked.
  ui_.selectRow(*page->useCouponVc()->tableView(), {2, 0});
  EXPECT_EQ(reports, (std::vector<ChoiceReport>{{"", -1}, {"SN2", 2}}));
  // The report is already in before this step; the return to the opener is checked after the pages
  // have settled.
  ui_.settle();
  EXPECT_EQ(ui_.top(), opener.get()) << "a choice returns to the opener";
}

TEST_F(CouponChooserTest, PreselectionOutsideTheListMarksNothing) {
  // Index 3 is one past the three usable coupons, though the map holds a fourth in its other list:
  // the index counts in the usable list alone.
  for (long index : {-1L, 3L, 99L}) {
    reports.clear();
    auto page = open(chooserMap(3, 1), index);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(usableCard(*page, i)->chooseBtn->isSelected()) << index;
    // Being accepted at once shows that the stray index left no hidden choice behind, which would
    // have brought the refusal instead.
    ui_.tap(usableCard(*page, 1)->chooseBtn);
    EXPECT_EQ(reports, (std::vector<ChoiceReport>{{"SN1", 1}})) << index;
    ui_.settle();
    EXPECT_EQ(ui_.top(), opener.get());
  }
}

TEST_F(CouponChooserTest, WithoutABlockTicksStillWorkAndBackReportsNothing) {
  auto page = open(chooserMap(2, 0), -1, false);
  ui_.tap(usableCard(*page, 1)->chooseBtn);
  // Without a block to report to, the coupon's own flag is the evidence that the tick was taken.
  EXPECT_TRUE(page->useCouponVc()->useCoupons[1]->isSelected);
  ui_.settle();
  EXPECT_EQ(ui_.top(), opener.get());

  page = open(chooserMap(2, 0), 1, false);
  ui_.tap(usableCard(*page, 1)->chooseBtn);
  EXPECT_FALSE(page->useCouponVc()->useCoupons[1]->isSelected);
  EXPECT_EQ(ui_.top(), page.get()) << "the untick keeps it open";
  ui_.tap("返回");
  ui_.settle();
  EXPECT_EQ(ui_.top(), opener.get());

  // Opened with a block this time; the two choosers before it had none, so the empty reports below
  // say something about this back tap alone.
  open(chooserMap(2, 0), 0);
  ui_.tap("返回");
  ui_.settle();
  EXPECT_EQ(ui_.top(), opener.get());
  EXPECT_TRUE(reports.empty());
}

TEST_F(CouponChooserTest, RulesButtonShowsTheCouponRulesOverTheBar) {
  auto page = open(chooserMap(1, 0), 0);
  ui_.tap("使用规则");
  auto rule = ui_.byClass<CouponRule>();
  ASSERT_TRUE(rule);
  EXPECT_EQ(rule->superview(), ui_.window().get()) << "over the navigation bar too";
  EXPECT_EQ(rule->couponRuleTitle->text(), "优惠卷使用规则");
  ui_.tap("我知道了");
  // Closing the card removes it from the window and leaves the chooser on top.
  EXPECT_FALSE(ui_.byClass<CouponRule>());
  EXPECT_EQ(ui_.top(), page.get());
}

}  // namespace coupon_chooser_test
