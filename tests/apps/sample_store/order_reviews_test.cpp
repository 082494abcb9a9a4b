// The sample store's reviews of order items and the logistics of an order: only delivered goods
// are reviewed; a review with JPEG photos joins the product's reviews and its photos come back by
// address; one follow-up; the delivery stages follow the order's payment.
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "apps/sample_store/store_fixture.h"
#include "member_store.h"
#include "payment_store.h"
#include "ui/image.h"

namespace order_reviews_test {

// Plays a signed-in member against a copy of the sample store: most steps are HTTP requests whose
// JSON replies are checked, while payments, one kept nickname and one older review are written
// straight to the store or its database. The set-up leaves a token, an order number and the number
// of that order's first line in the fixture. review() posts for whatever line cOrderSn names at
// that moment, so a test on another item assigns cOrderSn first. What was posted is then read back
// through the product's review list, the follow-up page or the member's order list.
class OrderReviewsTest : public StoreCopyTest {
 protected:
  void SetUp() override {
    StoreCopyTest::SetUp();
    token = memberToken();
    orderSn = get("/api/app/100/order/orderList.json?pageIndex=0&orderListType=0", token)["data"][0]["orderSn"];
    // A line's number is its order's number with a suffix; "01" is the first line.
    cOrderSn = orderSn + "01";
  }
  static std::string orderJpeg(ui::Color colour) {
    // Built from a pair of iterators, the string keeps the zero bytes a JPEG contains.
    const auto bytes = ui::Image::withColor(colour, {24, 16})->jpegData(0.5);
    return {bytes.begin(), bytes.end()};
  }
  fnd::Value post(const std::string& path, const fnd::HttpPairs& fields, const std::vector<std::string>& jpegs,
                  const std::string& contentType = "image/jpeg") {
    fnd::HttpRequest r("POST", path);
    r.addHeader("Authorization", "Bearer api-token " + token);
    for (const auto& [k, v] : fields) r.addForm(k, v);
    // The files share the one field name "files" and are told apart by position: 0.jpeg, 1.jpeg
    // and so on.
    for (std::size_t i = 0; i < jpegs.size(); ++i) r.addFile("files", std::to_string(i) + ".jpeg", contentType, jpegs[i]);
    // Set by hand, so a post without pictures goes out as multipart too.
    r.multipart = true;
    return send(r);
  }
  // The four scores in stars are separate from star_val, which stays "4" and is the one the
  // follow-up page gives back as "star".
  fnd::Value review(const std::vector<std::string>& jpegs, const std::string& stars = "5,4,5,5") {
    return post("/api/app/100/member/comments/insertEltItemComment.json",
                {{"cOrderSn", cOrderSn},
                 {"addTime", "2026-12-10 09:12:00"},
                 {"content", "冷得快，很安静"},
                 {"star_val", "4"},
                 {"appendStar_value", stars},
                 {"anonymity", "0"}},
                jpegs);
  }

  // The product's listed review with that content (the sample reviews may be dated later); null
  // when none is listed.
  fnd::Value listedReview(const std::string& productId, const std::string& content) {
    // Pages count from 1 and the search ends at the first empty one; the bound of 50 keeps a list
    // that never runs empty from looping for ever.
    for (int page = 1; page <= 50; ++page) {
      const fnd::Value listed =
          get("/api/app/100/item/comments/list/" + productId + ".json?commentType=0&page=" + std::to_string(page));
      if (!listed["data"].is_array() || listed["data"].empty()) break;
      for (const auto& entry : listed["data"])
        if (entry["content"] == content) return entry;
    }
    return {};
  }
  // The item of the member's first order awaiting its review.
  std::string deliveredItem() {
    return get("/api/app/100/order/orderList.json?pageIndex=0&orderListType=4", token)["data"][0]["productList"][0]
        .value("cOrderSn", "");
  }
  fnd::Value updateNickName(const std::string& nickName) {
    return post("/api/app/100/member/updateMember.json", {{"nickName", nickName}}, {});
  }

  std::string token, orderSn, cOrderSn;
};

// The state of the order line `cOrderSn` in the member's order list.
std::string lineState(const fnd::Value& orders, const std::string& cOrderSn) {
  // Stays empty when no order holds the line, so a line absent from the list fails the comparison
  // with a state.
  std::string state;
  for (const auto& order : orders) {
    const fnd::Value lines = order.value("productList", fnd::Value::array());
    for (const auto& line : lines)
      if (fnd::textForm(line, "cOrderSn") == cOrderSn) state = fnd::textForm(line, "orderProductStatus");
  }
  return state;
}

// An item is reviewed once its goods are delivered: not while its order is unpaid, or shipped.
TEST_F(OrderReviewsTest, OnlyDeliveredGoodsAreReviewed) {
  const std::string list = "/api/app/100/order/orderList.json?pageIndex=0&orderListType=";
  const fnd::Value shipped = get(list + "3", token)["data"][0];
  // The braces hold copies of both numbers, so assigning cOrderSn inside the loop does not disturb
  // the items still to come.
  for (const std::string& item : {cOrderSn, shipped["productList"][0].value("cOrderSn", "")}) {
    cOrderSn = item;
    EXPECT_EQ(get("/api/app/100/member/comments/leave_a_comment.json?cOrderSn=" + cOrderSn, token)["message"],
              "商品签收后才能评价")
        << item;
    EXPECT_EQ(review({})["message"], "商品签收后才能评价") << item;
  }
  // Spelt orderSn + "01" because the loop has left cOrderSn on the shipped item.
  EXPECT_EQ(lineState(get(list + "0", token)["data"], orderSn + "01"), "0") << "the unpaid order's line stays as it is";
  ASSERT_TRUE(store_->payments().markPaid(orderSn, "alipay"));
  // The order must also have moved to list 2: were it missing there, lineState would give "".
  EXPECT_EQ(lineState(get(list + "2", token)["data"], orderSn + "01"), "2");
}

TEST_F(OrderReviewsTest, AReviewWithPhotosJoinsTheProductsReviewsAndTakesOneFollowUp) {
  cOrderSn = deliveredItem();
  const fnd::Value item = get("/api/app/100/member/comments/leave_a_comment.json?cOrderSn=" + cOrderSn, token);
  ASSERT_EQ(item["success"], 1) << item.dump();
  EXPECT_EQ(item["data"]["cOrderSn"], cOrderSn);
  EXPECT_EQ(item["data"]["number"], "1");
  const std::string productId = item["data"]["productId"];
  EXPECT_EQ(get("/api/app/100/member/comments/leave_a_comment.json?cOrderSn=" + cOrderSn)["message"], "请先登录");
  EXPECT_EQ(get("/api/app/100/member/comments/leave_a_comment.json?cOrderSn=TM9901", token)["message"], "网单不存在");

  // Refusals: a picture that is no JPEG, a missing score.
  EXPECT_EQ(review({"not a picture"})["message"], "请上传JPEG图片");
  // A score of 0 counts as missing. Neither refusal may leave a review behind, or the accepted one
  // below would be answered 该商品已评价.
  EXPECT_EQ(review({}, "5,0,5,5")["message"], "请完成所有星星点评后再提交!");

  // Two colours make two different files, so comparing the second photo's bytes also proves the
  // order was kept.
  const std::vector<std::string> photos{orderJpeg(ui::Color::redColor()), orderJpeg(ui::Color::grayColor())};
  ASSERT_EQ(review(photos)["success"], 1);
  EXPECT_EQ(review(photos)["message"], "该商品已评价");
  EXPECT_EQ(get("/api/app/100/member/comments/leave_a_comment.json?cOrderSn=" + cOrderSn, token)["message"],
            "该商品已评价");

  // Among the product's reviews, with the photos' addresses.
  const fnd::Value mine = listedReview(productId, "冷得快，很安静");
  ASSERT_FALSE(mine.is_null()) << "the review is listed with the product " << productId;
  ASSERT_EQ(mine["shareImages"].size(), 2u);

  const fnd::Value earlier = get("/api/app/100/member/comments/append_comments.json?cOrderSn=" + cOrderSn, token);
  EXPECT_EQ(earlier["data"]["star"], "4");
  EXPECT_EQ(earlier["data"]["content"], "冷得快，很安静");
  const fnd::Value images = earlier["data"]["commentImagesList"];
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[1]["imageUrl"], mine["shareImages"][1]);
  const std::string address = images[1]["imageUrl"];
  // The address is fetched as it was given and without the member's token, as a shopper's page
  // would load it.
  auto photo = fnd::HttpClient::shared().sendSync(fnd::HttpRequest("GET", address));
  EXPECT_EQ(photo.status, 200);
  EXPECT_EQ(photo.contentType, "image/jpeg");
  // Byte for byte the file sent: the store may not re-encode the photo.
  EXPECT_EQ(photo.text(), photos[1]);

  const std::string commentId = earlier["data"]["commentId"];
  const std::string followUp = "/api/app/100/member/comments/updateAppendComments.json";
  // The form field is spelt comentId, unlike the commentId of the replies. An id that is no number
  // is refused like an empty one, and the refused attempts must not use up the single follow-up.
  EXPECT_EQ(post(followUp, {{"comentId", "x"}, {"experienceContent", "用了一个月"}}, {})["message"], "评论id号不能为空");
  EXPECT_EQ(post(followUp, {{"comentId", commentId}, {"experienceContent", ""}}, {})["message"], "追加评论须为1~300字");
  EXPECT_EQ(post(followUp, {{"comentId", commentId}, {"experienceContent", "用了一个月"}}, {photos[0]})["success"], 1);
  EXPECT_EQ(post(followUp, {{"comentId", commentId}, {"experienceContent", "再追一次"}}, {})["message"], "已追加过评论");

  // The order's goods line is marked reviewed (6) once the follow-up is in.
  EXPECT_EQ(lineState(get("/api/app/100/order/orderList.json?pageIndex=0&orderListType=0", token)["data"], cOrderSn),
            "6");
}

// A member without a nickname shows its number masked under its review and its replies, never
// whole; no member takes the store's reply name, and one kept from before shows as the masked
// number too.
TEST_F(OrderReviewsTest, AMembersPublicNameShowsNeitherItsNumberNorTheStoresName) {
  ASSERT_EQ(updateNickName("")["success"], 1);
  cOrderSn = deliveredItem();
  const std::string productId =
      get("/api/app/100/member/comments/leave_a_comment.json?cOrderSn=" + cOrderSn, token)["data"]["productId"];
  ASSERT_EQ(review({})["success"], 1);
  const fnd::Value mine = listedReview(productId, "冷得快，很安静");
  ASSERT_FALSE(mine.is_null());
  // The first three and last four digits stay: 13800138000 becomes 138****8000.
  EXPECT_EQ(mine["memberName"], "138****8000");

  const std::string replyPath = "/api/app/100/item/comments/commentReply/" + fnd::textForm(mine, "commentId") + ".json";
  // Reads the list afresh at each call and relies on the newest reply standing last; with no
  // replies it gives "".
  const auto lastReplyName = [&] {
    const fnd::Value replies = listedReview(productId, "冷得快，很安静")["replies"];
    return replies.empty() ? std::string() : replies.back().value("replyName", std::string());
  };
  ASSERT_EQ(post(replyPath, {{"commentReply", "补充一句"}}, {})["success"], 1);
  EXPECT_EQ(lastReplyName(), "138****8000");

  // The reserved name is refused as it stands, inside a longer name, and split by a plain space or
  // the ideographic space U+3000.
  for (const char* name : {"塔沃客服", " 塔沃 客服", "我是塔沃客服", "塔沃\u3000客服"}) {
    const fnd::Value refused = updateNickName(name);
    EXPECT_EQ(refused["message"], "昵称不能包含“塔沃客服”") << name;
  }
  EXPECT_EQ(store_->members().member(1)->nickName, "");
  // Sharing only the first characters of the reserved name is allowed.
  ASSERT_EQ(updateNickName("塔沃小客")["success"], 1);

  // Goes past the request that refuses this name and writes it to the store directly, to stand for
  // a name taken earlier.
  sample::Member kept = *store_->members().member(1);
  kept.nickName = "塔沃客服";
  ASSERT_TRUE(store_->members().updateProfile(1, kept));
  ASSERT_EQ(post(replyPath, {{"commentReply", "再补充"}}, {})["success"], 1);
  EXPECT_EQ(lastReplyName(), "138****8000");
}

// A review that went out under a member's whole number before shows it masked.
class OlderReviewsTest : public OrderReviewsTest {
 protected:
  void prepareStoreData() override {
    // Without OPEN_CREATE a missing database throws here instead of being made anew and empty.
    SQLite::Database db((dataDir_ / sample::kStoreDatabaseName).string(), SQLite::OPEN_READWRITE);
    db.exec("update reviews set memberName = '13912345678' where commentId = (select min(commentId) from reviews)");
  }
};

TEST_F(OlderReviewsTest, ShowTheirMembersNumbersMasked) {
  // Reads the table itself, so the masked number must be what is stored, not just what a page
  // shows.
  SQLite::Database db((dataDir_ / sample::kStoreDatabaseName).string());
  SQLite::Statement q(db, "select memberName from reviews where commentId = (select min(commentId) from reviews)");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getString(), "139****5678");
}

TEST_F(OrderReviewsTest, LogisticsStagesFollowThePayment) {
  EXPECT_EQ(get("/api/app/100/order/getOrderWorkFlows.json?orderSn=" + orderSn)["message"], "请先登录");
  EXPECT_EQ(get("/api/app/100/order/getOrderWorkFlows.json?orderSn=TM99", token)["message"], "订单不存在");
  const fnd::Value data = get("/api/app/100/order/getOrderWorkFlows.json?orderSn=" + orderSn + "&cOrderSn=" + cOrderSn,
                              token)["data"];
  EXPECT_EQ(data["orderSn"], orderSn);
  EXPECT_EQ(data["phone"], "13800138000");
  ASSERT_EQ(data["orderWorkFlowsViewProductAs"].size(), 1u);
  // The stages run from ordering, whose val is the order's time, through payment and shipping; a
  // later test of one stage depends on this order.
  const fnd::Value stages = data["orderWorkFlowsViewProductAs"][0]["workFlowsList"];
  ASSERT_EQ(stages.size(), 5u);
  EXPECT_EQ(stages[0]["val"], data["addTime"]);
  EXPECT_EQ(stages[1]["val"], "0");  // not paid yet

  ASSERT_TRUE(store_->payments().markPaid(orderSn, "alipay"));
  const fnd::Value paid = get("/api/app/100/order/getOrderWorkFlows.json?orderSn=" + orderSn, token)["data"];
  const fnd::Value after = paid["orderWorkFlowsViewProductAs"][0]["workFlowsList"];
  EXPECT_NE(after[1]["val"], "0");
  // Stages not reached differ in form: "0" for shipping, "" for the fourth, null for the last.
  EXPECT_EQ(after[2]["val"], "0");  // paid, not shipped yet
  EXPECT_EQ(after[3]["val"], "");
  EXPECT_TRUE(after[4]["val"].is_null());
}

}  // namespace order_reviews_test
