// The goods of the product categories the category channels list (data/item/category_goods.json,
// keyed by category id): one list for a city and a district, with the pictures of this store.
#include "handlers/envelope.h"

namespace sample {

namespace {

Reply categoryGoods(Store& store, const Request& request, const std::string& categoryId) {
  // "cityId" and "regionId" (a district) are ids when they are sent.
  for (const char* key : {"cityId", "regionId"}) {
    const std::string id = request.param(key);
    if (!id.empty() && !isDigits(id)) return Reply::failure("地区不存在");
  }
  const fnd::Value stored = store.data("item/category_goods.json");
  fnd::Value goods = fnd::Value::array();
  if (stored.is_object() && stored.contains(categoryId))
    for (fnd::Value item : stored[categoryId]) {
      item["imageUrl"] = storeAddress(request, item.value("imageUrl", ""));
      goods.push_back(std::move(item));
    }
  return Reply::json({{"success", 1}, {"message", ""}, {"errorCode", ""}, {"data", std::move(goods)}});
}

// One route per category of the channels.
const bool categoryGoodsRoutes = [] {
  for (const char* id : {"2723", "2725", "2729", "2743", "2741", "2742", "2737"}) {
    const std::string category = id;
    Route("GET", ("/api/app/100/item/list/" + category + ".json").c_str(),
          [category](Store& store, const Request& request) { return categoryGoods(store, request, category); });
  }
  return true;
}();

}  // namespace

}  // namespace sample
