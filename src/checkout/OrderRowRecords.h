#pragma once
// The values the order confirmation rows and the payment-method list show: one goods line and
// one payment method of the order page's information, with the fields of the reply records of
// the same meaning. The rows read nothing else of them.
#include <memory>
#include <string>
#include <vector>

namespace mall {

// One goods line.
struct OrderRowGoods {
  std::string productId, number, productName, price, imageUrl;
  // "0" in stock, "-1" out of stock, any other number n: only n can be bought.
  std::string stockStatus;
};

// One payment method. The payment-method list shares the array of the order page's reply and
// marks the chosen method through isDefault ("1").
struct OrderRowPayment {
  std::string paymentCode;  // "alipaymobile", "alipayapp", "wxpay", "hb", "cod" / "COD"
  std::string paymentName, paymentDescription;
  std::string isDefault;
};
using OrderRowPaymentList = std::vector<std::shared_ptr<OrderRowPayment>>;

// Cash on delivery: the code in either case the store uses.
inline bool isCashOnDeliveryCode(const std::string& code) { return code == "cod" || code == "COD"; }

}  // namespace mall
