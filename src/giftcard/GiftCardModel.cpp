/*
 * Sends the gift card, coupon code and pay password requests and turns their replies into calls of
 * the caller's blocks. A GET or POST builder makes the request, sendGiftCardRequest sends it, and
 * readGiftCardReply sorts the answer into Accepted, Refused or Failed. Failed runs the failure
 * block; Refused runs the block with false, except for the member's card list and the card
 * details, where it also counts as failure. Accepted data is mapped into records before the block
 * gets it. The two SMS code states are kept apart from the requests, in process-wide storage.
 */
#include "giftcard/GiftCardModel.h"

#include <utility>

#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "foundation/notification_center.h"
#include "foundation/text.h"
#include "kit/WSAlertCenter.h"
#include "network/ServerEnvironment.h"
#include "network/SessionEnd.h"

namespace mall {

namespace {

// Values are percent-encoded by the query encoding: a typed number or card number cannot change
// the request's path or add parameters.
fnd::HttpRequest giftCardGet(std::string_view path, std::optional<std::pair<std::string, std::string>> query) {
  fnd::HttpRequest request("GET", ServerEnvironment::apiUrl(path));
  request.timeoutSeconds = 60;
  request.setHeader("Authorization", CommonModel::getToken());
  // Without a pair the path goes out with no query, as both list requests do.
  if (query) request.addQuery(query->first, query->second);
  return request;
}

fnd::HttpRequest giftCardPost(std::string_view path, const fnd::Value& parameters) {
  fnd::HttpRequest request("POST", ServerEnvironment::apiUrl(path));
  request.timeoutSeconds = 60;
  request.setHeader("Authorization", CommonModel::getToken());
  // Each value is sent as a form field in its text form. Parameters that are not a dictionary add
  // no fields, and the request still goes out.
  if (parameters.is_object())
    for (const auto& [key, value] : parameters.items()) request.addForm(key, fnd::textForm(value));
  return request;
}

// Sends the request and hands the reply's outcome to `done` on the main loop; a reply `counts` no
// longer wants is dropped unread (no message shown). Only the request line, the status and the
// size are logged.
fnd::HttpClient::Handle sendGiftCardRequest(fnd::HttpRequest request, std::function<void(const GiftCardReply&)> done,
                                            GiftCardModel::Counts counts = {}) {
  return SessionEnd::send(std::move(request),
                          [done = std::move(done), counts = std::move(counts)](fnd::HttpResponse response) {
                            // Asked when the reply arrives, not when the request is sent. It comes
                            // before the reading because readGiftCardReply may post an alert. A
                            // dropped reply calls neither the block nor the failure block; without
                            // a `counts` every reply is read.
                            if (counts && !counts()) return;
                            done(readGiftCardReply(response));
                          });
}

// The records of a list payload, in order; elements
// that are not dictionaries are skipped.
template <class T>
std::vector<std::shared_ptr<T>> giftCardRecords(const fnd::Value& list) {
  std::vector<std::shared_ptr<T>> out;
  if (!list.is_array()) return out;
  for (const auto& element : list) {
    // The result can be shorter than the list: two dictionaries with a number between them give
    // two records.
    if (!element.is_object()) continue;
    auto record = std::make_shared<T>();
    record->safeSetValuesForKeysWithDictionary(element);
    out.push_back(std::move(record));
  }
  return out;
}

// The failure block may be left empty. The other blocks are called without such a test, so callers
// must pass them.
void giftCardFailed(const GiftCardFailBlock& failed) {
  if (failed) failed();
}

// A request whose block hears only YES or NO.
fnd::HttpClient::Handle sendGiftCardFlag(fnd::HttpRequest request, GiftCardModel::FlagBlock block,
                                         GiftCardFailBlock failed) {
  return sendGiftCardRequest(std::move(request),
                             [block = std::move(block), failed = std::move(failed)](const GiftCardReply& reply) {
                               // Failure and refusal part here: a failed request never reaches the
                               // block, and NO means that the server answered without accepting.
                               // One reply runs one of the two blocks at most.
                               if (reply.outcome == GiftCardReply::Outcome::Failed) return giftCardFailed(failed);
                               block(reply.outcome == GiftCardReply::Outcome::Accepted);
                             });
}

// A request whose block hears YES with one record made from the data, or NO with none.
template <class T>
fnd::HttpClient::Handle sendGiftCardRecord(fnd::HttpRequest request,
                                           std::function<void(bool, std::shared_ptr<T>)> block,
                                           GiftCardFailBlock failed, GiftCardModel::Counts counts) {
  return sendGiftCardRequest(
      std::move(request),
      [block = std::move(block), failed = std::move(failed)](const GiftCardReply& reply) {
        if (reply.outcome == GiftCardReply::Outcome::Failed) return giftCardFailed(failed);
        if (reply.outcome == GiftCardReply::Outcome::Refused) return block(false, nullptr);
        // YES comes with a record even when the data is not a dictionary; its fields then keep
        // their defaults. A receiver can rely on the pointer after YES, but not on the fields
        // being filled.
        auto record = std::make_shared<T>();
        if (reply.data.is_object()) record->safeSetValuesForKeysWithDictionary(reply.data);
        block(true, std::move(record));
      },
      std::move(counts));
}

}  // namespace

// Tests the HTTP result first, then the JSON, then "success". Only an unsuccessful response is
// Failed; anything readable or unreadable that arrives with a successful status is Accepted or
// Refused. For example, status 500 without an error object logs "HTTP 500" and fails, while a
// successful response with an empty body is refused.
GiftCardReply readGiftCardReply(const fnd::HttpResponse& response) {
  if (!response.isSuccess()) {
    const std::string why = response.error ? response.error->localizedDescription
                                            : "HTTP " + std::to_string(response.status);
    fnd::log(fnd::stringWithFormat("发生错误！%@", why));
    return {GiftCardReply::Outcome::Failed, {}};
  }
  fnd::log("gift card reply: HTTP " + std::to_string(response.status) + ", " +
           std::to_string(response.body.size()) + " bytes");
  auto reply = fnd::parseJson(response.text());
  // An empty body, or one that is not a dictionary, is a refusal without a message.
  if (!reply || !reply->is_object()) return {GiftCardReply::Outcome::Refused, {}};
  // Accepted does not promise data: a missing "data" is handed on as an empty value, so each
  // caller tests the type it needs.
  if (fnd::intValue(reply->value("success", fnd::Value())) == 1)
    return {GiftCardReply::Outcome::Accepted, reply->value("data", fnd::Value())};
  const fnd::Value message = reply->value("message", fnd::Value());
  // The server's message is posted here, before any block runs, so a caller hearing NO need not
  // show it again. A message that is not a string is passed over.
  if (message.is_string()) WSAlertCenter::defaultCenter().postAlertWithMessage(message.get<std::string>());
  return {GiftCardReply::Outcome::Refused, {}};
}

fnd::HttpClient::Handle GiftCardModel::MemberGiftcardList(ListBlock block, GiftCardFailBlock failed) {
  return sendGiftCardRequest(
      giftCardGet("memberGiftcard/getMemberGiftcardList.json", std::nullopt),
      [block = std::move(block), failed = std::move(failed)](const GiftCardReply& reply) {
        // Refusal and failure both end in the failure block, so the list block is never called
        // with false.
        if (reply.outcome != GiftCardReply::Outcome::Accepted) return giftCardFailed(failed);
        const fnd::Value& data = reply.data;
        std::optional<fnd::Value> total;
        // A missing total stays unset, while one that is present is passed on as it came, even if
        // null.
        if (data.is_object() && data.contains("totalNum")) total = data["totalNum"];
        // Data that is not a dictionary, or has no "giftCardList", gives an accepted empty list,
        // not a failure.
        block(true, giftCardRecords<GiftCardTableModel>(data.is_object() ? data.value("giftCardList", fnd::Value())
                                                                          : fnd::Value()),
              std::move(total));
      });
}

fnd::HttpClient::Handle GiftCardModel::GiftcardDetails(const std::string& cardNumber, DetailsBlock block,
                                                       GiftCardFailBlock failed) {
  return sendGiftCardRequest(
      giftCardGet("memberGiftcard/getCardLog.json", std::pair{std::string("cardNumber"), cardNumber}),
      [block = std::move(block), failed = std::move(failed)](const GiftCardReply& reply) {
        // As with the card list, a refusal runs the failure block, after any server message has
        // been posted. The details block therefore only hears true, with a record.
        if (reply.outcome != GiftCardReply::Outcome::Accepted) return giftCardFailed(failed);
        auto details = std::make_shared<GiftCardDetailsModel>();
        details->safeSetValuesForKeysWithDictionary(reply.data);
        block(true, std::move(details));
      });
}

// The block hears whether the server accepted the request for a code; nothing from the reply's
// data is passed on.
fnd::HttpClient::Handle GiftCardModel::SendGiftcardCaptcha(const std::string& mobileNum, FlagBlock block,
                                                           GiftCardFailBlock failed) {
  return sendGiftCardFlag(
      giftCardGet("memberGiftcard/sendGiftcardCaptcha.json", std::pair{std::string("mobileNum"), mobileNum}),
      std::move(block), std::move(failed));
}

fnd::HttpClient::Handle GiftCardModel::BindingGiftcard(const fnd::Value& parameters, TextBlock block,
                                                       GiftCardFailBlock failed) {
  return sendGiftCardRequest(
      giftCardPost("memberGiftcard/binduser.json", parameters),
      [block = std::move(block), failed = std::move(failed)](const GiftCardReply& reply) {
        if (reply.outcome == GiftCardReply::Outcome::Failed) return giftCardFailed(failed);
        // The block gets no text on refusal, since the message outside "data" has already gone to
        // the alert centre.
        if (reply.outcome == GiftCardReply::Outcome::Refused) return block(false, std::nullopt);
        std::optional<std::string> text;
        // This is the "message" inside "data", not the one beside "success" that is shown on
        // refusal. Without it the block still hears true, with no text.
        if (reply.data.is_object() && reply.data.contains("message")) text = fnd::textForm(reply.data["message"]);
        // Posted only for an accepted binding, and before the block is called.
        fnd::NotificationCenter::defaultCenter().post(kGiftCardBound);
        block(true, std::move(text));
      });
}

fnd::HttpClient::Handle GiftCardModel::TYardSubmit(const fnd::Value& parameters, TYardBlock block,
                                                   GiftCardFailBlock failed, Counts counts) {
  // `counts` travels down to sendGiftCardRequest, so a caller that has moved on hears nothing from
  // an outdated reply, neither result nor failure.
  return sendGiftCardRecord<TYardModel>(giftCardPost("memberCouponCode/verifyCoupons.json", parameters),
                                        std::move(block), std::move(failed), std::move(counts));
}

fnd::HttpClient::Handle GiftCardModel::PayGiftCardList(PayCardsBlock block, GiftCardFailBlock failed) {
  return sendGiftCardRequest(
      giftCardGet("memberGiftcard/getPayMemberGiftcardList.json", std::nullopt),
      [block = std::move(block), failed = std::move(failed)](const GiftCardReply& reply) {
        if (reply.outcome == GiftCardReply::Outcome::Failed) return giftCardFailed(failed);
        if (reply.outcome == GiftCardReply::Outcome::Refused) return block(false, {});
        // Here the data is itself the list, whereas MemberGiftcardList finds its list under
        // "giftCardList". Data that is not an array gives true with no cards.
        block(true, giftCardRecords<MyGiftCardListModel>(reply.data));
      });
}

// Success 1 with a dictionary as data gives true and a filled record. Any other success value
// posts the reply's message, if it is text, and gives false with a null record. A request that
// fails runs only the failure block.
fnd::HttpClient::Handle GiftCardModel::GiftCardSubmit(const fnd::Value& parameters, SubmitBlock block,
                                                      GiftCardFailBlock failed, Counts counts) {
  return sendGiftCardRecord<GiftCardSubmitModel>(giftCardPost("memberGiftcard/submitGiftCard.json", parameters),
                                                 std::move(block), std::move(failed), std::move(counts));
}

fnd::HttpClient::Handle GiftCardModel::forgetPayPasswordCaptcha(const std::string& mobileNum, FlagBlock block,
                                                                GiftCardFailBlock failed) {
  return sendGiftCardFlag(
      giftCardGet("memberMoney/captchaForFindPaypaw.json", std::pair{std::string("mobileNum"), mobileNum}),
      std::move(block), std::move(failed));
}

GiftCardSmsCode& GiftCardModel::payPasswordCode() { return fnd::processState<GiftCardSmsCode>(); }
GiftCardSmsCode& GiftCardModel::bindingCode() {
  // A type of its own gives processState a different template argument, so the binding code's
  // state is separate from the one payPasswordCode returns. With the base type both would share
  // one state.
  struct BindingCode : GiftCardSmsCode {};
  return fnd::processState<BindingCode>();
}

// The block hears only whether the change was accepted; the reason for a refusal reaches the user
// through the alert posted in readGiftCardReply.
fnd::HttpClient::Handle GiftCardModel::PayPasswordAmend(const fnd::Value& parameters, FlagBlock block,
                                                        GiftCardFailBlock failed) {
  return sendGiftCardFlag(giftCardPost("memberMoney/updateMoneypwdByMobile.json", parameters), std::move(block),
                          std::move(failed));
}

}  // namespace mall
