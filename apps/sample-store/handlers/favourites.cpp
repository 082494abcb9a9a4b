// The member's favourite products: add, remove, ask whether one is among them, list them a page
// at a time. Every request must carry the token of the member it names in its "Authorization"
// header. The favourites are kept in the member database, newest first (the sample member starts
// with every product of the catalogue on sale); their details come from the catalogue.
#include <algorithm>
#include <optional>
#include <string>

#include "catalogue_store.h"
#include "handlers/envelope.h"
#include "member_store.h"

namespace sample {

namespace {

// The list item of the catalogue product on sale with that id; null when there is none.
const fnd::Value* favouriteProduct(Store& store, const std::string& productId) {
  if (!isDigits(productId)) return nullptr;  // at most 18 digits: a 64-bit id
  return store.catalogue().listItem(std::stoll(productId));
}

// The member and product of a request, or the refusal.
struct FavouriteRequest {
  std::int64_t mid = 0;
  std::string productId;
  std::optional<Reply> refused;
};

FavouriteRequest favouriteRequest(Store& store, const Request& request, bool needsProduct) {
  FavouriteRequest f{0, request.param("productId"), std::nullopt};
  const std::string memberId = request.param("memberId");
  std::optional<std::int64_t> member;
  if (!memberToken(request).empty()) member = store.members().memberForToken(memberToken(request));
  if (!member) f.refused = notLoggedIn();
  else if (!isDigits(memberId)) f.refused = refusal("400", "会员不存在");
  // A member reaches only its own favourites.
  else if (memberId != std::to_string(*member)) f.refused = refusal("403", "无权访问");
  else if (needsProduct) {
    // The product id as the catalogue writes it ("0501" is "501").
    if (const fnd::Value* product = favouriteProduct(store, f.productId))
      f.productId = fnd::textForm((*product)["productId"]);
    else
      f.refused = refusal("404", "商品不存在");
  }
  f.mid = member.value_or(0);
  return f;
}

fnd::Value favouriteItem(const Request& request, const fnd::Value& product) {
  return {{"productId", fnd::textForm(product["productId"])},
          {"productTitle", product.value("productTitle", "")},
          {"productFullName", product.value("mobileProductFullName", "")},
          {"price", fnd::textForm(product["price"])},
          {"imageUrl", storeAddress(request, product.value("mobileImageUrl", ""))},
          {"sku", product.value("sku", "")}};
}

}  // namespace

static Reply postMobileAppItemProductCollection(Store& store, const Request& request) {
  return guarded("add favourite", [&] {
    auto f = favouriteRequest(store, request, true);
    if (f.refused) return *f.refused;
    store.members().setFavourite(f.mid, f.productId, true);
    return envelope("COLLECTED");
  });
}

static Reply postMobileAppItemCancelProductCollection(Store& store, const Request& request) {
  return guarded("remove favourite", [&] {
    auto f = favouriteRequest(store, request, true);
    if (f.refused) return *f.refused;
    store.members().setFavourite(f.mid, f.productId, false);
    return envelope("UNCOLLECTED");
  });
}

static Reply postMobileAppItemIsCollection(Store& store, const Request& request) {
  return guarded("favourite", [&] {
    auto f = favouriteRequest(store, request, true);
    if (f.refused) return *f.refused;
    return envelope(store.members().isFavourite(f.mid, f.productId) ? "COLLECTED" : "UNCOLLECTED");
  });
}

// Pages count from 1.
static Reply postMobileAppItemProductCollectionList(Store& store, const Request& request) {
  return guarded("favourites", [&] {
    auto f = favouriteRequest(store, request, false);
    if (f.refused) return *f.refused;
    const long pageSize = std::clamp(numberParam(request, "pageSize", 20), 1L, 100L);
    const long page = pageParam(request, "pageIndex", 1);
    const auto favourites = store.members().favourites(f.mid, (page - 1) * pageSize, pageSize);
    fnd::Value items = fnd::Value::array();
    for (const std::string& id : favourites.productIds)
      if (const fnd::Value* product = favouriteProduct(store, id)) items.push_back(favouriteItem(request, *product));
    // A page past the end has no list at all (null), which tells the client the list has ended.
    if (items.empty()) return envelope(nullptr, favourites.total);
    return envelope(std::move(items), favourites.total);
  });
}

void addFavouritesRoutes(Routes& routes) {
  routes.add("POST", "/community/mobileApp/item/productCollection.html", postMobileAppItemProductCollection);
  routes.add("POST", "/community/mobileApp/item/cancelProductCollection.html",
             postMobileAppItemCancelProductCollection);
  routes.add("POST", "/community/mobileApp/item/isCollection.html", postMobileAppItemIsCollection);
  routes.add("POST", "/community/mobileApp/item/productCollectionList.html", postMobileAppItemProductCollectionList);
}

}  // namespace sample
