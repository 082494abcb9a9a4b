// The invoice page's views from the interface "InvoiceViews" (type switch, VAT form and its
// dictionary, confirm row) and the invoice rules page.
#include <memory>
#include <string>
#include <vector>

#include "checkout/InvoiceRuleController.h"
#include "checkout/InvoiceViews.h"
#include "foundation/bundle.h"
#include "support/app_test.h"
#include "ui/view_controller.h"

using namespace mall;

namespace invoice_widgets_test {

// Checks the invoice views one at a time, outside the invoice page, and then the rules page
// against the loopback store. Each view is picked by its position from a freshly loaded set of
// seven, so no state passes from one load to the next. The type switch answers through a block,
// the VAT form through a dictionary it both reads and writes, and the confirm row through the page
// that shows it, for which a small counting page stands in. The rules page is opened twice, once
// with a host that answers and once with a port where nobody listens.
class InvoiceWidgetsTest : public AppTest {
 protected:
  // The size check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a
  // value; the position is therefore tested again before indexing. A short set or a view of
  // another type gives null, which callers can assert on.
  template <class T>
  static std::shared_ptr<T> loaded(std::size_t position) {
    auto views = loadInvoiceViews();
    EXPECT_EQ(views.size(), 7u);
    return views.size() > position ? std::dynamic_pointer_cast<T>(views[position]) : nullptr;
  }
};

// A page that confirms the VAT form, as the invoice page does.
class VatConfirmPage : public ui::ViewController, public InvoiceVatConfirming {
 public:
  // Counts instead of submitting, so a test can tell one call from none or two.
  void addVatInfoConfirm() override { ++confirmed; }
  int confirmed = 0;
};

TEST_F(InvoiceWidgetsTest, TheTypeSwitchChoosesOneButtonAndTellsTheBlock) {
  const ui::Color blue = ui::Color::rgb255(40, 137, 241), grey = ui::Color::rgb255(193, 192, 196);
  struct Case {
    long normalTag, reported;
  };
  // Only tag 1 means the electronic invoice. Both 0 and 2 choose the VAT button, and the block
  // hears 2 for either, not the number passed in.
  for (const auto& c : {Case{1, 1}, Case{0, 2}, Case{2, 2}}) {
    auto typeView = loaded<InvoiceTypeView>(InvoiceTypeViewPosition);
    ASSERT_TRUE(typeView);
    std::vector<long> told;
    // Set before the tag, because setting the tag already calls the block.
    typeView->setSelectBlock([&told](long tag) { told.push_back(tag); });
    typeView->setNormalSelectTag(c.normalTag);
    EXPECT_EQ(told, (std::vector<long>{c.reported})) << c.normalTag;
    const auto& chosen = c.reported == 1 ? typeView->einvoicBtn : typeView->vatBtn;
    const auto& other = c.reported == 1 ? typeView->vatBtn : typeView->einvoicBtn;
    EXPECT_TRUE(chosen->isSelected());
    EXPECT_FALSE(other->isSelected());
    EXPECT_EQ(chosen->layer().borderColor, blue);
    EXPECT_EQ(other->layer().borderColor, grey);
    EXPECT_EQ(typeView->selectBtn, chosen);
    for (const auto& b : {chosen, other}) {
      EXPECT_EQ(b->layer().borderWidth, 1);
      EXPECT_EQ(b->layer().cornerRadius, 3);
    }
  }

  auto typeView = loaded<InvoiceTypeView>(InvoiceTypeViewPosition);
  std::vector<long> told;
  typeView->setSelectBlock([&told](long tag) { told.push_back(tag); });
  typeView->setNormalSelectTag(1);
  // The view needs a window before its buttons can be found and tapped.
  ui_.window()->addSubview(typeView);
  ui_.tap("增值税发票");
  ui_.tap("增值税发票");
  // The leading 1 comes from setNormalSelectTag, the two 2s from the taps.
  EXPECT_EQ(told, (std::vector<long>{1, 2, 2})) << "choosing the chosen button again tells the block again";
  EXPECT_TRUE(typeView->vatBtn->isSelected());
  EXPECT_FALSE(typeView->einvoicBtn->isSelected());
  EXPECT_EQ(typeView->einvoicBtn->layer().borderColor, grey);
  EXPECT_EQ(typeView->vatBtn->layer().borderColor, blue);
}

TEST_F(InvoiceWidgetsTest, VatFormRoundTripsItsDictionary) {
  auto form = loaded<VatInvoiceCell>(VatInvoiceRowPosition);
  ASSERT_TRUE(form);
  for (const auto& field : {form->registerPhone, form->bankCardNumber, form->taxPayerNumber})
    EXPECT_EQ(field->keyboardType, ui::KeyboardType::NumberPad);
  EXPECT_EQ(form->bankName->returnKeyType, ui::ReturnKeyType::Done);
  EXPECT_EQ(form->invoiceTitle->clearButtonMode, ui::TextFieldViewMode::WhileEditing);

  // One entry for each awkward kind of value: a number where text is shown, the string "<null>", a
  // real null, an empty string and a key the form has no field for.
  const fnd::Value served = {{"registerPhone", "053288889999"}, {"bankCardNumber", 6222020200112233},
                             {"bankName", "<null>"},            {"registerAddress", nullptr},
                             {"invoiceTitle", "青岛某某电器有限公司"}, {"taxPayerNumber", ""},
                             {"unrelated", "x"}};
  form->obtainFromVatDictionary(served);
  EXPECT_EQ(form->bankName->text(), "");
  EXPECT_EQ(form->bankCardNumber->text(), "6222020200112233");
  const fnd::Value expected = {{"registerPhone", "053288889999"}, {"bankCardNumber", "6222020200112233"},
                               {"bankName", ""},                  {"registerAddress", ""},
                               {"invoiceTitle", "青岛某某电器有限公司"}, {"taxPayerNumber", ""}};
  // The card number comes back as text, both nulls as "" and the unrelated key not at all. Empty
  // fields keep their keys, except the content, whose entry is left out while it has no text.
  EXPECT_EQ(form->vatInfoDict(), expected) << "no content text, no labContent entry";

  form->labContent->setText("明细");
  // A second form, filled only from the first one's dictionary, must give the same dictionary
  // back, now with the content in it.
  auto again = loaded<VatInvoiceCell>(VatInvoiceRowPosition);
  again->obtainFromVatDictionary(form->vatInfoDict());
  EXPECT_EQ(again->vatInfoDict(), form->vatInfoDict());
  EXPECT_EQ(again->vatInfoDict()["labContent"], "明细");
}

TEST_F(InvoiceWidgetsTest, ElectronicRowsAndTheConfirmRowAreReadyWhenLoaded) {
  auto title = loaded<InvoiceTitleViewCell>(InvoiceTitleRowPosition);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->invoiceTitle->returnKeyType, ui::ReturnKeyType::Done);
  EXPECT_EQ(title->invoiceTitle->clearButtonMode, ui::TextFieldViewMode::WhileEditing);
  ASSERT_TRUE((loaded<InvoiceContentViewCell>(InvoiceContentRowPosition)));

  auto submit = loaded<InvoiceSubmit>(InvoiceSubmitPosition);
  ASSERT_TRUE(submit);
  EXPECT_EQ(submit->confirmBtn->layer().cornerRadius, 5);
  EXPECT_EQ(submit->viewController(), nullptr) << "not shown by any page yet";
  // Without a page around it the row has no one to pass the confirmation to, and the call must
  // simply return.
  submit->confirm();  // nobody to ask: nothing happens

  auto page = ui_.push<VatConfirmPage>();
  // Once inside the page's view the row finds that page by itself; nothing else connects the two,
  // yet the tap reaches addVatInfoConfirm.
  page->view()->addSubview(submit);
  EXPECT_EQ(submit->viewController(), page.get());
  ui_.tap(submit->confirmBtn);
  EXPECT_EQ(page->confirmed, 1);
}

TEST_F(InvoiceWidgetsTest, RulesPageLoadsTheRulesAndSaysWhenTheyCannotBeHad) {
  StoreReply rules;
  rules.contentType = "text/html;charset=UTF-8";
  rules.body = "<title>发票规则</title><h1>电子发票</h1><p>订单完成后开具。</p>";
  store.reply("GET", "/community/app/invoiceDescription.html", rules);
  fnd::Bundle::mainBundle().setInfoValue("SeverCodeKey", 3);
  // Both settings go in before the page is pushed, since its load starts then and must go to the
  // loopback store.
  fnd::Bundle::mainBundle().setInfoValue("ServerHosts", {{"lanServer", store.baseUrl()}});
  auto page = ui_.push<InvoiceRuleController>();
  EXPECT_EQ(page->title(), "发票规则");
  ASSERT_TRUE(page->ruleWeb);
  EXPECT_EQ(page->ruleWeb->frame(), page->view()->bounds());
  EXPECT_TRUE(ui_.exists("加载中...")) << "a spinner while it loads";
  ASSERT_TRUE(waitFor([&] { return !page->ruleWeb->isLoading(); }));
  advance(1);
  // Looked for in this page's view only, after loading has ended and the clock has moved on a
  // little.
  EXPECT_FALSE(ui_.exists("加载中...", page->view().get()));
  EXPECT_TRUE(ui_.exists("订单完成后开具。"));
  EXPECT_EQ(store.last().path, "/community/app/invoiceDescription.html");

  // Nobody answers there.
  fnd::Bundle::mainBundle().setInfoValue("ServerHosts",
                                         {{"lanServer", "http://127.0.0.1:" + std::to_string(freeLoopbackPort())}});
  // A new page is needed to load from the changed host; the failed load must show its message
  // without closing the page.
  auto second = ui_.push<InvoiceRuleController>();
  ASSERT_TRUE(waitFor([&] { return ui_.exists("数据加载失败"); }));
  EXPECT_EQ(ui_.top(), second.get()) << "the page stays open";
}

}  // namespace invoice_widgets_test
