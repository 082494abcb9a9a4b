// The sample store's invoices and T码: a member's VAT details echoed and stored (checked first),
// and T码 codes checked against the order's goods.
#include <string>

#include "store_fixture.h"

namespace sample_invoice_test {

// Submits invoice details and T码 codes as a member and checks what the store answers and keeps.
// The invoice tests start from one valid form, change or repeat a field, submit it and read the
// stored details back through the echo, so a refusal is also shown to store nothing. The T码 test
// needs no stored details: it sends a code with a list of goods and compares the value or the
// message. The member's token is taken anew in each test's setup, and a case passes another one to
// check access.
class SampleInvoiceTest : public StoreCopyTest {
 protected:
  void SetUp() override {
    StoreCopyTest::SetUp();
    token_ = memberToken();
  }
  fnd::Value echo(const std::string& token) { return get("/api/app/100/order/echoInvoice.json?invoiceType=1", token); }
  fnd::Value submit(const fnd::HttpPairs& form, const std::string& token) {
    return call("POST", "/api/app/100/order/submitInvoice.json", token, form);
  }
  // `ids` and `numbers` are comma-separated lists matched by position: "5002,5006" with "2,1" is
  // two of 5002 and one of 5006.
  fnd::Value verify(const std::string& code, const std::string& ids, const std::string& numbers,
                    const std::string& token) {
    return call("POST", "/api/app/100/memberCouponCode/verifyCoupons.json", token,
                {{"productIds", ids}, {"numbers", numbers}, {"regionId", "135"}, {"couponCode", code}});
  }
  static std::string message(const fnd::Value& reply) { return reply.value("message", std::string()); }
  // A form the store accepts as it stands; the tax number has 18 characters. The title must stay
  // first, since a test changes it by index, and the receipt fields are left out so that tests can
  // add them.
  static fnd::HttpPairs validDetails() {
    return {{"invoiceTitle", "青岛澜川电器有限公司"}, {"taxPayerNumber", "91370200MA3C12345X"},
            {"registerAddress", "青岛市崂山区海尔路1号"}, {"registerPhone", "053288889999"},
            {"bankName", "中国银行青岛分行"},           {"bankCardNumber", "6222020200112233"},
            {"labContent", "明细"},                     {"invoiceType", "1"}};
  }
  std::string token_;
};

TEST_F(SampleInvoiceTest, VatDetailsAreEchoedAsStored) {
  fnd::Value first = echo(token_);
  ASSERT_EQ(first["success"], 1) << first.dump();
  EXPECT_EQ(first["data"]["invoiceTitle"], "") << "nothing stored yet: every key, empty";
  EXPECT_EQ(first["data"].size(), 10u);

  auto details = validDetails();
  details.emplace_back("receiptZipcode", "266000");
  details.emplace_back("receiptMobile", "13800138000");
  fnd::Value stored = submit(details, token_);
  ASSERT_EQ(stored["success"], 1) << stored.dump();
  // A later submission without the receipt address keeps the stored one.
  auto changed = validDetails();
  // Entry 0 is invoiceTitle in validDetails().
  changed[0].second = "青岛澜川电器销售有限公司";
  ASSERT_EQ(submit(changed, token_)["success"], 1);

  const fnd::Value again = echo(token_);
  EXPECT_EQ(again["data"]["invoiceTitle"], "青岛澜川电器销售有限公司");
  EXPECT_EQ(again["data"]["taxPayerNumber"], "91370200MA3C12345X");
  EXPECT_EQ(again["data"]["receiptZipcode"], "266000");
  EXPECT_EQ(again["data"]["receiptMobile"], "13800138000");
  EXPECT_FALSE(again["data"].contains("labContent")) << "the content is the order's";
}

TEST_F(SampleInvoiceTest, TheStoreRefusesDetailsItCannotUse) {
  struct Case {
    const char* key;
    std::string value;
    std::string message;
  };
  // Each row spoils one field of a valid form. The first tax number has 19 digits and fails on
  // length; the second has 18 characters, an allowed length, and fails on its quote and dash.
  for (const Case& c : {Case{"invoiceTitle", "", "发票抬头不能为空且不超过100字"},
                        Case{"taxPayerNumber", "1234567890123456789", "纳税人识别号应为15、18或20位数字或字母"},
                        Case{"taxPayerNumber", "91370200MA3C1234'-", "纳税人识别号应为15、18或20位数字或字母"},
                        Case{"bankName", "", "请填写完整的开票信息"},
                        Case{"bankCardNumber", "6222-0202", "银行账号应为数字"},
                        Case{"receiptMobile", "1380013800", "收票人手机号码不正确"},
                        Case{"receiptZipcode", "2660", "邮政编码不正确"},
                        Case{"invoiceType", "0", "发票类型不正确"}}) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    auto details = validDetails();
    bool replaced = false;
    // The value is replaced in place, because the store goes by the first of two equal keys: a bad
    // value appended after the good one would be ignored. Only keys missing from the valid form,
    // such as receiptMobile, are appended.
    for (auto& [k, v] : details)
      if (k == c.key) {
        v = c.value;
        replaced = true;
      }
    if (!replaced) details.emplace_back(c.key, c.value);
    EXPECT_EQ(message(submit(details, token_)), c.message);
  }
  EXPECT_EQ(echo(token_)["data"]["invoiceTitle"], "") << "nothing was stored";
  EXPECT_EQ(message(submit(validDetails(), "")), "请先登录");
  EXPECT_EQ(message(echo("not-a-token")), "请先登录");
}

// A field sent twice is checked and stored by its first value: a second one never reaches the
// member's details.
TEST_F(SampleInvoiceTest, ARepeatedFieldStoresTheValueThatWasChecked) {
  auto details = validDetails();
  // Either added value would be refused if it were checked, the title being far over 100
  // characters. Success shows the check used the first value, and the echo shows the same one was
  // stored.
  details.emplace_back("invoiceTitle", std::string(10000, 'T'));
  details.emplace_back("taxPayerNumber", "<script>alert(1)</script>");
  ASSERT_EQ(submit(details, token_)["success"], 1);
  const fnd::Value stored = echo(token_);
  EXPECT_EQ(stored["data"]["invoiceTitle"], "青岛澜川电器有限公司");
  EXPECT_EQ(stored["data"]["taxPayerNumber"], "91370200MA3C12345X");

  auto badFirst = validDetails();
  // The other way round: a bad value ahead of the good one is refused, so a later valid value does
  // not rescue the form.
  badFirst.insert(badFirst.begin(), {"taxPayerNumber", "<script>"});
  EXPECT_EQ(message(submit(badFirst, token_)), "纳税人识别号应为15、18或20位数字或字母");
}

TEST_F(SampleInvoiceTest, TCodesAreCheckedAgainstTheOrdersGoods) {
  // 5001 and 5002 are refrigerators (2199 and 1299 yuan), 5006 a washing machine (2999).
  const fnd::Value accepted = verify(" tm50new", "5001", "1", token_);
  ASSERT_EQ(accepted["success"], 1) << accepted.dump();
  // The code was typed in lower case with a leading space; the reply gives the store's own form of
  // it.
  EXPECT_EQ(accepted["data"], (fnd::Value{{"couponCode", "TM50NEW"}, {"couponValue", "50"}}));
  // Two of 5002 come to 2598 yuan, past the 2000 this code requires, while a single one at 1299 is
  // refused below. The washing machine in the same order does not rule the code out.
  EXPECT_EQ(verify("TMFRIDGE200", "5002,5006", "2,1", token_)["data"]["couponValue"], "200");

  struct Case {
    std::string code, ids, numbers, token, message;
  };
  // The first four rows fail on the code itself or its terms, and the fifth on an empty code. The
  // next three use a code accepted above, so the goods are at fault: two ids with one number, a
  // quantity of 0, and an unknown product.
  for (const Case& c : {Case{"TMNOSUCH", "5001", "1", token_, "T码不存在"},
                        Case{"TMSUMMER2025", "5001", "1", token_, "该T码已过期"},
                        Case{"TMAC150", "5001", "1", token_, "该T码不适用于订单中的商品"},
                        Case{"TMFRIDGE200", "5002", "1", token_, "商品金额满2000元方可使用该T码"},
                        Case{"", "5001", "1", token_, "请填写T码"},
                        Case{"TM50NEW", "5001,5002", "1", token_, "订单商品有误"},
                        Case{"TM50NEW", "5001", "0", token_, "订单商品有误"},
                        Case{"TM50NEW", "99999", "1", token_, "订单商品有误"},
                        Case{"TM50NEW", "5001", "1", "", "请先登录"}}) {
    SCOPED_TRACE(c.code + " " + c.ids);
    const fnd::Value reply = verify(c.code, c.ids, c.numbers, c.token);
    EXPECT_EQ(reply["success"], 0);
    EXPECT_EQ(message(reply), c.message);
  }
}

}  // namespace sample_invoice_test
