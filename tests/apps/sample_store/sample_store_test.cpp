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

// The community and platform interfaces: regions, suggestions, the two product lists with their
// filters, filter attributes, brands and the member's favourites.
class CommunityInterfacesTest : public SampleStoreTest {
 protected:
  // The reply's JSON (null when it is not JSON).
  fnd::Value send(fnd::HttpRequest request) {
    const std::string target = request.url;
    request.url = url(target);
    auto response = fnd::HttpClient::shared().sendSync(std::move(request));
    EXPECT_TRUE(response.isSuccess()) << target;
    return fnd::parseJson(response.text()).value_or(fnd::Value());
  }
  fnd::Value getJson(const std::string& target) { return send(fnd::HttpRequest("GET", target)); }
  fnd::Value post(const std::string& path, fnd::HttpPairs form, const std::string& memberToken = "m1") {
    fnd::HttpRequest request("POST", path);
    request.form = std::move(form);
    request.addHeader("Authorization", "Bearer  " + memberToken);
    return send(std::move(request));
  }
};

TEST_F(CommunityInterfacesTest, RegionsSuggestionsFiltersAndBrands) {
  fnd::Value regions = getJson("/v2/platform/web/region/list.json");
  ASSERT_EQ(regions["success"], 1);
  bool found = false;
  for (const auto& province : regions["data"])
    for (const auto& city : province["childs"])
      for (const auto& district : city["childs"])
        found |= province["id"] == 16 && city["id"] == 173 && district["id"] == 2446 && district["parentId"] == 173;
  EXPECT_TRUE(found) << "the default delivery region is in the tree";

  fnd::Value words = getJson("/community/mobileApp/search/smart_json.html?searchKey=%E5%86%B0%E7%AE%B1");
  ASSERT_FALSE(words["data"].empty());
  EXPECT_EQ(words["data"][0], (fnd::Value{{"mobileWord", "冰箱"}, {"mobileCount", "5"}}));

  fnd::Value filters = getJson("/community/mobile/getFilterAttributesByCategory?categoryId=1");
  EXPECT_EQ(filters["data"]["lstAttributes"][0]["attrName"], "容量");
  EXPECT_TRUE(getJson("/community/mobile/getFilterAttributesByCategory?categoryId=99")["data"]["lstAttributes"].empty());
  fnd::Value brands = getJson("/community/mobileApp/data/getBrand");
  EXPECT_EQ(brands["data"].size(), 5u);
  EXPECT_EQ(brands["data"][0]["brandLogo"], url("/images/photo-1.png"));
}

TEST_F(CommunityInterfacesTest, ProductListsFilterSortAndPage) {
  fnd::Value page = post("/community/mobileApp/searchJson.html",
                         {{"searchKey", "冰箱"}, {"pageIndex", "0"}, {"pageSize", "2"}, {"sortColumn", "priceAsc"}});
  ASSERT_EQ(page["success"], 1);
  EXPECT_EQ(page["totalCount"], 5);
  ASSERT_EQ(page["data"].size(), 2u);
  EXPECT_LE(page["data"][0]["price"].get<double>(), page["data"][1]["price"].get<double>());
  EXPECT_EQ(page["data"][0]["mobileImageUrl"].get<std::string>().rfind(url("/images/"), 0), 0u);

  fnd::Value category = getJson(
      "/community/mobile/getProductListByCategory?categoryId=1&pageIndex=1&pageSize=10&stockState=true"
      "&price=2000%20~%203000&otherFilter=11:112;12:-1");
  ASSERT_EQ(category["data"].size(), 2u);
  for (const auto& product : category["data"]) {
    EXPECT_EQ(product["has_stock"], "true");
    EXPECT_GE(product["price"].get<double>(), 2000);
  }
  EXPECT_EQ(getJson("/community/mobile/getProductListByCategory?categoryId=x")["success"], 0);
}

TEST_F(CommunityInterfacesTest, FavouritesNeedTheMembersToken) {
  const std::string base = "/community/mobileApp/item/";
  fnd::Value anonymous = post(base + "productCollection.html", {{"memberId", "9"}, {"productId", "5001"}}, "");
  EXPECT_EQ(anonymous["success"], 0);
  EXPECT_EQ(anonymous["message"], "请先登录");
  EXPECT_EQ(post(base + "productCollection.html", {{"memberId", "9"}, {"productId", "999"}})["message"], "商品不存在");

  EXPECT_EQ(post(base + "productCollection.html", {{"memberId", "9"}, {"productId", "5001"}})["data"], "COLLECTED");
  EXPECT_EQ(post(base + "productCollection.html", {{"memberId", "9"}, {"productId", "5003"}})["success"], 1);
  EXPECT_EQ(post(base + "isCollection.html", {{"memberId", "9"}, {"productId", "5001"}})["data"], "COLLECTED");
  fnd::Value list = post(base + "productCollectionList.html", {{"memberId", "9"}, {"pageIndex", "1"}, {"pageSize", "10"}});
  ASSERT_EQ(list["data"].size(), 2u);
  EXPECT_EQ(list["data"][0]["productId"], "5003") << "newest first";
  EXPECT_TRUE(list["data"][0]["price"].is_string());
  EXPECT_EQ(post(base + "cancelProductCollection.html", {{"memberId", "9"}, {"productId", "5001"}})["success"], 1);
  EXPECT_EQ(post(base + "isCollection.html", {{"memberId", "9"}, {"productId", "5001"}})["data"], "UNCOLLECTED");
}

