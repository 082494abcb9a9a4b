// The console never holds the member's data: every request path sends a mobile number, an
// address and a password with the member's token in its header, the store answers with the
// member's mobile number, address and a token, and none of them reaches the log.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aftersale/AftermarketModel.h"
#include "client_support/session_fixture.h"
#include "giftcard/GiftCardModel.h"
#include "network/HttpServer.h"
#include "network/InterfaceManager.h"
#include "network/LoginModel.h"
#include "network/NetWorkTools.h"
#include "network/ServerEnvironment.h"
#include "network/UploadImageTools.h"
#include "network/WebService.h"
#include "region/AddressModel.h"

namespace member_data_log_test {

using namespace mall;

// Sends a request down each of the client's network paths to the test store and then searches the
// captured console for the values that went out and came back. The values are distinctive strings,
// so a plain text search finds a leak wherever it happens. The paths run one at a time, each
// waiting for its callback, and the console is read once at the end, so it covers them all. Counts
// of callbacks and of stored requests prove that each path really ran.
constexpr const char* kMobile = "13912345678";
constexpr const char* kAddress = "鹤山路88号";
constexpr const char* kPassword = "pa55_word";
constexpr const char* kMemberToken = "tok-member-77";
constexpr const char* kApiToken = "tok-api-77";
constexpr const char* kReplyToken = "tok-reply-99";

class MemberDataLogTest : public SessionTest {};

TEST_F(MemberDataLogTest, NoRequestPathLogsTheMembersData) {
  openDatabase();
  // The member's token and the API token differ, as does the token in the reply, so a leaked token
  // tells by its text which of the three it was.
  storeMember(kMemberToken);
  setApiToken(kApiToken);
  StoreReply reply;
  reply.body = fnd::Value{{"success", 1},
                          {"message", "ok"},
                          {"data",
                           {{{"mobile", kMobile},
                             {"address", kAddress},
                             {"consignee", "李雷"},
                             {"token", kReplyToken},
                             {"cOrderList", fnd::Value::array()}}}}}
                   .dump();
  // One default reply answers the paths alike, so the member's data comes back even on requests
  // that have nothing to do with addresses or logins.
  store.replyDefault(reply);

  int done = 0;
  // Success and failure count the same here: only the end of the exchange matters, since a path
  // may log in either case.
  auto once = [&] { ++done; };
  const std::vector<std::pair<const char*, std::function<void()>>> paths = {
      {"main request path",
       [&] {
         AddressModel::commitInputAddress("李雷", kMobile, kAddress, "18", "180", "1803", "山东 青岛 即墨", true,
                                          [&](bool) { once(); });
       }},
      {"main request path, login",
       [&] { LoginModel::loginTarvoMall(kMobile, kPassword, [&](bool, auto) { once(); }); }},
      {"session client",
       [&] {
         auto& tools = NetWorkTools::sharedTools();
         tools.requestSerializer = NetWorkTools::customHeader();
         tools.request(2, ServerEnvironment::apiUrl("invoice/vat.json"),
                       {{"registerAddress", kAddress}, {"registerPhone", kMobile}}, [&](auto, auto) { once(); });
       }},
      {"interface client",
       [&] {
         WebService::startRequestWithMethod<void>(
             InterfaceManager::kMethodGet, ServerEnvironment::PlatformBaseUrl(), "member/captcha.json",
             {{"mobileNum", kMobile}}, [&](bool, const auto&, const auto&, const auto&) { once(); });
       }},
      {"community home client",
       [&] {
         HttpServer::sendRequestWithMethod(
             "get", ServerEnvironment::communityUrl("/app/getHomeInfo.html"), {{"phone", kMobile}},
             [&](const fnd::Value&) { once(); }, [&](const fnd::Error&) { once(); });
       }},
      {"hand-built request, after-sales",
       [&] { AftermarketModel::aftermarketTable(std::string("TM1"), [&](bool, auto) { once(); }); }},
      {"hand-built request, gift card",
       [&] {
         GiftCardModel::BindingGiftcard(
             {{"cardPassword", kPassword}, {"mobileNum", kMobile}, {"captcha", "246810"}}, [&](bool, auto) { once(); },
             [&] { once(); });
       }},
      {"picture upload",
       [&] {
         UploadImageTools::startMultiPartUpload(
             ServerEnvironment::apiUrl("comment/upload.json"), {}, "files",
             {{"mobile", kMobile}, {"address", kAddress}}, 0.5, [&](const fnd::Value&) { once(); },
             [&](const fnd::Error&) { once(); });
       }},
  };
  for (const auto& [name, send] : paths) {
    SCOPED_TRACE(name);
    // Both counts are taken before sending, because a callback that ran inside send() would
    // otherwise be missed and the wait would time out.
    const int before = done;
    const std::size_t sent = store.count();
    send();
    ASSERT_TRUE(waitFor([&] { return done > before; }, 10));
    // A path that gave up before sending could still call back, and its silence in the log would
    // then prove nothing.
    EXPECT_GT(store.count(), sent) << "the request reached the store";
  }
  // This guards the searches below: with request logging off or the console not captured, they
  // would pass on an empty text.
  EXPECT_TRUE(console().contains("-> 200")) << "the requests are logged";
  for (const char* data : {kMobile, kAddress, kPassword, kMemberToken, kApiToken, kReplyToken, "李雷"})
    EXPECT_FALSE(console().contains(data)) << data << "\n" << console().text();
}

}  // namespace member_data_log_test
