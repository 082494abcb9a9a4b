#pragma once
// One payment method as the store lists it for an order (the order page, the pay page and the
// order list share it).
#include <memory>
#include <string>
#include <vector>

#include "core/FieldTable.h"

namespace mall {

// One payment method: "alipaymobile", "alipayapp", "wxpay", "hb", "cod" / "COD".
class PaymentTypeData : public Fielded {
 public:
  std::string paymentCode, paymentName, paymentDescription;
  std::string isDefault;  // "1" for the method to preselect (the last such one counts)
  MALL_FIELDS(PaymentTypeData, paymentCode, paymentName, paymentDescription, isDefault)
};

using PaymentTypeList = std::vector<std::shared_ptr<PaymentTypeData>>;

}  // namespace mall
