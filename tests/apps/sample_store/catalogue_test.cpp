// The sample store's catalogue interfaces: product details, per-district stock, reviews with
// replies, the member's server cart, and the lists that read the same catalogue.
#include <set>
#include <string>
#include <vector>

#include "foundation/text.h"

#include "apps/sample_store/store_fixture.h"
#include "catalogue_store.h"
#include "member_store.h"

namespace catalogue_test {

class CatalogueTest : public StoreCopyTest {
 protected:
  std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  sample::CatalogueStore& catalogue() { return store_->catalogue(); }

  // The first product matching `keep`.
  template <class F>
  std::int64_t firstProduct(F keep) {
    for (const auto& p : catalogue().products())
      if (keep(p)) return p["productId"].get<std::int64_t>();
    ADD_FAILURE() << "no such product";
    return 0;
  }
};

TEST_F(CatalogueTest, TheCatalogueHoldsHundredsOfAppliancesInTheSevenChannels) {
  std::map<std::string, int> channels;
  bool fraction = false, whole = false, dotZero = false;
  for (const auto& p : catalogue().products()) {
    ++channels[p["channelId"].get<std::string>()];
    const std::string price = p["price"];
    fraction = fraction || (price.find('.') != std::string::npos && price.substr(price.find('.')) != ".00");
    dotZero = dotZero || price.ends_with(".00");
    whole = whole || price.find('.') == std::string::npos;
  }
  EXPECT_GE(catalogue().products().size(), 200u);
  EXPECT_EQ(channels.size(), 7u);
  for (const auto& [channel, count] : channels) EXPECT_GE(count, 30) << channel;
  EXPECT_TRUE(fraction && whole && dotZero);
}

TEST_F(CatalogueTest, ProductDetailPicturesAndParameters) {
  fnd::Value info = get("/api/app/100/item/5001.json");
  ASSERT_EQ(info["success"], 1);
  const fnd::Value& d = info["data"];
  EXPECT_EQ(d["productId"], "5001");
  EXPECT_EQ(d["categoryName"], "澜川");
  EXPECT_EQ(d["productName"], "冰箱 BCD-216 三门");
  EXPECT_EQ(d["price"], "2199");
  ASSERT_FALSE(d["subImages"].empty());
  EXPECT_EQ(d["subImages"][0], url("/images/photo-1.png"));
  EXPECT_LE(d["commentViewAs"].size(), 3u);
  EXPECT_EQ(fnd::textForm(d["commentCount"]), std::to_string(catalogue().reviewCounts(5001).total()));

  fnd::Value details = get("/api/app/100/item/details/5001.json");
  ASSERT_FALSE(details["data"].empty());
  EXPECT_EQ(details["data"][0].get<std::string>().rfind(url("/images/"), 0), 0u);
  fnd::Value attrs = get("/api/app/100/item/attrs/5001.json");
  EXPECT_EQ(attrs["data"][0], (fnd::Value{{"attrName", "品牌"}, {"attrValue", "澜川"}}));

  auto page = fnd::HttpClient::shared().sendSync(fnd::HttpRequest("GET", url("/mobile/item/5001.html")));
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.text().find("<title>澜川 冰箱 BCD-216 三门</title>"), std::string::npos);

  for (const char* path : {"/api/app/100/item/1.json", "/api/app/100/item/x1.json", "/api/app/100/item/attrs/1.json"})
    EXPECT_EQ(get(path)["errorCode"], "1201") << path;
  const std::int64_t offShelf = firstProduct([](const fnd::Value& p) { return p["onSale"] == 0; });
  EXPECT_EQ(get("/api/app/100/item/" + std::to_string(offShelf) + ".json")["errorCode"], "1201");
}

// A product page names no reduction the store does not take off the order: the store takes none
// for an activity, and a presale (5014 among them) has its deposit terms and no other activity.
TEST_F(CatalogueTest, AnActivityTextPromisesNoReduction) {
  for (const fnd::Value& p : catalogue().products()) {
    const std::string info = p.value("activityInfo", "");
    EXPECT_EQ(info.find("立减"), std::string::npos) << p["productId"] << " " << info;
    if (p.value("advance", "0") != "0") {
      EXPECT_TRUE(info.empty() && p["activityType"] == 0) << p["productId"];
    }
  }
  const fnd::Value presale = get("/api/app/100/item/5014.json")["data"];
  EXPECT_EQ(presale["productActivityInfo"], "");
  EXPECT_EQ(presale["activityType"], "0");
  EXPECT_EQ(presale["advance"], "100");
}

TEST_F(CatalogueTest, StockDependsOnTheDistrict) {
  // Out of stock in 即墨 (2446), in stock elsewhere.
  const std::int64_t partial = firstProduct([this](const fnd::Value& p) {
    const std::int64_t id = p["productId"];
    return p["onSale"] == 1 && p["stock"].get<int>() > 0 && catalogue().stock(id, "2446") == 0;
  });
  const std::int64_t none = firstProduct([](const fnd::Value& p) { return p["stock"] == 0 && p["canBook"] == 0; });
  const std::int64_t bookable = firstProduct([](const fnd::Value& p) { return p["stock"] == 0 && p["canBook"] == 1; });
  auto check = [&](std::int64_t id, const std::string& region) {
    return get("/api/app/100/item/checkStock/" + std::to_string(id) + ".json?regionId=" + region)["data"];
  };
  EXPECT_EQ(check(partial, "2446")["hasStock"], "0");
  EXPECT_EQ(check(partial, "110101")["hasStock"], "1");
  EXPECT_FALSE(check(partial, "110101")["expectTime"].get<std::string>().empty());
  EXPECT_EQ(check(partial, "")["hasStock"], "1");
  EXPECT_EQ(check(none, "2446")["hasStock"], "0");
  EXPECT_EQ(check(none, "2446")["canBook"], "0");
  EXPECT_EQ(check(bookable, "2446")["canBook"], "1");
  EXPECT_EQ(get("/api/app/100/item/checkStock/5001.json?regionId=1%20OR%201")["success"], 0);
}

TEST_F(CatalogueTest, ReviewsByKindWithScoresAndMemberReplies) {
  const std::int64_t id = firstProduct([this](const fnd::Value& p) {
    const auto c = catalogue().reviewCounts(p["productId"].get<std::int64_t>());
    return c.good > 0 && c.medium + c.bad > 0 && c.total() > 10;
  });
  const std::string product = std::to_string(id);
  const auto counts = catalogue().reviewCounts(id);
  fnd::Value score = get("/api/app/100/item/comments/" + product + ".json")["data"];
  EXPECT_EQ(score["goodCount"], std::to_string(counts.good));
  EXPECT_FALSE(score["commentsRate"].get<std::string>().empty());

  // All reviews, page by page, newest first; the good ones have 4 or 5 stars.
  fnd::Value first = get("/api/app/100/item/comments/list/" + product + ".json?commentType=0&page=1");
  ASSERT_EQ(first["data"].size(), 10u);
  EXPECT_GE(first["data"][0]["createTime"].get<std::int64_t>(), first["data"][9]["createTime"].get<std::int64_t>());
  fnd::Value second = get("/api/app/100/item/comments/list/" + product + ".json?commentType=0&page=2");
  EXPECT_EQ(second["data"].size(), static_cast<std::size_t>(std::min<std::int64_t>(10, counts.total() - 10)));
  const fnd::Value good = get("/api/app/100/item/comments/list/" + product + ".json?commentType=1&page=1");
  ASSERT_FALSE(good["data"].empty());
  for (const auto& r : good["data"]) EXPECT_GE(r["star"].get<int>(), 4);
  EXPECT_EQ(get("/api/app/100/item/comments/list/" + product + ".json?commentType=9&page=1")["success"], 0);

  // A reply needs a member; it appears under the review with the member's nickname.
  const std::string commentId = first["data"][0]["commentId"];
  const std::string replyPath = "/api/app/100/item/comments/commentReply/" + commentId + ".json";
  EXPECT_EQ(call("POST", replyPath, "", {{"commentReply", "同款很好用"}})["message"], "请先登录");
  const std::string token = memberToken();
  EXPECT_EQ(call("POST", replyPath, token, {{"commentReply", "  "}})["success"], 0);
  EXPECT_EQ(call("POST", "/api/app/100/item/comments/commentReply/1.json", token, {{"commentReply", "x"}})["success"], 0);
  ASSERT_EQ(call("POST", replyPath, token, {{"commentReply", "同款很好用"}})["success"], 1);
  fnd::Value again = get("/api/app/100/item/comments/list/" + product + ".json?commentType=0&page=1");
  const fnd::Value& replies = again["data"][0]["replies"];
  ASSERT_FALSE(replies.empty());
  EXPECT_EQ(replies.back()["replyContent"], "同款很好用");
  EXPECT_EQ(replies.back()["replyName"], store_->members().member(1)->nickName);
}

TEST_F(CatalogueTest, EachMemberHasItsOwnServerCart) {
  const std::string token = memberToken();
  EXPECT_EQ(get("/api/app/100/cart/list.json")["message"], "请先登录");
  ASSERT_EQ(call("PUT", "/api/app/100/cart/update.json?productIds=5003&numbers=2&productIds=5001&numbers=1", token)["success"], 1);
  ASSERT_EQ(call("PUT", "/api/app/100/cart/update.json?productIds=5003&numbers=5", token)["success"], 1);
  fnd::Value list = get("/api/app/100/cart/list.json", token);
  ASSERT_EQ(list["data"].size(), 2u);
  // The line added last comes first.
  EXPECT_EQ(list["data"][1]["productId"], "5003");
  EXPECT_EQ(list["data"][1]["number"], "5");
  EXPECT_EQ(list["data"][0]["productName"], "澜川 冰箱 BCD-216 三门");
  EXPECT_EQ(list["data"][0]["imageUrl"], url("/images/photo-1.png"));

  // Refused whole: an unknown product, a quantity out of range, unpaired keys, a non-digit id.
  for (const char* query : {"?productIds=1&numbers=1", "?productIds=5001&numbers=0", "?productIds=5001&numbers=1000",
                            "?productIds=5001", "?productIds=5001&numbers=2&productIds=x&numbers=1"})
    EXPECT_EQ(call("PUT", std::string("/api/app/100/cart/update.json") + query, token)["success"], 0) << query;
  EXPECT_EQ(get("/api/app/100/cart/list.json", token)["data"][0]["number"], "1");

  const std::int64_t offShelf = firstProduct([](const fnd::Value& p) { return p["onSale"] == 0; });
  fnd::Value onsale =
      call("POST", "/api/app/100/cart/onsale.json?productIds=5001&productIds=" + std::to_string(offShelf), token);
  ASSERT_EQ(onsale["data"].size(), 1u);
  EXPECT_EQ(onsale["data"][0]["productId"], std::to_string(offShelf));
  EXPECT_FALSE(onsale["data"][0]["productNme"].get<std::string>().empty());

  ASSERT_EQ(call("DELETE", "/api/app/100/cart/delete.json?productIds=5003&productIds=9", token)["success"], 1);
  list = get("/api/app/100/cart/list.json", token);
  ASSERT_EQ(list["data"].size(), 1u);
  EXPECT_EQ(list["data"][0]["productId"], "5001");
  // Another member's cart is its own.
  EXPECT_TRUE(store_->catalogue().cart(2).empty());
}

TEST_F(CatalogueTest, ChannelListsAndSearchReadTheSameCatalogue) {
  std::set<std::string> channel;
  const fnd::Value fridges = get("/api/app/100/item/list/2723.json?regionId=2446");
  for (const auto& g : fridges["data"]) channel.insert(fnd::textForm(g["productId"]));
  fnd::Value found = call("POST", "/community/mobileApp/searchJson.html", "",
                          {{"categoryId", "1"}, {"pageIndex", "0"}, {"pageSize", "100"}});
  std::set<std::string> searched;
  for (const auto& p : found["data"]) searched.insert(fnd::textForm(p["productId"]));
  EXPECT_EQ(channel, searched);
  EXPECT_GE(channel.size(), 30u);
}

// A member's review, reply or arrival notice is written while the store's other connections to
// the same file (orders, reviews, tokens) commit their own changes: none is refused as busy.
TEST_F(CatalogueTest, WritesTakeTheirTurnWithTheStoresOtherConnections) {
  const std::int64_t product = catalogue().products().front()["productId"].get<std::int64_t>();
  int added = 0;
  whileAnotherConnectionWrites([&] {
    for (int i = 0; i < 200; ++i) {
      try {
        const auto commentId = catalogue().addReview(product, "会员", 5, "很好", {}, i);
        if (commentId && catalogue().addReply(*commentId, "会员", "同款", i)) ++added;
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        break;
      }
    }
  });
  EXPECT_EQ(added, 200);
}

}  // namespace catalogue_test

namespace catalogue_search_test {

using catalogue_test::CatalogueTest;

// The ids of the products on sale whose title or category holds every word, found by reading
// each product: what the full-text index must answer.
std::vector<std::int64_t> readEveryProduct(sample::CatalogueStore& catalogue, const std::string& keyword) {
  std::vector<std::int64_t> ids;
  for (const auto& p : catalogue.products()) {
    if (p.value("onSale", 1) != 1) continue;
    const std::string text = fnd::lowercase(p.value("productTitle", "") + " " + p.value("categoryName", ""));
    bool all = true;
    for (const auto& word : fnd::componentsSeparatedBy(keyword, " "))
      all = all && (word.empty() || text.find(fnd::lowercase(word)) != std::string::npos);
    if (all) ids.push_back(p["productId"].get<std::int64_t>());
  }
  return ids;
}

TEST_F(CatalogueTest, KeywordsAreFoundThroughTheFullTextIndex) {
  struct Case {
    const char* keyword;
    bool found;
  };
  const Case cases[] = {
      {"冰箱", true},            // two characters: shorter than a trigram
      {"洗衣机", true},          // a Chinese word inside longer titles
      {"bcd-216", true},         // letter case ignored
      {"澜川 冰箱 三门", true},  // every word
      {"冰箱 洗衣机", false},
      {"\"", false},             // a quote is a character like any other
      {"x\" OR \"y", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    std::vector<std::int64_t> ids;  // those on sale
    for (std::int64_t id : catalogue().searchProducts(c.keyword))
      if (catalogue().listItem(id)) ids.push_back(id);
    EXPECT_EQ(ids, readEveryProduct(catalogue(), c.keyword));
    EXPECT_EQ(!ids.empty(), c.found);
  }
  // The list interface sorts what the index found by the review count.
  fnd::Value page = call("POST", "/community/mobileApp/searchJson.html", "",
                         {{"searchKey", "空调"}, {"pageIndex", "0"}, {"pageSize", "100"}, {"sortColumn", "commentDesc"}});
  ASSERT_EQ(page["data"].size(), readEveryProduct(catalogue(), "空调").size());
  for (std::size_t i = 1; i < page["data"].size(); ++i)
    EXPECT_GE(fnd::intValue(std::string_view(page["data"][i - 1].value("totalCommentCount", ""))),
              fnd::intValue(std::string_view(page["data"][i].value("totalCommentCount", ""))));
}

// A keyword of more than 100 characters, longer than any title, finds nothing without asking the
// index: a thousand short words made a query too deep for it, and a long word took it seconds.
TEST_F(CatalogueTest, AnOverlongKeywordFindsNothing) {
  auto times = [](const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  struct Case {
    const char* what;
    std::string keyword;
    bool found;
  };
  const Case cases[] = {
      {"100 characters", times("冰箱 ", 33) + "冰", true},
      {"101 characters", times("冰箱 ", 33) + "冰箱", false},
      {"a thousand short words", times("冰 ", 1000), false},
      {"a word of 20,000 characters", times("冰", 20000), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fnd::Value page = call("POST", "/community/mobileApp/searchJson.html", "", {{"searchKey", c.keyword}});
    EXPECT_EQ(page["success"], 1) << page.dump().substr(0, 200);
    EXPECT_EQ(page["totalCount"] > 0, c.found) << page.dump().substr(0, 200);
  }
}

// A keyword holding a NUL character is refused clearly (400 with a message) and finds no
// suggestions, leaving no internal error in the log.
TEST_F(CatalogueTest, AKeywordWithANulIsRefused) {
  console().clear();
  const std::string keyword("冰\0箱冰箱", 10);
  fnd::HttpRequest search("POST", storeUrl_ + "/community/mobileApp/searchJson.html");
  search.addForm("searchKey", keyword);
  const auto res = fnd::HttpClient::shared().sendSync(std::move(search));
  EXPECT_EQ(res.status, 400) << res.text();
  EXPECT_EQ(fnd::parseJson(res.text()).value_or(fnd::Value())["message"], "搜索关键词含有无效字符");
  fnd::HttpRequest suggest("GET", "/community/mobileApp/search/smart_json.html");
  suggest.addQuery("searchKey", keyword);
  const fnd::Value suggestions = send(suggest);
  EXPECT_EQ(suggestions["success"], 1);
  EXPECT_EQ(suggestions["data"], fnd::Value::array());
  EXPECT_FALSE(console().contains("unterminated")) << console().text();
  EXPECT_FALSE(console().contains("failed")) << console().text();
}

}  // namespace catalogue_search_test
