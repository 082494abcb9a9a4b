/*
 * Locks a send-code button for the 60 seconds after a request and lets a page opened again pick up
 * the same wait, from the number and end time kept in `sent`.
 */
#include "giftcard/SmsCodeButton.h"

#include "foundation/text.h"
#include "kit/Tools.h"

namespace mall {

bool startSmsCodeCountdown(const std::string& mobile, ui::Button& button, SmsCountdown& countdown,
                           GiftCardSmsCode& sent) {
  if (fnd::utf16Length(mobile) != 11) return false;
  button.setUserInteractionEnabled(false);
  countdown.start(60);
  // The end is read after start(60), so it belongs to this count.
  sent = {mobile, countdown.end()};
  return true;
}

bool resumeSmsCodeCountdown(const GiftCardSmsCode& sent, const std::string& mobile, ui::Button& button,
                            SmsCountdown& countdown) {
  if (mobile.empty() || sent.mobile != mobile || sent.resendAt.wholeSecondsLeft() <= 0) return false;
  button.setUserInteractionEnabled(false);
  countdown.resume(sent.resendAt);
  return true;
}

void showSmsCodeCountdown(ui::Button& button, std::int32_t left) {
  // Only the tick with 0 gives the touches back.
  if (left != 0) {
    button.setTitle(fnd::stringWithFormat("%d 秒", left), ui::ControlState::Normal);
    return;
  }
  button.setTitle("重新发送", ui::ControlState::Normal);
  button.setUserInteractionEnabled(true);
}

void smsCodeSent(bool ok) {
  if (ok) Tools::alertWithMessage("已发送，请注意查收");
}

}  // namespace mall
