// The coupon chooser's two tabs: the choice of at most one usable coupon, with the toast, the
// report to the order page and the return to it; the unusable list for information only.
#include <memory>
#include <string>
#include <vector>

#include "checkout/CouponTabs.h"
#include "coupon/CouponCell.h"
#include "kit/Tools.h"
#include "support/app_test.h"
#include "ui/navigation.h"

using namespace mall;

namespace coupon_tabs_test {

// Taps through the coupon chooser and its unusable list with two coupons, C-1 worth 20 and C-2
// worth 50. The list holds shared pointers, so a test that keeps its own copy sees the page's
// ticks on the very same models. Taps on the usable tab run through the page's block into the
// fixture's reports, which keep their order, while toasts and the top page show whether a tap was
// refused or led back. The last tests read coupons from JSON and move the table's top inset by
// hand.
CouponList twoCoupons() {
  CouponList out;
  for (auto [sn, value] : {std::pair{"C-1", "20"}, std::pair{"C-2", "50"}}) {
    auto coupon = std::make_shared<CouponModel>();
    coupon->couponSn = sn;
    coupon->couponValue = value;
    coupon->minOrderAmount = "500";
    coupon->category = "全场通用";
    coupon->startTime = "2026-12-01 00:00:00";
    coupon->endTime = "2026-12-31 23:59:59";
    out.push_back(coupon);
  }
  return out;
}

struct Report {
  std::string sn;  // "" for none
  // Position in the list given to the page, or -1 when the tick was taken away.
  long index;
  bool operator==(const Report&) const = default;
};

class CouponTabsTest : public AppTest {
 protected:
  // A plain page goes underneath first, so that a choice has somewhere to return to. The coupons
  // are set before the index that picks one of them, and the block comes last, so reports holds
  // only what later taps cause.
  std::shared_ptr<UseCouponVc> open(CouponList coupons, long index) {
    ui_.push<ui::ViewController>();
    auto tab = ui::make<UseCouponVc>();
    tab->setUseCoupons(std::move(coupons));
    tab->setNormalSelectedCouponTag(index);
    tab->setSelectedCouponBlock([this](std::shared_ptr<CouponModel> coupon, long i) {
      reports.push_back({coupon ? coupon->couponSn : "", i});
    });
    ui_.pushController(tab);
    return tab;
  }
  // Each coupon is a section of its own with a single row 0. Layout runs first so that the table
  // has its cells when asked; the result is null if there is no cell or it is of another type.
  std::shared_ptr<CouponCell> card(UseCouponVc& tab, int section) {
    tab.tableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<CouponCell>(tab.tableView()->cellForRowAtIndexPath({section, 0}));
  }
  std::vector<Report> reports;
};

TEST_F(CouponTabsTest, TheChosenCouponMustBeUntickedBeforeAnotherIsChosen) {
  auto coupons = twoCoupons();
  auto tab = open(coupons, 0);
  ASSERT_TRUE(card(*tab, 0) && card(*tab, 1));
  EXPECT_TRUE(card(*tab, 0)->chooseBtn->isSelected()) << "the page's first usable coupon counts as chosen";
  EXPECT_FALSE(card(*tab, 1)->chooseBtn->isSelected());
  // The button's tag is the coupon's section, the same number that is reported as its index
  // further down.
  EXPECT_EQ(card(*tab, 1)->chooseBtn->tag(), 1);

  // With C-1 still ticked, tapping C-2 is refused: a toast, both flags as before and no report.
  ui_.tap(card(*tab, 1)->chooseBtn);
  EXPECT_EQ(ui_.toasts(), (std::vector<std::string>{"请先取消已勾选优惠卷再进行选择!"}));
  EXPECT_TRUE(coupons[0]->isSelected);
  EXPECT_FALSE(coupons[1]->isSelected);
  EXPECT_TRUE(reports.empty());

  ui_.tap(card(*tab, 0)->chooseBtn);
  EXPECT_FALSE(coupons[0]->isSelected);
  EXPECT_FALSE(card(*tab, 0)->chooseBtn->isSelected());
  EXPECT_EQ(reports, (std::vector<Report>{{"", -1}}));
  EXPECT_EQ(ui_.top(), tab.get()) << "with none chosen the chooser stays";

  ui_.selectRow(*tab->tableView(), {1, 0});  // a tap on the card acts as its button
  EXPECT_TRUE(coupons[1]->isSelected);
  // The list grows over the test: the untick gave {"", -1}, then the choice added {"C-2", 1}.
  EXPECT_EQ(reports, (std::vector<Report>{{"", -1}, {"C-2", 1}}));
  EXPECT_NE(ui_.top(), tab.get()) << "a choice returns to the order page";
}

TEST_F(CouponTabsTest, WithoutAnEarlierChoiceTheFirstTapChoosesAndOutOfRangeMarksNothing) {
  struct Case {
    long index;
  };
  // Two coupons make 0 and 1 the valid indexes, so -1 and 2 are the nearest values outside on
  // either side.
  for (const auto& c : {Case{-1}, Case{2}}) {
    auto coupons = twoCoupons();
    // The fixture's list is shared by both rounds; without this the second would still hold the
    // first one's {"C-2", 1}.
    reports.clear();
    auto tab = open(coupons, c.index);
    EXPECT_EQ(tab->selectedBtn, nullptr) << c.index;
    EXPECT_FALSE(coupons[0]->isSelected || coupons[1]->isSelected);
    ui_.tap(card(*tab, 1)->chooseBtn);
    EXPECT_EQ(reports, (std::vector<Report>{{"C-2", 1}})) << c.index;
    EXPECT_NE(ui_.top(), tab.get());
  }
  // With no coupons even index 0 is out of range, and must leave no button chosen.
  auto empty = ui::make<UseCouponVc>();
  empty->setNormalSelectedCouponTag(0);
  EXPECT_EQ(empty->selectedBtn, nullptr);
  EXPECT_EQ(empty->numberOfSectionsInTableView(*empty->tableView()), 0);
}

TEST_F(CouponTabsTest, UnusableTabShowsTheReasonAndIgnoresTaps) {
  auto coupons = twoCoupons();
  auto tab = ui::make<UnUseCouponVc>();
  tab->setUnUseCoupons(coupons);
  ui_.push<ui::ViewController>();
  ui_.pushController(tab);
  tab->tableView()->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<CouponCell>(tab->tableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->chooseBtn->isHidden());
  EXPECT_FALSE(cell->causeLabel->isHidden());
  EXPECT_EQ(cell->causeLabel->text(), "此劵未达到使用时间");
  // The unusable tab marks the shared models themselves, so the caller's coupons carry this cell
  // type too.
  EXPECT_EQ(coupons[0]->cellType, CouponCellCheckoutUnusable);
  EXPECT_EQ(tab->tableView()->separatorStyle, ui::TableViewCellSeparatorStyle::None);
  ui_.selectRow(*tab->tableView(), {1, 0});
  EXPECT_EQ(ui_.top(), tab.get());
  EXPECT_TRUE(ui_.toasts().empty());
  EXPECT_FALSE(coupons[1]->isSelected);
}

TEST_F(CouponTabsTest, CouponsFromTheServedMapAreUnchosenCardsOfNoList) {
  // Numbers must arrive as text, 77 as "77" and 20 as "20", and a null end time as an empty
  // string.
  const fnd::Value available = fnd::Value::parse(
      R"([{"couponSn":"C-9","couponLogId":77,"couponValue":20,"minOrderAmount":"500.5","category":"限品类",
          "startTime":"2026-12-01 00:00:00","endTime":null}])");
  auto coupons = Tools::arrayToClass<CouponModel>(available);
  ASSERT_EQ(coupons.size(), 1u);
  EXPECT_EQ(coupons[0]->couponSn, "C-9");
  EXPECT_EQ(coupons[0]->couponLogId, "77");
  EXPECT_EQ(coupons[0]->couponValue, "20");
  EXPECT_EQ(coupons[0]->minOrderAmount, "500.5");
  EXPECT_EQ(coupons[0]->endTime, "");
  EXPECT_EQ(coupons[0]->cellType, CouponCellUnused);
  EXPECT_FALSE(coupons[0]->isSelected);
}

TEST_F(CouponTabsTest, SectionGapsScrollAwayWithTheCards) {
  auto tab = ui::make<UseCouponVc>();
  tab->setUseCoupons(twoCoupons());
  auto table = tab->tableView();
  EXPECT_NEAR(table->rowHeight, 100, 1e-9);
  EXPECT_NEAR(CouponTabTable::sectionGap(), 8, 1e-9);
  EXPECT_FALSE(table->showsVerticalScrollIndicator);
  struct Case {
    double offset, insetTop;
  };
  // From 0 to the gap of 8 the inset is the negated offset, so 5 gives -5. Past the gap it stays
  // at -8, as for 40, and an offset of -10 gives -8 as well.
  for (const auto& c : {Case{0, 0}, Case{5, -5}, Case{8, -8}, Case{40, -8}, Case{-10, -8}}) {
    // The origin of the bounds is the scroll offset; it is set directly and the handler then
    // called by hand, so no drag is needed.
    table->setBounds(ui::Rect(0, c.offset, table->width(), table->height()));
    tab->scrollViewDidScroll(*table);
    EXPECT_EQ(table->contentInset().top, c.insetTop) << c.offset;
  }
}

}  // namespace coupon_tabs_test
