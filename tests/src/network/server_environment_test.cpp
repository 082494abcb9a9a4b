/*
 * Checks how the server code and the host table in the bundle's settings become the full addresses
 * that requests use. Each test writes SeverCodeKey and ServerHosts into the main bundle, then asks
 * ServerEnvironment for addresses, so the settings are seen to be read at the time of the call.
 * The code picks a host name for each family of addresses, the host text is normalised or refused,
 * and the family's path is put behind it. The bundle and the LAN override are process-wide, which
 * is why the fixture restores both after each test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/bundle.h"
#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "network/ServerEnvironment.h"

using mall::ServerEnvironment;

namespace {

class ServerEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fnd::runTestResets();
    // The hosts all differ, so an address built from the wrong entry cannot match by chance. The
    // slash at the end of lanPageSecond is deliberate: the expected page addresses have a single
    // slash after the host.
    bundle().setInfoValue("ServerHosts", {{"production", "https://prod.example"},
                                          {"testInterface", "https://tapi.example"},
                                          {"testPlatform", "https://tplat.example"},
                                          {"mobileTest", "https://mtest.example"},
                                          {"testCommunity", "https://tcomm.example"},
                                          {"stagingInterface", "https://sapi.example"},
                                          {"lanServer", "http://127.0.0.1:9000"},
                                          {"lanPageFirst", "https://lan1.example"},
                                          {"lanPageSecond", "https://lan2.example/"}});
  }
  // The override is kept apart from the bundle settings, so resetting the bundle would not remove
  // it. Left in place, it would replace the LAN hosts in the tests that follow.
  void TearDown() override {
    ServerEnvironment::setLanHostOverride("");
    bundle().resetForTesting();
  }
  static fnd::Bundle& bundle() { return fnd::Bundle::mainBundle(); }
};

// One row of the environment table. The code is a fnd::Value rather than an int because the
// setting may be absent, a number or a text, and the three must be told apart here.
struct Expected {
  const char* name;
  fnd::Value code;  // null: key missing
  std::vector<std::string> addresses;
};

// Builds one address or more per family under the settings now in force. The order must match the
// expected lists below, which are compared element by element. The two community paths differ in
// their leading slash, and both must come out with exactly one slash after "community".
std::vector<std::string> everyAddress() {
  return {ServerEnvironment::apiUrl("item/checkStock/42.json"),
          ServerEnvironment::upgradeCheckUrl(),
          ServerEnvironment::activationUrl(),
          ServerEnvironment::platformUrl("region/list.json"),
          ServerEnvironment::communityUrl("/app/getHomeInfo.html"),
          ServerEnvironment::communityUrl("Circle/CircleIndex.html"),
          ServerEnvironment::productPageUrl("42"),
          ServerEnvironment::SurveyPageUrl()};
}

TEST_F(ServerEnvironmentTest, EveryFamilyInEveryEnvironment) {
  // The test environment spreads its families over four hosts. It is also the one environment
  // where the platform path starts with "trunk/".
  const std::vector<std::string> test = {"https://tapi.example/api/app/100/item/checkStock/42.json",
                                         "https://tapi.example/api/app/systools/upgradeParams",
                                         "https://tapi.example/api/app/promotion/activate.json",
                                         "https://tplat.example/trunk/v2/platform/web/region/list.json",
                                         "https://tcomm.example/community/app/getHomeInfo.html",
                                         "https://tcomm.example/community/Circle/CircleIndex.html",
                                         "https://mtest.example/mobile/item/42.html",
                                         "https://mtest.example/mobile/question/getQuestionSurvey.html"};
  const std::vector<std::string> production = {"https://prod.example/api/app/100/item/checkStock/42.json",
                                               "https://prod.example/api/app/systools/upgradeParams",
                                               "https://prod.example/api/app/promotion/activate.json",
                                               "https://prod.example/v2/platform/web/region/list.json",
                                               "https://prod.example/community/app/getHomeInfo.html",
                                               "https://prod.example/community/Circle/CircleIndex.html",
                                               "https://prod.example/mobile/item/42.html",
                                               "https://prod.example/mobile/question/getQuestionSurvey.html"};
  // Staging has a host of its own for the interface only. Platform addresses borrow mobileTest,
  // community addresses borrow testCommunity and the pages come from lanPageFirst, so changing one
  // of those entries affects staging too.
  const std::vector<std::string> staging = {"https://sapi.example/api/app/100/item/checkStock/42.json",
                                            "https://sapi.example/api/app/systools/upgradeParams",
                                            "https://sapi.example/api/app/promotion/activate.json",
                                            "https://mtest.example/v2/platform/web/region/list.json",
                                            "https://tcomm.example/community/app/getHomeInfo.html",
                                            "https://tcomm.example/community/Circle/CircleIndex.html",
                                            "https://lan1.example/mobile/item/42.html",
                                            "https://lan1.example/mobile/question/getQuestionSurvey.html"};
  // Interface, platform and community addresses share lanServer and keep its plain http, as it is
  // a loopback address. The two page addresses use lanPageSecond instead.
  const std::vector<std::string> lan = {"http://127.0.0.1:9000/api/app/100/item/checkStock/42.json",
                                        "http://127.0.0.1:9000/api/app/systools/upgradeParams",
                                        "http://127.0.0.1:9000/api/app/promotion/activate.json",
                                        "http://127.0.0.1:9000/v2/platform/web/region/list.json",
                                        "http://127.0.0.1:9000/community/app/getHomeInfo.html",
                                        "http://127.0.0.1:9000/community/Circle/CircleIndex.html",
                                        "https://lan2.example/mobile/item/42.html",
                                        "https://lan2.example/mobile/question/getQuestionSurvey.html"};

  // Codes 0, 1 and 2 name test, production and staging, while the other numbers tried, 5 and -1,
  // fall to the LAN hosts. A missing code or a text without digits counts as 0 and so selects
  // test, not LAN.
  const Expected cases[] = {
      {"missing", nullptr, test}, {"0", 0, test}, {"1", 1, production}, {"text 1", "1", production},
      {"2", 2, staging},          {"5", 5, lan},  {"-1", -1, lan},      {"not a number", "x", test}};
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.name);
    bundle().setInfoValue("SeverCodeKey", c.code);
    EXPECT_EQ(everyAddress(), c.addresses);
  }
}

TEST_F(ServerEnvironmentTest, PlainHttpIsUpgradedUnlessOnLoopback) {
  bundle().setInfoValue("SeverCodeKey", 1);
  // Setting ServerHosts replaces the whole table from SetUp instead of merging into it. That is
  // why stagingInterface, absent here, gives an empty host below.
  bundle().setInfoValue("ServerHosts",
                        {{"production", "http://shop.example:8443"}, {"lanServer", "http://localhost:1/"}});
  // Only the scheme changes in the upgrade; the port 8443 stays as configured.
  EXPECT_EQ(ServerEnvironment::ApiBaseUrl(), "https://shop.example:8443/api/app/");
  EXPECT_EQ(ServerEnvironment::host("lanServer"), "http://localhost:1");
  EXPECT_EQ(ServerEnvironment::host("stagingInterface"), "");
  // Only loopback addresses stay plain http; a name that merely begins like one does not.
  bundle().setInfoValue("ServerHosts", {{"a", "http://127.0.0.1:8080"},
                                        {"b", "http://[::1]:8080"},
                                        {"c", "http://127.shop.example"},
                                        {"d", "http://[::1].shop.example"}});
  EXPECT_EQ(ServerEnvironment::host("a"), "http://127.0.0.1:8080");
  EXPECT_EQ(ServerEnvironment::host("b"), "http://[::1]:8080");
  EXPECT_EQ(ServerEnvironment::host("c"), "https://127.shop.example");
  EXPECT_EQ(ServerEnvironment::host("d"), "") << "not a host at all";
}

TEST_F(ServerEnvironmentTest, HostSettingsAreReadWithoutCaseAndHttpsUnlessOnLoopback) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"HTTP://shop.example", "https://shop.example"},
      {"Https://shop.example:8443/", "https://shop.example:8443"},
      {"shop.example", "https://shop.example"},
      {"shop.example:8443/base", "https://shop.example:8443/base"},
      {"HTTP://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"hTTp://localhost:1", "http://localhost:1"},
      {"127.0.0.1:8080", "https://127.0.0.1:8080"},
      {"", ""},
      {"https://", ""},
      {"ftp://shop.example", ""},
      {"javascript://shop.example", ""},
      {"https://user:pw@shop.example", ""},
      {"https://shop.example/?x=1", ""},
      {"https://shop example", ""},
      {"http:/shop.example", ""},
  };
  for (const auto& [setting, expected] : cases) {
    bundle().setInfoValue("ServerHosts", {{"production", setting}});
    EXPECT_EQ(ServerEnvironment::host("production"), expected) << setting;
  }
  // A number is not turned into the text "42", which would otherwise pass as a host name.
  bundle().setInfoValue("ServerHosts", {{"production", 42}});
  EXPECT_EQ(ServerEnvironment::host("production"), "");
}

TEST_F(ServerEnvironmentTest, AMissingOrUnusableHostIsLoggedOnceByName) {
  fnd::LogCapture log;
  bundle().setInfoValue("SeverCodeKey", 1);
  bundle().setInfoValue("ServerHosts", {{"testInterface", "https://tapi.example"}});
  // Six addresses are built from the same missing host, through two families, and the log must
  // still hold a single line. Without a host the address is just its path, so the caller gets a
  // text back and the request fails later.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ServerEnvironment::apiUrl("cart/list.json"), "/api/app/100/cart/list.json");
    EXPECT_EQ(ServerEnvironment::platformUrl("region/list.json"), "/v2/platform/web/region/list.json");
  }
  EXPECT_EQ(log.text(),
            "ServerEnvironment: the Info.plist setting ServerHosts/production is missing; every request to it fails\n");
  // Code 0 moves the interface family to testInterface, a name not yet reported, so one new line
  // is due. Its wording differs from the first because the entry exists but cannot be used.
  log.clear();
  bundle().setInfoValue("SeverCodeKey", 0);
  bundle().setInfoValue("ServerHosts", {{"testInterface", "gopher://tapi.example"}});
  ServerEnvironment::apiUrl("a.json");
  ServerEnvironment::apiUrl("b.json");
  EXPECT_EQ(log.text(),
            "ServerEnvironment: the Info.plist setting ServerHosts/testInterface is not a usable host; every request "
            "to it fails\n");
  EXPECT_FALSE(log.contains("gopher")) << "the setting's value is not logged";
}

// The terminal client's --store / TARVOMALL_STORE_URL: the LAN development hosts follow it.
TEST_F(ServerEnvironmentTest, AStoreAddressTakesThePlaceOfTheLanHosts) {
  fnd::LogCapture console;
  // 3 is none of the codes 0 to 2, so the LAN hosts are in force.
  bundle().setInfoValue("SeverCodeKey", 3);
  ASSERT_TRUE(ServerEnvironment::setLanHostOverride("HTTP://127.0.0.1:8123/"));
  EXPECT_EQ(ServerEnvironment::apiUrl("cart/list.json"), "http://127.0.0.1:8123/api/app/100/cart/list.json");
  EXPECT_EQ(ServerEnvironment::communityUrl("a.html"), "http://127.0.0.1:8123/community/a.html");
  EXPECT_EQ(ServerEnvironment::productPageUrl("42"), "http://127.0.0.1:8123/mobile/item/42.html");
  // The whole text is compared, so the three addresses built above must have logged nothing. The
  // address appears in its normalised form, with a lower-case scheme and no closing slash.
  EXPECT_EQ(console.text(),
            "store address http://127.0.0.1:8123 in place of Info.plist's lanServer and lanPageSecond\n");
  // Staging's page host is not a LAN development host.
  bundle().setInfoValue("SeverCodeKey", 2);
  EXPECT_EQ(ServerEnvironment::productPageUrl("42"), "https://lan1.example/mobile/item/42.html");

  // Off loopback, plain http is upgraded like any configured host.
  ASSERT_TRUE(ServerEnvironment::setLanHostOverride("http://shop.example:81"));
  EXPECT_EQ(ServerEnvironment::host("lanServer"), "https://shop.example:81");
  // The code is still 2 from the staging check, so the override is stored but no staging address
  // uses it, and the log line says so.
  EXPECT_NE(console.text().find("(unused: the server environment is not LAN development)"), std::string::npos);

  for (const char* bad :
       {"ftp://127.0.0.1", "127.0.0.1:8080", "http://", "http://u@127.0.0.1", "http://127.0.0.1/api",
        "http://127.0.0.1?a=1", "http://127.0.0.1#x", "http://127.0.0.1 :1", "http://127.0.0.1:99999"}) {
    EXPECT_FALSE(ServerEnvironment::setLanHostOverride(bad)) << bad;
    EXPECT_EQ(ServerEnvironment::host("lanServer"), "https://shop.example:81") << bad;
  }
  // An empty text is accepted and removes the override, after which the entries written in SetUp
  // apply again.
  ASSERT_TRUE(ServerEnvironment::setLanHostOverride(""));
  EXPECT_EQ(ServerEnvironment::host("lanServer"), "http://127.0.0.1:9000");
  EXPECT_EQ(ServerEnvironment::host("lanPageSecond"), "https://lan2.example");
}

// Uses plain TEST because the fixture's SetUp would put its own hosts over the shipped ones. The
// reset brings the bundle's own settings back first.
TEST(ServerEnvironmentBundle, ShippedSettingsSelectTheLanServer) {
  fnd::Bundle::mainBundle().resetForTesting();
  EXPECT_EQ(ServerEnvironment::current(), mall::ServerEnvironmentKind::LanDevelopment);
  EXPECT_EQ(ServerEnvironment::apiUrl("cart/list.json"), "http://127.0.0.1:8080/api/app/100/cart/list.json");
  EXPECT_EQ(ServerEnvironment::platformUrl("member/login.json"),
            "http://127.0.0.1:8080/v2/platform/web/member/login.json");
  EXPECT_EQ(ServerEnvironment::communityUrl("mobile/productItem"),
            "http://127.0.0.1:8080/community/mobile/productItem");
}

}  // namespace

// Text is read as a leading integer: blanks in front are skipped and reading stops at the first
// character that does not fit, so "5x" gives 5 and "abc" gives 0. Fractions are cut, 2.9 to 2, and
// true counts as 1. Null and arrays give 0, which is the test environment.
TEST_F(ServerEnvironmentTest, SeverCodeIsTheIntegerConversionOfANumberOrAText) {
  const std::vector<std::pair<fnd::Value, int>> cases = {
      {fnd::Value(), 0}, {1, 1},     {"1", 1}, {2, 2},   {"  2", 2}, {"-1", -1},
      {"5x", 5},         {"abc", 0}, {"", 0},  {2.9, 2}, {true, 1},  {fnd::Value::array({1}), 0},
  };
  for (const auto& [stored, expected] : cases) {
    bundle().setInfoValue("SeverCodeKey", stored);
    EXPECT_EQ(ServerEnvironment::severCode(), expected) << stored.dump();
  }
}
