#pragma once
// Paying in the terminal. The outside payment apps' stand-ins ask the store's payment service when
// the shopper taps "付款" on their screen: against a LAN development store (the sample store, which
// plays the payment service too) installSamplePaymentServices points them at it.

namespace tarvomall {

// Against a LAN development store: the payment app asks it to pay an order string and answers with
// the signed result it gives; the WeChat app asks it to pay a prepay id.
void installSamplePaymentServices();

}  // namespace tarvomall
