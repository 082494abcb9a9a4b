// The member's server cart over the catalogue: quantities, the list, deletion and the off-shelf
// check. The member is the one of the "Authorization" header's token; product ids (and
// quantities) travel in the query, "productIds" repeated once per product.
#include "catalogue_store.h"
#include "handlers/envelope.h"
#include "member_store.h"

namespace sample {

namespace {

// The ids of "productIds", or none when one is not digits.
std::optional<std::vector<std::int64_t>> productIdsOf(const Request& request) {
  std::vector<std::int64_t> ids;
  for (const std::string& id : paramValues(request, "productIds")) {
    if (!isDigits(id)) return std::nullopt;
    ids.push_back(std::stoll(id));
  }
  return ids;
}

bool onSale(const fnd::Value* product) { return product && product->value("onSale", 1) == 1; }

}  // namespace

// "productIds" and "numbers" in pairs: each product's new quantity (1 to 999).
static Reply putCartUpdate(Store& store, const Request& request) {
  return guarded("cart update", [&] {
    const auto mid = tokenMember(store, request);
    if (!mid) return notLoggedIn();
    const auto ids = productIdsOf(request);
    const std::vector<std::string> numbers = paramValues(request, "numbers");
    if (!ids || ids->empty() || ids->size() != numbers.size()) return refusal("400", "参数错误");
    auto& catalogue = store.catalogue();
    std::vector<std::pair<std::int64_t, std::int64_t>> changes;
    for (std::size_t i = 0; i < ids->size(); ++i) {
      if (!onSale(catalogue.product((*ids)[i]))) return refusal("1201", "该商品已下架");
      const long number = isDigits(numbers[i]) && numbers[i].size() < 6 ? std::stol(numbers[i]) : 0;
      if (number < 1 || number > CatalogueStore::kMaxCartNumber) return refusal("400", "商品数量不正确");
      changes.emplace_back((*ids)[i], number);
    }
    catalogue.setCartNumbers(*mid, changes);
    return envelope(nullptr);
  });
}

// The most recently added products first: a page that has just put products back into the cart
// (buying an order again) finds them at the top.
static Reply getCartList(Store& store, const Request& request) {
  return guarded("cart list", [&] {
    const auto mid = tokenMember(store, request);
    if (!mid) return notLoggedIn();
    auto& catalogue = store.catalogue();
    fnd::Value lines = fnd::Value::array();
    const std::vector<CartLine> cart = catalogue.cart(*mid);
    for (auto it = cart.rbegin(); it != cart.rend(); ++it) {
      const CartLine& line = *it;
      const fnd::Value* p = catalogue.product(line.productId);
      if (!p) continue;
      const fnd::Value images = p->value("images", fnd::Value::array());
      lines.push_back({{"id", std::to_string(line.id)},
                       {"productId", std::to_string(line.productId)},
                       {"productName", p->value("productName", "")},
                       {"productTitle", p->value("productTitle", "")},
                       {"price", salePrice(*p)},
                       {"number", std::to_string(line.number)},
                       {"imageUrl", images.empty() ? "" : storeAddress(request, images[0].get<std::string>())}});
    }
    const auto count = static_cast<std::int64_t>(lines.size());
    return envelope(std::move(lines), count);
  });
}

static Reply deleteCartDelete(Store& store, const Request& request) {
  return guarded("cart delete", [&] {
    const auto mid = tokenMember(store, request);
    if (!mid) return notLoggedIn();
    const auto ids = productIdsOf(request);
    if (!ids) return refusal("400", "参数错误");
    store.catalogue().removeFromCart(*mid, *ids);
    return envelope(nullptr);
  });
}

// The requested products that can no longer be sold, with their names under "productNme".
static Reply postCartOnsale(Store& store, const Request& request) {
  return guarded("cart onsale", [&] {
    if (!tokenMember(store, request)) return notLoggedIn();
    const auto ids = productIdsOf(request);
    if (!ids) return refusal("400", "参数错误");
    auto& catalogue = store.catalogue();
    fnd::Value offShelf = fnd::Value::array();
    for (std::int64_t id : *ids) {
      const fnd::Value* p = catalogue.product(id);
      if (!onSale(p))
        offShelf.push_back({{"productId", std::to_string(id)}, {"productNme", p ? p->value("productName", "") : ""}});
    }
    return envelope(std::move(offShelf));
  });
}

void addCartRoutes(Routes& routes) {
  routes.add("PUT", "/api/app/100/cart/update.json", putCartUpdate);
  routes.add("GET", "/api/app/100/cart/list.json", getCartList);
  routes.add("DELETE", "/api/app/100/cart/delete.json", deleteCartDelete);
  routes.add("POST", "/api/app/100/cart/onsale.json", postCartOnsale);
}

}  // namespace sample
