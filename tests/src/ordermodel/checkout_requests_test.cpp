// The checkout requests against the loopback store: what the order page's information, the
// submission and the instalment terms send, and what their blocks hear.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ordermodel/ShoppingOrderModel.h"
#include "client_support/session_fixture.h"
#include "ui/application.h"

using fnd::Value;
using namespace mall;

namespace checkout_requests_test {

// Sends the checkout's requests to the loopback store and checks both sides: the query, form and
// header the store received, and the values handed to the callback. The fixture's helpers turn an
// asynchronous request into a plain call by waiting until the callback has run and returning what
// it heard. Each test sets the store's reply first, because the request reads it as soon as it
// arrives. Refusals matter as much as successes: page information posts the store's message as a
// toast, while instalment terms fail silently.
constexpr const char* kPageInfoPath = "/api/app/100/order/pageInfo.json";
constexpr const char* kHbCostPath = "/api/app/100/order/hbCost.json";

class CheckoutRequestsTest : public LoggedInSessionTest {
 protected:
  struct PageInfo {
    // heard tells a callback that ran with ok false from one that has not run yet.
    bool heard = false, ok = false;
    std::shared_ptr<ShoppingOrderData> data;
    std::optional<std::string> message;
  };
  PageInfo pageInfo(const std::string& isBook) {
    // Shared with the callback, so a reply that comes after the wait has given up still writes
    // into living memory.
    auto out = std::make_shared<PageInfo>();
    // Goods and counts are parallel comma lists: "7,8" with "1,2" means one of product 7 and two
    // of product 8.
    ShoppingOrderModel::getShoppingOrderDataWithAllGoods(
        "7,8", "1,2", "310100", isBook, [out](bool ok, std::shared_ptr<ShoppingOrderData> data, auto message) {
          *out = {true, ok, std::move(data), std::move(message)};
        });
    EXPECT_TRUE(waitFor([&] { return out->heard; }));
    return *out;
  }
  struct Terms {
    bool heard = false, ok = false;
    std::shared_ptr<HbStagingData> terms;
  };
  Terms terms(const std::string& orderSn) {
    auto out = std::make_shared<Terms>();
    ShoppingOrderModel::getHBStagingNumber(
        orderSn, [out](bool ok, std::shared_ptr<HbStagingData> terms) { *out = {true, ok, std::move(terms)}; });
    EXPECT_TRUE(waitFor([&] { return out->heard; }));
    return *out;
  }
};

TEST_F(CheckoutRequestsTest, PageInformationSendsTheGoodsAndReservationOnlyWhenBooked) {
  store.reply("GET", kPageInfoPath,
              R"({"success":1,"data":{"invoiceTitle":"个人","productList":[{"productId":"7","number":"1","price":"19.90"}],)"
              R"("paymentList":[{"paymentCode":"wxpay","isDefault":"1"}],"timeIsShow":true}})");
  PageInfo page = pageInfo("0");
  ASSERT_TRUE(page.ok);
  // Success hands over an empty message, whereas the refusal below hands over none at all; callers
  // can tell the two apart.
  EXPECT_EQ(page.message, std::optional<std::string>(""));
  ASSERT_TRUE(page.data);
  EXPECT_EQ(page.data->invoiceTitle, "个人");
  ASSERT_EQ(page.data->productList.size(), 1u);
  EXPECT_EQ(page.data->productList[0]->price, "19.90");
  EXPECT_TRUE(page.data->timeIsShow);
  EXPECT_EQ(store.query("productIds"), "7,8");
  EXPECT_EQ(store.query("numbers"), "1,2");
  EXPECT_EQ(store.query("version"), "1");
  EXPECT_EQ(store.query("deviceId"), ui::Application::shared().advertisingIdentifier);
  // With isBook "0" the parameter is left out altogether, not sent as 0.
  EXPECT_EQ(store.last().target().find("isBook"), std::string::npos);
  EXPECT_EQ(store.last().target().find("310100"), std::string::npos);  // the region is not sent

  pageInfo("1");
  EXPECT_EQ(store.query("isBook"), "1");

  store.reply("GET", kPageInfoPath, R"({"success":0,"message":"商品已下架"})");
  // Cleared first, so that the toast list checked below holds this refusal's message alone.
  clearToasts();
  page = pageInfo("1");
  EXPECT_FALSE(page.ok);
  // The reply record arrives even on a refusal, so a caller must look at ok and not at the
  // pointer.
  EXPECT_TRUE(page.data);
  EXPECT_EQ(page.message, std::nullopt);
  EXPECT_EQ(posted(), std::vector<std::string>{"商品已下架"});
}

TEST_F(CheckoutRequestsTest, TheSubmissionPostsTheCallersMapAndHandsBackTheReply) {
  store.reply("POST", "/api/app/100/order/submitOrder.json",
              R"({"success":1,"data":{"orderSn":"TM9","orderAmount":"39.80","paymentCode":"wxpay"}})");
  // The remark holds & and =, which would split the form into extra fields if they were sent
  // unescaped.
  const Value map = {{"paymentCode", "wxpay"}, {"productIds", "7"}, {"numbers", "2"}, {"remark", "a&b=c"}};
  bool heard = false, ok = false;
  std::shared_ptr<BaseData> reply;
  ShoppingOrderModel::submitOrderWithPaymentPar(map, [&](bool success, std::shared_ptr<BaseData> r, auto) {
    heard = true, ok = success, reply = std::move(r);
  });
  ASSERT_TRUE(waitFor([&] { return heard; }));
  EXPECT_TRUE(ok);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->data().value("orderSn", Value()), Value("TM9"));
  EXPECT_EQ(store.last().method, "POST");
  EXPECT_EQ(store.form("remark"), "a&b=c");
  EXPECT_EQ(store.form("numbers"), "2");
}

TEST_F(CheckoutRequestsTest, InstalmentTermsCountOnlyWithSuccessAndData) {
  const std::string payList = R"("payList":[{"number":3,"prinAndFee":"2019.50","isFree":1},{"number":6}])";
  // One row per reply: terms is the expected length of payList, compared when a record is handed
  // back.
  struct Case {
    const char* name;
    int status;
    std::string body;
    bool ok;
    std::size_t terms;
  };
  // Success is accepted as 1 or "1", and data without a payList still counts, with 0 terms. The
  // last row pairs an acceptable body with status 500, so the HTTP status outweighs the body.
  const std::vector<Case> cases = {
      {"accepted", 200, R"({"success":1,"data":{"orderSn":"TM1","freeInfo":"3期免息",)" + payList + "}}", true, 2},
      {"accepted without terms", 200, R"({"success":"1","data":{"orderSn":"TM1"}})", true, 0},
      {"refused with terms", 200, R"({"success":0,"data":{)" + payList + "}}", false, 0},
      {"no data", 200, R"({"success":1})", false, 0},
      {"not JSON", 200, "<html>", false, 0},
      {"server error", 500, R"({"success":1,"data":{}})", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearToasts();
    store.reply("GET", kHbCostPath, c.body, c.status);
    // The order number contains & and = on purpose; the check after the loop expects it back as
    // one query value.
    const Terms t = terms("TM1&x=1");
    EXPECT_EQ(t.ok, c.ok);
    // The record comes with success and is null otherwise, even when the refused reply carried
    // terms.
    EXPECT_EQ(t.terms != nullptr, c.ok);
    if (t.terms) {
      EXPECT_EQ(t.terms->payList.size(), c.terms);
    }
    // Failures here post no toast, so the page asking for the terms has to react itself.
    EXPECT_TRUE(posted().empty());
  }
  EXPECT_EQ(store.query("orderSn"), "TM1&x=1");
  EXPECT_EQ(store.header("Authorization"), "Bearer api-1 member-7");
}

}  // namespace checkout_requests_test
