// The payment-method list: which methods it offers, which it ticks, and how a choice goes back
// to the order page through the shared list.
#include <memory>
#include <string>
#include <vector>

#include "cart/CartBars.h"
#include "checkout/OrderSettingCells.h"
#include "checkout/PaymentTypeCtr.h"
#include "support/app_test.h"
#include "ui/navigation.h"

using namespace mall;

namespace payment_list_test {

// Methods are shared objects because the page and the order refer to the same ones; the tests
// compare pointers as well as texts.
std::shared_ptr<OrderRowPayment> method(const std::string& code, const std::string& name,
                                        const std::string& description, const std::string& isDefault) {
  return std::make_shared<OrderRowPayment>(OrderRowPayment{code, name, description, isDefault});
}

// Plays the order page's side: order receives the choice, and a plain controller lies underneath
// so that the payment page has somewhere to return to.
class PaymentListTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    order = std::make_shared<PaymentTypeParent>();
    ui_.push<ui::ViewController>();
  }
  // Opens the page as the order page would. The list, receiver and flag are set before the push,
  // so they are in place when the page builds its rows. The list is shared, not copied, so marks
  // changed by the page are seen by the test.
  std::shared_ptr<PaymentTypeCtr> open(std::shared_ptr<OrderRowPaymentList> methods, bool supportPayAfter) {
    auto page = ui::make<PaymentTypeCtr>();
    page->paymentTypeArray = std::move(methods);
    page->parent = order;
    page->supportPayAfter = supportPayAfter;
    ui_.pushController(page);
    return page;
  }
  // The shown rows: name and whether ticked.
  static std::vector<std::string> rows(PaymentTypeCtr& page) {
    std::vector<std::string> out;
    // Lays the table out first, so that the cells asked for below exist.
    page.tableView->layoutIfNeeded();
    for (int r = 0; r < page.tableView->numberOfRowsInSection(0); ++r) {
      auto cell = std::dynamic_pointer_cast<ShoppingOrderCell_6>(page.tableView->cellForRowAtIndexPath({0, r}));
      // A cell of another type is skipped, which makes the returned list shorter and fails the
      // caller's comparison.
      if (!cell) continue;
      // Both the flag and the picture must agree, so a box that is selected but still shows the
      // empty image does not count as ticked.
      const bool ticked = cell->chooseBox->isSelected &&
                          cell->chooseBox->imageForState(ui::ControlState::Normal)->name() == "goods_selected";
      out.push_back(cell->lab_title->text() + (ticked ? " ✓" : ""));
      EXPECT_TRUE(cell->line1->isHidden() && cell->line2->isHidden());
    }
    return out;
  }
  // Back to the order page without a choice.
  void leave() {
    ui_.navigation()->popViewControllerAnimated(false);
    ui_.settle();
  }
  std::shared_ptr<PaymentTypeParent> order;
};

TEST_F(PaymentListTest, CashOnDeliveryIsOfferedOnlyWhenTheOrderAllowsItWhereverItStands) {
  // Builds new methods for each opening, so that changes to one list, such as the upper-case code
  // below, cannot reach another.
  auto list = [] {
    return std::make_shared<OrderRowPaymentList>(OrderRowPaymentList{
        method("cod", "货到付款", "送货上门后付款", "0"), method("alipaymobile", "支付宝", "大额支付", "1"),
        method("wxpay", "微信支付", "微信安全支付", "0")});
  };
  auto page = open(list(), false);
  // Cash on delivery stands first here, so leaving it out shifts the others up; the tick must move
  // with its method and not stay at a row number.
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"支付宝 ✓", "微信支付"}));
  EXPECT_TRUE(ui_.exists("支付方式"));
  leave();
  page = open(list(), true);
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"货到付款", "支付宝 ✓", "微信支付"}));
  leave();
  auto upper = list();
  (*upper)[0]->paymentCode = "COD";
  page = open(upper, false);
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"支付宝 ✓", "微信支付"}));
  leave();
  // An empty list is valid: no rows and no default method.
  page = open(std::make_shared<OrderRowPaymentList>(), true);
  EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 0);
  EXPECT_EQ(page->defaultPayment, nullptr);
}

// The first two methods share a description and are both marked. Matching by description would
// confuse them; the later mark wins and a single row is ticked.
TEST_F(PaymentListTest, TicksTheLastMarkedMethodByItselfNotByItsDescription) {
  auto page = open(std::make_shared<OrderRowPaymentList>(
                       OrderRowPaymentList{method("alipaymobile", "支付宝", "在线支付", "1"),
                                           method("wxpay", "微信支付", "在线支付", "1"), method("hb", "花呗分期", "分期", "0")}),
                   true);
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"支付宝", "微信支付 ✓", "花呗分期"}));
  // value_or(0) turns a missing height into a failed comparison.
  EXPECT_EQ(ShoppingOrderCell_6::cellHeightWithContent(std::string()),
            page->heightForRowAtIndexPath(*page->tableView, {0, 0}).value_or(0));
}

TEST_F(PaymentListTest, AChoiceMarksItAloneInTheSharedListTellsTheOrderPageAndReturns) {
  // Cash on delivery is marked but will not be offered, so the choice has to clear a mark on a
  // method with no row.
  auto shared = std::make_shared<OrderRowPaymentList>(
      OrderRowPaymentList{method("alipaymobile", "支付宝", "大额", "1"), method("wxpay", "微信支付", "微信", "0"),
                          method("cod", "货到付款", "上门", "1")});
  auto page = open(shared, false);
  ASSERT_EQ(page->defaultPayment, (*shared)[2]) << "the last marked method, though not offered";
  // Row 1 counts the offered rows. It is also index 1 of the shared list, because the method left
  // out stands last.
  ui_.selectRow(*page->tableView, {0, 1});
  std::vector<std::string> marks;
  for (const auto& m : *shared) marks.push_back(m->isDefault);
  EXPECT_EQ(marks, (std::vector<std::string>{"0", "1", "0"}));
  // The order receives the very object from the list, not a copy, along with its name.
  EXPECT_EQ(order->paymentTypeData, (*shared)[1]);
  EXPECT_EQ(order->tempPayType, "微信支付");
  EXPECT_NE(ui_.top(), page.get()) << "back on the order page";

  // The choice survives in the isDefault marks alone: the new page is given nothing but the same
  // list.
  page = open(shared, false);
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"支付宝", "微信支付 ✓"})) << "the next opening ticks the choice";
}

}  // namespace payment_list_test
