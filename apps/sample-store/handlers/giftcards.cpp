// The member's gift cards: the list, one card's detail with its history, the SMS code for a
// binding and the binding. Every request needs the member's token in its "Authorization" header;
// a member reaches only its own cards.
#include <optional>
#include <string>

#include "attempt_guard.h"
#include "giftcard_store.h"
#include "handlers/captchas.h"
#include "handlers/envelope.h"
#include "member_store.h"

namespace sample {

namespace {

// Answers the app's requests for a member's gift cards, with each handler first turning the
// request's token into a member id. This helper gives nullopt for a missing token, without asking
// the member store, and whenever the store finds no member for it; the handlers then answer
// notLoggedIn(). The id is passed to GiftCardStore along with whatever the request names, so a
// card number is looked up for that member. Binding takes two requests: one sends an SMS code for
// Purpose::GiftCard, the next checks that code, binds the card and then uses the code up.
std::optional<std::int64_t> giftCardMember(Store& store, const Request& request) {
  const std::string token = memberToken(request);
  if (token.empty()) return std::nullopt;
  return store.members().memberForToken(token);
}

Reply giftCardData(fnd::Value data) { return Reply::json({{"success", 1}, {"message", ""}, {"data", std::move(data)}}); }

}  // namespace

static Reply getMemberGiftcardGetMemberGiftcardList(Store& store, const Request& r) {
  return guarded("gift cards", [&] {
    auto mid = giftCardMember(store, r);
    if (!mid) return notLoggedIn();
    fnd::Value cards = GiftCardStore::of(store).cards(*mid);
    // Counted before the list is moved into the reply: the braces below are evaluated left to
    // right, so a size() call placed there would see a moved-from value.
    const auto total = static_cast<std::int64_t>(cards.size());
    return giftCardData({{"giftCardList", std::move(cards)}, {"totalNum", total}});
  });
}

static Reply getMemberGiftcardGetCardLog(Store& store, const Request& r) {
  return guarded("gift card log", [&] {
    auto mid = giftCardMember(store, r);
    if (!mid) return notLoggedIn();
    auto details = GiftCardStore::of(store).details(*mid, r.param("cardNumber"));
    if (!details) return Reply::failure("礼品卡不存在");
    return giftCardData(std::move(*details));
  });
}

static Reply getMemberGiftcardSendGiftcardCaptcha(Store& store, const Request& r) {
  return guarded("gift card captcha", [&] {
    auto mid = giftCardMember(store, r);
    if (!mid) return notLoggedIn();
    // A member with a mobile number binds cards with that number only.
    auto member = store.members().member(*mid);
    // A member without a stored number passes with whatever number the request names; sendSmsCode
    // gets the whole request.
    if (member && !member->mobile.empty() && member->mobile != r.param("mobileNum"))
      return Reply::failure("请使用您绑定的手机号");
    return sendSmsCode(store, r, Captchas::Purpose::GiftCard);
  });
}

static Reply postMemberGiftcardBinduser(Store& store, const Request& r) {
  return guarded("gift card binding", [&] {
    auto mid = giftCardMember(store, r);
    if (!mid) return notLoggedIn();
    const std::string mobile = r.param("mobileNum");
    const std::string code = r.param("captcha");
    auto& captchas = Captchas::of(store);
    // check() comes before the card password is tried, so a request without a live code learns
    // nothing about a card. take() waits until the binding has succeeded.
    if (!captchas.check(mobile, code, Captchas::Purpose::GiftCard, r.remoteAddress, store.now()))
      return Reply::failure("验证码错误或已过期");
    // Each outcome but Bound returns from here, before take(), so a mistyped card password does
    // not use up the code through that call.
    switch (guardedCardBinding(store, *mid, r.param("cardPassword"))) {
      case GiftCardStore::Binding::NoSuchCard:
        return Reply::failure("卡密码错误");
      case GiftCardStore::Binding::Taken:
        return Reply::failure("该礼品卡已被绑定");
      case GiftCardStore::Binding::Locked:
        return Reply::failure(GiftCardStore::refusalOf(GiftCardStore::Use::Locked));
      case GiftCardStore::Binding::Bound:
        break;
    }
    captchas.take(mobile, code, Captchas::Purpose::GiftCard, r.remoteAddress,
                  store.now());  // the code has done its one action
    return giftCardData({{"message", "绑定成功"}});
  });
}

void addGiftcardsRoutes(Routes& routes) {
  routes.add("GET", "/api/app/100/memberGiftcard/getMemberGiftcardList.json", getMemberGiftcardGetMemberGiftcardList);
  routes.add("GET", "/api/app/100/memberGiftcard/getCardLog.json", getMemberGiftcardGetCardLog);
  routes.add("GET", "/api/app/100/memberGiftcard/sendGiftcardCaptcha.json", getMemberGiftcardSendGiftcardCaptcha);
  routes.add("POST", "/api/app/100/memberGiftcard/binduser.json", postMemberGiftcardBinduser);
}

}  // namespace sample
