// The gift-card requests: what is sent, and how accepted, refused and failed replies reach the
// caller.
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
  int blocks = 0, failures = 0;
  bool ok = false;
  std::vector<std::string> statuses;
  std::optional<std::string> total, text;
};

class GiftCardModelTest : public GiftCardTest {
 protected:
  Heard list() {
    auto heard = std::make_shared<Heard>();
    GiftCardModel::MemberGiftcardList(
        [heard](bool ok, std::vector<std::shared_ptr<mall::GiftCardTableModel>> cards,
                std::optional<fnd::Value> total) {
          ++heard->blocks;
          heard->ok = ok;
          for (const auto& c : cards) heard->statuses.push_back(c->status);
          if (total) heard->total = fnd::textForm(*total);
        },
        [heard] { ++heard->failures; });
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
  EXPECT_EQ(store.header("Authorization"), "Bearer api-1 member-7");
}

TEST_F(GiftCardModelTest, TheBindingSendsTheMapAsAFormAndReportsRefusalsButNotTheirAbsence) {
  const fnd::Value parameters = {{"cardPassword", "ABCD-EFGH"}, {"mobileNum", "13800138000"}, {"captcha", "123456"}};
  store.reply("POST", giftcard_fixture::kBindPath, R"({"success":1,"data":{}})");
  Heard heard = bind(parameters);
  EXPECT_TRUE(heard.ok);
  EXPECT_EQ(heard.text, std::nullopt);
  EXPECT_EQ(store.form("cardPassword"), "ABCD-EFGH");
  EXPECT_EQ(store.form("mobileNum"), "13800138000");
  EXPECT_EQ(store.form("captcha"), "123456");
  // The card password never reaches the log.
  EXPECT_FALSE(console().contains("ABCD-EFGH"));

  store.reply("POST", giftcard_fixture::kBindPath, R"({"success":1,"data":{"message":"绑定成功"}})");
  EXPECT_EQ(bind(parameters).text, std::optional<std::string>("绑定成功"));

  store.reply("POST", giftcard_fixture::kBindPath, R"({"success":0,"message":"卡密码错误"})");
  heard = bind(parameters);
  EXPECT_EQ(heard.blocks, 1);
  EXPECT_FALSE(heard.ok);
  EXPECT_EQ(posted(), std::vector<std::string>{"卡密码错误"});

  store.reply("POST", giftcard_fixture::kBindPath, "", 502);
  heard = bind(parameters);
  EXPECT_EQ(heard.blocks, 0);
  EXPECT_EQ(heard.failures, 1);
  EXPECT_TRUE(console().contains("发生错误！"));
}

TEST_F(GiftCardModelTest, TypedValuesStayInsideTheirQueryParameter) {
  store.reply("GET", giftcard_fixture::kCaptchaPath, R"({"success":1})");
  bool heard = false;
  GiftCardModel::SendGiftcardCaptcha("138&mobileNum=1", [&](bool ok) { heard = ok; });
  EXPECT_TRUE(waitFor([&] { return heard; }));
  EXPECT_EQ(store.last().path, giftcard_fixture::kCaptchaPath);
  EXPECT_EQ(store.query("mobileNum"), "138&mobileNum=1");
}

}  // namespace giftcard_model_test
