// The loading page's guide pictures (data/item/navigation.json), addressed on this store.
#include "handlers/envelope.h"

namespace sample {

static Reply getItemNavigation(Store& store, const Request& r) {
  const fnd::Value stored = store.data("item/navigation.json");
  if (!stored.is_object() || !stored.contains("guides")) return Reply::failure("暂无引导图");
  fnd::Value guides = fnd::Value::array();
  // Each guide is taken by value, so its address can be rewritten while `stored` stays constant.
  // An empty "guides" list still succeeds, with an empty array as data.
  for (fnd::Value guide : stored["guides"]) {
    // A guide without "bannerImageUrl" passes an empty path to storeAddress.
    guide["bannerImageUrl"] = storeAddress(r, guide.value("bannerImageUrl", ""));
    guides.push_back(std::move(guide));
  }
  return Reply::json({{"success", 1}, {"message", ""}, {"data", std::move(guides)}});
}

void addNavigationRoutes(Routes& routes) { routes.add("GET", "/api/app/100/item/navigation.json", getItemNavigation); }

}  // namespace sample
