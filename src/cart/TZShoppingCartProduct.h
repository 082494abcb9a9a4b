#pragma once
// One row of the local cart: the local mirror of the member's server cart, one row per product
// (the key). Every operation completes before it returns; writes that succeed then post the
// table's change broadcast. While the database facade is inert nothing runs and no block is called.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/VTDaoModelBase.h"

namespace mall {

struct TZShoppingCartProduct : VTDaoModelBase {
  std::string id, productId, productName, productTitle, price, number, imageUrl;

  using Rows = std::vector<std::shared_ptr<TZShoppingCartProduct>>;

  TZShoppingCartProduct() { primaryArray = {"productId"}; }

  // Two rows are the same cart line when their server ids are equal.
  bool isEqual(const TZShoppingCartProduct& other) const { return id == other.id; }

  // In one transaction, replaces every column of the row of each product or inserts it; the first
  // failure undoes them all. false for an empty array. Other rows stay.
  static void saveCartProductInArray(const Rows& rows, const std::function<void(bool)>& block);
  // The row of the product, or none.
  static void getShoppingCartInfo(const std::string& productId,
                                  const std::function<void(std::shared_ptr<TZShoppingCartProduct>)>& block);
  // Every row in the order the products were first inserted; none when there are no rows.
  static void getAllShoppingCartInfo(const std::function<void(std::optional<Rows>)>& block);
  // Sets the quantity of the product's row; false (nothing written) when it has none.
  static void updateinsertUpdateNumber(const std::string& productId, const std::string& number,
                                       const std::function<void(bool)>& block);
  // Deletes the product's row and its selection state; the block gets the delete's result (true
  // also when there was no row).
  static void removeProductFromShoppingCart(const std::string& productId, const std::function<void(bool)>& block);
  // Removes each product in order, then calls the block once: true only when every delete
  // succeeded.
  static void removeProductIDArray(const std::vector<std::string>& productIds, const std::function<void(bool)>& block);

  // Completes, before returning, with the sum of the integer values of `number` over every local
  // cart row (0 when there are none). Does nothing while the database facade is inert.
  static void getShoppingCartProductTotal(const std::function<void(int)>& completion);
  // Deletes every local cart row (logout); no change broadcast.
  static void removeShoppingCartInfoFromDataBase();

  MALL_RECORD(TZShoppingCartProduct, id, productId, productName, productTitle, price, number, imageUrl)
};

}  // namespace mall
