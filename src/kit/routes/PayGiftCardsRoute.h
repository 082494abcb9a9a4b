#pragma once
// The member's gift cards to pay an order with (from the order page, when the member holds cards).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/view_controller.h"

namespace mall {

struct MyGiftCardListModel;  // the card record; read only where the gift card feature's header is included

struct PayGiftCardsRoute {
  std::vector<std::shared_ptr<MyGiftCardListModel>> cards{};
  // The index of the card used last time, when there was one.
  std::optional<std::string> seleNum{};
  // The order page that hears the chosen card.
  std::weak_ptr<ui::ViewController> orderPage{};
};

}  // namespace mall
