/*
 * Checks how URL text is split into parts, judged valid, and percent-encoded and decoded. Parsing
 * is lenient and takes relative references, which the validity check refuses. The path comes back
 * decoded but the query stays raw, since an encoded & or = must not pass for a separator; items
 * are decoded after the split.
 */
#include <gtest/gtest.h>

#include "foundation/url.h"

using namespace fnd;

TEST(Url, ParsesComponents) {
  auto u = URL::parse("https://user@Shop.example.com:8443/api/app/100/item/%E5%86%B0.json?a=1&b=x%20y#top");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme(), "https");
  EXPECT_EQ(u->user(), "user");
  EXPECT_EQ(u->host(), "Shop.example.com");
  EXPECT_EQ(u->port(), 8443);
  EXPECT_EQ(u->path(), "/api/app/100/item/冰.json");
  EXPECT_EQ(u->lastPathComponent(), "冰.json");
  EXPECT_EQ(u->query(), "a=1&b=x%20y");
  EXPECT_EQ(u->fragment(), "top");
  EXPECT_EQ(u->queryItems(), (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "x y"}}));

  struct Case {
    std::string text, host, path, last;
    std::optional<int> port;
  };
  // A missing port is nullopt, not the scheme's default. The last component ignores a trailing
  // slash, so /a/b/ gives b, but the bare root gives / itself.
  const std::vector<Case> cases = {
      {"http://127.0.0.1:8080", "127.0.0.1", "", "", 8080},
      {"http://h/a/b/", "h", "/a/b/", "b", std::nullopt},
      {"http://h/", "h", "/", "/", std::nullopt},
      {"http://[::1]:99/x", "[::1]", "/x", "x", 99},
      {"wx0123456789abcdef://pay/?returnKey=1", "pay", "/", "/", std::nullopt},
      {"a/b.html?x", "", "a/b.html", "b.html", std::nullopt},
  };
  for (const auto& c : cases) {
    auto p = URL::parse(c.text);
    ASSERT_TRUE(p) << c.text;
    EXPECT_EQ(p->host(), c.host) << c.text;
    EXPECT_EQ(p->path(), c.path) << c.text;
    EXPECT_EQ(p->lastPathComponent(), c.last) << c.text;
    EXPECT_EQ(p->port(), c.port) << c.text;
  }
}

TEST(Url, Validity) {
  for (std::string good : {"http://h", "https://h.com/a?b=c#d", "alipay2088://safepay/?x=%7B%7D", "mailto:a@b.c"})
    EXPECT_TRUE(isValidURL(good)) << good;
  // Among the broken rules: raw spaces or non-ASCII, % without two hex digits, a port above 65535,
  // http without a host, a scheme starting with a digit, a second #.
  for (std::string bad : {"", "http://h/a b", "http://h/冰", "http://h/%zz", "http://h/%4", "http://h:99999/",
                          "http://h:8a/", "http:///path", "1http://h", "http://h/#a#b", "http://h/\"q\"", "noscheme"})
    EXPECT_FALSE(isValidURL(bad)) << bad;
  EXPECT_TRUE(URL::parse("noscheme/relative")) << "a relative reference parses";
}

TEST(Url, LoopbackHosts) {
  struct Case {
    const char* host;
    bool loopback;
  } cases[] = {
      {"localhost", true},         {"127.0.0.1", true},  {"127.1.2.3", true},    {"::1", true}, {"[::1]", true},
      {"127.shop.example", false}, {"128.0.0.1", false}, {"example.com", false}, {"", false},
  };
  for (auto& c : cases) EXPECT_EQ(fnd::isLoopbackHost(c.host), c.loopback) << c.host;
}

TEST(Url, PercentEncodingSets) {
  const std::string text = "a b&c=d/e?f#g%h~i*j'k(l)m!n+o,p;q:r@s$t\"冰[]";
  EXPECT_EQ(percentEncode(text, kURLUnreservedSet),
            "a%20b%26c%3Dd%2Fe%3Ff%23g%25h~i%2Aj%27k%28l%29m%21n%2Bo%2Cp%3Bq%3Ar%40s%24t%22%E5%86%B0%5B%5D");
  // & and = stay as they are here, so this set can't protect a single value that contains them.
  EXPECT_EQ(percentEncode(text, kURLQueryAllowedSet),
            "a%20b&c=d/e?f%23g%25h~i*j'k(l)m!n+o,p;q:r@s$t%22%E5%86%B0%5B%5D");
  EXPECT_EQ(percentEncode(text, kURLLegacyAllowedSet),
            "a%20b&c=d/e?f%23g%25h~i*j'k(l)m!n+o,p;q:r@s$t%22%E5%86%B0%5B%5D");
  EXPECT_EQ(percentEncode("{}|\\^`<>", kURLLegacyAllowedSet), "%7B%7D%7C%5C%5E%60%3C%3E");
}

TEST(Url, DecodingAndQueries) {
  EXPECT_EQ(percentDecode("a%20b%E5%86%B0"), "a b冰");
  EXPECT_EQ(percentDecode("a+b"), "a+b");
  EXPECT_EQ(percentDecode("a+b%2B", true), "a b+");
  // %E5%86 is valid hex but only two of the three bytes of 冰, so decoding fails.
  for (std::string bad : {"%", "%2", "%zz", "%E5%86"}) EXPECT_FALSE(percentDecode(bad)) << bad;
  // An item splits at its first =, so c keeps 2=3. The empty piece between && is dropped, repeated
  // keys stay in order, and an undecodable value is kept raw.
  EXPECT_EQ(parseQuery("a=1&b&c=2=3&&a=4&d=%zz"), (std::vector<std::pair<std::string, std::string>>{
                                                      {"a", "1"}, {"b", ""}, {"c", "2=3"}, {"a", "4"}, {"d", "%zz"}}));
  EXPECT_TRUE(parseQuery("").empty());
  const std::string value = "x y&z=冰/?";
  auto round = parseQuery("v=" + percentEncode(value, kURLUnreservedSet));
  ASSERT_EQ(round.size(), 1u);
  EXPECT_EQ(round[0].second, value);
}
