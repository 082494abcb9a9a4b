// The pay page's rows of other payment methods: the icon chosen by the method's code, the two
// texts, and a row that answers a tap anywhere, its button included.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "pay/OrderPayNewViewController.h"
#include "client_support/session_fixture.h"
#include "kit/NavigationExtensions.h"
#include "ui/image.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace pay_method_cell_test {

using mall::OrderPayNewCell;

// Checks the rows that offer other ways to pay, first as a cell on its own and then inside the pay
// page. A payment method record is built by hand and given to the cell, which picks its icon by
// code and fills its two texts. In the page, the row list comes from the methods minus the chosen
// one, and a tap on the row's button must lead on to that method's screen.
std::shared_ptr<mall::PaymentTypeData> payMethod(const std::string& code, const std::string& name,
                                                 const std::string& description) {
  auto m = std::make_shared<mall::PaymentTypeData>();
  m->paymentCode = code;
  m->paymentName = name;
  m->paymentDescription = description;
  return m;
}

class PayMethodCellTest : public SessionTest {};

TEST_F(PayMethodCellTest, TheIconFollowsTheExactCodeAndAReusedRowShowsOnlyItsOwnTexts) {
  // Matching is exact and case-sensitive: "hb" has its own icon, while "HB" and the empty code
  // fall back to the one "cod" uses.
  const std::pair<const char*, const char*> icons[] = {
      {"alipayapp", "ic-zfb"}, {"alipaymobile", "ic-zfb"}, {"wxpay", "ic-weixin"}, {"hb", "ic-hbf"},
      {"cod", "ic-hdfk"},      {"COD", "ic-hdfk"},         {"HB", "ic-hdfk"},      {"", "ic-hdfk"},
  };
  // One cell serves all the rounds, as a table reuses its rows, so an icon left from the previous
  // code would show up.
  OrderPayNewCell cell(ui::TableViewCellStyle::Default, OrderPayNewCell::kIdentifier);
  for (const auto& [code, icon] : icons) {
    SCOPED_TRACE(code);
    cell.addData(*payMethod(code, "名称", "说明"));
    EXPECT_EQ(cell.image->image()->name(), icon);
  }
  cell.addData(*payMethod("wxpay", "微信支付", "推荐微信用户使用"));
  // The second method has an empty description, which must overwrite the first one's text and not
  // leave it standing.
  cell.addData(*payMethod("hb", "花呗分期", ""));
  EXPECT_EQ(cell.title->text(), "花呗分期");
  EXPECT_EQ(cell.contentLaber->text(), "");
  // The button takes no touches itself, so that a tap on it reaches the row.
  EXPECT_FALSE(cell.button->isUserInteractionEnabled());
}

TEST_F(PayMethodCellTest, ATapOnTheRowsButtonStartsThatMethod) {
  auto page = ui::Storyboard::instantiateAs<mall::OrderPayNewViewController>(mall::kAboutVCStoryboard,
                                                                            mall::kOrderPayNewScene);
  ASSERT_TRUE(page);
  page->returnDictionary = {{"orderSn", "TM1"}, {"orderAmount", "10"}, {"paymentCode", "wxpay"}};
  // The order's own method, wxpay, is left out of the table, which makes "hb" row 0 although it is
  // second here.
  page->paymentTypeArray = {payMethod("wxpay", "微信支付", ""), payMethod("hb", "花呗分期", "分期付款")};
  ui_.pushController(page);
  auto cell = std::dynamic_pointer_cast<OrderPayNewCell>(page->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->title->text(), "花呗分期");
  ui_.tap(cell->button);
  // Compared by class name, since the instalment page's type is not included here.
  EXPECT_EQ(mall::screenClassName(*ui_.navigation()->viewControllers().back()), "HBStagingController");
}

}  // namespace pay_method_cell_test
