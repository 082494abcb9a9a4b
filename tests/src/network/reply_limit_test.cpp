// A store reply past the client's limit on every request path: the transfer stops while it
// arrives, each path fails as it fails for a lost connection, and the log names the limit.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "client_support/session_fixture.h"
#include "foundation/http_client.h"
#include "network/HttpServer.h"
#include "network/LoginModel.h"
#include "network/NetWorkTools.h"
#include "network/ServerEnvironment.h"
#include "network/UploadImageTools.h"
#include "network/WebService.h"

namespace {

using namespace mall;

class ReplyLimitTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    StoreReply big;
    big.body = std::string(fnd::kDefaultMaxResponseBytes + 1, ' ');
    big.body.front() = '{';
    big.body.back() = '}';
    store.replyDefault(big);  // every path, every method
  }
  // The client's log says which limit the reply passed; that line is then forgotten.
  void expectTheLimitLogged() {
    EXPECT_TRUE(console().contains("-> error -1103 (")) << console().text();
    EXPECT_TRUE(console().contains("reply larger than 33554432 bytes")) << console().text();
    console().clear();
  }
  template <class Pred>
  void await(Pred done) {
    ASSERT_TRUE(waitFor(done, 30));
  }
};

TEST_F(ReplyLimitTest, EveryRequestPathFailsAReplyPastTheLimit) {
  // The main path: the reply model of a failed transfer, no toast.
  auto reply = fetch(RequestModel(ServerEnvironment::apiUrl("big.json"), {}, RequestMethodGet), false, 30);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->responseStatusCode, -2);
  EXPECT_TRUE(toasts().empty());
  expectTheLimitLogged();

  // The session client: the transport error.
  std::optional<fnd::Error> sessionError;
  auto& tools = NetWorkTools::sharedTools();
  tools.requestSerializer = tools.customHeader();
  tools.request(1, store.url("/big.json"), {}, [&](auto, auto error) { sessionError = error; });
  await([&] { return sessionError.has_value(); });
  EXPECT_EQ(sessionError->code, fnd::URLError::DataLengthExceedsMaximum);
  expectTheLimitLogged();

  // The picture upload: its failure block.
  std::optional<fnd::Error> uploadError;
  UploadImageTools::startMultiPartUpload(
      store.url("/upload.json"), {}, "files", {}, 0.5, [](const fnd::Value&) { ADD_FAILURE(); },
      [&](const fnd::Error& e) { uploadError = e; });
  await([&] { return uploadError.has_value(); });
  EXPECT_EQ(uploadError->code, fnd::URLError::DataLengthExceedsMaximum);
  expectTheLimitLogged();

  // The interface client: a failure with its text for other transport errors.
  std::optional<std::string> interfaceMessage;
  bool interfaceSuccess = true;
  WebService::startRequestWithMethod(1, store.url("/community/x"), nullptr,
                                     [&](bool success, const InterfaceData&, const std::optional<fnd::Error>& error,
                                         const std::optional<std::string>& message) {
                                       interfaceSuccess = success;
                                       EXPECT_EQ(error ? error->code : 0, fnd::URLError::DataLengthExceedsMaximum);
                                       interfaceMessage = message.value_or("<none>");
                                     });
  await([&] { return interfaceMessage.has_value(); });
  EXPECT_FALSE(interfaceSuccess);
  EXPECT_EQ(interfaceMessage, "服务器请求出错");
  expectTheLimitLogged();

  // The community home client: its failure callback.
  std::optional<fnd::Error> homeError;
  HttpServer::sendRequestWithMethod(
      "get", store.url("/community/app/getHomeInfo.html"), {}, [](const fnd::Value&) { ADD_FAILURE(); },
      [&](const fnd::Error& e) { homeError = e; });
  await([&] { return homeError.has_value(); });
  EXPECT_EQ(homeError->code, fnd::URLError::DataLengthExceedsMaximum);
  expectTheLimitLogged();

  // The API token: not fetched, the stored one kept.
  setApiToken("api-old");
  bool tokenOk = true;
  LoginModel::getApiToken([&](bool ok, const fnd::Value&) { tokenOk = ok; });
  EXPECT_FALSE(tokenOk);
  EXPECT_EQ(defaultsText(UserDefaultsKey::APITOKEN), "api-old");
  expectTheLimitLogged();
}

}  // namespace
