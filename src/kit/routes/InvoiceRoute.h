#pragma once
// The invoice form of the order page.
#include <functional>
#include <string>

namespace mall {

struct InvoiceRoute {
  std::string invoiceContent{};
  long normalSelectTag = 1;                                                               // 1 electronic, else VAT
  std::function<void(const std::string& kind, const std::string& title)> invoiceTitle{};  // told the choice
};

}  // namespace mall
