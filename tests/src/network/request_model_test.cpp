/*
 * Checks three pieces the request code rests on, with no network in between: the request
 * descriptor, the JSON text conversion and the mapping of reachability flags to a status and a
 * type. The tests call them directly and share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "network/GetNetworkInfoModel.h"
#include "network/JsonParseUtil.h"
#include "network/RequestModel.h"

namespace {

using mall::GetNetworkInfoModel;
using mall::JsonParseUtil;
using mall::RequestModel;

TEST(RequestModelTest, DescriptorKeepsItsOwnCopyOfTheParameters) {
  fnd::Value params = {{"page", 1}};
  RequestModel request("http://127.0.0.1:8080/api/app/100/cart/list.json", params, mall::RequestMethodGet);
  request.params["page"] = 2;
  EXPECT_EQ(params["page"], 1);
  EXPECT_EQ(request.requestMethod, mall::RequestMethodGet);
  EXPECT_EQ(request.timeoutSeconds, 0);
  EXPECT_TRUE(request.isRequestValid());

  // With the method left out the request is a POST, and null parameters become an empty object, so
  // code that adds keys later has an object to work on. The empty address alone makes it invalid.
  RequestModel post("", fnd::Value());
  EXPECT_EQ(post.requestMethod, mall::RequestMethodPost);
  EXPECT_EQ(post.params, fnd::Value::object());
  EXPECT_FALSE(post.isRequestValid());
  EXPECT_EQ(RequestModel::concatCommonParamsWithOrigin(fnd::Value()), fnd::Value::object());
  EXPECT_EQ(mall::requestMethodName(3), "DELETE");
  EXPECT_EQ(mall::requestMethodName(4), std::nullopt);
}

TEST(JsonParseUtilTest, ParseFailuresCarryTheReplyDomain) {
  fnd::Error error;
  EXPECT_EQ(JsonParseUtil::parseJSONData(R"({"a":)", &error), std::nullopt);
  EXPECT_EQ(error.domain, "VantoloResponseErrorDomain");
  EXPECT_EQ(error.code, 200);
  EXPECT_EQ(error.localizedDescription, "Data parse error");
  EXPECT_TRUE(error.userInfo.get<std::string>("error").has_value());
  EXPECT_EQ(JsonParseUtil::parseJSONData("12"), std::nullopt);  // no bare values at the top
  auto array = JsonParseUtil::parseJSONData(R"([1,{"b":null}])");
  ASSERT_TRUE(array);
  array->push_back(3);
  EXPECT_EQ(array->size(), 3u);
  EXPECT_EQ(JsonParseUtil::convertDicToJsonString({{"a", 1}, {"b", "x"}}), R"({"a":1,"b":"x"})");
}

TEST(NetworkInfoTest, StatusAndTypeFromFlags) {
  struct Case {
    std::uint32_t flags;
    int status, type;
  };
  // The low bit cannot be judged by itself: 0x6 gives status 2 and 0x7 gives 0, yet 0x3 still
  // gives 2. Adding 0x40000 to 0x2 moves the status from 2 to 1 and the type from 1 to 3.
  const Case cases[] = {{0x2, 2, 1}, {0x40002, 1, 3}, {0x40007, 1, 2}, {0x7, 0, 0}, {0x6, 2, 1},
                        {0x0, 0, 0}, {0x40005, 0, 0}, {0x30002, 2, 1}, {0x3, 2, 1}, {0x2000A, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetNetworkInfoModel::networkStatusForFlags(c.flags), c.status) << std::hex << c.flags;
    EXPECT_EQ(GetNetworkInfoModel::networkTypeForFlags(c.flags), c.type) << std::hex << c.flags;
  }
}

}  // namespace
