#include "cart/TZShoppingCartProduct.h"

#include <algorithm>
#include <cstdint>

#include "cart/TZProductSelectStatus.h"
#include "storage/VTDAOBase.h"

namespace mall {

void TZShoppingCartProduct::getShoppingCartProductTotal(const std::function<void(int)>& completion) {
  VTDAOBase::shardVTDAOBase().searchAll<TZShoppingCartProduct>([&](auto rows) {
    std::int64_t total = 0;
    if (rows)
      for (const auto& row : *rows) total += fnd::intValue(std::string_view(row->number));
    if (completion) completion(static_cast<int>(std::clamp<std::int64_t>(total, INT32_MIN, INT32_MAX)));
  });
}

namespace {
Where productWhere(const std::string& productId) { return Where("productId=?", {fnd::Value(productId)}); }
}  // namespace

void TZShoppingCartProduct::saveCartProductInArray(const Rows& rows, const std::function<void(bool)>& block) {
  VTDAOBase::shardVTDAOBase().updateInsertToDBFromArray(RecordArray(rows.begin(), rows.end()), block);
}

void TZShoppingCartProduct::getShoppingCartInfo(
    const std::string& productId, const std::function<void(std::shared_ptr<TZShoppingCartProduct>)>& block) {
  VTDAOBase::shardVTDAOBase().searchAll<TZShoppingCartProduct>(productWhere(productId), [&](auto rows) {
    if (block) block(rows && !rows->empty() ? rows->front() : nullptr);
  });
}

void TZShoppingCartProduct::getAllShoppingCartInfo(const std::function<void(std::optional<Rows>)>& block) {
  VTDAOBase::shardVTDAOBase().searchAll<TZShoppingCartProduct>([&](auto rows) {
    if (!block) return;
    if (rows && !rows->empty()) block(std::move(*rows));
    else block(std::nullopt);
  });
}

void TZShoppingCartProduct::updateinsertUpdateNumber(const std::string& productId, const std::string& number,
                                                     const std::function<void(bool)>& block) {
  VTDAOBase::shardVTDAOBase().updateToDB<TZShoppingCartProduct>(fnd::Value{{"number", number}},
                                                                productWhere(productId), block);
}

void TZShoppingCartProduct::removeProductFromShoppingCart(const std::string& productId,
                                                          const std::function<void(bool)>& block) {
  VTDAOBase::shardVTDAOBase().deleteToDBWithWhere(TZShoppingCartProduct(), productWhere(productId), block);
  TZProductSelectStatus::removeProductFromProductSelectStatus(productId);
}

void TZShoppingCartProduct::removeProductIDArray(const std::vector<std::string>& productIds,
                                                 const std::function<void(bool)>& block) {
  if (!VTDAOBase::shardVTDAOBase().isLive()) return;
  bool all = true;
  for (const std::string& productId : productIds)
    removeProductFromShoppingCart(productId, [&all](bool ok) { all = all && ok; });
  if (block) block(all);
}

void TZProductSelectStatus::removeProductFromProductSelectStatus(const std::string& productId) {
  VTDAOBase::shardVTDAOBase().deleteToDBWithWhere(TZProductSelectStatus(), productWhere(productId));
}

void TZShoppingCartProduct::removeShoppingCartInfoFromDataBase() {
  VTDAOBase::shardVTDAOBase().clearTableData(TZShoppingCartProduct());
}

void TZProductSelectStatus::removeProductSelectedInfoFromDataBase() {
  VTDAOBase::shardVTDAOBase().clearTableData(TZProductSelectStatus());
}

}  // namespace mall
