// The member's favourite products: add, remove, ask whether one is among them, list them a page
// at a time. Every request must carry the token of the member it names in its "Authorization"
// header; the
// favourites are kept in memory, newest first, for as long as the store runs.
#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "catalogue_store.h"
#include "handlers/envelope.h"
#include "member_store.h"

namespace sample {

namespace {

struct Favourites {
  std::mutex mu;
  std::map<std::string, std::deque<std::string>> byMember;  // product ids, newest first
  bool seeded = false;                                      // the first sample member's favourites are in place
};

// The first sample member (member id 1) starts with every sample product among its favourites,
// so that the favourites list has more than one page. Call with the lock held.
void seedFavourites(Store& store, Favourites& f) {
  if (f.seeded) return;
  f.seeded = true;
  auto& list = f.byMember["1"];
  for (const fnd::Value& product : CatalogueStore::of(store).listItems())
    list.push_back(fnd::textForm(product["productId"]));
}

Favourites& favourites() {
  static Favourites f;
  return f;
}

// The member and product of a request, or the refusal.
struct FavouriteRequest {
  std::string memberId, productId;
  std::optional<Reply> refused;
};

FavouriteRequest favouriteRequest(Store& store, const Request& request, bool needsProduct) {
  FavouriteRequest f{request.param("memberId"), request.param("productId"), std::nullopt};
  std::optional<std::int64_t> member;
  if (!memberToken(request).empty()) member = MemberStore::of(store).memberForToken(memberToken(request));
  if (!member) f.refused = refusal("401", "请先登录");
  else if (!isDigits(f.memberId)) f.refused = refusal("400", "会员不存在");
  // A member reaches only its own favourites.
  else if (f.memberId != std::to_string(*member)) f.refused = refusal("403", "无权访问");
  else if (needsProduct) {
    bool known = isDigits(f.productId);
    if (known) {
      known = false;
      for (const fnd::Value& product : CatalogueStore::of(store).listItems())
        if (fnd::textForm(product["productId"]) == f.productId) known = true;
    }
    if (!known) f.refused = refusal("404", "商品不存在");
  }
  return f;
}

fnd::Value favouriteItem(Store& store, const Request& request, const std::string& productId) {
  for (const fnd::Value& product : CatalogueStore::of(store).listItems()) {
    if (fnd::textForm(product["productId"]) != productId) continue;
    return {{"productId", productId},
            {"productTitle", product.value("productTitle", "")},
            {"productFullName", product.value("mobileProductFullName", "")},
            {"price", fnd::textForm(product["price"])},
            {"imageUrl", storeAddress(request, product.value("mobileImageUrl", ""))},
            {"sku", product.value("sku", "")}};
  }
  return nullptr;
}

}  // namespace

SAMPLE_ROUTE("POST", "/community/mobileApp/item/productCollection.html", [](Store& store, const Request& request) {
  auto f = favouriteRequest(store, request, true);
  if (f.refused) return *f.refused;
  std::lock_guard lock(favourites().mu);
  seedFavourites(store, favourites());
  auto& list = favourites().byMember[f.memberId];
  if (std::find(list.begin(), list.end(), f.productId) == list.end()) list.push_front(f.productId);
  return envelope("COLLECTED");
});

SAMPLE_ROUTE("POST", "/community/mobileApp/item/cancelProductCollection.html",
             [](Store& store, const Request& request) {
               auto f = favouriteRequest(store, request, true);
               if (f.refused) return *f.refused;
               std::lock_guard lock(favourites().mu);
               seedFavourites(store, favourites());
               auto& list = favourites().byMember[f.memberId];
               list.erase(std::remove(list.begin(), list.end(), f.productId), list.end());
               return envelope("UNCOLLECTED");
             });

SAMPLE_ROUTE("POST", "/community/mobileApp/item/isCollection.html", [](Store& store, const Request& request) {
  auto f = favouriteRequest(store, request, true);
  if (f.refused) return *f.refused;
  std::lock_guard lock(favourites().mu);
  seedFavourites(store, favourites());
  const auto& list = favourites().byMember[f.memberId];
  return envelope(std::find(list.begin(), list.end(), f.productId) != list.end() ? "COLLECTED" : "UNCOLLECTED");
});

// Pages count from 1.
SAMPLE_ROUTE("POST", "/community/mobileApp/item/productCollectionList.html", [](Store& store, const Request& request) {
  auto f = favouriteRequest(store, request, false);
  if (f.refused) return *f.refused;
  const long pageSize = std::clamp(numberParam(request, "pageSize", 20), 1L, 100L);
  const long page = std::max(1L, numberParam(request, "pageIndex", 1));
  std::deque<std::string> ids;
  {
    std::lock_guard lock(favourites().mu);
    seedFavourites(store, favourites());
    ids = favourites().byMember[f.memberId];
  }
  fnd::Value items = fnd::Value::array();
  for (std::size_t i = static_cast<std::size_t>((page - 1) * pageSize);
       i < ids.size() && items.size() < static_cast<std::size_t>(pageSize); ++i)
    if (fnd::Value item = favouriteItem(store, request, ids[i]); !item.is_null()) items.push_back(std::move(item));
  // A page past the end has no list at all (null), which tells the client the list has ended.
  if (items.empty()) return envelope(nullptr, static_cast<std::int64_t>(ids.size()));
  return envelope(std::move(items), static_cast<std::int64_t>(ids.size()));
});

}  // namespace sample
