#pragma once
// The after-sales requests of the store: the member's orders with the items open for after-sales,
// the page data of one item's refund-and-return application, the submission of that application
// and the member's after-sales progress. Each request is built by hand on the interface base with
// the bearer value of CommonModel::getToken (query values percent-encoded); a reply counts as
// accepted when its "success" reads 1 (a number or a text). Blocks and toasts run on the main loop.
//
// The list and the progress requests always end in their block (NO with nothing on a refusal or a
// transport failure), so a screen's refresh indicator always comes down. The page-data request
// calls its block only for an accepted reply; the submission calls it for any reply and calls
// `failed` when no usable reply came, so a caller can release its button. The list, page-data and
// progress requests call `noAnswer` (after the block, if any) when no usable reply came: no
// reply, an HTTP error status or a body that is no JSON object; a screen then tells "no answer"
// apart from "nothing there".
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/JsonModel.h"
#include "foundation/http_client.h"
#include "foundation/value.h"
#include "network/CommonModel.h"

namespace mall {

// One item (sub-order) of an order open for after-sales; `effectiveNumber` is the quantity still
// open (0 or missing: no application can be made).
struct CustomerDetailsModel : JSONModel {
  std::string orderSn, cOrderSn, effectiveNumber, price, productFullName, imgUrl, addTime, addTimeNum, count, memberId,
      number, orderId, orderProductId, productId, productName, siteId, source;
  MALL_FIELDS(CustomerDetailsModel, orderSn, cOrderSn, effectiveNumber, price, productFullName, imgUrl, addTime,
              addTimeNum, count, memberId, number, orderId, orderProductId, productId, productName, siteId, source)
};

// One order of the after-sales list with its items (filled from the order's "cOrderList").
struct CustomerTableModel : JSONModel {
  std::string orderSn, addTimeNum;
  std::vector<std::shared_ptr<CustomerDetailsModel>> cOrderList;
  MALL_FIELDS(CustomerTableModel, orderSn, addTimeNum)
};

// The page data of one item's application: the product, the quantity, the reasons offered (texts,
// in server order) and the order's delivery address.
struct AftDetailsPageModel : JSONModel {
  std::string cOrderSn, imgUrl, productFullName, orderTime, count;
  fnd::Value reason;
  std::string consignee, mobile, regionName, address, addrId, memberId, typeActual;
  MALL_FIELDS(AftDetailsPageModel, cOrderSn, imgUrl, productFullName, orderTime, count, reason, consignee, mobile,
              regionName, address, addrId, memberId, typeActual)
  // The reasons as texts, in order.
  std::vector<std::string> reasonTexts() const;
};

// The detail of one application: the reason, the reviewer's opinion, the step times and the refund.
struct ScheduleDetailsModel : JSONModel {
  std::string reason, handleRemark, addTime, handleTime, finishTime, refundAmount, paymentTime, id, memberId, orderId,
      cOrderSn, orderProductId, productId, count, typeActual, descriptions, remark, source, contactName, contactMobile,
      handleStatus, paymentStatus, paymentName, repairSn;
  MALL_FIELDS(ScheduleDetailsModel, reason, handleRemark, addTime, handleTime, finishTime, refundAmount, paymentTime,
              id, memberId, orderId, cOrderSn, orderProductId, productId, count, typeActual, descriptions, remark,
              source, contactName, contactMobile, handleStatus, paymentStatus, paymentName, repairSn)
};

// One application of the progress list; `repairsInfo` is never null (empty when the reply had none).
struct ScheduleTableModel : JSONModel {
  std::string repairSn, repairsStatus, addTime, imgUrl, productFullName, count, productId;
  std::shared_ptr<ScheduleDetailsModel> repairsInfo = std::make_shared<ScheduleDetailsModel>();
  MALL_FIELDS(ScheduleTableModel, repairSn, repairsStatus, addTime, imgUrl, productFullName, count, productId)
};

class AftermarketModel {
 public:
  using TableBlock = std::function<void(bool success, std::vector<std::shared_ptr<CustomerTableModel>> orders)>;
  using DetailsBlock = std::function<void(bool success, std::shared_ptr<AftDetailsPageModel> page)>;
  using SubmitBlock = std::function<void(bool success, std::optional<fnd::Value> data)>;
  using ScheduleBlock = std::function<void(bool success, std::vector<std::shared_ptr<ScheduleTableModel>> records)>;
  using FailBlock = std::function<void()>;
  // The transport error, when the request failed in transport (none for an HTTP error status or an
  // unreadable body).
  using NoAnswerBlock = std::function<void(const std::optional<fnd::Error>& error)>;

  // GET "order/orderRepairsList.json?orderSn=…" (empty for all the member's orders). YES with the
  // orders (none for a missing "data"); a null "data" toasts "您没有售后信息"; NO on any failure.
  // Asked for one order, a list naming another order number is taken as no answer.
  static fnd::HttpClient::Handle aftermarketTable(const std::optional<std::string>& orderSn, TableBlock block,
                                                  NoAnswerBlock noAnswer = {});
  // GET "order/getOrderProductsByCOrderSn.json" with "orderSn", "cOrderSn", "number", "addrId" from
  // `parameters`. YES with the page (every field unset for a missing "data"), NO for a null one; a
  // refusal toasts its "message" and calls nothing; a page of another "cOrderSn" than the one asked
  // for is taken as no answer.
  static fnd::HttpClient::Handle aftermarketDetails(const fnd::Value& parameters, DetailsBlock block,
                                                    NoAnswerBlock noAnswer = {});
  // POST "order/submitOrderRepairs.json" with `form` as form fields. YES with the reply's "data";
  // a refusal toasts its "message" and gives NO; no reply or an empty body runs `failed`.
  static fnd::HttpClient::Handle submitAfterSales(const fnd::Value& form, SubmitBlock block, FailBlock failed = {});
  // GET "order/getRefundInfo.json". YES with the records; a refusal toasts its "message", a null
  // "data" toasts "您暂无进度数据"; NO on any failure.
  static fnd::HttpClient::Handle refundSchedule(ScheduleBlock block, NoAnswerBlock noAnswer = {});
  // The "Authorization" value (CommonModel::getToken).
  static std::string getToken() { return CommonModel::getToken(); }
};

// How one after-sales reply reads. Exposed for the tests of reply handling.
struct AftermarketReply {
  enum class Kind { Accepted, Refused, NoReply } kind = Kind::NoReply;
  bool hasBody = false;
  bool readable = false;            // the body is a JSON object
  std::optional<fnd::Error> error;  // the transport error of a request that failed in transport
  std::optional<fnd::Value> data;  // "data" of the reply when present (null included)
  std::string message;
};
AftermarketReply readAftermarketReply(const fnd::HttpResponse& response);
// Whether no usable reply came: none, an HTTP error status, or a body that is no JSON object.
inline bool unanswered(const AftermarketReply& reply) {
  return reply.kind == AftermarketReply::Kind::NoReply || !reply.readable;
}

}  // namespace mall
