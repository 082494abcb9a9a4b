#pragma once
// The member's server cart on the main request path: quantities, the list (mirrored into the
// local cart rows), deletion and the off-shelf check. The member is the one of the bearer header;
// callers check the login first. Values travel in the query, "productIds" (and "numbers") repeated
// once per product, each percent-encoded; the parameter dictionary stays empty. Product ids must
// be digits: one that is not sends nothing and the block runs on the main loop with a failure.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cart/TZShoppingCartProduct.h"
#include "network/BaseData.h"
#include "network/RIAWebRequestLib.h"

namespace mall {

// The cart list: each dictionary of the reply's "data" as a local cart row (elements that are no
// dictionaries are left out).
class ShoppingCartData : public BaseData {
 public:
  void setResponseModelFromDic(const fnd::Value& dic) override;
  TZShoppingCartProduct::Rows data;
};

// How a change of the member's cart ended, for the store and for the local cart rows.
struct CartChange {
  bool success = false;     // the store took the change
  bool sameMember = false;  // the member who asked is still the stored one
  bool stored = false;      // the local rows were written too
  // The change is the asking member's: only then do the local rows follow it.
  bool accepted() const { return success && sameMember; }
};

class ShoppingModel {
 public:
  using Handle = RIAWebRequestLib::Handle;
  using Block = std::function<void(bool success, std::shared_ptr<BaseData> reply)>;
  using ListBlock = std::function<void(bool success, std::optional<TZShoppingCartProduct::Rows> rows)>;
  // (success, the reply's "data" as served: dictionaries of "productId" and "productNme").
  using OnsaleBlock = std::function<void(bool success, std::optional<fnd::Value> offShelf)>;

  // PUT ApiBaseUrl + "100/cart/update.json?productIds=<id>&numbers=<quantity>": the product's new
  // quantity in the cart (not an increment).
  static Handle addGoodsToShoppingCarWithGoodsId(const std::string& productId, std::int32_t number, Block block);
  // PUT "…/cart/update.json" with one "productIds"/"numbers" pair per entry of `numbers` (a
  // dictionary of product id to quantity text), in its key order.
  static Handle changeProductNumbersAtCart(const fnd::Value& numbers, Block block);

  // The two changes that write local cart rows, each with the store's answer, and only while the
  // member who asked is still the stored one (an answer that comes after a logout is not written
  // into the cart of the member logged in since). Screens change the member's cart through them.
  using CartChangeBlock = std::function<void(const CartChange& change)>;
  // Sets the product's cart quantity (addGoodsToShoppingCarWithGoodsId), then its local row: a row
  // the cart has takes the quantity and keeps the rest (its cart line id and title among them);
  // else `goods` becomes the row with that quantity. A row without a title is titled by its name.
  static Handle putGoodsInCart(const TZShoppingCartProduct& goods, std::int32_t number, CartChangeBlock block);
  // Sets several quantities (changeProductNumbersAtCart), then those of their local rows; `stored`
  // is false when one of them has no row or was not written.
  static Handle setCartQuantities(const fnd::Value& numbers, CartChangeBlock block);

  // GET "…/cart/list.json". On success the served rows are saved locally before the block runs
  // (rows the server no longer lists stay; an empty list empties the local rows); the block gets
  // them, possibly none or empty.
  static Handle getShoppingCartList(ListBlock block);
  // DELETE "…/cart/delete.json?productIds=…&productIds=…".
  static Handle deleteProductAtShoppingCart(const std::vector<std::string>& productIds, Block block);
  // POST "…/cart/onsale.json?productIds=…": the products that can no longer be sold.
  static Handle onsaleProduct(const std::vector<std::string>& productIds, OnsaleBlock block);
};

}  // namespace mall
