#include <chrono>
#include <cstdio>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/http_client.h"
#include "sample_store.h"
#include "store_fixture.h"
#include "support/app_test.h"
#include "support/program.h"

extern char** environ;

namespace {

// A plain TCP connection to a loopback port, for requests the HTTP client would not send.
class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  bool send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
  }
  // What the server sends until the text received ends with `end`, it closes the connection, or
  // `seconds` pass.
  std::string receiveUntil(std::string_view end, double seconds) {
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!out.ends_with(end)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) break;
      char buf[65536];
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, std::size_t(n));
    }
    return out;
  }

 private:
  int fd_;
  bool connected_ = false;
};

}  // namespace

// The store on a copy of the shipped data, on a loopback port.
class SampleStoreTest : public StoreCopyTest {
 protected:
  fnd::HttpResponse get(const std::string& target) {
    return fnd::HttpClient::shared().sendSync(fnd::HttpRequest("GET", url(target)));
  }
  std::string url(const std::string& target) const { return storeUrl_ + target; }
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
  EXPECT_TRUE(store_->isIssuedToken((*a)["data"].get<std::string>()));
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
  EXPECT_TRUE(store_->data("auth/token.json").is_object());
  EXPECT_TRUE(store_->data("missing.json").is_null());
  auto outside = home() / "outside.json";
  std::FILE* f = std::fopen(outside.c_str(), "w");
  ASSERT_TRUE(f);
  std::fputs(R"({"a":1})", f);
  std::fclose(f);
  EXPECT_TRUE(store_->data(outside.string()).is_null());
  EXPECT_TRUE(store_->data(std::filesystem::relative(outside, store_->dataDir()).string()).is_null());

  // Symbolic links inside a data folder: followed where they stay inside, refused where they lead out.
  auto dir = home() / "data";
  std::filesystem::create_directories(dir / "sub");
  std::filesystem::copy_file(outside, dir / "sub" / "in.json");
  std::filesystem::create_symlink(outside, dir / "file-out.json");
  std::filesystem::create_symlink(home(), dir / "folder-out");
  std::filesystem::create_symlink(dir / "sub", dir / "alias");
  sample::Store linked(dir);
  EXPECT_TRUE(linked.data("file-out.json").is_null());
  EXPECT_TRUE(linked.data("folder-out/outside.json").is_null());
  EXPECT_TRUE(linked.data("sub/../../outside.json").is_null());
  EXPECT_EQ(linked.data("alias/in.json"), fnd::Value({{"a", 1}}));
  EXPECT_EQ(linked.data("sub/in.json"), fnd::Value({{"a", 1}}));
}

TEST(SampleStoreTokens, TokensExpireAndTheTableIsBounded) {
  auto now = std::chrono::steady_clock::now();
  sample::Store store(sample::Store::defaultDataDir(), {std::chrono::seconds(60), 3, [&] { return now; }});
  std::vector<std::string> tokens;
  for (int i = 0; i < 4; ++i) {
    auto t = store.issueToken();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size(), 32u);
    EXPECT_EQ(t->find_first_not_of("0123456789abcdef"), std::string::npos) << *t;
    tokens.push_back(*t);
    now += std::chrono::seconds(1);
  }
  EXPECT_FALSE(store.isIssuedToken(tokens[0]));  // the oldest made room
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(store.isIssuedToken(tokens[i])) << i;
  EXPECT_FALSE(store.isIssuedToken("0123456789abcdef0123456789abcdef"));
  now += std::chrono::seconds(57);  // the second token is now 60 s old
  EXPECT_FALSE(store.isIssuedToken(tokens[1]));
  EXPECT_TRUE(store.isIssuedToken(tokens[2]));
  now += std::chrono::seconds(5);
  auto fresh = store.issueToken();
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(store.isIssuedToken(*fresh));
  EXPECT_FALSE(store.isIssuedToken(tokens[3]));
}

// Connections kept open without a request hold up no one: a request made while many are open is
// answered at once (a fixed pool of workers would make it wait for their keep-alive time-out).
TEST_F(SampleStoreTest, ARequestIsAnsweredAtOnceWhileManyIdleConnectionsAreOpen) {
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 32; ++i) {
    idle.push_back(std::make_unique<RawConnection>(port_));
    ASSERT_TRUE(idle.back()->connected());
  }
  // Half of them have had one request answered and stay open for more (keep-alive).
  for (std::size_t i = 0; i < idle.size(); i += 2) {
    ASSERT_TRUE(idle[i]->send("GET /api/app/100/auth/token.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_NE(idle[i]->receiveUntil("}", 2.0).find("HTTP/1.1 200"), std::string::npos) << i;
  }
  auto started = std::chrono::steady_clock::now();
  fnd::HttpRequest r("GET", url("/api/app/100/auth/token.json"));
  r.timeoutSeconds = 3;
  auto res = fnd::HttpClient::shared().sendSync(r);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_TRUE(res.isSuccess());
  EXPECT_LT(seconds, 1.0);
}

// Bodies: at most 16 MB, with a stated length. A client that asks first hears of a refusal before
// it sends the body; one that does not has it discarded, never kept.
TEST_F(SampleStoreTest, BodiesAreCappedAndMustStateTheirLength) {
  const std::string post = "POST /api/app/100/auth/token.json HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  const std::string over = std::to_string(sample::Server::kMaxBodyBytes + 1);
  const std::pair<std::string, std::string> cases[] = {
      {post + "Content-Length: " + over + "\r\nExpect: 100-continue\r\n\r\n", "HTTP/1.1 413"},
      {post + "Content-Length: 1073741824\r\nExpect: 100-continue\r\n\r\n", "HTTP/1.1 413"},
      {post + "Transfer-Encoding: chunked\r\nExpect: 100-continue\r\n\r\n", "HTTP/1.1 411"},
      {post + "Transfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 411"},
      // Without a length a request has no body: it is answered at once, not when the peer closes.
      {post + "\r\n", "HTTP/1.1 404"},  // the token is a GET interface
  };
  for (const auto& [head, status] : cases) {
    SCOPED_TRACE(head);
    RawConnection conn(port_);
    ASSERT_TRUE(conn.send(head));
    std::string reply = conn.receiveUntil("}", 2.0);
    EXPECT_EQ(reply.rfind(status, 0), 0u) << reply;
    EXPECT_NE(reply.find(R"("success":0)"), std::string::npos) << reply;
  }

  fnd::HttpRequest big("POST", url("/api/app/100/nothing.json"));
  big.setBody(std::string(sample::Server::kMaxBodyBytes + 1, 'x'), "application/octet-stream");
  big.timeoutSeconds = 10;
  auto res = fnd::HttpClient::shared().sendSync(big);
  EXPECT_EQ(res.status, 413);
  EXPECT_EQ(res.text(), R"({"success":0,"message":"请求过大"})");
  // Sent without asking first, the body is drained, not kept, and then refused.
  RawConnection conn(port_);
  ASSERT_TRUE(
      conn.send(post + "Content-Length: " + over + "\r\n\r\n" + std::string(sample::Server::kMaxBodyBytes + 1, 'x')));
  std::string reply = conn.receiveUntil("}", 2.0);
  EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply;

  // A body of exactly the cap reaches the store.
  big.setBody(std::string(sample::Server::kMaxBodyBytes, 'x'), "application/octet-stream");
  res = fnd::HttpClient::shared().sendSync(big);
  EXPECT_EQ(res.status, 404);
  EXPECT_EQ(res.text(), R"({"success":0,"message":"未知接口"})");
}

// A port another program listens on is busy: no second server shares it.
TEST_F(SampleStoreTest, ABusyPortCannotBeShared) {
  sample::Store other(dataDir_);
  sample::Server second(other);
  EXPECT_EQ(second.bind("127.0.0.1", port_), -1);
}

// The usage names every option; bad values and busy ports are refused.
TEST_F(SampleStoreTest, TheProgramRefusesBadOptionsAndBusyPorts) {
  struct Case {
    std::string arguments;
    int exitCode;
    std::string error;
  };
  const Case cases[] = {
      {"--port abc", 2, "sample-store: bad port abc (0 to 65535)\nusage: "},
      {"--port 99999", 2, "sample-store: bad port 99999"},
      {"--port -1", 2, "sample-store: bad port -1"},
      {"--port ''", 2, "sample-store: bad port  "},
      {"--port", 2, "sample-store: --port needs a value"},
      {"--bogus", 2, "sample-store: unknown option --bogus"},
      {"--hash-cost 0", 2, "sample-store: bad hash cost 0 (1 to 10000000)\nusage: "},
      {"--hash-cost 10000001", 2, "sample-store: bad hash cost 10000001"},
      {"--hash-cost", 2, "sample-store: --hash-cost needs a value"},
      {"--sms-code 123", 2, "sample-store: bad SMS code 123 (4 to 8 digits)\nusage: "},
      {"--sms-code 123456789", 2, "sample-store: bad SMS code 123456789"},
      {"--sms-code 12a4", 2, "sample-store: bad SMS code 12a4"},
      {"--help", 0,
       "usage: sample-store [--port 8080] [--host 127.0.0.1] [--data DIR] [--hash-cost N] [--sms-code CODE]\n"},
      {"--port " + std::to_string(port_), 1, "sample-store: cannot listen on 127.0.0.1:" + std::to_string(port_)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ProgramRun run = runProgram(shellQuoted(sampleStoreProgram().string()) + " " + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_EQ(run.output.find(c.error), 0u) << run.output;
  }
  // The options for scripts say what they do and that they are off by default.
  const std::string help = runProgram(shellQuoted(sampleStoreProgram().string()) + " --help").output;
  for (const char* option : {"--sms-code CODE  every SMS code sent is CODE", "--step-seconds S  every timed step"})
    EXPECT_NE(help.find(option), std::string::npos) << help;
  EXPECT_NE(help.find("For scripts; off by default\n  --step-seconds"), std::string::npos) << help;
}

// The program as a user starts it: its data beside the binary, the port from --port.
TEST(SampleStoreProgram, StartsOnTheGivenPortAndStopsOnSigterm) {
  auto exe = sampleStoreProgram();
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
  // A store that does not end on SIGTERM fails the test (and is killed) instead of holding it.
  bool ended = false;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       !(ended = ::waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << "the store did not end within 30 s of SIGTERM";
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
  // The app's region interface (short names) and the platform's (full names) give the same
  // three-level tree of ids: every province, each city with its districts, ids unique, each node
  // under its parent.
  fnd::Value regions = getJson("/api/app/100/region/list.json");
  ASSERT_EQ(regions["success"], 1);
  fnd::Value platform = getJson("/v2/platform/web/region/list.json");
  ASSERT_EQ(platform["data"].size(), regions["data"].size());
  for (std::size_t i = 0; i < regions["data"].size(); ++i)
    EXPECT_EQ(platform["data"][i]["id"], regions["data"][i]["id"]);
  EXPECT_EQ(regions["data"].size(), 31u);
  bool found = false;
  std::set<int> ids;
  std::size_t nodes = 0;
  for (const auto& province : regions["data"]) {
    EXPECT_EQ(province["parentId"], 0);
    ids.insert(province["id"].get<int>());
    ++nodes;
    for (const auto& city : province["childs"]) {
      EXPECT_EQ(city["parentId"], province["id"]);
      EXPECT_FALSE(city["childs"].empty()) << city["regionName"];
      ids.insert(city["id"].get<int>());
      ++nodes;
      for (const auto& district : city["childs"]) {
        EXPECT_EQ(district["parentId"], city["id"]);
        EXPECT_TRUE(district["childs"].empty());
        ids.insert(district["id"].get<int>());
        ++nodes;
        found |=
            province["regionName"] == "山东" && province["id"] == 16 && city["id"] == 173 && district["id"] == 2446;
      }
    }
  }
  EXPECT_TRUE(found) << "the default delivery region is in the tree";
  EXPECT_EQ(ids.size(), nodes);

  fnd::Value words = getJson("/community/mobileApp/search/smart_json.html?searchKey=%E5%86%B0%E7%AE%B1");
  ASSERT_FALSE(words["data"].empty());
  EXPECT_EQ(words["data"][0]["mobileWord"], "冰箱");
  // As many as the keyword's search finds.
  const fnd::Value fridges = post("/community/mobileApp/searchJson.html", {{"searchKey", "冰箱"}, {"pageSize", "1"}});
  EXPECT_EQ(words["data"][0]["mobileCount"], fnd::textForm(fridges["totalCount"]));
  EXPECT_GE(fridges["totalCount"].get<int>(), 30);

  fnd::Value filters = getJson("/community/mobile/getFilterAttributesByCategory?categoryId=1");
  EXPECT_EQ(filters["data"]["lstAttributes"][0]["attrName"], "容量");
  EXPECT_TRUE(
      getJson("/community/mobile/getFilterAttributesByCategory?categoryId=99")["data"]["lstAttributes"].empty());
  fnd::Value brands = getJson("/community/mobileApp/data/getBrand");
  EXPECT_EQ(brands["data"].size(), 8u);
  EXPECT_EQ(brands["data"][0]["brandLogo"], url("/images/photo-1.png"));
}

TEST_F(CommunityInterfacesTest, TheActivationReportIsAcknowledged) {
  EXPECT_EQ(post("/api/app/promotion/activate.json",
                 {{"idfa", "5B2C3D4E"}, {"appversion", "1.0.0"}, {"imei", ""}})["success"],
            1);
  EXPECT_EQ(post("/api/app/promotion/activate.json", {{"appversion", "1.0.0"}})["success"], 0);
}

TEST_F(CommunityInterfacesTest, ProductListsFilterSortAndPage) {
  fnd::Value page = post("/community/mobileApp/searchJson.html",
                         {{"searchKey", "冰箱"}, {"pageIndex", "0"}, {"pageSize", "2"}, {"sortColumn", "priceAsc"}});
  ASSERT_EQ(page["success"], 1);
  EXPECT_GE(page["totalCount"].get<int>(), 30);
  ASSERT_EQ(page["data"].size(), 2u);
  EXPECT_LE(page["data"][0]["price"].get<double>(), page["data"][1]["price"].get<double>());
  EXPECT_EQ(page["data"][0]["mobileImageUrl"].get<std::string>().rfind(url("/images/"), 0), 0u);
  // A whole percentage ("98"), which the list shows as "98%好评".
  const std::string rate = page["data"][0]["goodCommentRate"].get<std::string>();
  EXPECT_TRUE(!rate.empty() && rate.find_first_not_of("0123456789") == std::string::npos) << rate;

  fnd::Value category = getJson(
      "/community/mobile/getProductListByCategory?categoryId=1&pageIndex=1&pageSize=10&stockState=true"
      "&price=2000%20~%203000&otherFilter=11:112;12:-1");
  // The category list's last element is its page information.
  ASSERT_GE(category["data"].size(), 2u);
  EXPECT_EQ(category["data"].back()["pageIndex"], 1);
  category["data"].erase(category["data"].size() - 1);
  for (const auto& product : category["data"]) {
    EXPECT_NE(product["productTitle"].get<std::string>().find("冰箱"), std::string::npos);
    EXPECT_LE(product["price"].get<double>(), 3000);
    EXPECT_EQ(product["has_stock"], "true");
    EXPECT_GE(product["price"].get<double>(), 2000);
  }
  EXPECT_EQ(getJson("/community/mobile/getProductListByCategory?categoryId=x")["success"], 0);
}

// An attribute filter of more than 32 pairs or 1 KB is no filter panel's: it is ignored, like a
// malformed pair, and read once for the list, not once for each product.
TEST_F(CommunityInterfacesTest, AnOversizedAttributeFilterIsIgnored) {
  auto count = [this](const std::string& otherFilter) {
    return post("/community/mobileApp/searchJson.html", {{"categoryId", "1"}, {"otherFilter", otherFilter}})
        ["totalCount"].get<int>();
  };
  auto repeated = [](const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  const int all = count(""), chosen = count("11:112");
  ASSERT_LT(chosen, all);
  struct Case {
    const char* what;
    std::string filter;
    int found;
  };
  const Case cases[] = {
      {"32 pairs", "11:112" + repeated(";12:-1", 31), chosen},
      {"33 pairs", "11:112" + repeated(";12:-1", 32), all},
      {"1 KB", "11:112;" + std::string(1014, '9') + ":-1", chosen},
      {"past 1 KB", "11:112;" + std::string(1015, '9') + ":-1", all},
      {"64 KB of separators", std::string(65536, ';'), all},
  };
  for (const Case& c : cases) EXPECT_EQ(count(c.filter), c.found) << c.what;
}

TEST_F(CommunityInterfacesTest, TheGuidePicturesAreAddressedOnThisStore) {
  fnd::Value guides = getJson("/api/app/100/item/navigation.json");
  ASSERT_EQ(guides["success"], 1);
  ASSERT_EQ(guides["data"].size(), 3u);
  EXPECT_EQ(guides["data"][0]["bannerImageUrl"], url("/images/photo-1.png"));
}

TEST_F(CommunityInterfacesTest, TheHomeTabsHeaderAndGoodsPages) {
  fnd::Value header = getJson("/community/app/getHomeInfo.html");
  ASSERT_EQ(header["success"], 1);
  for (const char* section : {"banner", "menu", "promotions", "recommend", "hotshow"})
    EXPECT_FALSE(header["data"][section].empty()) << section;
  EXPECT_EQ(header["data"]["banner"][0]["image"], url("/images/photo-1.png"));
  // The flash sale ends ahead of now.
  EXPECT_GT(header["data"]["promotions"][0]["deadline"].get<std::int64_t>(), std::time(nullptr));

  fnd::Value first = getJson("/community/app/getPreferentialGoodsList.html?pageIndex=1&pageSize=10");
  ASSERT_EQ(first["data"].size(), 10u);
  EXPECT_EQ(first["data"][0]["productId"], "5001");
  EXPECT_EQ(first["data"][0]["mobileImageUrl"], url("/images/photo-1.png"));
  const auto total = first["totalCount"].get<std::size_t>();
  fnd::Value last = getJson("/community/app/getPreferentialGoodsList.html?pageIndex=" + std::to_string(total / 10 + 1) +
                            "&pageSize=10");
  EXPECT_EQ(last["data"].size(), total % 10);
  EXPECT_TRUE(getJson("/community/app/getPreferentialGoodsList.html?pageIndex=99&pageSize=10")["data"].empty());
}

TEST_F(CommunityInterfacesTest, EveryChannelCategoryListsGoodsWithThisStoresPictures) {
  for (const char* category : {"2723", "2725", "2729", "2743", "2741", "2742", "2737"}) {
    fnd::Value list = getJson(std::string("/api/app/100/item/list/") + category + ".json?cityId=173&regionId=2446");
    ASSERT_EQ(list["success"], 1) << category;
    ASSERT_GE(list["data"].size(), 6u) << category;
    std::set<std::string> ids;
    for (const auto& goods : list["data"]) {
      ids.insert(fnd::textForm(goods["productId"]));
      EXPECT_EQ(goods["imageUrl"].get<std::string>().rfind(url("/images/photo-"), 0), 0u);
      EXPECT_GT(fnd::doubleValue(goods["price"]), 0) << goods.dump();
      EXPECT_FALSE(goods.value("productNameFirst", "").empty());
    }
    EXPECT_EQ(ids.size(), list["data"].size()) << category;
  }
  EXPECT_EQ(getJson("/api/app/100/item/list/2723.json")["success"], 1);  // the ids may be left out
  EXPECT_EQ(getJson("/api/app/100/item/list/2723.json?regionId=1%20OR%201")["success"], 0);
}

TEST_F(CommunityInterfacesTest, TheMallHomeListsBannersNewGoodsAndCategoryGroupsWithTheirHeads) {
  fnd::Value page = getJson("/api/app/100/item/homePage.json");
  ASSERT_EQ(page["success"], 1);
  const fnd::Value& data = page["data"];
  ASSERT_GE(data["sliderList"].size(), 2u);
  EXPECT_EQ(data["sliderList"][0]["bannerImageUrl"], url("/images/photo-1.png"));
  EXPECT_EQ(data["sliderList"][1]["bannerLinkUrl"], url("/community/mobile/productItem"));
  EXPECT_GE(data["latest"].size(), 2u);
  // Each type has its head (product id "0") and at least three products, all with a picture.
  std::map<std::string, std::pair<int, int>> types;  // type -> (heads, products)
  for (const auto& product : data["productList"]) {
    auto& [heads, products] = types[product["type"].get<std::string>()];
    (fnd::textForm(product["productId"]) == "0" ? heads : products) += 1;
    EXPECT_EQ(product["imageUrl"].get<std::string>().rfind(url("/images/"), 0), 0u);
  }
  EXPECT_GE(types.size(), 3u);
  for (const auto& [type, counts] : types) {
    EXPECT_EQ(counts.first, 1) << type;
    EXPECT_GE(counts.second, 3) << type;
  }
}
