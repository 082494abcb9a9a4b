// The session client, the photo upload and the "Authorization" builders beside the main path.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_support/session_fixture.h"
#include "foundation/dates.h"
#include "foundation/user_defaults.h"
#include "network/CommonModel.h"
#include "network/ConnectItem.h"
#include "network/NetWorkTools.h"
#include "network/ServerEnvironment.h"
#include "network/UploadImageTools.h"
#include "network/UserManager.h"
#include "ui/image.h"
#include "support/nesting.h"

namespace {

using mall::CommonModel;
using mall::NetWorkTools;
using mall::UploadImageTools;

// Adds a blocking request to the session fixture, so that a test can send through the shared
// session client and look at the outcome on the next line.
class SessionClientTest : public SessionTest {
 protected:
  // Sends one request and runs the loop until its callback has come. The outcome is held by a
  // shared pointer that the callback copies, so a reply arriving after the wait has timed out
  // still writes to live memory. The callback must bring either a reply or an error, not both and
  // not neither.
  Outcome request(std::uint64_t method, const std::string& path, const fnd::Value& params) {
    auto& tools = NetWorkTools::sharedTools();
    // The client is shared and keeps its serializer between requests. It is built anew here so
    // that the header carries the tokens stored at this moment.
    tools.requestSerializer = tools.customHeader();
    auto out = std::make_shared<Outcome>();
    tools.request(method, store.url(path), params, [out](auto reply, auto error) {
      EXPECT_NE(reply.has_value(), error.has_value());
      out->reply = std::move(reply);
      out->error = std::move(error);
    });
    EXPECT_TRUE(waitFor([&] { return out->done(); }));
    return *out;
  }
};

// The four builders of "Authorization" side by side, with both tokens, one and none.
TEST_F(SessionClientTest, AuthorizationBuildersTable) {
  openDatabase();
  store.reply("GET", "/api/app/100/coupon/list.json", R"({"success":1})");
  store.reply("*", "/coupon/rules.json", R"({"success":1})");
  struct Case {
    const char* name;
    const char* apiToken;     // "APITOKEN"
    const char* memberToken;  // the stored row's token (and the mirrored member's)
    const char* bearer;       // main path, session client, upload, getToken
    const char* interface;    // the interface client's builder
  };
  // The first four builders join "Bearer ", the API token, a space and the member token, and an
  // empty token keeps its space: "Bearer api-1 " or "Bearer  ". The interface builder uses the
  // member token alone, behind two spaces. The text "<null>" counts as empty for the first four,
  // while the interface builder passes it on.
  const Case cases[] = {
      {"both", "api-1", "m-1", "Bearer api-1 m-1", "Bearer  m-1"},
      {"API token only", "api-1", "", "Bearer api-1 ", "Bearer "},
      {"member token only", "", "m-1", "Bearer  m-1", "Bearer  m-1"},
      {"none", "", "", "Bearer  ", "Bearer "},
      {"null texts", "<null>", "<null>", "Bearer  ", "Bearer  <null>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setApiToken(c.apiToken);
    storeMember(c.memberToken);
    auto mirrored = std::make_shared<mall::UserInfoModel>();
    mirrored->token = c.memberToken;
    mall::UserManager::shareManager().saveUserInfo(mirrored);

    EXPECT_EQ(CommonModel::getToken(), c.bearer);
    EXPECT_EQ(mall::ConnectItem::buildGetRequest(store.url("/x"), {}, 0).header("Authorization"), c.bearer);
    EXPECT_EQ(fnd::headerValue(NetWorkTools::customHeader().headers, "Authorization"), c.bearer);
    EXPECT_EQ(fnd::headerValue(UploadImageTools::customHeader().headers, "Authorization"), c.bearer);
    EXPECT_EQ(mall::UserManager::shareManager().API_HttpHeaderAuthorization(), c.interface);
  }
  // On the wire, through the main path and the session client.
  setApiToken("api-1");
  // The loop ended with "<null>" in both places, so the tokens have to be stored again before
  // anything is sent.
  storeMember("m-1");
  fetch(mall::RequestModel(mall::ServerEnvironment::apiUrl("coupon/list.json"), {}, mall::RequestMethodGet));
  EXPECT_EQ(store.header("Authorization"), "Bearer api-1 m-1");
  request(0, "/coupon/rules.json", {});
  EXPECT_EQ(store.header("Authorization"), "Bearer api-1 m-1");
  EXPECT_TRUE(console().contains("Authorization: ***"));
  // The mask must cover the whole log and not just the header line, so the API token is looked for
  // everywhere.
  EXPECT_FALSE(console().contains("api-1"));
}

TEST_F(SessionClientTest, OnlyMethodOneIsAGet) {
  store.reply("*", "/order/cancel.json", R"({"success":1,"data":{"ok":true}})");
  fnd::Value params = {{"orderId", "88"}, {"reasons", {"a", "b"}}};
  request(1, "/order/cancel.json", params);
  EXPECT_EQ(store.last().method, "GET");
  // A list is sent as one pair per element under the key "reasons[]", whose brackets are
  // percent-encoded as %5B%5D.
  EXPECT_EQ(store.last().rawQuery, "orderId=88&reasons%5B%5D=a&reasons%5B%5D=b");
  // 0 and 2 both end up as a POST with the parameters in the form body.
  for (std::uint64_t method : {0, 2}) {
    Outcome out = request(method, "/order/cancel.json", params);
    EXPECT_EQ(store.last().method, "POST");
    EXPECT_EQ(store.last().form("orderId"), "88");
    ASSERT_TRUE(out.reply);
    EXPECT_EQ((*out.reply)["data"]["ok"], true);
  }
}

TEST_F(SessionClientTest, RepliesAreJsonOfTheAcceptedTypesOrAnError) {
  StoreReply html;
  html.body = R"({"success":1})";
  html.contentType = "text/html;charset=UTF-8";
  store.reply("GET", "/html.json", html);
  EXPECT_TRUE(request(1, "/html.json", {}).reply);

  // Body and status stay the same as in the accepted reply, so the content type alone causes the
  // error.
  StoreReply xml = html;
  xml.contentType = "application/xml";
  store.reply("GET", "/xml.json", xml);
  EXPECT_EQ(request(1, "/xml.json", {}).error->code, -1016);
  store.reply("GET", "/broken.json", R"({"success":)");
  EXPECT_EQ(request(1, "/broken.json", {}).error->code, 200);
  // The first depth is just past the limit, the second far past it. Both must come back as the
  // ordinary parse error 200, without exhausting the stack.
  for (std::size_t depth : {nesting::kLimit + 1, nesting::kMillion}) {  // nested deeper than the readers take
    store.reply("GET", "/deep.json", nesting::deepReply(depth));
    EXPECT_EQ(request(1, "/deep.json", {}).error->code, 200) << depth;
  }
  // The body is readable JSON, but the status 500 decides and the caller gets an error instead of
  // a reply.
  store.reply("GET", "/failed.json", R"({"success":0})", 500);
  EXPECT_EQ(request(1, "/failed.json", {}).error->code, -1011);
  EXPECT_TRUE(toasts().empty());
}

TEST_F(SessionClientTest, PhotosGoUpAsJpegPartsNamedByTimeAndIndex) {
  setApiToken("api-1");
  store.reply("POST", "/api/app/100/comment/upload.json", R"({"success":1,"data":["f1","f2"]})");
  // Colour and shape differ so that the encoded bytes do too; swapped or repeated pictures would
  // show in the comparison below.
  auto first = ui::Image::withColor(ui::Color::hex("ff8800", 1), {40, 30});
  auto second = ui::Image::withColor(ui::Color::hex("0088ff", 1), {30, 40});
  std::optional<fnd::Value> reply;
  UploadImageTools::startMultiPartUploadTaskWithURL(
      mall::ServerEnvironment::apiUrl("comment/upload.json"), std::vector<std::shared_ptr<ui::Image>>{first, second},
      "files", {{"orderId", "88"}}, 0.5, [&](const fnd::Value& r) { reply = r; },
      [](const fnd::Error& e) { ADD_FAILURE() << e.localizedDescription; });
  ASSERT_TRUE(waitFor([&] { return reply.has_value(); }));
  EXPECT_EQ((*reply)["data"][1], "f2");

  auto sent = store.last();
  EXPECT_TRUE(sent.header("Authorization").starts_with("Bearer api-1"));
  EXPECT_EQ(sent.form("orderId"), "88");
  // The stamp only goes down to the second, so the index is what keeps the pictures of one upload
  // apart: at 20170714104000 the second one is called 201707141040001.jpeg.
  const std::string time = fnd::formatDate(loop().wallNow(), "yyyyMMddHHmmss");
  // The pointers refer to parts inside the local copy "sent", which outlives them.
  std::vector<const StorePart*> files;
  for (const auto& p : sent.parts)
    if (p.name == "files") files.push_back(&p);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0]->fileName, time + "0.jpeg");
  EXPECT_EQ(files[1]->fileName, time + "1.jpeg");
  EXPECT_EQ(files[0]->contentType, "image/jpeg");
  // Pictures under 250 KB go at the first quality.
  auto bytes = [](const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); };
  EXPECT_EQ(files[0]->data, bytes(first->jpegData(0.5)));
  EXPECT_EQ(files[1]->data, bytes(second->jpegData(0.5)));
  // A silent store is given up after a minute.
  EXPECT_EQ(
      UploadImageTools::uploadRequest(mall::ServerEnvironment::apiUrl("comment/upload.json"), {}, "files", {}, 0.5)
          .timeoutSeconds,
      60);
}

TEST_F(SessionClientTest, CompressionHalvesTheQualityUntilThePictureFits) {
  std::vector<double> tried;
  auto encoder = [&](std::size_t fitsAt) {
    return [&tried, fitsAt](double q) {
      tried.push_back(q);
      return std::vector<std::uint8_t>(tried.size() >= fitsAt ? 1000 : 300 * 1024);
    };
  };
  EXPECT_EQ(UploadImageTools::compressedJpeg(encoder(1), 0.5).size(), 1000u);
  EXPECT_EQ(tried, std::vector<double>{0.5});
  tried.clear();
  EXPECT_EQ(UploadImageTools::compressedJpeg(encoder(3), 0.5).size(), 1000u);
  EXPECT_EQ(tried, (std::vector<double>{0.5, 0.25, 0.125}));
  tried.clear();
  // After six tries, from 0.5 down to 0.5 / 32 = 0.015625, the halving stops. The last picture is
  // returned although it is still too large, so a caller cannot take the result as being under the
  // limit.
  EXPECT_EQ(UploadImageTools::compressedJpeg(encoder(99), 0.5).size(), 300u * 1024);
  EXPECT_EQ(tried, (std::vector<double>{0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625}));
}

// Also covers an upload without pictures: the request is still sent, and the status 502 reaches
// the failure block as an error.
TEST_F(SessionClientTest, AFailedUploadReachesTheFailureBlock) {
  store.reply("POST", "/upload.json", R"({"success":0})", 502);
  std::optional<fnd::Error> error;
  UploadImageTools::startMultiPartUpload(
      store.url("/upload.json"), {}, "files", {}, 0.5, [](const fnd::Value&) { ADD_FAILURE(); },
      [&](const fnd::Error& e) { error = e; });
  ASSERT_TRUE(waitFor([&] { return error.has_value(); }));
  EXPECT_EQ(error->code, -1011);
  EXPECT_TRUE(console().contains("上传失败"));
}

// Type 0 gives date and minutes, 1 a date with dashes, 2 a date with dots, and 3 an empty text, as
// does a missing time. Seconds may come as a number or as text. 1500000000 is 02:40 UTC, so 10:40
// in Shanghai, eight hours ahead.
TEST_F(SessionClientTest, TimeConversionByType) {
  fnd::setDeviceTimeZone("Asia/Shanghai");
  EXPECT_EQ(CommonModel::timeConverSion(fnd::Value(0), 1), "1970-01-01");
  EXPECT_EQ(CommonModel::timeConverSion(fnd::Value("1500000000"), 0), "2017-07-14 10:40");
  EXPECT_EQ(CommonModel::timeConverSion(fnd::Value(1500000000.9), 2), "2017.07.14");
  EXPECT_EQ(CommonModel::timeConverSion(fnd::Value(1500000000), 3), "");
  EXPECT_EQ(CommonModel::timeConverSion(std::nullopt, 0), "");
  fnd::setDeviceTimeZone("America/New_York");
  // The same second 0 falls on the day before, because New York was five hours behind UTC and its
  // clock showed 19:00.
  EXPECT_EQ(CommonModel::timeConverSion(fnd::Value(0), 1), "1969-12-31");
  // The zone is set for the whole process, so New York must not stay in force for later tests.
  fnd::setDeviceTimeZone("");
}

}  // namespace
