#pragma once
// The invoice form of the order page.
#include <functional>
#include <string>

namespace mall {

struct InvoiceRoute {
  std::string invoiceContent{};
  long normalSelectTag = 1;                                                               // 1 electronic, else VAT
  std::function<void(const std::string& kind, const std::string& title)> invoiceTitle{};  // told the choice
  // Told when VAT details go to the store to be saved, and when the store has answered them
  // (accepted: after invoiceTitle heard of the choice); also after the form was left.
  std::function<void()> saving{};
  std::function<void(bool accepted)> saved{};
};

}  // namespace mall
