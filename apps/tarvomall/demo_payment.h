#pragma once
// Paying in the terminal. The outside payment apps' stand-ins ask the store's payment service when
// the shopper taps "付款" on their screen: against a LAN development store (the sample store, which
// plays the payment service too) installSamplePaymentServices points them at it. The demo's
// "订单支付" lists the sample member's orders awaiting payment; a row opens the pay page for it, as
// the order list will.
#include <functional>
#include <memory>

#include "ui/view_controller.h"

namespace tarvomall {

// Against a LAN development store: the payment app asks it to pay an order string and answers with
// the signed result it gives; the WeChat app asks it to pay a prepay id.
void installSamplePaymentServices();

// Runs `load` once the sample member is logged in (logging it in first when nobody is).
void withSampleMember(std::function<void()> load);

// The sample member's orders awaiting payment (the member is logged in first when nobody is).
// `prepareApp` makes the application delegate that takes the payment apps' return URLs.
std::shared_ptr<ui::ViewController> makePaymentDemoList(std::function<void()> prepareApp);

}  // namespace tarvomall
