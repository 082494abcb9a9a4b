#pragma once
// A stand-in for the order confirmation page until checkout is built: "确认订单" with the goods
// and quantities it was opened with, so that buying from the product page has somewhere to go.
// Registered under "ShoppingOrderCtr" only while nothing else is.
namespace mall {

void registerOrderPagePlaceholder();

}  // namespace mall
