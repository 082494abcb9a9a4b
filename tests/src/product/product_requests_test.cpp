// The product detail's and the reviews' requests against the loopback store: what is sent, how
// the reply models are filled, and what ids are refused.
#include "client_support/session_fixture.h"
#include "product/SGCommAndOderModule.h"
#include "product/SingleGoodsModule.h"

using fnd::Value;
using namespace mall;

namespace product_requests_test {

// Shared base for these tests. The store, the waiting helper and the toasts they use are not set
// up here, so this class adds only a fatal wait and a builder for successful replies.
class ProductRequestsTest : public SessionTest {
 protected:
  // Takes a condition rather than a flag, because some tests wait for a model and others for a
  // count. The return type must stay void, since ASSERT_TRUE does not compile in a function that
  // returns a value.
  template <class F>
  void waitDone(const F& done) {
    ASSERT_TRUE(waitFor(done));
  }
  // Wraps data in the envelope of a successful reply and returns its JSON text. Failed replies,
  // and replies without data, are written out in the tests themselves.
  static std::string ok(const Value& data) { return Value{{"success", 1}, {"data", data}}.dump(); }
};

TEST_F(ProductRequestsTest, DetailRequestsGoToTheirPathsWithoutParameters) {
  struct Case {
    std::int32_t type;
    std::string path;
  };
  for (const Case& c : {Case{GoodsInfoTypeBase, "/api/app/100/item/1001.json"},
                        Case{GoodsInfoTypeImgText, "/api/app/100/item/details/1001.json"},
                        Case{GoodsInfoTypeStanders, "/api/app/100/item/attrs/1001.json"}}) {
    store.reply("GET", c.path, ok(Value::object()));
    // The store goes on counting across the loop, so each pass compares with its own starting
    // count. Reading it just before the call proves that one call sends exactly one request.
    const std::size_t before = store.count();
    bool done = false;
    SingleGoodsModule::getGoodsInfoWithId("1001", c.type, [&](bool, std::shared_ptr<BaseData>) { done = true; });
    waitDone([&] { return done; });
    ASSERT_EQ(store.count(), before + 1) << c.path;
    EXPECT_EQ(store.last().method, "GET");
    EXPECT_EQ(store.last().path, c.path);
    EXPECT_TRUE(store.last().rawQuery.empty()) << c.path;
  }
}

TEST_F(ProductRequestsTest, BaseInfoFillsTheModelAndItsReviews) {
  // Mixes the forms a value can arrive in: numbers beside number texts, a JSON null, the literal
  // text "<null>", an unknown key and a list element that is not an object. The checks below
  // expect text for every scalar.
  store.reply("GET", "/api/app/100/item/1001.json", ok(Value::parse(R"({
    "productId":1001,"productName":"冰箱 BCD-216","categoryName":"青禾","productTitle":"三门风冷",
    "price":2199.5,"subImages":["/a.png","/b.png"],"commentCount":12,"goodRate":"98",
    "productActivityInfo":null,"activityType":"<null>","advance":"0","unknownKey":"x",
    "commentViewAs":[{"commentId":7,"star":5,"createTime":1700000000000,"content":"好",
                      "replies":[{"replyName":"客服","replyContent":"谢谢","replyTime":1700000100000}],
                      "shareImages":["/p.png"]},
                     "not a review",
                     {"commentId":"8","star":"3"}]})")));
  std::shared_ptr<SingleGoodsData> goods;
  bool success = false;
  // Inside the lambda the bool parameter hides the fixture's ok() helper. The flag is stored
  // before the model because the wait below ends as soon as the model is set.
  SingleGoodsModule::getGoodsInfoWithId("1001", GoodsInfoTypeBase, [&](bool ok, std::shared_ptr<BaseData> model) {
    success = ok;
    goods = std::dynamic_pointer_cast<SingleGoodsData>(model);
  });
  // Waiting on the cast result also checks the type: a model of another class leaves goods null
  // and the wait fails.
  waitDone([&] { return goods != nullptr; });
  EXPECT_TRUE(success);
  EXPECT_EQ(goods->productId, "1001");
  EXPECT_EQ(goods->price, "2199.5");
  EXPECT_EQ(goods->commentCount, "12");
  // A JSON null and the text "<null>" both end up as the empty string.
  EXPECT_EQ(goods->productActivityInfo, "");
  EXPECT_EQ(goods->activityType, "");
  EXPECT_EQ(goods->subImages, (std::vector<std::string>{"/a.png", "/b.png"}));
  ASSERT_EQ(goods->commentViewAs.size(), 2u);  // the element that is no review is left out
  const auto& first = *goods->commentViewAs[0];
  EXPECT_EQ(first.commentId, "7");
  EXPECT_EQ(first.star, "5");
  // Milliseconds such as 1700000000000 do not fit in 32 bits; the model has to keep every digit as
  // text.
  EXPECT_EQ(first.createTime, "1700000000000");
  ASSERT_EQ(first.replies.size(), 1u);
  EXPECT_EQ(first.replies[0]->replyTime, "1700000100000");
  EXPECT_EQ(first.shareImages, std::vector<std::string>{"/p.png"});
  // The third element of the reply sits at index 1, as the skipped text leaves no gap.
  EXPECT_EQ(goods->commentViewAs[1]->commentId, "8");
}

TEST_F(ProductRequestsTest, FailedBaseInfoStillHandsOnItsModel) {
  store.reply("GET", "/api/app/100/item/1001.json",
              Value{{"success", 0}, {"errorCode", "1201"}, {"message", "商品已下架"}}.dump());
  std::shared_ptr<BaseData> model;
  // Starts as true so that the check below passes only if the callback really reported failure.
  bool success = true;
  SingleGoodsModule::getGoodsInfoWithId("1001", GoodsInfoTypeBase, [&](bool ok, std::shared_ptr<BaseData> m) {
    success = ok;
    model = m;
  });
  waitDone([&] { return model != nullptr; });
  EXPECT_FALSE(success);
  EXPECT_EQ(model->errorCode, "1201");
  EXPECT_TRUE(std::dynamic_pointer_cast<SingleGoodsData>(model));
  // The toast shows the message of the reply itself, and exactly one appears.
  EXPECT_EQ(toasts(), std::vector<std::string>{"商品已下架"});

  // The pictures and parameters hand on nothing when they fail.
  store.reply("GET", "/api/app/100/item/attrs/1001.json", Value{{"success", 0}}.dump());
  // A null model cannot signal completion here, so a separate flag does.
  bool done = false;
  SingleGoodsModule::getGoodsInfoWithId("1001", GoodsInfoTypeStanders, [&](bool ok, std::shared_ptr<BaseData> m) {
    done = true;
    EXPECT_FALSE(ok);
    EXPECT_EQ(m, nullptr);
  });
  waitDone([&] { return done; });
}

TEST_F(ProductRequestsTest, PicturesAndParametersFillTheirLists) {
  // For these two requests data is the list itself, not an object that holds one.
  store.reply("GET", "/api/app/100/item/details/5.json", ok(Value::parse(R"(["/d1.png","/d2.png"])")));
  store.reply("GET", "/api/app/100/item/attrs/5.json",
              ok(Value::parse(R"([{"attrName":"容积","attrValue":216},{"attrName":"能效","attrValue":"一级"}])")));
  std::shared_ptr<GoodsImgAndTexInfo> pictures;
  std::shared_ptr<GoodsStanders> params;
  SingleGoodsModule::getGoodsInfoWithId("5", GoodsInfoTypeImgText, [&](bool, std::shared_ptr<BaseData> m) {
    pictures = std::dynamic_pointer_cast<GoodsImgAndTexInfo>(m);
  });
  SingleGoodsModule::getGoodsInfoWithId("5", GoodsInfoTypeStanders, [&](bool, std::shared_ptr<BaseData> m) {
    params = std::dynamic_pointer_cast<GoodsStanders>(m);
  });
  // Both requests are under way together and may finish in either order, so the wait needs both
  // models.
  waitDone([&] { return pictures && params; });
  EXPECT_EQ(pictures->data, (std::vector<std::string>{"/d1.png", "/d2.png"}));
  ASSERT_EQ(params->data.size(), 2u);
  EXPECT_EQ(params->data[0]->attrName, "容积");
  EXPECT_EQ(params->data[0]->attrValue, "216");
}

TEST_F(ProductRequestsTest, StockCheckSendsTheDistrictAndFillsTheStock) {
  store.reply("GET", "/api/app/100/item/checkStock/1001.json",
              ok({{"expectTime", "2026-12-18"}, {"hasStock", 1}, {"supportCOD", "1"}, {"minisite", ""},
                  {"canBook", "0"}}));
  struct Case {
    std::string regionId, sent;
  };
  // The text "<null>" is sent as an empty region. The last case must arrive as one value:
  // unescaped, "a&b=c" would split into regionId=a and a second pair b=c.
  for (const Case& c : {Case{"2801", "2801"}, Case{"<null>", ""}, Case{"", ""}, Case{"a&b=c", "a&b=c"}}) {
    std::shared_ptr<SingleGoodsStock> stock;
    SingleGoodsModule::getGoodsStockWithId("1001", c.regionId, [&](bool ok, std::shared_ptr<SingleGoodsStock> s) {
      EXPECT_TRUE(ok);
      stock = s;
    });
    waitDone([&] { return stock != nullptr; });
    EXPECT_EQ(store.last().path, "/api/app/100/item/checkStock/1001.json");
    // An empty region still sends its key, so one pair is expected in all four cases.
    ASSERT_EQ(store.last().queryPairs.size(), 1u) << c.regionId;
    EXPECT_EQ(store.last().query("regionId"), c.sent);
    EXPECT_EQ(stock->hasStock, "1");
    // The text is compared exactly, including the uneven blanks around the labels and the one at
    // the end. The minisite and canBook values of the reply do not appear in it.
    EXPECT_EQ(stock->description(), "预计送达时间=2026-12-18  是否有库存 =1  是否支持货到付款 =1 ");
  }
}

TEST_F(ProductRequestsTest, IdsThatAreNotDigitsAreNotSent) {
  StoreReply anything;
  anything.body = ok(Value::object());
  // Any request that did get out would be answered with success, so it would miss the failure
  // count as well as show up in the store's count.
  store.replyDefault(anything);
  int failures = 0;
  // Covers an empty id, a letter, a path step, a blank and full-width digits, which look like
  // numbers but are not ASCII.
  for (const std::string id : {"", "12a", "1/../2", "1 2", "１２"}) {
    SingleGoodsModule::getGoodsInfoWithId(id, GoodsInfoTypeBase, [&](bool ok, std::shared_ptr<BaseData> m) {
      failures += !ok && !m;
    });
    SingleGoodsModule::getGoodsStockWithId(id, "1", [&](bool ok, auto) { failures += !ok; });
    SGCommAndOderModule::getGoodsCommentScoreWithGoodsId(id, [&](bool ok, auto) { failures += !ok; });
    // The 9 is the caller's tag. A refusal counts only if the descriptor still brings it back, so
    // callers can tell which list request failed.
    SGCommAndOderModule::getGoodsCommentListWithGoodsId(
        id, 1, 9, 1, [&](bool ok, const RequestModel& r, auto) { failures += !ok && r.tag == 9; });
  }
  // For a review id only the empty one is tried as refused; other forms are accepted, as the reply
  // test at the end shows.
  SGCommAndOderModule::replayCommentWithCommentId("", "x", [&](bool ok, auto) { failures += !ok; });
  // Five ids through four calls give 20 refusals, and the empty review id makes 21. Adding an id
  // or a call changes this number.
  waitDone([&] { return failures == 21; });
  EXPECT_EQ(store.count(), 0u);
}

TEST_F(ProductRequestsTest, UnknownInfoTypeSendsNothingAndNeverCompletes) {
  bool called = false;
  // 3 is none of the three info types used in these tests.
  SingleGoodsModule::getGoodsInfoWithId("1001", 3, [&](bool, std::shared_ptr<BaseData>) { called = true; });
  store.reply("GET", "/api/app/100/item/1001.json", ok(Value::object()));
  // A callback that never comes cannot be waited for. A valid request sent afterwards marks the
  // point at which to look, and the single request in the store is then its own.
  bool marker = false;
  SingleGoodsModule::getGoodsInfoWithId("1001", GoodsInfoTypeBase, [&](bool, std::shared_ptr<BaseData>) { marker = true; });
  waitDone([&] { return marker; });
  EXPECT_FALSE(called);
  EXPECT_EQ(store.count(), 1u);
}

TEST_F(ProductRequestsTest, ReviewScoreListAndReply) {
  store.reply("GET", "/api/app/100/item/comments/1001.json",
              ok({{"goodCount", 40}, {"goodRate", 95.2}, {"badCount", "1"}, {"commentsRate", "4.8"}}));
  std::shared_ptr<ScoreData> score;
  SGCommAndOderModule::getGoodsCommentScoreWithGoodsId("1001", [&](bool, std::shared_ptr<ScoreData> s) { score = s; });
  waitDone([&] { return score != nullptr; });
  EXPECT_EQ(score->goodCount, "40");
  EXPECT_EQ(score->goodRate, "95.2");
  // A key missing from the reply leaves its field empty, not "0".
  EXPECT_EQ(score->mediumCount, "");

  // Page 3 of the bad reviews: the tag comes back with the descriptor and is not sent.
  store.reply("GET", "/api/app/100/item/comments/list/1001.json",
              ok(Value::parse(R"([{"commentId":1,"star":1},{"commentId":2,"star":"2"}])")));
  std::shared_ptr<CommentListData> list;
  std::int32_t tag = 0;
  SGCommAndOderModule::getGoodsCommentListWithGoodsId("1001", 3, 42, 3,
                                                      [&](bool ok, const RequestModel& r, auto l) {
                                                        EXPECT_TRUE(ok);
                                                        tag = r.tag;
                                                        list = l;
                                                      });
  waitDone([&] { return list != nullptr; });
  EXPECT_EQ(tag, 42);
  EXPECT_EQ(store.last().queryPairs, (StorePairs{{"commentType", "3"}, {"page", "3"}}));
  ASSERT_EQ(list->data.size(), 2u);
  EXPECT_EQ(list->data[1]->star, "2");

  // An empty page and a reply without a list.
  for (const auto& [body, hasList] : {std::pair{ok(Value::array()), true}, std::pair{Value{{"success", 1}}.dump(), false}}) {
    store.reply("GET", "/api/app/100/item/comments/list/1001.json", body);
    // Cleared on each pass, or the wait would end at once on the previous list.
    list = nullptr;
    SGCommAndOderModule::getGoodsCommentListWithGoodsId("1001", 0, 0, 1, [&](bool, const RequestModel&, auto l) { list = l; });
    waitDone([&] { return list != nullptr; });
    EXPECT_TRUE(list->data.empty());
    // Both replies give an empty list; hasList is what separates "no reviews on this page" from a
    // reply that carried no data.
    EXPECT_EQ(list->hasList, hasList);
  }

  store.reply("POST", "/api/app/100/item/comments/commentReply/77.json", Value{{"success", 1}}.dump());
  std::shared_ptr<BaseData> reply;
  SGCommAndOderModule::replayCommentWithCommentId("77", "谢谢 & 好评", [&](bool ok, auto r) {
    EXPECT_TRUE(ok);
    reply = r;
  });
  waitDone([&] { return reply != nullptr; });
  EXPECT_EQ(store.last().method, "POST");
  // The "&" in the text must not split the form body, so the whole text comes back as one pair.
  EXPECT_EQ(store.last().formPairs, (StorePairs{{"commentReply", "谢谢 & 好评"}}));
  EXPECT_FALSE(store.last().hasQueryMark);

  // A review id the store gave out in another form goes into the path percent-encoded.
  store.reply("POST", "/api/app/100/item/comments/commentReply/c1%2F2.json", Value{{"success", 1}}.dump());
  // Without this reset the wait below would be met by the first reply.
  reply.reset();
  SGCommAndOderModule::replayCommentWithCommentId("c1/2", "好", [&](bool ok, auto r) {
    EXPECT_TRUE(ok);
    reply = r;
  });
  waitDone([&] { return reply != nullptr; });
  // The store reports the path still encoded. A raw "/" would have made "c1/2" two path segments.
  EXPECT_EQ(store.last().path, "/api/app/100/item/comments/commentReply/c1%2F2.json");
}

}  // namespace product_requests_test
