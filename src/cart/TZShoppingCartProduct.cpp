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

void TZShoppingCartProduct::removeShoppingCartInfoFromDataBase() {
  VTDAOBase::shardVTDAOBase().clearTableData(TZShoppingCartProduct());
}

void TZProductSelectStatus::removeProductSelectedInfoFromDataBase() {
  VTDAOBase::shardVTDAOBase().clearTableData(TZProductSelectStatus());
}

}  // namespace mall
