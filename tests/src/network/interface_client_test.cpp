// The interface client and the interface table against a loopback server: the reply envelope and
// its failure texts, the "Authorization" header, the requests each operation sends and the story
// uploads.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/AreaModel.h"
#include "core/CollectProductModel.h"
#include "core/HomeInfoModels.h"
#include "core/SearchModels.h"
#include "core/TabBarModel.h"
#include "foundation/bundle.h"
#include "foundation/http_client.h"
#include "foundation/text.h"
#include "kit/ShareLogRequestModel.h"
#include "network/InterfaceManager.h"
#include "network/SessionSerializer.h"
#include "network/UserInfoModel.h"
#include "network/WebService.h"
#include "support/app_test.h"
#include "support/nesting.h"

namespace {

using namespace mall;

// Holds what a completion handed over. called tells a completion that has not come from one that
// reported failure, and message is optional because a success brings none.
struct Outcome {
  bool called = false;
  bool success = false;
  InterfaceData data;
  std::optional<fnd::Error> error;
  std::optional<std::string> message;
};

// Points the interface hosts at the loopback store and takes the token provider away, so a test
// sends tokens only when it sets them itself.
class InterfaceClientTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    fnd::Bundle::mainBundle().setInfoValue("SeverCodeKey", 3);
    // Replaces the whole host table, so requests built from lanServer reach the store.
    fnd::Bundle::mainBundle().setInfoValue("ServerHosts", {{"lanServer", store.baseUrl()}});
    // The provider is static and outlives the test; the earlier one is kept here and put back in
    // TearDown.
    previousProvider_ = WebService::setTokenProvider(nullptr);
  }
  void TearDown() override {
    WebService::setTokenProvider(previousProvider_);
    // The bundle values are shared by the process too and would otherwise leak into the next test.
    fnd::Bundle::mainBundle().resetForTesting();
    AppTest::TearDown();
  }

  // Runs a call and waits for its completion.
  Outcome run(const std::function<void(InterfaceCompleteBlock)>& call) {
    // The completion shares ownership of the outcome, so a call that ends after the wait has timed
    // out still has somewhere to write.
    auto outcome = std::make_shared<Outcome>();
    call([outcome](bool success, const InterfaceData& data, const std::optional<fnd::Error>& error,
                   const std::optional<std::string>& message) {
      *outcome = {true, success, data, error, message};
    });
    EXPECT_TRUE(waitFor([&] { return outcome->called; }));
    return *outcome;
  }
  // The community operations live under this prefix; the platform ones are written out in full
  // with /v2/platform/web.
  std::string community(const std::string& path) { return "/community" + path; }

  WebService::TokenProvider previousProvider_;
};

constexpr const char* kBrand1 =
    R"({"id":7,"siteId":1,"brandName":"海尔","brandCode":"HE","brandLogo":"l.png","brandUrl":"u","isBest":1})";
constexpr const char* kBrand2 =
    R"({"id":8,"siteId":1,"brandName":"美的","brandCode":"MD","brandLogo":"m.png","brandUrl":"v","isBest":0})";
// Lacks brandName, which the record requires. The empty texts are allowed, so the absent name is
// the one reason for its rejection.
constexpr const char* kBrandWithoutName =
    R"({"id":9,"siteId":1,"brandCode":"X","brandLogo":"","brandUrl":"","isBest":0})";

TEST_F(InterfaceClientTest, EnvelopeOutcomesAndTheirTexts) {
  struct Case {
    const char* name;
    std::string body;
    int status;
    bool withClass;
    bool success;
    long code;            // error code on failure
    const char* domain;   // error domain on failure (nullptr: not checked)
    const char* message;  // text for the shopper on failure
  };
  const std::string brands = std::string("[") + kBrand1 + "," + kBrand2 + "]";
  // A reply the envelope cannot be read from, or a list with one bad element, gives -500 and
  // "服务器错误"; the good element beside it is not handed over. A single dictionary that the mapper
  // rejects keeps the mapper's own code and domain. Other failures show the reply's message, or
  // "服务器请求出错" when there is none. The text "true" is not a success, and HTTP 500 fails even though
  // its body says success.
  const Case cases[] = {
      {"records in reply order", R"({"success":1,"totalCount":2,"data":)" + brands + "}", 200, true, true, 0, nullptr,
       ""},
      {"success as the text 1", R"({"success":"1","data":"x"})", 200, false, true, 0, nullptr, ""},
      {"empty data list", R"({"success":1,"data":[]})", 200, true, true, 0, nullptr, ""},
      {"null data", R"({"success":1,"data":null})", 200, true, true, 0, nullptr, ""},
      {"error code and message", R"({"success":0,"errorCode":"1003","message":"商品已下架"})", 200, false, false, 1003,
       "", "商品已下架"},
      {"success as the text true", R"({"success":"true","message":"请重试"})", 200, false, false, 0, "", "请重试"},
      {"no success, null message", R"({"errorCode":"","message":null})", 200, false, false, 0, "", "服务器请求出错"},
      {"not a dictionary", "[1,2]", 200, true, false, -500, nullptr, "服务器错误"},
      {"success of another kind", R"({"success":{"a":1}})", 200, false, false, -500, nullptr, "服务器错误"},
      {"element missing a required field",
       std::string(R"({"success":1,"data":[)") + kBrand1 + "," + kBrandWithoutName + "]}", 200, true, false, -500,
       nullptr, "服务器错误"},
      {"dictionary the mapper rejects", std::string(R"({"success":1,"data":)") + kBrandWithoutName + "}", 200, true,
       false, kJSONModelErrorInvalidData, kJSONModelErrorDomain, "服务器请求出错"},
      {"not JSON", "<html>busy</html>", 200, false, false, 0, "", "服务器请求出错"},
      {"nested too deeply", nesting::deepReply(nesting::kLimit + 1), 200, false, false, 0, "", "服务器请求出错"},
      {"nested a million deep", nesting::deepReply(nesting::kMillion), 200, true, false, 0, "", "服务器请求出错"},
      {"HTTP 500", R"({"success":1})", 500, false, false, -1011, fnd::kURLErrorDomain, "服务器请求出错"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.reply("GET", "/community/mobileApp/data/getBrand", c.body, c.status);
    Outcome o = run([&](InterfaceCompleteBlock done) {
      // Both branches ask for the same path with the same method. They differ in the return class:
      // getAllBrand converts the data into records, the direct call leaves it as JSON.
      if (c.withClass) InterfaceManager::getAllBrand(std::move(done));
      else
        WebService::startRequestWithMethod(1, store.url("/community/mobileApp/data/getBrand"), nullptr,
                                           std::move(done));
    });
    ASSERT_TRUE(o.called);
    EXPECT_EQ(o.success, c.success);
    if (c.success) {
      EXPECT_FALSE(o.error);
      // A success carries neither error nor message, so the code and text columns of those rows
      // are not compared.
      EXPECT_FALSE(o.message);
      continue;
    }
    EXPECT_FALSE(o.data.hasValue());
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->code, c.code);
    // A null domain means that the row leaves it open, whereas an empty text is compared and
    // demands an empty domain.
    if (c.domain) {
      EXPECT_EQ(o.error->domain, c.domain);
    }
    EXPECT_EQ(o.message, c.message);
  }
}

TEST_F(InterfaceClientTest, DataIsConvertedByTheReturnClass) {
  const std::string brands = std::string(R"({"success":1,"data":[)") + kBrand1 + "," + kBrand2 + "]}";
  store.reply("GET", "/community/mobileApp/data/getBrand", brands);
  Outcome records = run([](InterfaceCompleteBlock done) { InterfaceManager::getAllBrand(std::move(done)); });
  // records gives null when the data is not a list of that class, so it is checked before it is
  // read.
  ASSERT_TRUE(records.data.records<BrandModel>());
  const auto& list = *records.data.records<BrandModel>();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->brandName, "海尔");
  EXPECT_EQ(list[1]->id, 8);

  // Without a return class the list of dictionaries comes as it is; null reads as "".
  Outcome raw = run([&](InterfaceCompleteBlock done) {
    WebService::startRequestWithMethod(1, store.url("/community/mobileApp/data/getBrand"), nullptr, std::move(done));
  });
  ASSERT_TRUE(raw.data.json());
  EXPECT_EQ((*raw.data.json())[1]["brandName"], "美的");
  store.reply("GET", "/community/mobileApp/data/getBrand", R"({"success":1,"data":null})");
  Outcome null = run([](InterfaceCompleteBlock done) { InterfaceManager::getAllBrand(std::move(done)); });
  ASSERT_TRUE(null.data.json());
  // Null data becomes an empty text even with a return class, whereas the empty list below leaves
  // no value at all.
  EXPECT_EQ(*null.data.json(), "");
  store.reply("GET", "/community/mobileApp/data/getBrand", R"({"success":1,"data":[]})");
  EXPECT_FALSE(
      run([](InterfaceCompleteBlock done) { InterfaceManager::getAllBrand(std::move(done)); }).data.hasValue());

  // The envelope's own members.
  std::optional<fnd::Error> error;
  // Reads an envelope directly, without a request. The flag true is taken as 1 and the number 5 as
  // the text "5".
  auto model = WebService::getModelResultWithString(R"({"success":true,"totalCount":12,"errorCode":5,"message":"m"})",
                                                    nullptr, error);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->success, 1);
  EXPECT_EQ(model->totalCount, 12);
  EXPECT_EQ(model->errorCode, "5");
  EXPECT_EQ(model->message, "m");
  model = WebService::getModelResultWithString(R"({"totalCount":"12"})", nullptr, error);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->totalCount, 0) << "a text count is not taken";
  // An absent error code stays unset and does not turn into an empty text.
  EXPECT_FALSE(model->errorCode);
}

TEST_F(InterfaceClientTest, TransportFailuresGetTheTextOfTheirCode) {
  // The serializer belongs to the shared manager, so the shorter limit applies to the request that
  // getAllBrand makes below.
  AFHttpManager::shareManager().requestSerializer.timeoutInterval = 0.3;  // instead of 10 s
  StoreReply slow;
  slow.body = R"({"success":1})";
  slow.held = true;  // never answered within the request's time
  store.reply("GET", "/community/mobileApp/data/getBrand", slow);
  Outcome late = run([](InterfaceCompleteBlock done) { InterfaceManager::getAllBrand(std::move(done)); });
  ASSERT_TRUE(late.error);
  EXPECT_EQ(late.error->code, fnd::URLError::TimedOut);
  // A timeout has a text of its own about the network speed; the refused connection below gets the
  // general one.
  EXPECT_EQ(late.message, "你的网速不给力呀");

  // Nobody listens on a free port, so the connection is refused at once and no timeout is
  // involved.
  const std::string refused = "http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/x";
  Outcome none = run(
      [&](InterfaceCompleteBlock done) { WebService::startRequestWithMethod(1, refused, nullptr, std::move(done)); });
  ASSERT_TRUE(none.error);
  EXPECT_EQ(none.error->code, fnd::URLError::CannotConnectToHost);
  EXPECT_EQ(none.message, "服务器请求出错");
}

// The value is "Bearer ", then the app token, then a blank and the member token if there is one.
// With only "m1" the empty app token leaves two blanks, "Bearer  m1"; with only "app" nothing
// follows it.
TEST_F(InterfaceClientTest, AuthorizationCarriesTheTokensThatAreThere) {
  store.reply("GET", "/v2/platform/web/region/list.json", R"({"success":1,"data":[]})");
  struct Row {
    WebService::InterfaceTokens tokens;
    const char* header;
  } rows[] = {
      {{"", ""}, "Bearer "}, {{"", "m1"}, "Bearer  m1"}, {{"app", "m1"}, "Bearer app m1"}, {{"app", ""}, "Bearer app"}};
  for (const Row& row : rows) {
    // The provider copies the row's tokens and is asked when the request is built, so each row
    // needs no more than a new provider.
    WebService::setTokenProvider([tokens = row.tokens] { return tokens; });
    run([](InterfaceCompleteBlock done) { InterfaceManager::getAllAreaData(std::move(done)); });
    EXPECT_EQ(WebService::authorizationHeaderValue(), row.header);
    // HTTP drops a value's trailing blank on the way.
    EXPECT_EQ(store.header("Authorization"), fnd::trimBlanksAndTabs(row.header));
  }
}

TEST_F(InterfaceClientTest, EachOperationSendsItsMethodPathAndParameters) {
  StoreReply collected;
  collected.body = R"({"success":1,"data":"COLLECTED"})";
  // One reply for whatever path is asked, since this test looks at the requests and not at the
  // data.
  store.replyDefault(collected);
  // Only the fields set here, plus pageIndex with its 0, are expected on the wire; the others have
  // no value and are left out.
  searchModel conditions;
  conditions.provinceId = 16;
  conditions.cityId = 173;
  conditions.cityName = "青岛";
  conditions.pageSize = 10;
  conditions.searchKey = "冰箱";
  struct Row {
    const char* name;
    std::function<void(InterfaceCompleteBlock)> call;
    const char* method;
    std::string path;
    // Names stand in alphabetical order and values are percent-encoded as UTF-8. A blank inside a
    // value becomes %20: "冰 箱" is sent as %E5%86%B0%20%E7%AE%B1.
    std::string params;  // the query of a GET, the form of a POST, as sent
    bool awaitedAtExit = false;  // a change the store keeps, which a quit waits for
  } rows[] = {
      {"region list", [](auto d) { InterfaceManager::getAllAreaData(d); }, "GET", "/v2/platform/web/region/list.json",
       ""},
      {"suggestions", [](auto d) { InterfaceManager::getSearchKeyAssociate("冰 箱", d); }, "GET",
       community("/mobileApp/search/smart_json.html"), "searchKey=%E5%86%B0%20%E7%AE%B1"},
      {"search list", [&](auto d) { InterfaceManager::getProductListBySearch(conditions, d); }, "POST",
       community("/mobileApp/searchJson.html"),
       "cityId=173&cityName=%E9%9D%92%E5%B2%9B&pageIndex=0&pageSize=10&provinceId=16&searchKey=%E5%86%B0%E7%AE%B1"},
      {"category list", [&](auto d) { InterfaceManager::getProductListByCategory(conditions, d); }, "GET",
       community("/mobile/getProductListByCategory"),
       "cityId=173&cityName=%E9%9D%92%E5%B2%9B&pageIndex=0&pageSize=10&provinceId=16&searchKey=%E5%86%B0%E7%AE%B1"},
      {"filters", [](auto d) { InterfaceManager::getFilterAttributesByCategory("12", d); }, "GET",
       community("/mobile/getFilterAttributesByCategory"), "categoryId=12"},
      {"brands", [](auto d) { InterfaceManager::getAllBrand(d); }, "GET", community("/mobileApp/data/getBrand"), ""},
      {"collect", [](auto d) { InterfaceManager::collectProduct("501", "9", d); }, "POST",
       community("/mobileApp/item/productCollection.html"), "memberId=9&productId=501", true},
      {"cancel", [](auto d) { InterfaceManager::cancelProductCollection("501", "9", d); }, "POST",
       community("/mobileApp/item/cancelProductCollection.html"), "memberId=9&productId=501", true},
      {"state", [](auto d) { InterfaceManager::getProductCollectionState("501", "9", d); }, "POST",
       community("/mobileApp/item/isCollection.html"), "memberId=9&productId=501"},
      {"favourites page", [](auto d) { InterfaceManager::getUserCollectionProductList("9", 10, 2, d); }, "POST",
       community("/mobileApp/item/productCollectionList.html"), "memberId=9&pageIndex=2&pageSize=10"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts each row with no recorded requests, so last() cannot return one from the row before.
    store.clearRequests();
    std::size_t awaited = 0;
    run([&](InterfaceCompleteBlock done) {
      row.call(std::move(done));
      // Has to be read inside the call, while the request is still in flight; after run returns it
      // has ended and the count would be 0. Collecting and cancelling are the two operations
      // expected to be awaited.
      awaited = fnd::HttpClient::shared().awaitedInFlight();  // the reply is handled on the loop, later
    });
    EXPECT_EQ(awaited, row.awaitedAtExit ? 1u : 0u);
    auto request = store.last();
    EXPECT_EQ(request.method, row.method);
    EXPECT_EQ(request.path, row.path);
    if (std::string(row.method) == "GET") {
      EXPECT_EQ(request.rawQuery, row.params);
      // An operation without parameters must not leave a bare question mark behind its path.
      EXPECT_EQ(request.hasQueryMark, !row.params.empty());
    } else {
      EXPECT_EQ(request.body, row.params);
      // Finding the type at position 0 is a check of the beginning only, so a charset may follow
      // it.
      EXPECT_EQ(request.header("Content-Type").rfind("application/x-www-form-urlencoded", 0), 0u);
    }
  }
}

TEST_F(InterfaceClientTest, LiveOperationsHandOverTheirRecords) {
  // Three levels, province, city and district, each with a childs list, to show that nested
  // records are converted all the way down.
  store.reply("GET", "/v2/platform/web/region/list.json",
              R"({"success":1,"data":[{"id":16,"regionName":"山东","parentId":0,"childs":[
                 {"id":173,"regionName":"青岛","parentId":16,"childs":[{"id":2446,"regionName":"即墨","parentId":173,"childs":[]}]}]}]})");
  Outcome areas = run([](InterfaceCompleteBlock done) { InterfaceManager::getAllAreaData(std::move(done)); });
  ASSERT_TRUE(areas.data.records<AreaModel>());
  const auto& tree = *areas.data.records<AreaModel>();
  ASSERT_EQ(tree.size(), 1u);
  ASSERT_EQ(tree[0]->childs.size(), 1u);
  ASSERT_EQ(tree[0]->childs[0]->childs.size(), 1u);
  EXPECT_EQ(tree[0]->childs[0]->childs[0]->regionName, "即墨");

  store.reply("GET", community("/mobile/getFilterAttributesByCategory"),
              R"({"success":1,"data":{"lstAttributes":[{"id":3,"attrCateId":12,"attrName":"容量",
                 "lstAttributeOptions":[{"id":31,"attrId":3,"optionValue":"200L以下","sortNum":1}]}]}})");
  Outcome filters =
      run([](InterfaceCompleteBlock done) { InterfaceManager::getFilterAttributesByCategory("12", std::move(done)); });
  // The filters come as one dictionary, hence record and not records. Its lists of attributes and
  // options are converted along with it.
  auto attributes = filters.data.record<AttributeListModel>();
  ASSERT_TRUE(attributes);
  ASSERT_EQ(attributes->lstAttributes.size(), 1u);
  EXPECT_EQ(attributes->lstAttributes[0]->lstAttributeOptions.at(0)->optionValue, "200L以下");

  // Optional fields may be missing; numbers given as texts are read as numbers.
  store.reply("POST", community("/mobileApp/searchJson.html"),
              R"({"success":1,"data":[{"productId":"501","price":"3299.5","productTypeId":1,"bookable":0,
                 "sku":"S1","productTitle":"冰箱","defaultImageFileId":"f"}]})");
  // Default conditions will do here: the reply is fixed and only its conversion is checked.
  Outcome products = run(
      [](InterfaceCompleteBlock done) { InterfaceManager::getProductListBySearch(searchModel(), std::move(done)); });
  ASSERT_TRUE(products.data.records<ProductInfoModel>());
  // The id and the price arrive as texts and are stored as the numbers 501 and 3299.5.
  EXPECT_EQ(products.data.records<ProductInfoModel>()->at(0)->productId, 501);
  EXPECT_FLOAT_EQ(products.data.records<ProductInfoModel>()->at(0)->price, 3299.5f);
}

TEST_F(InterfaceClientTest, StoryUploadsAreMultipartJudgedByMsg) {
  // Only a member token, so the header expected below has two blanks after Bearer.
  WebService::setTokenProvider([] { return WebService::InterfaceTokens{"", "m1"}; });
  CommentStoryRequestModel comment;
  comment.storyId = "88";
  comment.userCode = "9";
  // Already percent-encoded by the caller. The form must carry it as it stands, and encoding it
  // again would turn each % into %25.
  comment.inputval = "%E5%A5%BD";
  // The client hands its form to this callback, which adds the files; the text fields come from
  // the comment itself.
  auto pictures = [](MultipartFormData& form) {
    form.appendPartWithFileData("JPEGDATA", "files", "1.jpeg", "image/jpeg");
  };

  // The reply has no "success" member: for story uploads the word in "msg" decides.
  store.reply("POST", community("/story/saveComment.html"), R"({"msg":"success","id":5})");
  Outcome sent =
      run([&](InterfaceCompleteBlock done) { InterfaceManager::commentStory(comment, pictures, std::move(done)); });
  EXPECT_TRUE(sent.success);
  ASSERT_TRUE(sent.data.json());
  EXPECT_EQ((*sent.data.json())["id"], 5) << "the whole reply is the data";
  auto request = store.last();
  EXPECT_EQ(request.header("Authorization"), "Bearer  m1")
      << "the form names its author: the member's proof goes with it";
  EXPECT_EQ(request.form("storyId"), "88");
  EXPECT_EQ(request.form("inputval"), "%E5%A5%BD");
  EXPECT_FALSE(request.part("commentId")) << "fields without a value are left out";
  ASSERT_TRUE(request.part("files"));
  EXPECT_EQ(request.part("files")->fileName, "1.jpeg");

  // Refused by its "msg".
  store.reply("POST", community("/story/saveComment.html"), R"({"msg":"error"})");
  // Null in place of the callback means that there are no files to add.
  Outcome refused =
      run([&](InterfaceCompleteBlock done) { InterfaceManager::commentStory(comment, nullptr, std::move(done)); });
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(refused.message, "上传失败");
  EXPECT_NE(store.last().header("Content-Type").find("multipart/form-data"), std::string::npos)
      << "a comment without pictures still goes as a multipart form";
  EXPECT_EQ(store.last().form("storyId"), "88");

  StoreReply html;
  html.body = "<html></html>";
  html.contentType = "text/html";
  store.reply("POST", community("/story/saveComment.html"), html);
  Outcome broken =
      run([&](InterfaceCompleteBlock done) { InterfaceManager::commentStory(comment, pictures, std::move(done)); });
  EXPECT_FALSE(broken.success);
  // A reply that cannot be read also brings an error, yet the shopper sees the same text as for a
  // refusal.
  EXPECT_TRUE(broken.error);
  EXPECT_EQ(broken.message, "上传失败");
}

// A member record of the kind the member operations convert into.
class MemberRecord : public JSONModel {
 public:
  std::string mid, token;
  MALL_FIELDS(MemberRecord, mid, token)
};

// The password is looked for twice: it must reach the store in the query, and it must not appear
// in the console. The first check keeps the second from passing merely because nothing was sent.
TEST_F(InterfaceClientTest, SecretsSentThroughTheInterfaceClientStayOutOfTheLog) {
  store.reply("GET", "/v2/platform/web/member/login.json", R"({"success":1,"data":{"mid":"9","token":"tk"}})");
  Outcome login = run([](InterfaceCompleteBlock done) {
    WebService::startRequestWithMethod<MemberRecord>(
        InterfaceManager::kMethodGet, ServerEnvironment::PlatformBaseUrl(), "member/login.json",
        {{"userName", "13800138000"}, {"password", "pa55word"}, {"client_secret", "s3cr3t-value"}}, std::move(done));
  });
  ASSERT_TRUE(login.data.record<MemberRecord>());
  EXPECT_EQ(login.data.record<MemberRecord>()->mid, "9");
  EXPECT_EQ(store.query("password"), "pa55word");
  // The address is logged without its query, which is where the password and the client secret
  // travel.
  EXPECT_TRUE(console().contains("Request URL:" + store.url("/v2/platform/web/member/login.json")));
  EXPECT_FALSE(console().contains("pa55word"));
  EXPECT_FALSE(console().contains("s3cr3t-value"));
}

}  // namespace

namespace {

// A member form of the kind the member operations send (fields without a value are left out,
// except where every field goes).
struct MemberForm : Fielded {
  // The test leaves mobileNum empty. It is absent from login, registration and the password forms,
  // but the profile update sends it as "mobileNum=".
  std::string userName, mobileNum, password;
  MALL_FIELDS(MemberForm, userName, mobileNum, password)
};

// A full member payload shared by the operations that return a user; mid and token are what the
// test compares.
constexpr const char* kMember =
    R"({"mid":"9","mobile":"13800138000","userName":"bob","nickName":"Bob","rankName":"金卡","token":"tk",)"
    R"("birthday":"1990-01-02","avatarImageFileId":"a.png","cartNumber":"2","email":"b@x.cn","gender":"1"})";

TEST_F(InterfaceClientTest, OperationsNoScreenCallsSendTheirRequestAndHandOverTheirRecord) {
  // The ampersand would split the query if it were sent raw, so the token row expects s%26t.
  fnd::Bundle::mainBundle().setInfoValue("TokenClientSecret", "s&t");
  MemberForm form;
  form.userName = "bob";
  form.password = "pa55word";
  ShareLogRequestModel shareLog;
  shareLog.userName = "bob";
  shareLog.shareType = "wechat";
  shareLog.shortUrl = "http://t.cn/1";
  auto icon = [](MultipartFormData& body) { body.appendPartWithFileData("PNG", "icon", "headImage.png", "image/png"); };
  const std::string member = std::string(R"({"success":1,"data":)") + kMember + "}";
  // Tests that the data was converted into a UserInfoModel. Data of another kind gives null and
  // makes the check false, not a crash.
  const auto isMember = [](const Outcome& o) {
    auto user = o.data.record<UserInfoModel>();
    return user && user->mid == "9" && user->token == "tk";
  };
  // Returns a check that holds its own copy of the expected value, because the checks are stored
  // in the table and run later.
  const auto isJson = [](fnd::Value expected) {
    return [expected](const Outcome& o) { return o.data.json() && *o.data.json() == expected; };
  };
  // Each row names the call, the request it must make, the reply it gets and a check of the data
  // it hands over, so a new operation needs only one more row.
  struct Row {
    const char* name;
    std::function<void(InterfaceCompleteBlock)> call;
    const char* method;
    std::string path;
    std::string params;  // the query of a GET, the form of a POST (names in order), as sent; multipart: "field=value"
    std::string reply;
    std::function<bool(const Outcome&)> returned;
    bool multipart = false;
  } rows[] = {
      {"home data", [](auto d) { InterfaceManager::getHomeInfo(d); }, "GET", community("/app/getHomeInfo.html"), "",
       R"({"success":1,"data":{"banner":[{"url":"u","image":"b.png","title":"新品"}],"menu":[],"promotions":[],)"
       R"("recommend":[],"hotshow":[{"url":"h","image":"h.png","deadline":1700000000}]}})",
       [](const Outcome& o) {
         auto home = o.data.record<HomeInfoArrayModel>();
         // The deadline is a number in the reply and a text in the record. An empty menu list
         // becomes an empty vector.
         return home && home->banner.size() == 1 && home->banner[0]->title == "新品" &&
                home->hotshow.at(0)->deadline == "1700000000" && home->menu.empty();
       }},
      {"guide pictures", [](auto d) { InterfaceManager::getAPPGuidePhotos(d); }, "GET",
       community("/app/guidepagephotos.html"), "", R"({"success":1,"data":["g1.png"]})",
       isJson(fnd::Value::array({"g1.png"}))},
      {"tab bar", [](auto d) { InterfaceManager::getAPPTabbarButtons(d); }, "GET",
       community("/app/getTabbarItems.html"), "",
       R"({"success":1,"data":{"bottomTab":[{"title":"首页","url":"u","imagePressed":"p.png","imageReleased":"r.png"}]}})",
       [](const Outcome& o) {
         auto bar = o.data.record<TabBarModel>();
         // The dictionary has one list, bottomTab, so a single record is expected and the buttons
         // are inside it.
         return bar && bar->bottomTab.size() == 1 && bar->bottomTab[0]->imagePressed == "p.png";
       }},
      {"preferential goods", [](auto d) { InterfaceManager::getPreferentialGoodsInPage(2, 10, d); }, "GET",
       community("/app/getPreferentialGoodsList.html"), "pageIndex=2&pageSize=10",
       R"({"success":1,"data":[{"productId":"501","sku":"S1","title":"冰箱","mobileImageUrl":"m.png","price":"1999"}]})",
       [](const Outcome& o) {
         auto goods = o.data.records<HomeProductInfoModel>();
         // Here the data is a list, so records is asked for. The price stays a text in this model,
         // unlike the float of the search results.
         return goods && goods->size() == 1 && goods->at(0)->productId == "501" && goods->at(0)->price == "1999";
       }},
      {"token", [](auto d) { InterfaceManager::getToken(d); }, "GET", "/v2/platform/web/auth/token.json",
       "client_id=app&client_secret=s%26t", R"({"success":1,"data":"api-1"})", isJson("api-1")},
      {"social login", [&](auto d) { InterfaceManager::userThirdPartLogin(form, d); }, "GET",
       "/v2/platform/web/member/thirdLogin.json", "password=pa55word&userName=bob", member, isMember},
      {"login", [](auto d) { InterfaceManager::userLogin("13800138000", "pa55word", d); }, "GET",
       "/v2/platform/web/member/login.json", "password=pa55word&userName=13800138000", member, isMember},
      {"logout", [](auto d) { InterfaceManager::userLogout("sid-1", d); }, "GET", "/v2/platform/web/member/logout.json",
       "sessionId=sid-1", R"({"success":1,"data":"ok"})", isJson("ok")},
      {"register", [&](auto d) { InterfaceManager::userRegister(form, d); }, "POST",
       "/v2/platform/web/member/register.json", "password=pa55word&userName=bob", member, isMember},
      {"SMS code", [](auto d) { InterfaceManager::getVerificationCode("13800138000", d); }, "GET",
       "/v2/platform/web/member/captcha.json", "mobileNum=13800138000", R"({"success":1,"data":"sent"})",
       isJson("sent")},
      {"SMS code check", [](auto d) { InterfaceManager::checkVerificationCode("13800138000", "4321", d); }, "GET",
       "/v2/platform/web/member/verifyCaptcha.json", "captcha=4321&mobileNum=13800138000",
       R"({"success":1,"data":true})", isJson(true)},
      {"password change", [&](auto d) { InterfaceManager::userModifyPassword(form, d); }, "POST",
       "/v2/platform/web/member/updatePassword.json", "password=pa55word&userName=bob", R"({"success":1,"data":1})",
       isJson(1)},
      {"password recovery code", [](auto d) { InterfaceManager::userFindPassword("13800138000", d); }, "GET",
       "/v2/platform/web/member/captchaForFindPaw.json", "mobileNum=13800138000", R"({"success":1,"data":"sent"})",
       isJson("sent")},
      {"password reset", [&](auto d) { InterfaceManager::userResetPassword(form, d); }, "POST",
       "/v2/platform/web/member/resetPassword.json", "password=pa55word&userName=bob", R"({"success":1,"data":"ok"})",
       isJson("ok")},
      {"profile: every field, empty ones too", [&](auto d) { InterfaceManager::userModifyPersonInfo(form, d); }, "POST",
       "/v2/platform/web/member/updateMember.json", "mobileNum=&password=pa55word&userName=bob", member, isMember},
      {"avatar", [&](auto d) { InterfaceManager::userUploadIcon("bob", icon, d); }, "POST",
       "/v2/platform/web/app/uploadImage", "userName=bob", member, isMember, true},
      {"share log", [&](auto d) { InterfaceManager::saveShareLog(shareLog, d); }, "POST",
       "/v2/platform/web/app/saveShareLog", "shareType=wechat&shortUrl=http%3A%2F%2Ft.cn%2F1&userName=bob",
       R"({"success":1,"data":"logged"})", isJson("logged")},
      {"story picture",
       [](auto d) {
         // No file callback is given. The reply is judged by its "msg", and the whole of it is
         // handed over as the data.
         InterfaceManager::uploadImageWithParams({{"storyId", "88"}}, nullptr, d);
       },
       "POST", community("/story/uploadImg.html"), "storyId=88", R"({"msg":"success","url":"s.png"})",
       isJson({{"msg", "success"}, {"url", "s.png"}}), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    store.reply(row.method, row.path, row.reply);
    store.clearRequests();
    Outcome o = run(row.call);
    // Exactly one request: an operation that asked twice would otherwise go unnoticed, since
    // last() shows only the latest.
    EXPECT_EQ(store.count(), 1u);
    EXPECT_TRUE(o.success);
    EXPECT_TRUE(row.returned(o)) << "the return record";
    auto request = store.last();
    EXPECT_EQ(request.method, row.method);
    EXPECT_EQ(request.path, row.path);
    if (row.multipart) {
      EXPECT_NE(request.header("Content-Type").find("multipart/form-data"), std::string::npos);
      // For a multipart row, params is split at its first equals sign: "userName=bob" gives the
      // field userName and the value bob.
      const auto eq = row.params.find('=');
      EXPECT_EQ(request.form(row.params.substr(0, eq)), row.params.substr(eq + 1));
    } else if (std::string(row.method) == "GET") {
      EXPECT_EQ(request.rawQuery, row.params);
    } else {
      EXPECT_EQ(request.body, row.params);
    }
  }
  // Checked after the whole table, so it covers each operation above that sends the password, by
  // query or by form.
  EXPECT_FALSE(console().contains("pa55word"));
}

// Reverse geocoding has no service behind it: the caller still hears, later, that nothing was found.
TEST_F(InterfaceClientTest, ReverseGeocodingAnswersThatNoPlaceWasFound) {
  // Starts unset, so an answer that found nothing, an empty array, differs from no answer yet.
  std::optional<fnd::Value> places;
  InterfaceManager::BaiduMapReverseGeocodeLocation(36.1, 120.4, [&](const fnd::Value& found) { places = found; });
  EXPECT_FALSE(places) << "not before the call returns";
  ASSERT_TRUE(waitFor([&] { return places.has_value(); }));
  EXPECT_EQ(*places, fnd::Value::array());
}

// A reply of a megabyte and more is read off the main loop on both clients of the interface
// requests (the parse and the records made of it): the call completes only once the background
// pool has run, with the records of the whole reply, or with the reading's error.
TEST_F(InterfaceClientTest, ALargeReplyIsReadOffTheLoopOnBothClients) {
  std::string brands = R"({"success":1,"data":[)";
  // The ids run from 0 to 11999, so the last record shows whether the whole list was read.
  const int count = 12000;
  for (int i = 0; i < count; ++i)
    brands += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) +
              R"(,"siteId":1,"brandName":"品牌品牌品牌品牌)" + std::to_string(i) +
              R"(","brandCode":"B","brandLogo":"l.png","brandUrl":"u","isBest":0})";
  brands += "]}";
  // Below this size the reply would be read on the loop and the checks of the waiting would be
  // pointless.
  ASSERT_GE(brands.size(), kLargeReplyBytes);
  // The blanks alone reach the limit, so this body also goes to the background, where it fails to
  // parse.
  const std::string notJson = "<html>" + std::string(kLargeReplyBytes, ' ') + "</html>";
  struct Case {
    const char* name;
    bool session;
    // A reference, to avoid copying a megabyte per row; brands and notJson outlive the loop.
    const std::string& body;
    bool success;
  };
  for (const Case& c : {Case{"form client", false, brands, true}, Case{"session client", true, brands, true},
                        Case{"form client, not JSON", false, notJson, false}}) {
    SCOPED_TRACE(c.name);
    store.reply("GET", "/community/mobileApp/data/getBrand", c.body);
    auto outcome = std::make_shared<Outcome>();
    InterfaceCompleteBlock done = [outcome](bool success, const InterfaceData& data,
                                            const std::optional<fnd::Error>& error,
                                            const std::optional<std::string>& message) {
      *outcome = {true, success, data, error, message};
    };
    BusyPool busy;  // the reading waits for the pool
    const std::string url = store.url("/community/mobileApp/data/getBrand");
    // The same request goes through the session client or the form client, both with BrandModel as
    // the return class, so the expectations below hold for either.
    if (c.session)
      WebService::startSessionRequestWithMethod(1, url, fnd::Value(), ReturnClass::of<BrandModel>(), std::move(done));
    else WebService::startRequestWithMethod(1, url, fnd::Value(), ReturnClass::of<BrandModel>(), std::move(done));
    // The jobs that occupy the pool account for the threads; anything beyond them is the reading,
    // now queued.
    ASSERT_TRUE(waitFor([] { return fnd::dispatch::pendingBackground() > fnd::dispatch::backgroundThreadCount(); }))
        << "the reading waits for the pool";
    // Gives the loop its turn while the pool is still held. A completion at this point would mean
    // that the reply was read on the loop.
    loop().runPending();
    EXPECT_FALSE(outcome->called);
    busy.release();
    // A long limit, because parsing and converting 12000 records can be slow on a loaded machine.
    ASSERT_TRUE(waitFor([&] { return outcome->called; }, 60));
    EXPECT_EQ(outcome->success, c.success);
    if (c.success) {
      ASSERT_TRUE(outcome->data.records<BrandModel>());
      ASSERT_EQ(outcome->data.records<BrandModel>()->size(), static_cast<std::size_t>(count));
      // The last id being 11999 shows that the records are complete and in the order of the reply.
      EXPECT_EQ(outcome->data.records<BrandModel>()->back()->id, count - 1);
    } else {
      // A reading that fails in the background ends with the same general text as a small reply
      // that is not JSON.
      EXPECT_EQ(outcome->message, "服务器请求出错");
    }
  }
}

}  // namespace
