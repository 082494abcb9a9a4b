#pragma once
// The member's gift cards on the store: the card list, one card's detail with its history, the SMS
// code for a binding and the binding itself; at checkout the cards usable for paying, a card's use
// for the order and the T码 check; the pay password's reset by SMS code. Each request is built by hand on the interface base
// with the bearer value of CommonModel::getToken; the reply's "success" (1, as a number or a
// text) decides, a refusal posts the reply's "message" as a toast. Blocks run on the main loop.
//
// A request that ends without calling its block (a refusal the block does not hear of, or no
// reply at all: a transport failure or an HTTP status outside 200-299) runs `failed` instead, so
// the caller can take down its busy indicator. Reply bodies are never logged: they can carry card
// passwords.
#include "core/NotificationNames.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/JsonModel.h"
#include "foundation/http_client.h"
#include "foundation/value.h"
#include "kit/Deadline.h"
#include "network/CommonModel.h"

namespace mall {

// One card of the member's list. Card status 0 usable, 1 expired, 2 used up.
struct GiftCardTableModel : JSONModel {
  std::string amount, id, balance, status, memberId, addTime, cardNumber;
  MALL_FIELDS(GiftCardTableModel, amount, id, balance, status, memberId, addTime, cardNumber)
};

// One card's detail; `giftCardType` 1 electronic gift card, 2 value-added card; `giftCardLogs`
// the history as the server sent it (a list of dictionaries).
struct GiftCardDetailsModel : JSONModel {
  std::string amount, id, balance, status, memberId, giftCardType;
  fnd::Value giftCardLogs;
  std::string addTime, cardNumber;
  MALL_FIELDS(GiftCardDetailsModel, amount, id, balance, status, memberId, giftCardType, giftCardLogs, addTime,
              cardNumber)
};

// One entry of a card's history: the order the card paid for and the amount.
struct GiftCardHistoryOperation : JSONModel {
  std::string amount, orderSn, addTime;
  MALL_FIELDS(GiftCardHistoryOperation, amount, orderSn, addTime)
};

// One card usable for paying at checkout; `cardPassword` goes back with the order when it is used.
struct MyGiftCardListModel : JSONModel {
  std::string id, balance, memberId, cardPassword, addTime;
  MALL_FIELDS(MyGiftCardListModel, id, balance, memberId, cardPassword, addTime)
};

// The store's answer to a card's use at checkout: the card password(s) to send with the order and
// the amount the card pays for it.
struct GiftCardSubmitModel : JSONModel {
  std::string cardPassword, balance;
  MALL_FIELDS(GiftCardSubmitModel, cardPassword, balance)
};

// A verified T码: the code as the server writes it and the amount it takes off the order.
struct TYardModel : JSONModel {
  std::string couponCode, couponValue;
  MALL_FIELDS(TYardModel, couponCode, couponValue)
};

// An SMS code asked for on a gift-card page: the number it went to and the end of the send
// button's countdown, before which the store refuses another.
struct GiftCardSmsCode {
  std::string mobile;
  Deadline resendAt;
};

using GiftCardFailBlock = std::function<void()>;

class GiftCardModel : public CommonModel {
 public:
  using ListBlock = std::function<void(bool ok, std::vector<std::shared_ptr<GiftCardTableModel>> cards,
                                       std::optional<fnd::Value> totalNum)>;
  using DetailsBlock = std::function<void(bool ok, std::shared_ptr<GiftCardDetailsModel> details)>;
  using FlagBlock = std::function<void(bool ok)>;
  using TextBlock = std::function<void(bool ok, std::optional<std::string> text)>;

  // GET "memberGiftcard/getMemberGiftcardList.json": the cards of the data's "giftCardList" (none
  // when absent) and its "totalNum". A refusal does not call the block.
  static fnd::HttpClient::Handle MemberGiftcardList(ListBlock block, GiftCardFailBlock failed = {});
  // GET "memberGiftcard/getCardLog.json" with "cardNumber". A refusal does not call the block.
  static fnd::HttpClient::Handle GiftcardDetails(const std::string& cardNumber, DetailsBlock block,
                                                 GiftCardFailBlock failed = {});
  // GET "memberGiftcard/sendGiftcardCaptcha.json" with "mobileNum"; NO on a refusal.
  static fnd::HttpClient::Handle SendGiftcardCaptcha(const std::string& mobileNum, FlagBlock block,
                                                     GiftCardFailBlock failed = {});
  // POST "memberGiftcard/binduser.json" with the caller's map ("cardPassword", "mobileNum",
  // "captcha") as a form; YES with the data's "message" (none when absent), NO on a refusal.
  // A binding posts kGiftCardBound.
  static fnd::HttpClient::Handle BindingGiftcard(const fnd::Value& parameters, TextBlock block,
                                                 GiftCardFailBlock failed = {});

  using PayCardsBlock = std::function<void(bool ok, std::vector<std::shared_ptr<MyGiftCardListModel>> cards)>;
  using SubmitBlock = std::function<void(bool ok, std::shared_ptr<GiftCardSubmitModel> card)>;
  using TYardBlock = std::function<void(bool ok, std::shared_ptr<TYardModel> code)>;
  // Asked when the reply comes to a choice sent from a page: false (the person went back from the
  // page) drops the reply unread, its message too, and neither block runs.
  using Counts = std::function<bool()>;

  // POST "memberCouponCode/verifyCoupons.json" with the caller's map ("productIds", "numbers",
  // "regionId", "couponCode"); YES with the verified code, NO and none on a refusal.
  static fnd::HttpClient::Handle TYardSubmit(const fnd::Value& parameters, TYardBlock block,
                                             GiftCardFailBlock failed = {}, Counts counts = {});
  // GET "memberGiftcard/getPayMemberGiftcardList.json": the cards of the data array; NO and no
  // list on a refusal.
  static fnd::HttpClient::Handle PayGiftCardList(PayCardsBlock block, GiftCardFailBlock failed = {});
  // POST "memberGiftcard/submitGiftCard.json" with the caller's map ("bindFlag", "cardPassword",
  // "payPwd"); YES with the store's answer, NO and none on a refusal.
  static fnd::HttpClient::Handle GiftCardSubmit(const fnd::Value& parameters, SubmitBlock block,
                                                GiftCardFailBlock failed = {}, Counts counts = {});
  // GET "memberMoney/captchaForFindPaypaw.json" with "mobileNum"; NO on a refusal.
  static fnd::HttpClient::Handle forgetPayPasswordCaptcha(const std::string& mobileNum, FlagBlock block,
                                                          GiftCardFailBlock failed = {});
  // The pay-password reset code and the card binding code last asked for, kept in memory beyond
  // the page that asked.
  static GiftCardSmsCode& payPasswordCode();
  static GiftCardSmsCode& bindingCode();
  // POST "memberMoney/updateMoneypwdByMobile.json" with the caller's map ("mobileNum", "captcha",
  // "newPwd", "confirmPwd"); NO on a refusal.
  static fnd::HttpClient::Handle PayPasswordAmend(const fnd::Value& parameters, FlagBlock block,
                                                  GiftCardFailBlock failed = {});
};

// How a hand-built gift-card request ended. Exposed for the tests of reply handling.
struct GiftCardReply {
  enum class Outcome { Accepted, Refused, Failed } outcome = Outcome::Failed;
  fnd::Value data;  // the payload of an accepted reply
};
// Reads one HTTP response by the rules above (the refusal's toast is posted here).
GiftCardReply readGiftCardReply(const fnd::HttpResponse& response);

}  // namespace mall
