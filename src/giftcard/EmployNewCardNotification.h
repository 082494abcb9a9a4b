#pragma once
// "employNewCardNotification": how the gift-card pages of checkout hand the order confirmation
// page the card it pays with. It is posted on the default centre right before the page pops back
// to the order page, with the order page as its object (and sender), so that only that page acts
// on it. userInfo holds texts: "balance" (what the card pays), "cardPassword" (sent with the order
// as "giftCardPassword"), "payPwd" (the member's pay password) and, from the bound-card list only,
// "seleNumber" (the chosen card's index in that list).
#include "core/NotificationNames.h"
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/value.h"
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

// Sends a card for the order (`parameters`: "bindFlag", "cardPassword", "payPwd") from `page`,
// a gift-card page above the order page. The answer counts while the person is on `page`
// (answerCounts): `ended` runs, and an accepted card goes to the order page below `page`
// (`orderPage` when on its stack) with employCardAndReturn, with the pay password and
// `seleNumber`. Once they went back, the request still ends (a card bound to the account stays
// bound), but its answer does nothing: no card applied, no refusal shown.
void sendCardForOrder(const std::shared_ptr<ui::ViewController>& page,
                      const std::weak_ptr<ui::ViewController>& orderPage, const fnd::Value& parameters,
                      std::optional<std::string> seleNumber, std::function<void()> ended);

}  // namespace mall
