// The gift-card requests: what is sent, and how accepted, refused and failed replies reach the
// caller.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "giftcard/GiftCardModel.h"
#include "giftcard_fixture.h"

namespace giftcard_model_test {

using giftcard_fixture::GiftCardTest;
using mall::GiftCardModel;

// What one call reported.
struct Heard {
  // Counted rather than flagged, so that a callback run twice, or both callbacks run for one
  // request, shows up in the numbers.
  int blocks = 0, failures = 0;
  bool ok = false;
  std::vector<std::string> statuses;
  std::optional<std::string> total, text;
};

// list and bind turn a call with callbacks into a plain return value: they start the request, run
// the main loop until either callback has reported and hand back a copy of what was heard. The
// store's reply has to be set before calling them.
class GiftCardModelTest : public GiftCardTest {
 protected:
  Heard list() {
    // Shared with both callbacks, so a reply that comes after the wait has given up still writes
    // to a living object.
    auto heard = std::make_shared<Heard>();
    GiftCardModel::MemberGiftcardList(
        [heard](bool ok, std::vector<std::shared_ptr<mall::GiftCardTableModel>> cards,
                std::optional<fnd::Value> total) {
          ++heard->blocks;
          heard->ok = ok;
          for (const auto& c : cards) heard->statuses.push_back(c->status);
          // Compared in text form, so a numeric 2 reads "2". An absent total stays nullopt and is
          // not confused with zero.
          if (total) heard->total = fnd::textForm(*total);
        },
        [heard] { ++heard->failures; });
    // Either callback ends the wait, since a refused list reports through the failure one.
    EXPECT_TRUE(waitFor([&] { return heard->blocks + heard->failures > 0; }));
    return *heard;
  }
  Heard bind(const fnd::Value& parameters) {
    auto heard = std::make_shared<Heard>();
    GiftCardModel::BindingGiftcard(
        parameters,
        [heard](bool ok, std::optional<std::string> text) {
          ++heard->blocks;
          heard->ok = ok;
          // Moved as received: nullopt and an empty text remain different results.
          heard->text = std::move(text);
        },
        [heard] { ++heard->failures; });
    EXPECT_TRUE(waitFor([&] { return heard->blocks + heard->failures > 0; }));
    return *heard;
  }
};

TEST_F(GiftCardModelTest, TheListIsAskedWithTheBearerValueAndReadByItsSuccessFlag) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    int blocks, failures;
    std::vector<std::string> statuses;
    std::optional<std::string> total;
    std::vector<std::string> toasts;
  };
  // "success" may be the text "1" as well as a number, and a list entry that is not a dictionary
  // is skipped, leaving the statuses "1" and "0". A refusal counts as a failure and posts its
  // message. With status 500 the body's message is not posted, even though it has the same shape.
  const std::vector<Case> cases = {
      {"accepted, success as text", 200,
       R"({"success":"1","data":{"giftCardList":[{"status":1,"amount":100},"junk",{"status":"0"}],"totalNum":2}})", 1,
       0, {"1", "0"}, "2", {}},
      {"accepted without a list", 200, R"({"success":1,"data":{}})", 1, 0, {}, std::nullopt, {}},
      {"refused", 200, R"({"success":0,"message":"请先登录"})", 0, 1, {}, std::nullopt, {"请先登录"}},
      {"not a dictionary", 200, R"([1,2])", 0, 1, {}, std::nullopt, {}},
      {"server error", 500, R"({"success":0,"message":"服务器繁忙"})", 0, 1, {}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearToasts();
    store.reply("GET", giftcard_fixture::kGiftCardListPath, c.body, c.status);
    const Heard heard = list();
    EXPECT_EQ(heard.blocks, c.blocks);
    EXPECT_EQ(heard.failures, c.failures);
    EXPECT_EQ(heard.statuses, c.statuses);
    EXPECT_EQ(heard.total, c.total);
    EXPECT_EQ(posted(), c.toasts);
  }
  // Read once after the loop, from the latest request: the value is "Bearer", then two parts
  // separated by a space.
  EXPECT_EQ(store.header("Authorization"), "Bearer api-1 member-7");
}

TEST_F(GiftCardModelTest, TheBindingSendsTheMapAsAFormAndReportsRefusalsButNotTheirAbsence) {
  const fnd::Value parameters = {{"cardPassword", "ABCD-EFGH"}, {"mobileNum", "13800138000"}, {"captcha", "123456"}};
  store.reply("POST", giftcard_fixture::kBindPath, R"({"success":1,"data":{}})");
  Heard heard = bind(parameters);
  EXPECT_TRUE(heard.ok);
  // A reply without a message is still a success; the caller gets no text and must supply its own.
  EXPECT_EQ(heard.text, std::nullopt);
  EXPECT_EQ(store.form("cardPassword"), "ABCD-EFGH");
  EXPECT_EQ(store.form("mobileNum"), "13800138000");
  EXPECT_EQ(store.form("captcha"), "123456");
  // The card password never reaches the log.
  EXPECT_FALSE(console().contains("ABCD-EFGH"));

  store.reply("POST", giftcard_fixture::kBindPath, R"({"success":1,"data":{"message":"绑定成功"}})");
  EXPECT_EQ(bind(parameters).text, std::optional<std::string>("绑定成功"));

  // Unlike the list, a refused binding reaches the block, with ok false, and not the failure
  // callback. The toasts were not cleared since the start, so the single entry also shows that the
  // two accepted bindings posted nothing.
  store.reply("POST", giftcard_fixture::kBindPath, R"({"success":0,"message":"卡密码错误"})");
  heard = bind(parameters);
  EXPECT_EQ(heard.blocks, 1);
  EXPECT_FALSE(heard.ok);
  EXPECT_EQ(posted(), std::vector<std::string>{"卡密码错误"});

  // With a failed transport the block is not called at all, and the log gets a line about the
  // error.
  store.reply("POST", giftcard_fixture::kBindPath, "", 502);
  heard = bind(parameters);
  EXPECT_EQ(heard.blocks, 0);
  EXPECT_EQ(heard.failures, 1);
  EXPECT_TRUE(console().contains("发生错误！"));
}

TEST_F(GiftCardModelTest, TypedValuesStayInsideTheirQueryParameter) {
  store.reply("GET", giftcard_fixture::kCaptchaPath, R"({"success":1})");
  bool heard = false;
  // This call takes no failure callback, so an unsuccessful request would show only as the wait
  // running out.
  GiftCardModel::SendGiftcardCaptcha("138&mobileNum=1", [&](bool ok) { heard = ok; });
  EXPECT_TRUE(waitFor([&] { return heard; }));
  EXPECT_EQ(store.last().path, giftcard_fixture::kCaptchaPath);
  // The "&" and "=" have to be escaped. Unescaped, the query would split into mobileNum=138 and a
  // second mobileNum=1.
  EXPECT_EQ(store.query("mobileNum"), "138&mobileNum=1");
}

// The checkout's gift-card, pay-password and T码 operations: where each goes, what its block
// hears for an accepted and a refused reply, and that a failed transport reaches only `failed`.
TEST_F(GiftCardModelTest, CheckoutOperationsReportAcceptedRefusedAndFailedReplies) {
  struct Outcome {
    int blocks = 0, failures = 0;
    bool ok = false;
    std::string value;  // what the accepted record carried
  };
  using Send = std::function<void(std::shared_ptr<Outcome>)>;
  // Builds the failure callback for one outcome. It captures the shared pointer by value, as the
  // blocks below do, so the outcome lives as long as a callback may still run.
  auto done = [](std::shared_ptr<Outcome> o) { return [o] { ++o->failures; }; };
  // The senders in the table capture these maps by reference, so the maps must be declared before
  // it and outlive it.
  const fnd::Value tyard = {{"productIds", "7,8"}, {"numbers", "1,2"}, {"regionId", "3"}, {"couponCode", "T1"}};
  const fnd::Value submit = {{"bindFlag", 1}, {"cardPassword", "ABCD"}, {"payPwd", "X1"}};
  const fnd::Value amend = {{"mobileNum", "138"}, {"captcha", "9"}, {"newPwd", "a"}, {"confirmPwd", "a"}};
  struct Case {
    const char* name;
    std::string method, path;
    std::string acceptedData;  // "data" of an accepted reply
    std::string acceptedValue;
    Send send;
  };
  // "data" differs by operation: a record, an array or an empty object. In the array "junk" is
  // skipped, and each card adds "id:balance,". The text "20.50" keeps its last zero and the number
  // 5 becomes "5", which gives "1:20.50,2:5,".
  const std::vector<Case> cases = {
      {"T码", "POST", "/api/app/100/memberCouponCode/verifyCoupons.json", R"({"couponCode":"T1","couponValue":50})",
       "T1/50",
       [&](auto o) {
         GiftCardModel::TYardSubmit(
             tyard,
             [o](bool ok, std::shared_ptr<mall::TYardModel> code) {
               ++o->blocks, o->ok = ok;
               // The record may be null, as when the store refuses; value then stays empty, which
               // the refused run checks.
               if (code) o->value = code->couponCode + "/" + code->couponValue;
             },
             done(o));
       }},
      {"cards for paying", "GET", "/api/app/100/memberGiftcard/getPayMemberGiftcardList.json",
       R"([{"id":1,"balance":"20.50","cardPassword":"P1"},"junk",{"id":2,"balance":5}])", "1:20.50,2:5,",
       [&](auto o) {
         GiftCardModel::PayGiftCardList(
             [o](bool ok, std::vector<std::shared_ptr<mall::MyGiftCardListModel>> cards) {
               ++o->blocks, o->ok = ok;
               for (const auto& c : cards) o->value += c->id + ":" + c->balance + ",";
             },
             done(o));
       }},
      {"card use", "POST", "/api/app/100/memberGiftcard/submitGiftCard.json", R"({"cardPassword":"ABCD","balance":"99"})",
       "ABCD/99",
       [&](auto o) {
         GiftCardModel::GiftCardSubmit(
             submit,
             [o](bool ok, std::shared_ptr<mall::GiftCardSubmitModel> card) {
               ++o->blocks, o->ok = ok;
               if (card) o->value = card->cardPassword + "/" + card->balance;
             },
             done(o));
       }},
      {"reset code", "GET", "/api/app/100/memberMoney/captchaForFindPaypaw.json", "{}", "",
       [&](auto o) {
         // Both password operations report only a flag, so their expected value is empty even when
         // accepted.
         GiftCardModel::forgetPayPasswordCaptcha("138", [o](bool ok) { ++o->blocks, o->ok = ok; }, done(o));
       }},
      {"reset", "POST", "/api/app/100/memberMoney/updateMoneypwdByMobile.json", "{}", "",
       [&](auto o) { GiftCardModel::PayPasswordAmend(amend, [o](bool ok) { ++o->blocks, o->ok = ok; }, done(o)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One request from a clean start: toasts cleared, reply set, then sent. It returns a copy of
    // the outcome, after checking that the request went to the case's own method and path.
    auto run = [&](const std::string& body, int status) {
      clearToasts();
      store.reply(c.method, c.path, body, status);
      auto outcome = std::make_shared<Outcome>();
      c.send(outcome);
      EXPECT_TRUE(waitFor([&] { return outcome->blocks + outcome->failures > 0; }));
      EXPECT_EQ(store.last().method, c.method);
      EXPECT_EQ(store.last().path, c.path);
      return *outcome;
    };
    Outcome accepted = run(R"({"success":1,"data":)" + c.acceptedData + "}", 200);
    EXPECT_TRUE(accepted.ok);
    EXPECT_EQ(accepted.value, c.acceptedValue);
    EXPECT_EQ(store.header("Authorization"), "Bearer api-1 member-7");

    // All five operations report a refusal through the block, once, with ok false and no record,
    // while the message goes to a toast. The member's card list above differs: there a refusal is
    // a failure.
    Outcome refused = run(R"({"success":0,"message":"操作失败"})", 200);
    EXPECT_EQ(refused.blocks, 1);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.value, "");
    EXPECT_EQ(posted(), std::vector<std::string>{"操作失败"});

    // An empty 503 reaches only the failure callback and posts no toast, so telling the user is
    // left to the caller.
    Outcome failed = run("", 503);
    EXPECT_EQ(failed.blocks, 0);
    EXPECT_EQ(failed.failures, 1);
    EXPECT_TRUE(posted().empty());
  }
  // The maps go as they are.
  EXPECT_EQ(store.form("newPwd"), "a");
}

}  // namespace giftcard_model_test
