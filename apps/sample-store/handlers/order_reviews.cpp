// The reviews of the items of a member's orders and the logistics of an order. Each goods line of
// an order is an item (its sub-order number); an order kept without lines is one item,
// "<orderSn>01", which stands for the catalogue's first product of the order's kind. A delivered
// item takes a review (text, an overall and four service scores, up to nine JPEG photos), which
// joins the product's reviews;
// one follow-up can be added to it; the photos are served back by id.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "catalogue_store.h"
#include "foundation/text.h"
#include "handlers/envelope.h"
#include "member_store.h"
#include "order_store.h"
#include "payment_store.h"
#include "review_store.h"

namespace sample {

namespace {

constexpr std::size_t kMaxReviewPhotos = 9;
constexpr std::size_t kMaxReviewPhotoBytes = 2 * 1024 * 1024;
constexpr std::size_t kMaxReviewLength = 300;  // UTF-16 units
constexpr const char* kSubOrderSuffix = "01";
constexpr const char* kCourier = "塔沃物流";
constexpr const char* kNotDelivered = "商品签收后才能评价";
// A goods line's states once delivered and once reviewed (orderProductStatus).
constexpr int kLineToReview = 4;
constexpr int kLineMayAddFollowUp = 5;
constexpr int kLineReviewed = 6;

std::int64_t reviewNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The member's order of a sub-order number, with its goods line and the catalogue product the line
// is for. An order kept without goods lines (a data folder from before lines were kept) counts as
// one item numbered order number + "01", standing for the first product its subject names.
struct OrderItem {
  Order order;
  OrderLine line;
  const fnd::Value* product = nullptr;
};

std::optional<OrderItem> memberOrderItem(Store& store, std::int64_t mid, const std::string& cOrderSn) {
  const auto& products = store.catalogue().products();
  if (products.empty()) return std::nullopt;
  // The member's own orders only (made on the member's first look).
  for (const Order& o : store.payments().orders(mid, false)) {
    for (const OrderLine& l : o.lines) {
      if (l.cOrderSn != cOrderSn) continue;
      const fnd::Value* product = store.catalogue().product(l.productId);
      if (!product) return std::nullopt;
      return OrderItem{o, l, product};
    }
    if (!o.lines.empty() || o.orderSn + kSubOrderSuffix != cOrderSn) continue;
    OrderItem item{o, {}, &products.front()};
    for (const fnd::Value& p : products)
      if (fnd::containsString(o.subject, p.value("categoryName", std::string("-")))) {
        item.product = &p;
        break;
      }
    item.line.cOrderSn = cOrderSn;
    item.line.productId = item.product->value("productId", std::int64_t(0));
    item.line.productName = item.product->value("productName", "");
    item.line.price = item.product->value("price", "0");
    return item;
  }
  return std::nullopt;
}

fnd::Value itemData(const Request& request, const OrderItem& item) {
  const fnd::Value& p = *item.product;
  const auto images = p.value("images", fnd::Value::array());
  const std::string picture = images.empty() ? std::string() : fnd::textForm(images.front());
  const std::int64_t seconds = OrderStore::secondsOf(item.order.addTime);
  return {{"cOrderSn", item.line.cOrderSn},
          {"orderId", item.order.orderSn},
          {"orderProductId", item.line.cOrderSn},
          {"productId", std::to_string(item.line.productId)},
          {"sku", p.value("sku", "")},
          {"imgUrl", picture.empty() || picture[0] != '/' ? picture : storeAddress(request, picture)},
          {"productName", item.line.productName.empty() ? p.value("productName", "") : item.line.productName},
          {"productActivityInfo", p.value("activityInfo", "")},
          {"price", item.line.price},
          {"number", std::to_string(item.line.number)},
          {"addTime", std::to_string(seconds)}};
}

std::string photoAddress(const Request& request, std::int64_t id) {
  return storeAddress(request, "/memberFile/review/" + std::to_string(id) + ".jpg");
}

bool isJpeg(const std::string& bytes) { return bytes.size() > 3 && bytes.rfind("\xFF\xD8\xFF", 0) == 0; }

// The "files" parts, when every one is a JPEG within the limits; else the refusal's text.
std::optional<std::string> reviewPhotoProblem(const Request& r, std::vector<std::string>& jpegs) {
  for (const auto& file : r.files) {
    if (file.name != "files") continue;
    if (!isJpeg(file.content)) return "请上传JPEG图片";
    if (file.content.size() > kMaxReviewPhotoBytes) return "图片不能大于2MB";
    jpegs.push_back(file.content);
  }
  if (jpegs.size() > kMaxReviewPhotos) return "最多只能上传9张图片";
  return std::nullopt;
}

// An item is reviewed once its goods are delivered (its line "待评价" or later); an order kept
// without lines has no state to go by.
bool delivered(const OrderItem& item) {
  return item.order.lines.empty() || item.line.orderProductStatus >= kLineToReview;
}

int starValue(const std::string& text) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '5') return -1;
  return text[0] - '0';
}

}  // namespace

static Reply getMemberCommentsLeaveAComment(Store& store, const Request& r) {
  return guarded("review item", [&] {
    auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    auto item = memberOrderItem(store, *mid, r.param("cOrderSn"));
    if (!item) return Reply::failure("网单不存在");
    if (store.orderReviews().review(r.param("cOrderSn"))) return Reply::failure("该商品已评价");
    if (!delivered(*item)) return Reply::failure(kNotDelivered);
    return envelope(itemData(r, *item));
  });
}

static Reply postMemberCommentsInsertEltItemComment(Store& store, const Request& r) {
  return guarded("review", [&] {
    auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    const std::string cOrderSn = r.param("cOrderSn");
    auto item = memberOrderItem(store, *mid, cOrderSn);
    if (!item) return Reply::failure("网单不存在");
    if (!delivered(*item)) return Reply::failure(kNotDelivered);
    const std::string content = r.param("content");
    if (content.empty() || fnd::utf16Length(content) > kMaxReviewLength) return Reply::failure("评论须为1~300字");
    const int star = starValue(r.param("star_val"));
    const auto service = fnd::componentsSeparatedBy(r.param("appendStar_value"), ",");
    bool scored = star >= 1 && service.size() == 4;
    for (const auto& s : service) scored = scored && starValue(s) >= 1;
    if (!scored) return Reply::failure("请完成所有星星点评后再提交!");
    std::vector<std::string> jpegs;
    if (auto problem = reviewPhotoProblem(r, jpegs)) return Reply::failure(*problem);
    auto& reviews = store.orderReviews();
    if (reviews.review(cOrderSn)) return Reply::failure("该商品已评价");

    OrderReview review;
    review.cOrderSn = cOrderSn;
    review.orderSn = item->order.orderSn;
    review.mid = *mid;
    review.productId = item->line.productId;
    review.star = star;
    review.serviceStars = r.param("appendStar_value");
    review.content = content;
    review.anonymous = r.param("anonymity") != "0";
    review.createTime = reviewNowMs();
    std::vector<std::string> addresses;
    for (const auto& jpeg : jpegs) {
      review.photoIds.push_back(reviews.savePhoto(jpeg));
      addresses.push_back("/memberFile/review/" + std::to_string(review.photoIds.back()) + ".jpg");
    }
    std::string name = "匿名用户";
    if (!review.anonymous)
      if (auto member = store.members().member(*mid)) name = publicName(*member);
    auto commentId = store.catalogue().addReview(review.productId, name, star, content, addresses, review.createTime);
    if (!commentId) return Reply::failure("商品不存在");
    review.commentId = *commentId;
    if (!reviews.addReview(review)) return Reply::failure("该商品已评价");
    OrderStore::of(store).setLineState(*mid, cOrderSn, kLineMayAddFollowUp);
    return Reply::json({{"success", 1}, {"message", ""}, {"data", {{"commentId", std::to_string(*commentId)}}}});
  });
}

static Reply getMemberCommentsAppendComments(Store& store, const Request& r) {
  return guarded("earlier review", [&] {
    auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    auto item = memberOrderItem(store, *mid, r.param("cOrderSn"));
    if (!item) return Reply::failure("网单不存在");
    auto review = store.orderReviews().review(r.param("cOrderSn"));
    if (!review) return Reply::failure("该商品尚未评价");
    fnd::Value data = itemData(r, *item);
    data["commentId"] = std::to_string(review->commentId);
    data["content"] = review->content;
    data["star"] = std::to_string(review->star);
    data["createTime"] = OrderStore::localTime(review->createTime / 1000);
    fnd::Value photos = fnd::Value::array();
    for (std::int64_t id : review->photoIds) photos.push_back({{"imageUrl", photoAddress(r, id)}});
    data["commentImagesList"] = std::move(photos);
    return envelope(std::move(data));
  });
}

static Reply postMemberCommentsUpdateAppendComments(Store& store, const Request& r) {
  return guarded("follow-up review", [&] {
    auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    const std::string id = r.param("comentId");
    if (!isDigits(id) || id.size() > 18) return Reply::failure("评论id号不能为空");
    auto review = store.orderReviews().reviewOfComment(std::stoll(id));
    if (!review || review->mid != *mid) return Reply::failure("评论不存在");
    const std::string content = r.param("experienceContent");
    if (content.empty() || fnd::utf16Length(content) > kMaxReviewLength) return Reply::failure("追加评论须为1~300字");
    std::vector<std::string> jpegs;
    if (auto problem = reviewPhotoProblem(r, jpegs)) return Reply::failure(*problem);
    if (!store.orderReviews().addFollowUp(review->commentId, content, reviewNowMs(), jpegs))
      return Reply::failure("已追加过评论");
    OrderStore::of(store).setLineState(*mid, review->cOrderSn, kLineReviewed);
    return Reply::json({{"success", 1}, {"message", ""}});
  });
}

// A review photo by id ("/memberFile/review/<id>.jpg").
static Reply getMemberFileReviewById(Store& store, const Request& r) {
  return guarded("review photo", [&] {
    const auto id = pathId(r, ".jpg");
    std::optional<std::string> jpeg;
    if (id) jpeg = store.orderReviews().photo(*id);
    if (!jpeg) return Reply::failure("图片不存在", 404);
    Reply reply;
    reply.body = std::move(*jpeg);
    reply.contentType = "image/jpeg";
    return reply;
  });
}

// The delivery stages of each item of the member's order: submitted, paid, shipped (with the
// courier and the waybill), in transit, delivered; reached as far as the item's line has come, at
// the times the order store ships and delivers a paid or confirmed cash-on-delivery order (a
// sample order: hours after its payment). An order kept without lines is one item.
static Reply getOrderGetOrderWorkFlows(Store& store, const Request& r) {
  return guarded("logistics", [&] {
    auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    const std::string orderSn = r.param("orderSn");
    if (orderSn.empty()) return Reply::failure("订单号不能为空");
    const auto order = store.payments().order(orderSn);  // with its lines moved on as far as they are due
    if (!order || order->mid != *mid) return Reply::failure("订单不存在");
    const Order& o = *order;
    std::vector<OrderItem> items;
    for (const OrderLine& l : o.lines) items.push_back({o, l, store.catalogue().product(l.productId)});
    if (items.empty())
      if (auto item = memberOrderItem(store, *mid, orderSn + kSubOrderSuffix)) items.push_back(*item);
    if (items.empty()) return Reply::failure("订单不存在");

    const OrderTiming& timing = OrderStore::of(store).timing();
    // The goods start on their way at the payment, or at the store's confirmation of a
    // cash-on-delivery order, which is paid on delivery.
    const std::int64_t clock = o.paidAt > 0 ? o.paidAt : o.confirmAt;
    const bool timed = clock > 0;
    const std::int64_t from = timed                ? clock
                              : !o.payTime.empty() ? OrderStore::secondsOf(o.payTime)
                                                   : OrderStore::secondsOf(o.addTime) + 1800;
    const std::int64_t shippedAt = from + (timed ? timing.shipSeconds : 6 * 3600);
    const std::int64_t deliveredAt = from + (timed ? timing.deliverSeconds : 30 * 3600);
    const std::string paidAt = o.paidAt > 0 || o.payTime.empty() ? OrderStore::localTime(from) : o.payTime;
    const bool onTheirWay = o.paid || o.isCod;
    const std::string waybill = "TW" + (orderSn.size() > 2 ? orderSn.substr(2) : orderSn);
    fnd::Value products = fnd::Value::array();
    for (const OrderItem& item : items) {
      const int state = o.lines.empty() ? (o.paid ? 2 : 0) : item.line.orderProductStatus;
      const bool shipped = onTheirWay && state >= 3, delivered = onTheirWay && state >= 4;
      fnd::Value stages = fnd::Value::array();
      stages.push_back({{"name", "订单已提交"}, {"val", o.addTime}});
      stages.push_back({{"name", "订单已付款"}, {"val", o.paid ? paidAt : "0"}});
      stages.push_back({{"name", "商品已出库，" + std::string(kCourier) + " 运单号 " + waybill},
                        {"val", shipped ? OrderStore::localTime(shippedAt) : "0"}});
      stages.push_back({{"name", "配送中"}, {"val", shipped ? "-1" : ""}});  // reached, without a time of its own
      stages.push_back({{"name", "已签收"},
                        {"val", delivered ? fnd::Value(OrderStore::localTime(deliveredAt)) : fnd::Value(nullptr)}});
      const fnd::Value none = fnd::Value::object();
      const fnd::Value& p = item.product ? *item.product : none;
      const auto images = p.value("images", fnd::Value::array());
      const std::string picture = !item.line.imageUrl.empty() ? item.line.imageUrl
                                  : images.empty()            ? std::string()
                                                              : fnd::textForm(images.front());
      products.push_back(
          {{"id", item.line.cOrderSn},
           {"productId", std::to_string(item.line.productId)},
           {"number", std::to_string(item.line.number)},
           {"productName", item.line.productName.empty() ? p.value("productName", "") : item.line.productName},
           {"price", item.line.price},
           {"imageUrl", storeAddress(r, picture)},
           {"orderId", o.orderSn},
           {"shippingMode", kCourier},
           {"waybillNumber", shipped ? waybill : ""},
           {"stockStatus", "0"},
           {"workFlowsList", std::move(stages)}});
    }
    std::string consignee = o.address.consignee, phone = o.address.phone;
    std::string regionName = o.address.regionName, address = o.address.address;
    if (consignee.empty()) {  // an order kept without its address: the member and the store's pick-up point
      consignee = "会员";
      if (auto member = store.members().member(*mid)) {
        consignee = member->nickName.empty() ? consignee : member->nickName;
        phone = member->mobile;
      }
      regionName = "山东青岛即墨";
      address = "鹤山路1号";
    }
    return envelope({{"orderSn", o.orderSn},
                     {"addTime", o.addTime},
                     {"consignee", consignee},
                     {"phone", phone},
                     {"regionName", regionName},
                     {"address", address},
                     {"orderStatus", o.paid ? "2" : "1"},
                     {"paymentStatus", o.paid ? "1" : "0"},
                     {"orderWorkFlowsViewProductAs", std::move(products)}});
  });
}

void addOrderReviewsRoutes(Routes& routes) {
  routes.add("GET", "/api/app/100/member/comments/leave_a_comment.json", getMemberCommentsLeaveAComment);
  routes.add("POST", "/api/app/100/member/comments/insertEltItemComment.json", postMemberCommentsInsertEltItemComment);
  routes.add("GET", "/api/app/100/member/comments/append_comments.json", getMemberCommentsAppendComments);
  routes.add("POST", "/api/app/100/member/comments/updateAppendComments.json", postMemberCommentsUpdateAppendComments);
  routes.add("GET", "/memberFile/review/*", getMemberFileReviewById);
  routes.add("GET", "/api/app/100/order/getOrderWorkFlows.json", getOrderGetOrderWorkFlows);
}

}  // namespace sample
