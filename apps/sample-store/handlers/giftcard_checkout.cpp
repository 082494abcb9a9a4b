// Gift cards at checkout and the pay password: the member's cards usable for paying, a card's use
// for an order (after the pay password), the SMS code for a pay-password reset and the reset itself.
// Every request needs the member's token; the reset and its code go only to the member's own number.
#include <string>

#include "attempt_guard.h"
#include "foundation/text.h"
#include "giftcard_store.h"
#include "handlers/captchas.h"
#include "handlers/envelope.h"
#include "member_store.h"

namespace sample {

namespace {

constexpr std::size_t kPayPasswordMin = 6, kPayPasswordMax = 20;

Reply checkoutCardData(fnd::Value data) {
  return Reply::json({{"success", 1}, {"message", ""}, {"data", std::move(data)}});
}

// The member's own mobile number, when the request names it; else the refusal.
std::optional<Reply> notMembersNumber(Store& store, std::int64_t mid, const std::string& mobile) {
  auto member = store.members().member(mid);
  if (!member || member->mobile.empty()) return Reply::failure("请先绑定手机号");
  if (member->mobile != mobile) return Reply::failure("请使用您绑定的手机号");
  return std::nullopt;
}

}  // namespace

static Reply getMemberGiftcardGetPayMemberGiftcardList(Store& store, const Request& r) {
  return guarded("pay gift cards", [&] {
    auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    return checkoutCardData(GiftCardStore::of(store).payCards(*mid));
  });
}

static Reply postMemberGiftcardSubmitGiftCard(Store& store, const Request& r) {
  return guarded("gift card use", [&] {
    auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    if (auto refused = guardedPayPasswordRefusal(store, *mid, r.param("payPwd"), r.remoteAddress))
      return Reply::failure(*refused);
    const auto use =
        guardedCardUse(store, *mid, r.param("cardPassword"), fnd::intValue(fnd::Value(r.param("bindFlag"))) == 1);
    if (use.outcome != GiftCardStore::Use::Accepted) return Reply::failure(GiftCardStore::refusalOf(use.outcome));
    return checkoutCardData({{"cardPassword", use.cardPassword}, {"balance", use.balance}});
  });
}

static Reply getMemberMoneyCaptchaForFindPaypaw(Store& store, const Request& r) {
  return guarded("pay password captcha", [&] {
    auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    const std::string mobile = r.param("mobileNum");
    if (auto refused = notMembersNumber(store, *mid, mobile)) return *refused;
    // The member's session asks for its own number: its address becomes the number's own once its
    // request is counted.
    return sendSmsCode(store, r, Captchas::Purpose::PayPassword);
  });
}

static Reply postMemberMoneyUpdateMoneypwdByMobile(Store& store, const Request& r) {
  return guarded("pay password reset", [&] {
    auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    const std::string mobile = r.param("mobileNum");
    if (auto refused = notMembersNumber(store, *mid, mobile)) return *refused;
    const std::string code = r.param("captcha");
    auto& captchas = Captchas::of(store);
    // The new password is looked at only with a live code; the code is used up before the slow
    // hash, so that one code makes one hash at most (one that the store is too busy for too).
    if (!captchas.check(mobile, code, Captchas::Purpose::PayPassword, r.remoteAddress, store.now()))
      return Reply::failure("验证码错误或已过期");
    const std::string password = fnd::uppercase(r.param("newPwd"));
    const std::size_t length = fnd::utf16Length(password);
    if (length < kPayPasswordMin || length > kPayPasswordMax) return Reply::failure("支付密码为6-20位");
    if (password != fnd::uppercase(r.param("confirmPwd"))) return Reply::failure("两次输入的密码不一致");
    if (!captchas.take(mobile, code, Captchas::Purpose::PayPassword, r.remoteAddress, store.now()))
      return Reply::failure("验证码错误或已过期");
    const auto hash = store.members().hashPassword(password, memberKey(*mid), r.remoteAddress);
    GiftCardStore::of(store).setPayPassword(*mid, hash);
    AttemptGuard::of(store, AttemptGuard::Kind::PayPassword).lift(AttemptGuard::memberAccount(*mid));
    return checkoutCardData({{"message", "修改成功"}});
  });
}

void addGiftcardCheckoutRoutes(Routes& routes) {
  routes.add("GET", "/api/app/100/memberGiftcard/getPayMemberGiftcardList.json",
             getMemberGiftcardGetPayMemberGiftcardList);
  routes.add("POST", "/api/app/100/memberGiftcard/submitGiftCard.json", postMemberGiftcardSubmitGiftCard);
  routes.add("GET", "/api/app/100/memberMoney/captchaForFindPaypaw.json", getMemberMoneyCaptchaForFindPaypaw);
  routes.add("POST", "/api/app/100/memberMoney/updateMoneypwdByMobile.json", postMemberMoneyUpdateMoneypwdByMobile);
}

}  // namespace sample
