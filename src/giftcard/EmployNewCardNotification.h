#pragma once
// "employNewCardNotification": how the gift-card pages of checkout hand the order confirmation
// page the card it pays with. It is posted on the default centre right before the page pops back
// to the order page, with the order page as its object (and sender), so that only that page acts
// on it. userInfo holds texts: "balance" (what the card pays), "cardPassword" (sent with the order
// as "giftCardPassword"), "payPwd" (the member's pay password) and, from the bound-card list only,
// "seleNumber" (the chosen card's index in that list).
#include "core/NotificationNames.h"
#include <memory>
#include <optional>
#include <string>

#include "ui/view_controller.h"

namespace mall {

// The class the order confirmation page is known by.
inline constexpr const char* kOrderConfirmationClass = "ShoppingOrderCtr";

struct EmployNewCardValues {
  std::string balance, cardPassword, payPwd;
  std::optional<std::string> seleNumber;
};

// The order page below `page`: `orderPage` (the order page's own input) when it is on the page's
// navigation stack, else the stack's lowest screen of class "ShoppingOrderCtr"; null when there is
// none.
std::shared_ptr<ui::ViewController> orderPageBelow(ui::ViewController& page,
                                                   const std::weak_ptr<ui::ViewController>& orderPage);

// Posts the notification with `orderPage` as its object and pops to that page, animated.
void employCardAndReturn(ui::ViewController& page, const std::shared_ptr<ui::ViewController>& orderPage,
                         const EmployNewCardValues& values);

// A card the store accepted for `orderPage` (the order page below `cardPage` when the card was
// sent): from the card page still on its navigation stack, employCardAndReturn; after that page
// was left, the notification alone, the person staying where they are; nothing once the order
// page is gone too.
void handCardToOrder(const std::weak_ptr<ui::ViewController>& cardPage,
                     const std::weak_ptr<ui::ViewController>& orderPage, const EmployNewCardValues& values);

}  // namespace mall
