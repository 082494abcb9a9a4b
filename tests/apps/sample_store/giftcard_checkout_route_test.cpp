// The sample store at checkout: the member's cards usable for paying, a card's use after the pay
// password, the pay-password reset by SMS code, and an order's Huabei instalment terms.
#include <chrono>
#include <string>
#include <vector>

#include "apps/sample_store/store_fixture.h"
#include "member_store.h"

namespace giftcard_checkout_route_test {

// Plays a member through the checkout routes, checking a step by its reply and, where state should
// have moved, by a later request. The helpers post a card with a pay password and read back the
// payable cards, so a test can tell a card that was merely accepted from one that was bound or
// spent. Order matters within a test: the token comes first, a reset needs a code requested
// beforehand, and a card is accepted only once its member has a pay password.
constexpr const char* kCards = "/api/app/100/memberGiftcard/getPayMemberGiftcardList.json";
constexpr const char* kUse = "/api/app/100/memberGiftcard/submitGiftCard.json";
constexpr const char* kResetCode = "/api/app/100/memberMoney/captchaForFindPaypaw.json";
constexpr const char* kReset = "/api/app/100/memberMoney/updateMoneypwdByMobile.json";

class CheckoutCardRouteTest : public StoreCopyTest {
 protected:
  // `card` may be the number of a card bound to the member or the password of a card typed in.
  // With bindFlag "0" a typed card is used without being bound; "1" binds it to the member as
  // well.
  fnd::Value use(const std::string& token, const std::string& card, const std::string& payPwd,
                 const std::string& bindFlag = "0") {
    return call("POST", kUse, token, {{"bindFlag", bindFlag}, {"cardPassword", card}, {"payPwd", payPwd}});
  }
  // Gives each card as "number/balance" in the order of the reply, which the tests rely on when
  // they compare whole lists or look at back().
  std::vector<std::string> payCards(const std::string& token) {
    std::vector<std::string> out;
    const fnd::Value reply = get(kCards, token);
    EXPECT_EQ(reply["success"], 1) << reply.dump();
    for (const auto& c : reply["data"]) out.push_back(c["cardPassword"].get<std::string>() + "/" + c["balance"].get<std::string>());
    return out;
  }
  // A reply without a message gives an empty string, so an unexpected success shows up as a failed
  // comparison and not as an exception.
  static std::string messageOf(const fnd::Value& reply) { return reply.value("message", std::string()); }
};

TEST_F(CheckoutCardRouteTest, AUsableCardPaysAfterThePayPasswordAndANewOneCanBeBound) {
  const std::string token = memberToken();
  EXPECT_EQ(payCards(token), (std::vector<std::string>{"8801000000000012/40", "8801000000000014/300"}));
  EXPECT_EQ(messageOf(get(kCards, "")), "请先登录");

  struct Case {
    std::string card, payPwd, message;
  };
  // The first row pairs a usable card with a wrong pay password; the others give the right one, so
  // their refusal comes from the card. The last row is the number of a card not bound to the
  // member: it gets the same answer as a wrong password.
  for (const Case& c : {Case{"8801000000000012", "654321", "支付密码错误"},
                        Case{"ABCD-EFGH-JKMN-XXXX", "123456", "卡密码错误"},
                        Case{"H6VZ-3MBR-7JXF-2NLD", "123456", "该礼品卡不可用"},  // used up
                        Case{"8801000000000021", "123456", "卡密码错误"}}) {    // not the member's number
    SCOPED_TRACE(c.card);
    EXPECT_EQ(messageOf(use(token, c.card, c.payPwd)), c.message);
  }
  fnd::Value paid = use(token, "8801000000000012", "123456");
  ASSERT_EQ(paid["success"], 1) << paid.dump();
  // Acceptance reports the whole balance and takes nothing from it; the list still holds two cards
  // further down.
  EXPECT_EQ(paid["data"], (fnd::Value{{"cardPassword", "8801000000000012"}, {"balance", "40"}}));

  // A card typed in: used as it is, or bound on the way.
  paid = use(token, "abcd-efgh-jkmn-pqrs", "123456");
  ASSERT_EQ(paid["success"], 1) << paid.dump();
  // A card that stays unbound is named by its password, in the store's upper-case form whatever
  // was typed.
  EXPECT_EQ(paid["data"]["cardPassword"], "ABCD-EFGH-JKMN-PQRS");
  EXPECT_EQ(payCards(token).size(), 2u);
  paid = use(token, "TRVM-2026-GIFT-CARD", "123456", "1");
  // Once bound, the same field carries the card's number in place of its password.
  EXPECT_EQ(paid["data"]["cardPassword"], "8801000000000022");
  EXPECT_EQ(payCards(token).back(), "8801000000000022/50");
  EXPECT_FALSE(console().contains("TRVM-2026") || console().contains("123456"));

  // Another member: no pay password yet, and the first member's card is not its to use.
  auto other = store_->members().registerMember("13912345678", "other_1");
  ASSERT_TRUE(other);
  const std::string otherToken = store_->members().issueToken(other->mid);
  // The missing pay password is answered before anything about the card, which by now belongs to
  // the first member.
  EXPECT_EQ(messageOf(use(otherToken, "TRVM-2026-GIFT-CARD", "123456")), "请先设置支付密码");
  EXPECT_TRUE(payCards(otherToken).empty());
}

TEST_F(CheckoutCardRouteTest, ThePayPasswordIsResetWithACodeSentToTheMembersNumber) {
  const std::string token = memberToken();
  EXPECT_EQ(messageOf(get(std::string(kResetCode) + "?mobileNum=13912345678", token)), "请使用您绑定的手机号");
  // Emptied so that the code read below can only come from the request that follows.
  console().clear();
  ASSERT_EQ(get(std::string(kResetCode) + "?mobileNum=13800138000", token)["success"], 1);
  const std::string sms = loggedSmsCode("13800138000");

  const auto reset = [&](const std::string& code, const std::string& pwd, const std::string& again) {
    return call("POST", kReset, token,
                {{"mobileNum", "13800138000"}, {"captcha", code}, {"newPwd", pwd}, {"confirmPwd", again}});
  };
  struct Case {
    std::string code, pwd, again, message;
  };
  // The two rows with the right code fail on the passwords alone ("AB1" has 3 characters, under
  // the minimum of 6). None of the three refusals uses up the code: the reset after the loop
  // succeeds with it.
  for (const Case& c : {Case{"000000", "NEWPAY1", "NEWPAY1", "验证码错误或已过期"},
                        Case{sms, "AB1", "AB1", "支付密码为6-20位"},
                        Case{sms, "NEWPAY1", "NEWPAY2", "两次输入的密码不一致"}}) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(messageOf(reset(c.code, c.pwd, c.again)), c.message);
  }
  ASSERT_EQ(reset(sms, "NEWPAY1", "NEWPAY1")["success"], 1);
  // The code did its one reset; the new password pays whatever the case it is typed in.
  EXPECT_EQ(messageOf(reset(sms, "OTHER12", "OTHER12")), "验证码错误或已过期");
  EXPECT_EQ(messageOf(use(token, "8801000000000014", "123456")), "支付密码错误");
  EXPECT_EQ(use(token, "8801000000000014", "newpay1")["success"], 1);
}

// A newcomer has no pay password: it sets one with a code sent to its number, binds one of the
// store's unbound cards at checkout ("使用新卡") and pays part of an order with it; the rest is
// left to pay online.
TEST_F(CheckoutCardRouteTest, ANewcomerSetsAPayPasswordAndPaysPartOfAnOrderWithANewCard) {
  // Makes 4321 the code for both the registration and the reset, so this test need not read codes
  // from the log.
  store_->setDevelopmentOptions({"4321", 0});
  ASSERT_EQ(get("/api/app/100/member/captcha.json?mobileNum=13912345678")["success"], 1);
  const fnd::Value registered = call("POST", "/api/app/100/member/register.json", "",
                                     {{"mobileNum", "13912345678"}, {"password", "new_member_1"}, {"captcha", "4321"}});
  ASSERT_EQ(registered["success"], 1) << registered.dump();
  const std::string token = registered["data"]["token"];
  // The order form below carries no address, so the member gets a default one first.
  addDefaultAddress(*store_->members().memberForToken(token));
  // Refused although binding was asked for, and the card stays unbound: the same password binds it
  // once the pay password is set.
  EXPECT_EQ(messageOf(use(token, "ABCD-EFGH-JKMN-PQRS", "246810", "1")), "请先设置支付密码");

  // A number gets one code a minute: the reset's code comes a minute after the registration's.
  elapsed_ += std::chrono::seconds(60);
  ASSERT_EQ(get(std::string(kResetCode) + "?mobileNum=13912345678", token)["success"], 1);
  ASSERT_EQ(call("POST", kReset, token,
                 {{"mobileNum", "13912345678"},
                  {"captcha", "4321"},
                  {"newPwd", "246810"},
                  {"confirmPwd", "246810"}})["success"],
            1);
  const fnd::Value bound = use(token, "abcd-efgh-jkmn-pqrs", "246810", "1");
  ASSERT_EQ(bound["success"], 1) << bound.dump();
  EXPECT_EQ(bound["data"], (fnd::Value{{"cardPassword", "8801000000000021"}, {"balance", "100"}}));

  // The card is now the member's, so the order names it by the number the binding returned,
  // together with the pay password.
  const fnd::Value placed = call("POST", "/api/app/100/order/submitOrder.json", token,
                                 {{"paymentCode", "alipaymobile"},
                                  {"invoiceType", "0"},
                                  {"productIds", "5001"},
                                  {"numbers", "1"},
                                  {"giftCardPassword", "8801000000000021"},
                                  {"payPwd", "246810"}});
  ASSERT_EQ(placed["success"], 1) << placed.dump();
  EXPECT_EQ(placed["data"]["orderAmount"], "2099.00") << "2199 less the card's 100";
  EXPECT_TRUE(payCards(token).empty()) << "the card is used up";
}

TEST_F(CheckoutCardRouteTest, AnUnpaidOrderOffersThreeSixAndTwelveTerms) {
  const std::string token = memberToken();
  const fnd::Value unpaid = get("/api/app/100/order/orderList.json?pageIndex=0&orderListType=1", token)["data"];
  ASSERT_FALSE(unpaid.empty());
  std::string orderSn;
  // The order is picked by its amount, on which the instalment figures below depend.
  for (const auto& o : unpaid)
    if (o["orderAmount"] == "1999.50") orderSn = o["orderSn"];
  ASSERT_FALSE(orderSn.empty());
  const fnd::Value terms = get("/api/app/100/order/hbCost.json?orderSn=" + orderSn, token);
  ASSERT_EQ(terms["success"], 1) << terms.dump();
  EXPECT_EQ(terms["data"]["freeInfo"], "3期");
  std::vector<std::string> shown;
  // Each term becomes one string: number of instalments, principal each, fee each, total to pay,
  // and 1 if free of fees.
  for (const auto& t : terms["data"]["payList"])
    shown.push_back(fnd::textForm(t["number"]) + " " + fnd::textForm(t["eachPrin"]) + " " + fnd::textForm(t["eachFee"]) +
                    " " + fnd::textForm(t["prinAndFee"]) + " " + fnd::textForm(t["isFree"]));
  // 1999.5 / 3 = 666.5 and 1999.5 / 12 = 166.625, shown as 166.63. The totals are not the rounded
  // instalments multiplied up: 12 x (166.63 + 12.5) would be 2149.56 against 2149.46, and 6 x
  // (333.25 + 15) would be 2089.50 against 2089.48.
  EXPECT_EQ(shown,
            (std::vector<std::string>{"3 666.5 0 1999.5 1", "6 333.25 15 2089.48 0", "12 166.63 12.5 2149.46 0"}));
  EXPECT_EQ(messageOf(get("/api/app/100/order/hbCost.json?orderSn=" + orderSn, "")), "请先登录");
  EXPECT_EQ(messageOf(get("/api/app/100/order/hbCost.json?orderSn=TM0", token)), "订单不存在");
}

}  // namespace giftcard_checkout_route_test
