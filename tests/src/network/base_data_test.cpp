/*
 * Feeds parsed replies to BaseData and checks the status code, the toasts and the fields that come
 * out. Two derived models show how a payload is read: each lets the base class take the envelope
 * first and then reads data(), once by hand and once through declared fields. The toasts and the
 * network state are shared by the whole process, so the tests set them before filling a model. The
 * last test checks that both network helpers follow the reachability flags.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/WSAlertCenter.h"
#include "foundation/reachability.h"
#include "network/BaseData.h"
#include "network/GetNetworkInfoModel.h"
#include "network/NetWorkNotifier.h"
#include "core/NSObject_ABJsonConverter.h"
#include "client_support/session_fixture.h"

namespace {

using mall::BaseData;

using BaseDataTest = SessionTest;

// The base call has to come first: data() belongs to the reply that the base class has just taken
// in.
struct StockData : BaseData {
  std::string stockFlag;
  void setResponseModelFromDic(const fnd::Value& dic) override {
    BaseData::setResponseModelFromDic(dic);
    stockFlag = fnd::textForm(data(), "stockFlag");
  }
};

TEST_F(BaseDataTest, StatusAndToastOfEveryReplyShape) {
  struct Case {
    const char* reply;
    bool network;
    int status;
    std::vector<std::string> toasts;
  };
  // Success is 1, true or the text "1", and gives 0 even without a network. Otherwise the status
  // is -2 with a network and -1 without one. With a network the reply's message is shown, unless
  // it is null, empty or "暂无订单"; without one, a reply that has no content gives the network text
  // and one with a message gives no toast.
  const Case cases[] = {
      {R"({"success":1})", true, 0, {}},
      {R"({"success":true,"message":"好"})", true, 0, {}},
      {R"({"success":"1"})", true, 0, {}},
      {R"({"success":1})", false, 0, {}},
      {R"({"success":"true","message":"失败了"})", true, -2, {"失败了"}},
      {R"({"success":0,"message":"库存不足"})", true, -2, {"库存不足"}},
      {R"({"success":0,"message":"库存不足"})", false, -1, {}},
      {R"({"success":0,"message":"暂无订单"})", true, -2, {}},
      {R"({"success":0,"message":null})", true, -2, {}},
      {R"({"success":0,"message":""})", true, -2, {}},
      {R"({"message":"没有成功标志"})", true, -2, {"没有成功标志"}},
      {R"({})", true, -2, {}},
      {R"({})", false, -1, {"网络不给力呀"}},
      {R"([])", false, -1, {"网络不给力呀"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reply) + (c.network ? " with network" : " without network"));
    // The alert centre is shared, so a toast from one row would otherwise count in the next.
    mall::WSAlertCenter::defaultCenter().reset();
    setNetwork(c.network);
    BaseData model;
    model.setResponseModelFromDic(fnd::Value::parse(c.reply));
    EXPECT_EQ(model.responseStatusCode, c.status);
    EXPECT_EQ(toasts(), c.toasts);
  }
}

TEST_F(BaseDataTest, KeepsTheReplyAndTakesTheEnvelope) {
  fnd::Value reply =
      fnd::Value::parse(R"({"success":1,"errorCode":500,"message":"ok","data":{"stockFlag":2},"keyResponseStatus":0})");
  StockData model;
  // A copy is handed over, which leaves reply whole for the comparison below. Numbers in the
  // envelope and the payload are read as texts, such as 500 as "500".
  model.takeResponseDic(fnd::Value(reply));
  EXPECT_EQ(model.returnDic(), reply);
  EXPECT_EQ(model.success, "1");
  EXPECT_EQ(model.errorCode, "500");
  EXPECT_EQ(model.message, "ok");
  EXPECT_EQ(model.stockFlag, "2");

  // A model filled again with an empty reply shows the message it already had.
  model.setResponseModelFromDic(fnd::Value::object());
  // The empty reply has no success flag, hence -2. The reply and its data are replaced, while the
  // earlier message stays and is shown.
  EXPECT_EQ(model.responseStatusCode, -2);
  EXPECT_EQ(toasts(), std::vector<std::string>{"ok"});
  EXPECT_EQ(model.returnDic(), fnd::Value::object());
  EXPECT_TRUE(model.data().is_null());
}

// A reply model whose payload fills its own declared fields.
struct CartItem : mall::Fielded {
  std::string productId, number;
  MALL_FIELDS(CartItem, productId, number)
};
// Envelope and payload share one object here: the base class reads the first, the declared fields
// take the second.
struct CartData : BaseData, mall::Fielded {
  std::string total;
  std::vector<std::shared_ptr<CartItem>> list;
  MALL_FIELDS(CartData, total, list)
  void setResponseModelFromDic(const fnd::Value& dic) override {
    BaseData::setResponseModelFromDic(dic);
    safeSetValuesForKeysWithDictionary(data());
  }
};

TEST_F(BaseDataTest, PayloadFillsTheReplyModelsFields) {
  CartData cart;
  cart.takeResponseDic(fnd::Value::parse(
      R"({"success":1,"data":{"total":3,"list":[{"productId":"11","number":"2"},{"productId":"12","number":1}]}})"));
  EXPECT_EQ(cart.responseStatusCode, 0);
  EXPECT_EQ(cart.total, "3");
  ASSERT_EQ(cart.list.size(), 2u);
  // The two items give their number once as a text and once as a number; both end up as text.
  EXPECT_EQ(cart.list[1]->number, "1");
  EXPECT_EQ(cart.outPutDic()["list"][0]["productId"], "11");
}

TEST_F(BaseDataTest, NetworkStateFollowsReachability) {
  setNetwork(false);
  EXPECT_EQ(mall::GetNetworkInfoModel::getNetworkType(), 0);
  EXPECT_EQ(mall::NetWorkNotifier::shareInstance().getNetworkStatus(), fnd::NetworkStatus::NotReachable);
  fnd::Reachability::setAnyRouteFlags(fnd::ReachabilityFlags::ViaWWAN);
  EXPECT_EQ(mall::GetNetworkInfoModel::getNetworkType(), 3);
  EXPECT_EQ(mall::NetWorkNotifier::shareInstance().getNetworkStatus(), fnd::NetworkStatus::ReachableViaWWAN);
}

}  // namespace
