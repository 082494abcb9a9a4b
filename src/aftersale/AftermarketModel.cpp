/*
 * Runs the four after-sales requests along one path: a request with the token goes through
 * SessionEnd::send, the response is reduced to an AftermarketReply, and the method's own handler
 * picks a block, a toast or noAnswer from it. The handlers lean on two distinctions that reply
 * keeps: unanswered against refused, and a null "data" against a missing one. List payloads become
 * records through one template, nested parts being filled from the same element. The list and page
 * requests also treat a reply about another order or item as no answer.
 */
#include "aftersale/AftermarketModel.h"

#include <utility>

#include "core/TextChecks.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "kit/WSAlertCenter.h"
#include "network/ServerEnvironment.h"
#include "network/SessionEnd.h"

namespace mall {

namespace {

// Query values go through the query encoding, so a value can neither end its parameter nor add
// another one.
fnd::HttpRequest aftermarketGet(std::string_view path, const std::vector<std::pair<std::string, std::string>>& query) {
  fnd::HttpRequest request("GET", ServerEnvironment::apiUrl(path));
  request.setHeader("Authorization", AftermarketModel::getToken());
  for (const auto& [name, value] : query) request.addQuery(name, value);
  return request;
}

fnd::HttpClient::Handle sendAftermarket(fnd::HttpRequest request, std::function<void(AftermarketReply)> done) {
  return SessionEnd::send(std::move(request), [done = std::move(done)](fnd::HttpResponse response) {
    done(readAftermarketReply(response));
  });
}

void toastAftermarket(std::string_view message) {
  // A refusal without a "message" leaves the text empty and so shows no toast.
  if (!message.empty()) WSAlertCenter::defaultCenter().postAlertWithMessage(std::string(message));
}

// The records of a list payload in order, each filled from its dictionary (elements that are not
// dictionaries are skipped); `each` sees the record with the element it came from.
template <class T, class Each>
std::vector<std::shared_ptr<T>> aftermarketRecords(const fnd::Value& list, Each each) {
  std::vector<std::shared_ptr<T>> out;
  // A missing, null or non-array payload gives an empty list, not a failure; callers that need to
  // tell null apart test for it beforehand.
  if (!list.is_array()) return out;
  out.reserve(list.size());
  for (const auto& element : list) {
    if (!element.is_object()) continue;
    auto record = std::make_shared<T>();
    record->safeSetValuesForKeysWithDictionary(element);
    // Runs after the plain fields are filled, so the callback can add nested parts to a finished
    // record.
    each(*record, element);
    out.push_back(std::move(record));
  }
  return out;
}

// Whether an order of the list, or an item of one, names another order number than `orderSn`.
bool listsAnotherOrder(const std::string& orderSn, const std::vector<std::shared_ptr<CustomerTableModel>>& orders) {
  for (const auto& order : orders) {
    if (TextChecks::namesAnother(orderSn, order->orderSn)) return true;
    for (const auto& item : order->cOrderList)
      if (TextChecks::namesAnother(orderSn, item->orderSn)) return true;
  }
  return false;
}

void tellNoAnswer(const AftermarketReply& reply, const AftermarketModel::NoAnswerBlock& noAnswer) {
  // A readable refusal is an answer and passes silently. The error handed on is empty when the
  // cause was an HTTP status or an unreadable body.
  if (noAnswer && unanswered(reply)) noAnswer(reply.error);
}

// An accepted reply whose "data" is null: the toast is shown and the caller reports NO.
bool nullDataWithToast(const AftermarketReply& reply, std::string_view toast) {
  // A missing "data" returns false here, so the caller goes on to report success with an empty
  // list and no toast.
  if (!reply.data || !reply.data->is_null()) return false;
  toastAftermarket(toast);
  return true;
}

// Returns a reference into `element`, or to a static null when the key or the object is missing.
// The static keeps that reference valid after the return; for a found key, `element` has to
// outlive its use.
const fnd::Value& fieldOf(const fnd::Value& element, const char* key) {
  static const fnd::Value none;
  if (!element.is_object()) return none;
  auto it = element.find(key);
  return it == element.end() ? none : *it;
}

}  // namespace

std::vector<std::string> AftDetailsPageModel::reasonTexts() const {
  std::vector<std::string> out;
  if (!reason.is_array()) return out;
  // A reason that is not a string is kept in its text form, so positions still match the server's
  // list.
  for (const auto& r : reason) out.push_back(r.is_string() ? r.get<std::string>() : fnd::textForm(r));
  return out;
}

// Sorts a response in stages, starting from NoReply. A 500 stays NoReply; a 200 with body "[]"
// becomes Refused but not readable; {"success":0} is Refused and readable; {"success":"1"} is
// Accepted.
AftermarketReply readAftermarketReply(const fnd::HttpResponse& response) {
  AftermarketReply reply;
  if (!response.isSuccess()) {
    const std::string why = response.error ? response.error->localizedDescription
                                            : "HTTP " + std::to_string(response.status);
    fnd::log(fnd::stringWithFormat("发生错误！%@", why));
    reply.error = response.error;
    return reply;
  }
  // The reply holds the member's mobile number and address: the HTTP client's line (interface,
  // status, size) is all the log gets of it.
  const std::string body = response.text();
  reply.hasBody = !body.empty();
  // Set before parsing, so an unreadable body also carries Refused. Kind alone therefore cannot
  // tell it from a real refusal; unanswered() looks at `readable` too.
  reply.kind = AftermarketReply::Kind::Refused;
  auto parsed = fnd::parseJson(body);
  if (!parsed || !parsed->is_object()) return reply;
  reply.readable = true;
  if (auto message = parsed->find("message"); message != parsed->end() && message->is_string())
    reply.message = message->get<std::string>();
  // A null "data" is stored as a present optional holding null, a missing one leaves the optional
  // empty; the handlers treat the two differently.
  if (auto data = parsed->find("data"); data != parsed->end()) reply.data = *data;
  if (fnd::intValue(parsed->value("success", fnd::Value())) == 1) reply.kind = AftermarketReply::Kind::Accepted;
  return reply;
}

fnd::HttpClient::Handle AftermarketModel::aftermarketTable(const std::optional<std::string>& orderSn, TableBlock block,
                                                           NoAnswerBlock noAnswer) {
  return sendAftermarket(aftermarketGet("order/orderRepairsList.json", {{"orderSn", orderSn.value_or(std::string())}}),
                         [asked = orderSn.value_or(std::string()), block = std::move(block),
                          noAnswer = std::move(noAnswer)](const AftermarketReply& reply) {
                           if (reply.kind != AftermarketReply::Kind::Accepted) {
                             block(false, {});
                             return tellNoAnswer(reply, noAnswer);
                           }
                           if (nullDataWithToast(reply, "您没有售后信息")) return block(false, {});
                           auto orders = aftermarketRecords<CustomerTableModel>(
                               reply.data.value_or(fnd::Value()),
                               [](CustomerTableModel& order, const fnd::Value& element) {
                                 // cOrderList is not among the model's MALL_FIELDS, so the items
                                 // are read by hand from the same element. An order without that
                                 // list keeps an empty one.
                                 order.cOrderList = aftermarketRecords<CustomerDetailsModel>(
                                     fieldOf(element, "cOrderList"), [](auto&, const fnd::Value&) {});
                               });
                           // Asked for one order, a list naming another is no answer for it, as an unreadable reply.
                           if (!asked.empty() && listsAnotherOrder(asked, orders)) {
                             block(false, {});
                             // The exchange itself worked, so there is no transport error to pass
                             // on.
                             if (noAnswer) noAnswer(std::nullopt);
                             return;
                           }
                           block(true, std::move(orders));
                         });
}

fnd::HttpClient::Handle AftermarketModel::aftermarketDetails(const fnd::Value& parameters, DetailsBlock block,
                                                             NoAnswerBlock noAnswer) {
  std::vector<std::pair<std::string, std::string>> query;
  for (const char* key : {"orderSn", "cOrderSn", "number", "addrId"}) {
    const fnd::Value& value = fieldOf(parameters, key);
    // A missing or null parameter is still sent, as an empty value, so the query has the same four
    // names each time.
    query.emplace_back(key, value.is_null() ? std::string() : fnd::textForm(value));
  }
  // Relies on "cOrderSn" being second in the key list above; reordering the keys would make the
  // later check compare the wrong value.
  const std::string item = query[1].second;  // the "cOrderSn" asked for
  return sendAftermarket(
      aftermarketGet("order/getOrderProductsByCOrderSn.json", query),
      [item, block = std::move(block), noAnswer = std::move(noAnswer)](const AftermarketReply& reply) {
        // Has to come before the Refused test: an unreadable body is Refused as well and would end
        // there with an empty message, telling the caller nothing.
        if (unanswered(reply)) return tellNoAnswer(reply, noAnswer);
        if (reply.kind == AftermarketReply::Kind::Refused) return toastAftermarket(reply.message);
        // Only an explicit null ends here; with "data" missing, a page with unset fields is built
        // below.
        if (reply.data && reply.data->is_null()) return block(false, nullptr);
        auto page = std::make_shared<AftDetailsPageModel>();
        if (reply.data) page->safeSetValuesForKeysWithDictionary(*reply.data);
        // The page of another item than the one asked for is no answer for it:
        // the application would be made for that item.
        if (TextChecks::namesAnother(item, page->cOrderSn)) {
          if (noAnswer) noAnswer(std::nullopt);
          return;
        }
        block(true, std::move(page));
      });
}

fnd::HttpClient::Handle AftermarketModel::submitAfterSales(const fnd::Value& form, SubmitBlock block,
                                                           FailBlock failed) {
  fnd::HttpRequest request("POST", ServerEnvironment::apiUrl("order/submitOrderRepairs.json"));
  request.setHeader("Authorization", getToken());
  // A form that is not an object adds no fields, and the request still goes out.
  if (form.is_object())
    for (const auto& [key, value] : form.items()) request.addForm(key, fnd::textForm(value));
  return sendAftermarket(std::move(request), [block = std::move(block),
                                              failed = std::move(failed)](const AftermarketReply& reply) {
    // An empty body with a success status is marked Refused, so hasBody is tested ahead of that
    // branch. Any non-empty body goes on to the block.
    if (reply.kind == AftermarketReply::Kind::NoReply || !reply.hasBody) {
      if (failed) failed();
      return;
    }
    if (reply.kind == AftermarketReply::Kind::Refused) {
      toastAftermarket(reply.message);
      return block(false, std::nullopt);
    }
    // On acceptance the optional is always filled: a missing "data" arrives as a null value, while
    // nullopt is left to mean a refusal.
    block(true, reply.data.value_or(fnd::Value()));
  });
}

fnd::HttpClient::Handle AftermarketModel::refundSchedule(ScheduleBlock block, NoAnswerBlock noAnswer) {
  return sendAftermarket(aftermarketGet("order/getRefundInfo.json", {}), [block = std::move(block),
                                                                          noAnswer = std::move(noAnswer)](
                                                                             const AftermarketReply& reply) {
    // An unreadable body passes here too, but its message is empty, so nothing is shown; it is
    // reported through noAnswer after the block.
    if (reply.kind == AftermarketReply::Kind::Refused) toastAftermarket(reply.message);
    if (reply.kind != AftermarketReply::Kind::Accepted) {
      block(false, {});
      return tellNoAnswer(reply, noAnswer);
    }
    if (nullDataWithToast(reply, "您暂无进度数据")) return block(false, {});
    // Each record takes the detail of its own element, so a record and its detail always pair.
    block(true, aftermarketRecords<ScheduleTableModel>(
                    reply.data.value_or(fnd::Value()), [](ScheduleTableModel& record, const fnd::Value& element) {
                      // Fills the detail object the record was created with instead of replacing
                      // it, so repairsInfo stays non-null even when the element has none.
                      record.repairsInfo->safeSetValuesForKeysWithDictionary(fieldOf(element, "repairsInfo"));
                    }));
  });
}

}  // namespace mall
