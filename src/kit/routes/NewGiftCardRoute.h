#pragma once
// A new gift card to pay an order with (from the order page when the member holds no card, and
// from the card list).
#include <memory>

#include "ui/view_controller.h"

namespace mall {

struct NewGiftCardRoute {
  // The order page that hears the card.
  std::weak_ptr<ui::ViewController> orderPage{};
};

}  // namespace mall
