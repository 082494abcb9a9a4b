#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/http_client.h"
#include "sample_store.h"
#include "support/app_test.h"

extern char** environ;

class SampleStoreTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    port_ = server_.bind("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    server_.start();
  }
  void TearDown() override {
    fnd::HttpClient::shared().cancelAll();
    server_.stop();
    AppTest::TearDown();
  }
  fnd::HttpResponse get(const std::string& target) {
    return fnd::HttpClient::shared().sendSync(fnd::HttpRequest("GET", url(target)));
  }
  std::string url(const std::string& target) const { return "http://127.0.0.1:" + std::to_string(port_) + target; }

  sample::Store store_{sample::Store::defaultDataDir()};
  sample::Server server_{store_};
  int port_ = 0;
};

TEST_F(SampleStoreTest, TheTokenInterfaceIssuesAFreshTokenEachTime) {
  auto first = get("/api/app/100/auth/token.json?client_id=app&client_secret=112233");
  auto second = get("/api/app/100/auth/token.json?client_id=app&client_secret=112233");
  ASSERT_TRUE(first.isSuccess());
  auto a = fnd::parseJson(first.text()), b = fnd::parseJson(second.text());
  ASSERT_TRUE(a && b);
  EXPECT_EQ((*a)["success"], 1);
  ASSERT_TRUE((*a)["data"].is_string());
  EXPECT_EQ((*a)["data"].get<std::string>().size(), 32u);
  EXPECT_NE((*a)["data"], (*b)["data"]);
  EXPECT_TRUE(store_.isIssuedToken((*a)["data"].get<std::string>()));
  EXPECT_EQ(first.contentType, "application/json");
  // One line per request, the secret masked.
  EXPECT_TRUE(console().contains("GET /api/app/100/auth/token.json?client_id=app&client_secret=*** -> 200"));
  EXPECT_FALSE(console().contains("112233"));
}

TEST_F(SampleStoreTest, TheRequestLogMasksEncodedNamesAndSecretsInThePath) {
  fnd::HttpClient::shared().setLogging(false);  // only the store's own line
  get("/api/app/100/member/tk-77/info.json?TO%4BEN=tk-77&pass%77ord=pw-88&page=2");
  fnd::HttpRequest post("POST", url("/api/app/100/order/pw-99.json"));
  post.addForm("payPassword", "pw-99");
  fnd::HttpClient::shared().sendSync(post);
  fnd::HttpClient::shared().setLogging(true);
  for (const char* secret : {"tk-77", "pw-88", "pw-99"}) EXPECT_FALSE(console().contains(secret)) << secret;
  EXPECT_TRUE(console().contains("GET /api/app/100/member/***/info.json?TO%4BEN=***&pass%77ord=***&page=2"));
  EXPECT_TRUE(console().contains("POST /api/app/100/order/***.json"));
}

TEST_F(SampleStoreTest, UnknownInterfacesAnswer404WithTheStoreMessage) {
  for (const char* target : {"/api/app/100/nothing.json", "/", "/api/app/100/auth/token.json/x"}) {
    auto res = get(target);
    EXPECT_EQ(res.status, 404) << target;
    EXPECT_EQ(res.text(), R"({"success":0,"message":"未知接口"})") << target;
  }
  fnd::HttpRequest post("POST", url("/api/app/100/auth/token.json"));
  post.addForm("password", "p@ss");
  EXPECT_EQ(fnd::HttpClient::shared().sendSync(post).status, 404);  // the token is a GET interface
  EXPECT_TRUE(console().contains("password=***"));
  EXPECT_FALSE(console().contains("p@ss"));
}

TEST_F(SampleStoreTest, DataFilesAreReadFromTheDataFolderOnly) {
  EXPECT_TRUE(store_.data("auth/token.json").is_object());
  EXPECT_TRUE(store_.data("missing.json").is_null());
  auto outside = home() / "outside.json";
  std::FILE* f = std::fopen(outside.c_str(), "w");
  ASSERT_TRUE(f);
  std::fputs(R"({"a":1})", f);
  std::fclose(f);
  EXPECT_TRUE(store_.data(outside.string()).is_null());
  EXPECT_TRUE(store_.data(std::filesystem::relative(outside, store_.dataDir()).string()).is_null());
}

// The program as a user starts it: its data beside the binary, the port from --port.
TEST(SampleStoreProgram, StartsOnTheGivenPortAndStopsOnSigterm) {
  auto exe = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sample-store";
  ASSERT_TRUE(std::filesystem::exists(exe)) << exe;
  std::string portText = std::to_string(freeLoopbackPort());
  const char* argv[] = {exe.c_str(), "--port", portText.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);

  fnd::HttpClient client(fnd::RunLoop::main());
  client.setLogging(false);
  fnd::HttpRequest r("GET", "http://127.0.0.1:" + portText + "/api/app/100/auth/token.json");
  r.timeoutSeconds = 2;
  fnd::HttpResponse res;
  for (int i = 0; i < 100; ++i) {
    res = client.sendSync(r);
    if (res.ok()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(res.isSuccess()) << (res.error ? res.error->localizedDescription : "");
  EXPECT_NE(res.text().find(R"("success":1)"), std::string::npos);
  client.cancelAll();
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
