// The Home tab's two community interfaces: the header (banners, menu, flash sales with a deadline
// two days and some hours ahead, "每日小荐" and "红人秀") and the goods grid, ten a page.
#include <algorithm>
#include <chrono>

#include "catalogue_store.h"
#include "handlers/envelope.h"

namespace sample {

namespace {
// Store-relative addresses as the client reached this store.
void addressesOf(const Request& request, fnd::Value& items) {
  for (auto& item : items) {
    for (const char* key : {"image", "url"})
      if (item.contains(key)) item[key] = storeAddress(request, item[key].get<std::string>());
  }
}

std::int64_t secondsSince1970() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
}  // namespace

static Reply getAppGetHomeInfo(Store& store, const Request& request) {
  fnd::Value data = store.data("home/header.json");
  for (auto it = data.begin(); it != data.end(); ++it) addressesOf(request, it.value());
  // The data file gives a time span, the client gets a point in time: a span of 180000 at second
  // 1700000000 becomes a deadline of 1700180000. It is worked out anew for each request, so the
  // deadline moves along with the clock. Promotions without a span go out unchanged.
  for (auto& promotion : data["promotions"]) {
    if (!promotion.contains("deadlineInSeconds")) continue;
    promotion["deadline"] = secondsSince1970() + promotion["deadlineInSeconds"].get<std::int64_t>();
    promotion.erase("deadlineInSeconds");
  }
  return envelope(std::move(data));
}

static Reply getAppGetPreferentialGoodsList(Store& store, const Request& request) {
  const std::vector<fnd::Value>& products = store.catalogue().listItems();
  // A size outside 1 to 100 is pulled to the nearer end: 0 gives 1 and 500 gives 100.
  const long pageSize = std::clamp(numberParam(request, "pageSize", 10), 1L, 100L);
  const long page = pageParam(request, "pageIndex", 1);
  fnd::Value data = fnd::Value::array();
  // With 25 products and a size of 10, page 3 starts at index 20 and stops at the end of the list
  // after 5 items. A page past the end gives an empty array, not a failure.
  for (std::size_t i = static_cast<std::size_t>((page - 1) * pageSize);
       i < products.size() && data.size() < static_cast<std::size_t>(pageSize); ++i) {
    const fnd::Value& p = products[i];
    data.push_back({{"productId", fnd::textForm(p["productId"])},
                    {"sku", p.value("sku", "")},
                    {"title", p.value("title", "")},
                    {"mobileImageUrl", storeAddress(request, p.value("mobileImageUrl", ""))},
                    {"price", fnd::textForm(p["price"])}});
  }
  // The count is that of the whole list, 25 in the example above, not of the items on this page.
  return envelope(std::move(data), static_cast<std::int64_t>(products.size()));
}

void addHomeRoutes(Routes& routes) {
  routes.add("GET", "/community/app/getHomeInfo.html", getAppGetHomeInfo);
  routes.add("GET", "/community/app/getPreferentialGoodsList.html", getAppGetPreferentialGoodsList);
}

}  // namespace sample
