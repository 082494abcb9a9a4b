#pragma once
// The selection state of one local cart row.
#include <string>

#include "storage/VTDaoModelBase.h"

namespace mall {

struct TZProductSelectStatus : VTDaoModelBase {
  std::string isSelected = "1";
  std::string number, tempNumber, productId;

  TZProductSelectStatus() { primaryArray = {"productId"}; }

  // Deletes every selection state (logout); no change broadcast. Defined with the cart rows.
  static void removeProductSelectedInfoFromDataBase();
  // Deletes the selection state of one product (change broadcast on success). Defined with the
  // cart rows.
  static void removeProductFromProductSelectStatus(const std::string& productId);

  MALL_RECORD(TZProductSelectStatus, isSelected, number, tempNumber, productId)
};

}  // namespace mall
