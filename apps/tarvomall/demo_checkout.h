#pragma once
// The checkout's rows and widgets with sample content, until the cart and order pages that hold
// them are built: the order confirmation rows (normal and deposit order) with the payment-method
// list, the coupon tabs and the invoice views behind their rows, and the cart's bars.

#include <memory>

#include "ui/view_controller.h"

namespace tarvomall {

std::shared_ptr<ui::ViewController> makeCheckoutDemoList();

}  // namespace tarvomall
