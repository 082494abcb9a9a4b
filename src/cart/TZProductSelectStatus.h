#pragma once
// Whether a product of the local cart is chosen for settling: one row per product id (the key),
// "2" chosen, anything else ("1") not chosen. Written by the cart page whenever a mark changes,
// read to draw the marks, sum the chosen amount and list the chosen products. Every operation
// completes before it returns; values are always bound, never pasted into the condition.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/VTDaoModelBase.h"

namespace mall {

struct TZShoppingCartProduct;

struct TZProductSelectStatus : VTDaoModelBase {
  static constexpr const char* kNotSelected = "1";
  static constexpr const char* kSelected = "2";

  std::string isSelected = kNotSelected;
  std::string number, tempNumber, productId;

  TZProductSelectStatus() { primaryArray = {"productId"}; }

  bool isEqual(const TZProductSelectStatus& other) const { return productId == other.productId; }

  // Writes one row per product (its id and quantity, the status as its flag), in order, then
  // calls the block with whether every row was written (true for an empty array). A list is
  // written in one transaction: a failed row leaves every flag as it was.
  static void saveCartProductStatusInArray(const std::vector<std::shared_ptr<TZShoppingCartProduct>>& products,
                                           const std::string& status, const std::function<void(bool)>& block);
  // Insert-or-update of the row by product id; false when the database refused it. The row
  // carries its flag already; `status` is not used.
  static void saveProductDataToVTDaoModelCart(const std::shared_ptr<TZProductSelectStatus>& row,
                                              const std::string& status, const std::function<void(bool)>& block);
  // The product's row, or none.
  static void getShoppingCartInfo(const std::string& productId,
                                  const std::function<void(std::shared_ptr<TZProductSelectStatus>)>& block);
  // The same lookup, limited to one row.
  static void queryProductIdFromDatabase(const std::string& productId,
                                         const std::function<void(std::shared_ptr<TZProductSelectStatus>)>& block);
  // The number of chosen rows in the whole table (rows of products no longer listed too).
  static std::int64_t getSelectedStatusTotal();
  // The product ids of the rows with that flag, in storage order; none (not an empty list) when
  // no row has it.
  static void getProductFromProductSelectStatus(
      const std::string& status, const std::function<void(std::optional<std::vector<std::string>>)>& block);
  // A row filled from a dictionary by key name.
  static std::shared_ptr<TZProductSelectStatus> customClassWithPropertiesForProductSelected(const fnd::Value& dic);

  // Deletes every selection state (logout); no change broadcast. Defined with the cart rows.
  static void removeProductSelectedInfoFromDataBase();
  // Deletes the selection state of one product (change broadcast on success). Defined with the
  // cart rows.
  static void removeProductFromProductSelectStatus(const std::string& productId);

  MALL_RECORD(TZProductSelectStatus, isSelected, number, tempNumber, productId)
};

}  // namespace mall
