// The goods of the product categories the category channels list: the catalogue's products of
// one channel category, with the stock of the district asked for ("regionId") and the pictures of
// this store.
#include <vector>

#include "catalogue_store.h"
#include "handlers/envelope.h"

namespace sample {

namespace {

Reply categoryGoods(Store& store, const Request& request, const std::string& categoryId) {
  // "cityId" and "regionId" (a district) are ids when they are sent.
  for (const char* key : {"cityId", "regionId"}) {
    const std::string id = request.param(key);
    if (!id.empty() && !isDigits(id)) return Reply::failure("地区不存在");
  }
  auto& catalogue = store.catalogue();
  const std::string regionId = request.param("regionId");
  std::vector<const fnd::Value*> listed;
  std::vector<std::int64_t> ids;
  for (const fnd::Value& p : catalogue.products()) {
    if (p.value("channelId", "") != categoryId || p.value("onSale", 1) != 1) continue;
    listed.push_back(&p);
    ids.push_back(p.value("productId", std::int64_t(0)));
  }
  // Read together: what is due back in stock is put back once for the whole list.
  const auto stocks = catalogue.stocks(ids, regionId);
  fnd::Value goods = fnd::Value::array();
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const fnd::Value& p = *listed[i];
    const std::int64_t id = ids[i];
    const std::int64_t comments = p.value("commentCount", std::int64_t(0));
    const std::int64_t good = p.value("goodCount", std::int64_t(0));
    const fnd::Value images = p.value("images", fnd::Value::array());
    const std::string variant = p.value("variant", "");
    // Appended piece by piece: GCC 12 at -O2 reports a bogus overlap for `" " + std::string`.
    std::string nameSecond = " ";
    nameSecond.append(p.value("model", ""));
    if (!variant.empty()) nameSecond.append(" ").append(variant);
    goods.push_back({{"productNameFirst", p.value("brandName", "")},
                     {"productNameSecond", nameSecond},
                     {"productTitle", p.value("productTitle", "")},
                     {"imageUrl", images.empty() ? "" : storeAddress(request, images[0].get<std::string>())},
                     {"totalCommentCount", comments},
                     {"goodCommentRate", comments ? (100 * good + comments / 2) / comments : 100},
                     {"sku", p.value("sku", "")},
                     {"productId", id},
                     {"id", id},
                     {"price", p.value("price", "")},
                     {"stock", stocks[i].value_or(0) > 0 ? "1" : "0"},
                     {"saleNumber", p.value("sales", 0)},
                     {"addTime", p.value("addTime", std::int64_t(0))}});
  }
  return Reply::json({{"success", 1}, {"message", ""}, {"errorCode", ""}, {"data", std::move(goods)}});
}

}  // namespace

// One route per category of the channels.
void addCategoryGoodsRoutes(Routes& routes) {
  for (const char* id : {"2723", "2725", "2729", "2743", "2741", "2742", "2737"}) {
    const std::string category = id;
    routes.add("GET", "/api/app/100/item/list/" + category + ".json",
               [category](Store& store, const Request& request) { return categoryGoods(store, request, category); });
  }
}

}  // namespace sample
