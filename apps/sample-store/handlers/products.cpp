// The product detail's interfaces over the catalogue: base information with the first reviews,
// the picture-and-text pictures, the product parameters, the stock in a delivery district,
// and the product's web page (its details as HTML).
#include <chrono>
#include <cmath>
#include <ctime>

#include "catalogue_store.h"
#include "handlers/envelope.h"

namespace sample {

namespace {

constexpr std::int64_t kReviewsOnProductPage = 3;

// The product of the path's id, or the reply that refuses it ("1201": no such product on sale).
const fnd::Value* productOf(Store& store, const Request& request, std::optional<Reply>& refused) {
  const auto id = pathId(request);
  const fnd::Value* product = id ? store.catalogue().product(*id) : nullptr;
  if (!product || product->value("onSale", 1) == 0) refused = refusal("1201", "该商品已下架");
  return refused ? nullptr : product;
}

fnd::Value addressed(const Request& request, const fnd::Value& paths) {
  fnd::Value out = fnd::Value::array();
  for (const auto& p : paths) out.push_back(storeAddress(request, p.get<std::string>()));
  return out;
}

// The reviews of a list or of the product page with this store's picture addresses.
fnd::Value addressedReviews(const Request& request, fnd::Value reviews) {
  for (auto& r : reviews) {
    r["memberImage"] = storeAddress(request, r.value("memberImage", ""));
    r["shareImages"] = addressed(request, r["shareImages"]);
  }
  return reviews;
}

std::string percent(std::int64_t part, std::int64_t whole) {
  if (whole == 0) return "0";
  const double rate = std::round(1000.0 * static_cast<double>(part) / static_cast<double>(whole)) / 10;
  return fnd::textForm(fnd::Value(rate));
}

// "yyyy-MM-dd" of a day `days` ahead in Beijing time.
std::string dayAhead(int days) {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) + days * 86400 + 8 * 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

}  // namespace

static Reply getItemById(Store& store, const Request& request) {
  std::optional<Reply> refused;
  const fnd::Value* p = productOf(store, request, refused);
  if (!p) return *refused;
  auto& catalogue = store.catalogue();
  const std::int64_t id = p->value("productId", std::int64_t(0));
  const ReviewCounts counts = catalogue.reviewCounts(id);
  fnd::Value attrs = fnd::Value::array();
  for (const auto& param : p->value("params", fnd::Value::array()))
    attrs.push_back({{"attrName", param[0]}, {"attrValue", param[1]}});
  const std::string name = p->value("model", "") + (p->value("variant", "").empty() ? "" : " " + p->value("variant", ""));
  return Reply::json(
      {{"success", 1},
       {"message", ""},
       {"errorCode", ""},
       {"data",
        {{"productId", std::to_string(id)},
         {"productName", name},
         {"categoryName", p->value("brandName", "")},
         {"productActivityInfo", p->value("activityInfo", "")},
         {"productTitle", p->value("productTitle", "")},
         {"price", salePrice(*p)},
         {"subImages", addressed(request, p->value("images", fnd::Value::array()))},
         {"praiseCount", std::to_string(counts.good)},
         {"sku", p->value("sku", "")},
         {"collectCount", std::to_string(p->value("sales", 0) / 7)},
         {"goodCount", std::to_string(counts.good)},
         {"consultCount", "0"},
         {"totalCount", std::to_string(counts.total())},
         {"star", counts.total() ? std::to_string((counts.stars + counts.total() / 2) / counts.total()) : "5"},
         {"commentCount", std::to_string(counts.total())},
         {"goodRate", counts.total() ? percent(counts.good, counts.total()) : "100"},
         {"productAttrs", std::move(attrs)},
         {"activityType", std::to_string(p->value("activityType", 0))},
         {"advance", p->value("advance", "0")},
         {"commentViewAs", addressedReviews(request, catalogue.reviews(id, ReviewAll, 0, kReviewsOnProductPage))}}}});
}

static Reply getItemDetailsById(Store& store, const Request& request) {
  std::optional<Reply> refused;
  const fnd::Value* p = productOf(store, request, refused);
  if (!p) return *refused;
  return envelope(addressed(request, p->value("detailImages", fnd::Value::array())));
}

static Reply getItemAttrsById(Store& store, const Request& request) {
  std::optional<Reply> refused;
  const fnd::Value* p = productOf(store, request, refused);
  if (!p) return *refused;
  fnd::Value attrs = fnd::Value::array();
  for (const auto& param : p->value("params", fnd::Value::array()))
    attrs.push_back({{"attrName", param[0]}, {"attrValue", param[1]}});
  return envelope(std::move(attrs));
}

// The stock in a district ("regionId"; empty: the product's general stock). Delivery is two days
// out; cash on delivery as for an order of one at the price it sells for now.
static Reply getItemCheckStockById(Store& store, const Request& request) {
  std::optional<Reply> refused;
  const fnd::Value* p = productOf(store, request, refused);
  if (!p) return *refused;
  const std::string regionId = request.param("regionId");
  if (!regionId.empty() && !isDigits(regionId)) return refusal("400", "地区不存在");
  const std::int64_t quantity =
      store.catalogue().stock(p->value("productId", std::int64_t(0)), regionId).value_or(0);
  const bool inStock = quantity > 0;
  const fnd::Money one = fnd::Money::parse(salePrice(*p)).value_or(fnd::Money());
  return envelope({{"expectTime", inStock ? dayAhead(2) : ""},
                   {"hasStock", inStock ? "1" : "0"},
                   {"supportCOD", cashOnDeliveryOffered(one) ? "1" : "0"},
                   {"minisite", ""},
                   {"canBook", p->value("canBook", 0) == 1 ? "1" : "0"}});
}

// The product's web page, which the client shares.
static Reply getMobileItemById(Store& store, const Request& request) {
  const auto id = pathId(request, ".html");
  const fnd::Value* p = id ? store.catalogue().product(*id) : nullptr;
  Reply reply;
  reply.contentType = "text/html;charset=UTF-8";
  if (!p) {
    reply.status = 404;
    reply.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>商品不存在</title></head><body></body></html>";
    return reply;
  }
  reply.body = p->value("detailHtml", "");
  return reply;
}

void addProductsRoutes(Routes& routes) {
  routes.add("GET", "/api/app/100/item/*", getItemById);
  routes.add("GET", "/api/app/100/item/details/*", getItemDetailsById);
  routes.add("GET", "/api/app/100/item/attrs/*", getItemAttrsById);
  routes.add("GET", "/api/app/100/item/checkStock/*", getItemCheckStockById);
  routes.add("GET", "/mobile/item/*", getMobileItemById);
}

}  // namespace sample
