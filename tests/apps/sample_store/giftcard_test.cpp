// The sample store's gift cards: a member's list and card details, and binding a card with an SMS
// code.
#include <cstdint>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>

#include "foundation/digest.h"
#include "giftcard_store.h"
#include "member_store.h"
#include "store_fixture.h"

namespace sample_giftcard_test {

class SampleGiftCardTest : public StoreCopyTest {
 protected:
  void SetUp() override {
    StoreCopyTest::SetUp();
    auto member = store_->members().authenticate("13800138000", "abc_123");
    ASSERT_TRUE(member);
    token_ = store_->members().issueToken(member->mid);
  }
  fnd::Value get(const std::string& path, std::initializer_list<std::pair<const char*, std::string>> query,
                 const std::string& token) {
    fnd::HttpRequest r("GET", "/api/app/100/memberGiftcard/" + path);
    for (const auto& [k, v] : query) r.addQuery(k, v);
    r.headers.emplace_back("Authorization", "Bearer api " + token);
    return send(r);
  }
  fnd::Value bind(const std::string& password, const std::string& mobile, const std::string& captcha,
                  const std::string& token) {
    fnd::HttpRequest r("POST", "/api/app/100/memberGiftcard/binduser.json");
    r.addForm("cardPassword", password).addForm("mobileNum", mobile).addForm("captcha", captcha);
    r.headers.emplace_back("Authorization", "Bearer api " + token);
    return send(r);
  }
  // Asks for a binding code and reads it from the store's log.
  std::string code(const std::string& mobile, const std::string& token) {
    console().clear();
    fnd::Value reply = get("sendGiftcardCaptcha.json", {{"mobileNum", mobile}}, token);
    EXPECT_EQ(reply["success"], 1) << reply.dump();
    return loggedSmsCode(mobile);
  }
  std::vector<std::string> cardNumbers(const std::string& token) {
    std::vector<std::string> out;
    const fnd::Value reply = get("getMemberGiftcardList.json", {}, token);
    for (const auto& c : reply["data"]["giftCardList"])
      out.push_back(c["cardNumber"].get<std::string>());
    return out;
  }
  static std::string message(const fnd::Value& reply) { return reply.value("message", std::string()); }
  std::string token_;
};

TEST_F(SampleGiftCardTest, TheSampleMemberListsItsCardsAndReadsEachOnesHistory) {
  fnd::Value list = get("getMemberGiftcardList.json", {}, token_);
  ASSERT_EQ(list["success"], 1) << list.dump();
  std::vector<int> statuses;
  for (const auto& c : list["data"]["giftCardList"]) {
    statuses.push_back(c["status"].get<int>());
    // A card's date is a day: midnight in Beijing, as the store's other dates, so that a phone
    // shows every card's date the same way whatever its zone.
    EXPECT_EQ(c["addTime"].get<std::int64_t>() % 86400, 16 * 3600) << c.dump();
  }
  EXPECT_EQ(statuses, (std::vector<int>{1, 0, 2, 0}));
  EXPECT_EQ(list["data"]["totalNum"], 4);

  fnd::Value details = get("getCardLog.json", {{"cardNumber", "8801000000000013"}}, token_);
  ASSERT_EQ(details["success"], 1) << details.dump();
  EXPECT_EQ(details["data"]["giftCardType"], 1);
  EXPECT_EQ(details["data"]["amount"], "500");
  ASSERT_EQ(details["data"]["giftCardLogs"].size(), 2u);
  EXPECT_EQ(details["data"]["giftCardLogs"][0]["orderSn"], "TM20250618004");
  EXPECT_EQ(details["data"]["giftCardLogs"][0]["amount"], "499.5");

  struct Case {
    std::string cardNumber, token, message;
  };
  for (const Case& c : {Case{"8801000000000021", token_, "礼品卡不存在"},  // not bound to anyone yet
                        Case{"' or 1=1 --", token_, "礼品卡不存在"},
                        Case{"8801000000000013", "", "请先登录"}}) {
    SCOPED_TRACE(c.cardNumber);
    EXPECT_EQ(message(get("getCardLog.json", {{"cardNumber", c.cardNumber}}, c.token)), c.message);
  }
  EXPECT_EQ(message(get("getMemberGiftcardList.json", {}, "not-a-token")), "请先登录");
}

TEST_F(SampleGiftCardTest, ACardIsBoundOnceWithAMemberCodeAndTheMembersOwnNumber) {
  EXPECT_EQ(message(get("sendGiftcardCaptcha.json", {{"mobileNum", "13912345678"}}, token_)), "请使用您绑定的手机号");
  EXPECT_EQ(message(get("sendGiftcardCaptcha.json", {{"mobileNum", "13800138000"}}, "")), "请先登录");
  const std::string sms = code("13800138000", token_);

  struct Case {
    std::string password, captcha, message;
  };
  for (const Case& c : {Case{"ABCD-EFGH-JKMN-PQRS", "000000", "验证码错误或已过期"},
                        Case{"ABCD-EFGH-JKMN-XXXX", sms, "卡密码错误"},
                        Case{"Q7LM-2RXW-9KTC-4HVB", sms, "该礼品卡已被绑定"}}) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(message(bind(c.password, "13800138000", c.captcha, token_)), c.message);
  }
  // The password matches whatever its case and dashes; the code does its one action.
  fnd::Value bound = bind("abcdefghjkmnpqrs", "13800138000", sms, token_);
  ASSERT_EQ(bound["success"], 1) << bound.dump();
  EXPECT_EQ(bound["data"]["message"], "绑定成功");
  EXPECT_EQ(cardNumbers(token_).back(), "8801000000000021");
  EXPECT_EQ(message(bind("TRVM-2026-GIFT-CARD", "13800138000", sms, token_)), "验证码错误或已过期");
  EXPECT_FALSE(console().contains("ABCD-EFGH") || console().contains("abcdefgh"));

  // Another member cannot take the bound card, nor see it; its right password is answered as a
  // wrong one (the answer does not tell that it is some card's).
  auto other = store_->members().registerMember("13912345678", "other_1");
  ASSERT_TRUE(other);
  const std::string otherToken = store_->members().issueToken(other->mid);
  const std::string otherSms = code("13912345678", otherToken);
  EXPECT_EQ(message(bind("ABCD-EFGH-JKMN-PQRS", "13912345678", otherSms, otherToken)), "卡密码错误");
  EXPECT_TRUE(cardNumbers(otherToken).empty());
  EXPECT_EQ(message(get("getCardLog.json", {{"cardNumber", "8801000000000021"}}, otherToken)), "礼品卡不存在");
}

// A card is bound (on its own, or as it pays at checkout) while the store's other connections
// commit changes of their own: none is refused as busy.
TEST_F(SampleGiftCardTest, BindingTakesItsTurnWithTheStoresOtherConnections) {
  auto& cards = sample::GiftCardStore::of(*store_);
  const auto mid = store_->members().memberForToken(token_);
  ASSERT_TRUE(mid);
  constexpr int kCards = 100;
  {
    SQLite::Database raw((dataDir_ / sample::kStoreDatabaseName).string(), SQLite::OPEN_READWRITE);
    SQLite::Statement add(raw,
                          "insert into giftCards (cardNumber, passwordDigest, amount, balance, status, giftCardType, "
                          "addTime) values (?, ?, '100', '100', 0, 1, 0)");
    for (int i = 0; i < kCards; ++i) {
      add.bind(1, "TEST" + std::to_string(i));
      add.bind(2, fnd::sha256Hex("TESTCARD" + std::to_string(i)));
      add.exec();
      add.reset();
    }
  }
  int bound = 0;
  whileAnotherConnectionWrites([&] {
    for (int i = 0; i < kCards; ++i) {
      try {
        const std::string password = "TESTCARD" + std::to_string(i);
        if (i % 2 ? cards.bind(*mid, password) == sample::GiftCardStore::Binding::Bound
                  : cards.useCard(*mid, password, true).outcome == sample::GiftCardStore::Use::Accepted)
          ++bound;
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        break;
      }
    }
  });
  EXPECT_EQ(bound, kCards);
}

}  // namespace sample_giftcard_test
