#pragma once
// The send-code buttons of the gift-card pages (binding a card, resetting the pay password).
#include <cstdint>
#include <string>

#include "giftcard/GiftCardModel.h"
#include "kit/SmsCountdown.h"
#include "ui/controls.h"

namespace mall {

// For an 11-character number: the button takes no touches, the countdown starts from 60 and `sent`
// keeps the number and the countdown's end beyond the page (true); any other number changes
// nothing (false), and no code is asked for.
bool startSmsCodeCountdown(const std::string& mobile, ui::Button& button, SmsCountdown& countdown,
                           GiftCardSmsCode& sent);
// A page opened again for `mobile` while the countdown of the code `sent` to it runs: the button
// takes no touches and the countdown goes on to its end (true); otherwise nothing changes.
bool resumeSmsCodeCountdown(const GiftCardSmsCode& sent, const std::string& mobile, ui::Button& button,
                            SmsCountdown& countdown);
// A tick of the countdown: "%d 秒" while counting; at 0 "重新发送" and the button takes touches again.
void showSmsCodeCountdown(ui::Button& button, std::int32_t left);
// The end of a code request: "已发送，请注意查收" when the store sent the code (a refusal has shown
// the store's message already).
void smsCodeSent(bool ok);

}  // namespace mall
