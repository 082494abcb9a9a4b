// The invoice page against the loopback store: waiting for the stored VAT details, the two kinds
// and their rows, the electronic confirmation, the VAT checks, the VAT details sent before the page
// reports them (and only while the person is on the page), what was typed kept across
// kind switches and folds, and the keyboard's lift.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "checkout/InvoiceRuleController.h"
#include "checkout/InvoiceViewController.h"
#include "kit/Tools.h"
#include "client_support/member_pages_fixture.h"
#include "foundation/http_client.h"
#include "kit/PPHudView.h"
#include "kit/Router.h"
#include "kit/routes/InvoiceRoute.h"
#include "ui/navigation.h"

using namespace mall;

namespace invoice_page_test {

constexpr const char* kEchoPath = "/api/app/100/order/echoInvoice.json";
constexpr const char* kSubmitPath = "/api/app/100/order/submitInvoice.json";
constexpr const char* kStoredDetails = R"({"success":1,"message":"","data":{
    "invoiceTitle":"青岛澜川电器有限公司","taxPayerNumber":"91370200MA3C123456","registerAddress":"青岛市崂山区海尔路1号",
    "registerPhone":"053288889999","bankName":"中国银行青岛分行","bankCardNumber":"6222020200112233",
    "labContent":"存储的内容","receiptConsignee":"","receiptMobile":null,"receiptZipcode":"<null>","receiptAddress":""}})";

class InvoicePageTest : public MemberPagesTest {
 protected:

  // The page as the order page opens it, pushed over a plain root page; its results are recorded.
  std::shared_ptr<InvoiceViewController> openPage(long tag, const std::string& content = "明细", bool withBlock = true) {
    InvoiceRoute route{content, tag};
    if (withBlock)
      route.invoiceTitle = [this](const std::string& kind, const std::string& title) {
        results_.emplace_back(kind, title);
      };
    auto page = std::dynamic_pointer_cast<InvoiceViewController>(Router::make(route));
    EXPECT_TRUE(page);
    return pushPage(page);
  }
  void waitForForm(InvoiceViewController& page) {
    EXPECT_TRUE(waitFor([&] { return page.htableview != nullptr; }));
    ui_.settle();
  }
  // The page with its form shown, the store having echoed `echo`.
  std::shared_ptr<InvoiceViewController> openForm(long tag, const std::string& echo = kStoredDetails,
                                                  const std::string& content = "明细") {
    store.reply("GET", kEchoPath, echo);
    auto page = openPage(tag, content);
    waitForForm(*page);
    return page;
  }
  // A reply held until answerHeld(), so the page is looked at while its request is under way.
  static StoreReply heldReply(std::string body) {
    StoreReply reply;
    reply.body = std::move(body);
    reply.held = true;
    return reply;
  }
  void answerHeld() {
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
    store.release();
  }
  static std::vector<double> rowHeights(ui::TableView& table) {
    std::vector<double> out;
    for (int r = 0; r < table.numberOfRowsInSection(0); ++r) out.push_back(table.rectForRowAtIndexPath(ui::IndexPath::forRow(r, 0)).height());
    return out;
  }
  bool popped(const InvoiceViewController& page) const { return nav_->topViewController().get() != &page; }
  // Waits for the submission's answer to be handled (the spinner goes).
  void waitForSubmission(InvoiceViewController& page) {
    EXPECT_TRUE(waitFor([&] { return store.count() >= 2 && !page.isSubmitting(); }));
    ui_.settle();
  }
  void typeVat(InvoiceViewController& page, const std::string& key, const std::string& text) {
    for (const auto& [name, field] : page.vatAddInfo->namedFields())
      if (key == name) {
        ui_.clear(field);
        ui_.type(field, text);
      }
  }
  void tapVatSubmit(InvoiceViewController& page) {
    ui_.scroll(*page.htableview, 1000);
    auto submit = ui_.byClass<InvoiceSubmit>(page.htableview.get());
    ASSERT_TRUE(submit);
    ui_.tap(submit->confirmBtn);
  }

  std::vector<std::pair<std::string, std::string>> results_;
};

TEST_F(InvoicePageTest, TheFormWaitsForTheStoredDetailsThenShowsTheChosenKind) {
  const double H = ui::Screen::main().bounds().height(), W = ui::Screen::main().bounds().width();
  struct Case {
    long tag;
    bool electronic;
    ui::Rect table;
    std::vector<double> heights;
  };
  for (const Case& c : {Case{1, true, ui::Rect(0, 158, W, 192), {112, 72}},
                        Case{2, false, ui::Rect(0, 158, W, H - 158), {342, 56, 94}},
                        Case{0, false, ui::Rect(0, 158, W, H - 158), {342, 56, 94}}}) {
    SCOPED_TRACE(c.tag);
    store.clearRequests();
    store.reply("GET", kEchoPath, heldReply(kStoredDetails));
    auto page = openPage(c.tag);
    EXPECT_EQ(page->title(), "发票信息");
    EXPECT_EQ(page->invoiceType->einvoicBtn->isSelected(), c.electronic);
    EXPECT_EQ(page->invoiceType->vatBtn->isSelected(), !c.electronic);
    EXPECT_EQ(page->confirmBtn->isHidden(), !c.electronic);
    EXPECT_EQ(page->htableview, nullptr) << "no form before the store answers";

    answerHeld();
    waitForRequests(1);
    const StoreRequest echo = store.last();
    EXPECT_EQ(echo.method, "GET");
    EXPECT_EQ(echo.query("invoiceType"), "1");
    EXPECT_EQ(echo.header("Authorization"), "Bearer api-1 member-7");
    waitForForm(*page);
    EXPECT_EQ(page->htableview->frame(), c.table);
    EXPECT_EQ(rowHeights(*page->htableview), c.heights);
    if (c.electronic) {
      ASSERT_TRUE(page->eInvoiceContent);
      EXPECT_EQ(page->eInvoiceContent->lableCon->text(), "明细");
    } else {
      ASSERT_TRUE(page->vatAddInfo);
      EXPECT_EQ(page->vatAddInfo->invoiceTitle->text(), "青岛澜川电器有限公司");
      EXPECT_EQ(page->vatAddInfo->labContent->text(), "明细") << "the content is the order's, never the stored one";
    }
  }
}

TEST_F(InvoicePageTest, ElectronicInvoiceReturnsItsKindAndTitleAndBackReturnsNothing) {
  auto page = openForm(1);
  ui_.type(page->eInvoice->invoiceTitle, "个人");
  ui_.tap(page->confirmBtn);
  EXPECT_EQ(results_, (std::vector<std::pair<std::string, std::string>>{{"电子发票", "个人"}}));
  EXPECT_TRUE(popped(*page));

  // An empty title is returned as it is; without a block the page still goes back.
  results_.clear();
  page = openForm(1);
  ui_.tap(page->confirmBtn);
  EXPECT_EQ(results_, (std::vector<std::pair<std::string, std::string>>{{"电子发票", ""}}));
  store.reply("GET", kEchoPath, kStoredDetails);
  page = openPage(1, "明细", false);
  ui_.tap(page->confirmBtn);
  EXPECT_TRUE(popped(*page));

  // Back pops without a result; as the only page of its stack it only takes the spinner away.
  results_.clear();
  page = openForm(1);
  ui_.tap("返回");
  EXPECT_TRUE(popped(*page));
  EXPECT_TRUE(results_.empty());
  auto alone = ui::make<InvoiceViewController>();
  auto single = ui::make<ui::NavigationController>(alone);
  ui_.show(single);
  alone->CouponBack();
  EXPECT_EQ(single->topViewController(), alone);
}

TEST_F(InvoicePageTest, AFailedEchoToastsAndLeavesTheWaitingPageUsable) {
  for (const auto& [status, body] : {std::pair{200, R"({"success":false,"message":"系统繁忙"})"}, std::pair{500, "{}"}}) {
    SCOPED_TRACE(status);
    clearToasts();
    store.clearRequests();
    store.reply("GET", kEchoPath, body, status);
    auto page = openPage(1);
    waitForRequests(1);
    EXPECT_TRUE(waitFor([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts(), (std::vector<std::string>{"请求数据失败!"}));
    EXPECT_EQ(page->htableview, nullptr);
    // Switching kind while waiting changes the buttons only.
    ui_.tap("增值税发票");
    EXPECT_TRUE(page->confirmBtn->isHidden());
    ui_.tap("电子发票");
    EXPECT_FALSE(page->confirmBtn->isHidden());
    results_.clear();
    ui_.tap(page->confirmBtn);
    EXPECT_EQ(results_, (std::vector<std::pair<std::string, std::string>>{{"电子发票", ""}}));
  }

  // Success without stored details gives the empty form.
  store.reply("GET", kEchoPath, R"({"success":1,"message":""})");
  auto page = openPage(2);
  waitForForm(*page);
  EXPECT_EQ(page->vatAddInfo->taxPayerNumber->text(), "");
}

TEST_F(InvoicePageTest, TheRulesPageOpensAndCominBackAsksForTheDetailsAgainWithoutASecondTable) {
  auto page = openForm(1);
  ui_.type(page->eInvoice->invoiceTitle, "个人");
  store.clearRequests();
  ui_.tap("发票规则");
  EXPECT_NE(dynamic_cast<InvoiceRuleController*>(nav_->topViewController().get()), nullptr);
  nav_->popViewControllerAnimated(false);
  // The rules page's own load may reach the store before or after the page is left.
  EXPECT_TRUE(waitFor([&] { return store.count("GET", kEchoPath) == 1; }));
  const auto table = page->htableview;
  EXPECT_TRUE(waitFor([&] { return page->eInvoice->invoiceTitle->text() == "个人"; }));
  EXPECT_EQ(page->htableview, table);
  EXPECT_EQ(ui_.findAll("发票抬头").size(), 1u) << "the table is updated, not stacked";
}

TEST_F(InvoicePageTest, TypedDetailsOutliveKindSwitchesFoldsAndNewEchoes) {
  auto page = openForm(2);
  typeVat(*page, "taxPayerNumber", "913702000000000000");
  typeVat(*page, "bankName", "工商银行");
  ui_.tap("电子发票");
  EXPECT_EQ(rowHeights(*page->htableview), (std::vector<double>{112, 72}));
  ui_.type(page->eInvoice->invoiceTitle, "个人");
  ui_.tap("增值税发票");
  EXPECT_EQ(page->vatAddInfo->taxPayerNumber->text(), "913702000000000000");
  EXPECT_EQ(page->vatAddInfo->bankName->text(), "工商银行");
  EXPECT_EQ(page->vatAddInfo->invoiceTitle->text(), "青岛澜川电器有限公司") << "untouched fields keep the stored value";

  // The receipt address opens in place of the add row and closes again; nothing typed is lost.
  ui_.tap("+ 添加收票地址(选填)");
  EXPECT_TRUE(page->Fold);
  EXPECT_EQ(page->currentArr, (std::vector<int>{3, 6, 5}));
  EXPECT_EQ(rowHeights(*page->htableview), (std::vector<double>{342, 254, 94}));
  ASSERT_TRUE(page->vatReceipt);
  EXPECT_EQ(page->vatReceipt->receiptZipcode->text(), "") << "\"<null>\" reads as empty";
  ui_.type(page->vatReceipt->receiptZipcode, "266000");
  ui_.tap("收起");
  EXPECT_FALSE(page->Fold);
  EXPECT_EQ(rowHeights(*page->htableview), (std::vector<double>{342, 56, 94}));
  EXPECT_EQ(page->vatAddInfo->taxPayerNumber->text(), "913702000000000000");
  ui_.tap("电子发票");
  ui_.tap("增值税发票");
  ui_.tap("+ 添加收票地址(选填)");
  EXPECT_EQ(page->vatReceipt->receiptZipcode->text(), "266000");
  EXPECT_EQ(page->currentArr, (std::vector<int>{3, 6, 5})) << "the fold survives a kind switch";

  // A later echo (back from the rules page) keeps what was typed and the fold and kind shown.
  store.clearRequests();
  page->viewWillAppear(false);
  waitForRequests(1);
  ui_.settle();
  EXPECT_EQ(page->currentArr, (std::vector<int>{3, 6, 5}));
  EXPECT_EQ(page->vatReceipt->receiptZipcode->text(), "266000");
  ui_.tap("电子发票");
  EXPECT_EQ(page->eInvoice->invoiceTitle->text(), "个人");
}

TEST(InvoiceVatChecks, TheFirstFailingCheckNamesItsField) {
  const fnd::Value valid = {{"invoiceTitle", "青岛澜川电器有限公司"}, {"taxPayerNumber", "913702000000000000"},
                            {"registerAddress", "青岛"},              {"registerPhone", "0532"},
                            {"bankName", "中国银行"},                 {"bankCardNumber", "62220"},
                            {"labContent", "明细"}};
  EXPECT_EQ(invoiceVatCheckFailure(valid), std::nullopt);
  struct Case {
    const char* key;
    std::string value;
    std::optional<std::string> failure;
  };
  const std::string cjk100 = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "票";
    return s;
  }();
  const Case cases[] = {
      {"invoiceTitle", "", "发票抬头不能为空"},
      {"invoiceTitle", cjk100, std::nullopt},
      {"invoiceTitle", cjk100 + "a", "发票抬头超过长度"},
      {"invoiceTitle", std::string(50, 'a') + "😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀", std::nullopt},  // 100 units
      {"taxPayerNumber", "", "纳税识别号长度不正确"},
      {"taxPayerNumber", std::string(19, '9'), std::nullopt},
      {"taxPayerNumber", std::string(20, '9'), "纳税识别号长度不正确"},
      {"registerAddress", "", "注册地址不能为空"},
      {"bankName", "", "开户银行不能为空"},
      {"bankName", std::string(99, 'b'), std::nullopt},
      {"bankName", std::string(100, 'b'), "开户银行超过长度"},
      {"bankCardNumber", "", "银行卡号不能为空"},
      {"bankCardNumber", "1234", "银行账号长度过短,请重新输入"},
      {"bankCardNumber", "12345", std::nullopt},
      {"registerPhone", "", "开户电话不能为空"},
      {"labContent", "", "发票内容不能为空"},
  };
  for (const Case& c : cases) {
    fnd::Value details = valid;
    details[c.key] = c.value;
    EXPECT_EQ(invoiceVatCheckFailure(details), c.failure) << c.key << " = " << c.value;
  }
  EXPECT_EQ(invoiceVatCheckFailure(fnd::Value::object()), "发票抬头不能为空") << "all empty: only the first";
}

TEST_F(InvoicePageTest, AFailedCheckSendsNothingAndMissingContentIsAFailure) {
  auto page = openForm(2, R"({"success":1,"data":{}})");
  store.clearRequests();
  tapVatSubmit(*page);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"发票抬头不能为空"}));

  clearToasts();
  page = openForm(2, kStoredDetails, "");
  store.clearRequests();
  tapVatSubmit(*page);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"发票内容不能为空"}));
  advance(1);
  EXPECT_EQ(store.count(), 0u);
  EXPECT_TRUE(results_.empty());
  EXPECT_FALSE(popped(*page));
}

TEST_F(InvoicePageTest, TheStoreStoresTheDetailsBeforeThePageReportsThem) {
  // Accepted: the seven details and the kind go out, then the block hears of it and the page pops.
  auto page = openForm(2);
  store.reply("POST", kSubmitPath, heldReply(R"({"success":1,"message":"保存成功","data":{}})"));
  typeVat(*page, "taxPayerNumber", "913702000000000001");
  tapVatSubmit(*page);
  EXPECT_TRUE(results_.empty()) << "nothing is reported before the store answers";
  EXPECT_TRUE(page->isSubmitting());
  tapVatSubmit(*page);  // a second tap while sending sends nothing more
  answerHeld();
  waitForSubmission(*page);
  EXPECT_EQ(store.count(), 2u);
  const StoreRequest sent = store.last();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.header("Authorization"), "Bearer api-1 member-7");
  // (The form's fields go in the order of their names.)
  const StorePairs expected = {{"bankCardNumber", "6222020200112233"}, {"bankName", "中国银行青岛分行"},
                               {"invoiceTitle", "青岛澜川电器有限公司"}, {"invoiceType", "1"},
                               {"labContent", "明细"},                  {"registerAddress", "青岛市崂山区海尔路1号"},
                               {"registerPhone", "053288889999"},      {"taxPayerNumber", "913702000000000001"}};
  EXPECT_EQ(sent.formPairs, expected) << "the receipt address was never opened";
  EXPECT_EQ(results_, (std::vector<std::pair<std::string, std::string>>{{"增值税发票", "青岛澜川电器有限公司"}}));
  EXPECT_TRUE(popped(*page));

  // Refused: the store's message (or the general one), no result, the page stays.
  struct Case {
    int status;
    std::string body, toast;
  };
  for (const Case& c : {Case{200, R"({"success":0,"message":"纳税人识别号应为15、18或20位数字或字母"})",
                             "纳税人识别号应为15、18或20位数字或字母"},
                        Case{200, R"({"success":0})", "请求数据失败!"},
                        Case{500, "oops", "请求数据失败!"}}) {
    SCOPED_TRACE(c.toast);
    results_.clear();
    clearToasts();
    page = openForm(2);
    store.clearRequests();
    store.reply("POST", kSubmitPath, c.body, c.status);
    tapVatSubmit(*page);
    EXPECT_TRUE(waitFor([&] { return store.count() >= 1 && !page->isSubmitting(); }));
    EXPECT_EQ(toasts(), (std::vector<std::string>{c.toast}));
    EXPECT_TRUE(results_.empty());
    EXPECT_FALSE(popped(*page));
  }
}

// The person went back from the page while the store had the VAT details: the details they walked
// away from are not reported, a refusal is not told over the order page, and the spinner went with
// the page without taking another page's spinner later. Gone on to the rules page, they are still
// on the invoice page's way: the answer counts and they stay where they are.
TEST_F(InvoicePageTest, ASaveAnsweredAfterThePageWasLeftCountsOnlyWhileItIsOnTheStack) {
  using Results = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    const char* leaveBy;
    std::string body;
    Results results;
  };
  const std::vector<Case> cases = {
      {"accepted", "返回", R"({"success":1,"data":{}})", {}},
      {"refused", "返回", R"({"success":0,"message":"发票信息保存失败"})", {}},
      {"accepted on the rules page",
       "发票规则",
       R"({"success":1,"data":{}})",
       {{"增值税发票", "青岛澜川电器有限公司"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    results_.clear();
    auto page = openForm(2);
    store.clearRequests();
    StoreReply held;
    held.body = c.body;
    held.held = true;
    store.reply("POST", kSubmitPath, held);
    clearToasts();
    ui_.scroll(*page->htableview, 1000);
    auto submit = ui_.byClass<InvoiceSubmit>(page->htableview.get());
    auto leave = ui_.find(c.leaveBy);
    ASSERT_TRUE(submit && leave);
    ui::tapReachable(*submit->confirmBtn);
    ASSERT_TRUE(page->isSubmitting());
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
    ui::tapReachable(*leave);
    ASSERT_NE(nav_->topViewController(), page);
    const bool back = std::string(c.leaveBy) == "返回";
    if (back) {
      EXPECT_FALSE(PPHudView::sharedHud().window()) << "no spinner over the order page";
      page.reset();
    }
    // Another page's spinner, shown since.
    fnd::Subscription other = PPHudView::cover();
    store.release();
    ASSERT_TRUE(waitFor([&] { return fnd::HttpClient::shared().inFlight() == 0; }));
    ui_.settle();
    EXPECT_EQ(store.count("POST", kSubmitPath), 1u) << "the details were sent all the same";
    EXPECT_EQ(results_, c.results);
    EXPECT_TRUE(posted().empty());
    EXPECT_TRUE(PPHudView::sharedHud().window()) << "the other spinner stays";
    other.end();
    if (!back) {
      EXPECT_NE(dynamic_cast<InvoiceRuleController*>(nav_->topViewController().get()), nullptr);
      EXPECT_EQ(nav_->viewControllers().size(), 3u);
    }
  }
}

TEST_F(InvoicePageTest, TheReceiptAddressGoesAlongOnceOpenedWithSomethingInIt) {
  store.reply("POST", kSubmitPath, R"({"success":1,"data":{}})");
  struct Case {
    const char* name;
    std::string zipcode;
    bool closeAgain;
    std::vector<std::string> receipt;  // receiptMobile, receiptZipcode, receiptAddress, receiptConsignee
  };
  for (const Case& c : {Case{"opened, all empty", "", false, {}},
                        Case{"only the zipcode", "266000", false, {"", "266000", "", ""}},
                        Case{"folded away again", "266100", true, {"", "266100", "", ""}}}) {
    SCOPED_TRACE(c.name);
    auto page = openForm(2);
    store.clearRequests();
    ui_.tap("+ 添加收票地址(选填)");
    if (!c.zipcode.empty()) ui_.type(page->vatReceipt->receiptZipcode, c.zipcode);
    if (c.closeAgain) ui_.tap("收起");
    tapVatSubmit(*page);
    EXPECT_TRUE(waitFor([&] { return store.count() >= 1 && !page->isSubmitting(); }));
    const StoreRequest sent = store.last();
    std::vector<std::string> receipt;
    for (const char* key : {"receiptMobile", "receiptZipcode", "receiptAddress", "receiptConsignee"})
      for (const auto& [k, v] : sent.formPairs)
        if (k == key) receipt.push_back(v);
    EXPECT_EQ(receipt, c.receipt);
  }
}

TEST_F(InvoicePageTest, TheKeyboardLiftsAFieldBelowItTo44PointsAboveIt) {
  auto page = openForm(2);
  ui_.tap("+ 添加收票地址(选填)");
  auto field = page->vatReceipt->receiptMobile;
  const double fieldTop = field->convertRectTo(field->bounds(), page->view().get()).y();
  auto& app = ui::Application::shared();
  // The keyboard's top 100 points above the field's.
  app.keyboardHeight = ui::Screen::main().bounds().height() - (fieldTop - 100);
  ui_.tap(field);
  ASSERT_TRUE(app.isKeyboardVisible());
  EXPECT_EQ(page->transformY, -144);
  EXPECT_EQ(page->htableview->transform(), ui::AffineTransform::translation(0, -144));
  ui_.tap("发票类型");  // a tap on the page ends editing
  EXPECT_FALSE(app.isKeyboardVisible());
  EXPECT_EQ(page->transformY, 0);
  EXPECT_TRUE(page->htableview->transform().isIdentity());

  // A field above the keyboard stays where it is.
  ui_.tap(page->vatAddInfo->invoiceTitle);
  EXPECT_EQ(page->transformY, 0);
}

// The second handler, which nothing observes, moves by the plain difference either way.
TEST_F(InvoicePageTest, TheUnobservedKeyboardHandlerMovesByThePlainDifference) {
  auto page = openForm(2);
  ui_.tap("+ 添加收票地址(选填)");
  auto field = page->vatReceipt->receiptMobile;
  const double fieldTop = field->convertRectTo(field->bounds(), page->view().get()).y();
  page->selectText = field;
  for (double offset : {-100.0, 30.0}) {
    page->keyboardWillChangeFrame({{ui::KeyboardFrameEndUserInfoKey, ui::Rect(0, fieldTop + offset, 375, 216)},
                                   {ui::KeyboardAnimationDurationUserInfoKey, 0.25}});
    advance(0.3);
    EXPECT_EQ(page->transformY, offset);
    EXPECT_EQ(page->htableview->transform(), ui::AffineTransform::translation(0, offset));
  }
}

}  // namespace invoice_page_test

namespace invoice_page_test {

// The operators' prefixes are the narrower part of the toolbox's mobile check: one rule for both.
TEST(InvoiceChecks, AMobileNumberOfTheOperatorsPrefixesWithoutBlanks) {
  struct Case {
    const char* text;
    bool operatorMobile, anyMobile;
  };
  const Case cases[] = {
      {"13800138000", true, true},   {"138 0013 8000", true, false}, {"13212345678", true, true},
      {"13312345678", true, true},   {"13491234567", true, true},    {"17001234567", false, true},
      {"152123456", false, true},    {"1380013800", false, false},   {"138001380001", false, false},
      {"12345678901", false, false}, {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mall::InvoiceViewController::valiMobile(c.text), c.operatorMobile) << c.text;
    EXPECT_EQ(mall::Tools::validateMobile(c.text), c.anyMobile) << c.text;
  }
}

TEST(InvoiceChecks, TheBankOfACardByItsFirstEightThenItsFirstSixCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"6222021234567890123", "中国工商银行"},   // 19 characters
      {"6228481234567890", "中国农业银行"},      // 16
      {"6232160112345678", "龙江银行"},          // listed by its first eight only
      {"6224980212345678", "秦皇岛市商业银行"},  // its first eight win over its first six
      {"6224980312345678", "河北银行"},          // the same first six, another eight
      {"622202123456789", ""},                   // 15
      {"62220212345678901234", ""},              // 20
      {"1234561234567890", ""},                  // not listed
  };
  for (const auto& [card, bank] : cases) EXPECT_EQ(mall::InvoiceViewController::returnBankName(card), bank) << card;
}

}  // namespace invoice_page_test
