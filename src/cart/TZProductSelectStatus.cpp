#include "cart/TZProductSelectStatus.h"

#include "cart/TZShoppingCartProduct.h"
#include "core/NSObject_ABJsonConverter.h"
#include "storage/VTDAOBase.h"

namespace mall {

namespace {

Where selectionOfProduct(const std::string& productId) { return Where("productId=?", {fnd::Value(productId)}); }
Where selectionWithFlag(const std::string& status) { return Where("isSelected=?", {fnd::Value(status)}); }

void firstSelectionRow(const std::string& productId, int count,
                       const std::function<void(std::shared_ptr<TZProductSelectStatus>)>& block) {
  VTDAOBase::shardVTDAOBase().searchWhere<TZProductSelectStatus>(
      selectionOfProduct(productId), "", true, 0, count, [&](auto rows) {
        if (block) block(rows && !rows->empty() ? rows->front() : nullptr);
      });
}

}  // namespace

void TZProductSelectStatus::saveCartProductStatusInArray(
    const std::vector<std::shared_ptr<TZShoppingCartProduct>>& products, const std::string& status,
    const std::function<void(bool)>& block) {
  // One transaction for a list ("全选"): one commit instead of one a row, and all rows or none.
  auto& db = VTDAOBase::shardVTDAOBase();
  const bool batch = products.size() > 1 && db.isOpen() && db.beginTransaction();
  bool all = true;
  for (const auto& product : products) {
    if (!product) continue;
    auto row = std::make_shared<TZProductSelectStatus>();
    row->productId = product->productId;
    row->number = product->number;
    row->isSelected = status;
    bool written = false;  // stays false when the database never answers (not open)
    saveProductDataToVTDaoModelCart(row, status, [&written](bool ok) { written = ok; });
    all = all && written;
  }
  if (batch && all) all = db.commit();
  else if (batch) db.rollback();
  if (block) block(all);
}

void TZProductSelectStatus::saveProductDataToVTDaoModelCart(const std::shared_ptr<TZProductSelectStatus>& row,
                                                            const std::string&,
                                                            const std::function<void(bool)>& block) {
  VTDAOBase::shardVTDAOBase().updateInsertToDB(row, [&](bool ok) {
    if (block) block(ok);
  });
}

void TZProductSelectStatus::getShoppingCartInfo(
    const std::string& productId, const std::function<void(std::shared_ptr<TZProductSelectStatus>)>& block) {
  firstSelectionRow(productId, -1, block);
}

void TZProductSelectStatus::queryProductIdFromDatabase(
    const std::string& productId, const std::function<void(std::shared_ptr<TZProductSelectStatus>)>& block) {
  firstSelectionRow(productId, 1, block);
}

std::int64_t TZProductSelectStatus::getSelectedStatusTotal() {
  int total = 0;
  VTDAOBase::shardVTDAOBase().getTotalRowsIn<TZProductSelectStatus>(selectionWithFlag(kSelected),
                                                                    [&](int count) { total = count; });
  return total;
}

void TZProductSelectStatus::getProductFromProductSelectStatus(
    const std::string& status, const std::function<void(std::optional<std::vector<std::string>>)>& block) {
  VTDAOBase::shardVTDAOBase().searchWhere<TZProductSelectStatus>(selectionWithFlag(status), "", true, 0, -1,
                                                                 [&](auto rows) {
                                                                   if (!block) return;
                                                                   if (!rows || rows->empty()) {
                                                                     block(std::nullopt);
                                                                     return;
                                                                   }
                                                                   std::vector<std::string> ids;
                                                                   ids.reserve(rows->size());
                                                                   for (const auto& row : *rows)
                                                                     ids.push_back(row->productId);
                                                                   block(std::move(ids));
                                                                 });
}

std::shared_ptr<TZProductSelectStatus> TZProductSelectStatus::customClassWithPropertiesForProductSelected(
    const fnd::Value& dic) {
  return customClassWithProperties<TZProductSelectStatus>(dic);
}

}  // namespace mall
