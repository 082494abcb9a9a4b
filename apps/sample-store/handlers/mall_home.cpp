// The mall home channel (data/item/homePage.json): banners, new-goods pictures and the recommended
// products of a few categories of the catalogue (its first kRecommended of each). Each category's head (product id "0", its banner
// picture) follows its first product, as the store lists them; the client puts it in front.
#include "catalogue_store.h"
#include "handlers/envelope.h"

namespace sample {

namespace {
constexpr int kRecommended = 8;
}  // namespace

static Reply getItemHomePage(Store& store, const Request& request) {
  const fnd::Value page = store.data("item/homePage.json");
  if (!page.is_object()) return Reply::failure("暂无数据");
  const std::vector<fnd::Value>& products = store.catalogue().listItems();
  auto addressed = [&request](fnd::Value items) {
    for (auto& item : items)
      if (item.contains("bannerImageUrl")) {
        item["bannerImageUrl"] = storeAddress(request, item["bannerImageUrl"].get<std::string>());
        item["bannerLinkUrl"] = storeAddress(request, item.value("bannerLinkUrl", ""));
      }
    return items;
  };
  fnd::Value productList = fnd::Value::array();
  for (const auto& group : page.value("groups", fnd::Value::array())) {
    const std::string type = group.value("categoryId", "");
    bool headListed = false;
    int listed = 0;
    for (const auto& p : products) {
      if (p.value("categoryId", "") != type || listed == kRecommended) continue;
      ++listed;
      productList.push_back({{"productId", p["productId"]},
                             {"productType", p.value("title", "")},
                             {"brandAndCateName", p.value("productNameFirst", "")},
                             {"imageUrl", storeAddress(request, p.value("imageUrl", ""))},
                             {"price", fnd::textForm(p["price"])},
                             {"type", type}});
      if (headListed) continue;
      headListed = true;
      productList.push_back({{"productId", "0"},
                             {"productType", group.value("name", "")},
                             {"brandAndCateName", group.value("name", "")},
                             {"imageUrl", storeAddress(request, group.value("image", ""))},
                             {"price", "0"},
                             {"type", type}});
    }
  }
  return Reply::json({{"success", 1},
                      {"message", ""},
                      {"data",
                       {{"sliderList", addressed(page.value("sliderList", fnd::Value::array()))},
                        {"latest", addressed(page.value("latest", fnd::Value::array()))},
                        {"productList", std::move(productList)}}}});
}

void addMallHomeRoutes(Routes& routes) { routes.add("GET", "/api/app/100/item/homePage.json", getItemHomePage); }

}  // namespace sample
