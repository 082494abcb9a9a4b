#pragma once
// Paying and social logins in the terminal. The outside apps' stand-ins ask their services when the
// shopper taps "付款" or "授权" on their screens: against a LAN development store (the sample store,
// which plays the payment service and the social services too) installSampleServices points them
// at it.

namespace tarvomall {

// Against a LAN development store: the payment app asks it to pay an order string and answers with
// the signed result it gives; the WeChat app asks it to pay a prepay id; the social apps ask it for
// an access token to the shopper's account and for the account's profile.
void installSampleServices();

}  // namespace tarvomall
