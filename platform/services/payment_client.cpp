/*
 * Records payments and carries each answer back to the app. payOrder adds an entry and shows a
 * screen whose tap leads through payAt or straight to answerPaymentAt, the one place where an
 * entry is closed. From there the result goes to the stored completion or, as a return URL, to the
 * app delegate; resultOfURL decodes such a URL again. Entries and the payment service sit in one
 * shared state, where a payment is known by its index.
 */
#include "services/payment_client.h"

#include <memory>

#include "foundation/lifetime.h"
#include "foundation/text.h"
#include "foundation/url.h"
#include "services/payment_app.h"
#include "ui/application.h"

namespace sdk {

namespace {
// payments, completions and screens run in parallel: payOrder pushes one item on each, so an index
// means the same payment in all three. Answered entries stay, which keeps the indexes held by
// screens and service callbacks from shifting.
struct PaymentCalls {
  std::vector<PaymentClient::Call> calls;
  std::vector<PaymentClient::Payment> payments;
  std::vector<PaymentClient::ResultBlock> completions;  // one per payment; emptied once answered
  std::vector<std::weak_ptr<PaymentAppViewController>> screens;
  PaymentClient::PaymentService service;
};
PaymentCalls& paymentState() { return fnd::processState<PaymentCalls>(); }
std::vector<PaymentClient::Call>& paymentCalls() { return paymentState().calls; }

const fnd::Value& cancelledResult() {
  static const fnd::Value result = {{"resultStatus", "6001"}, {"memo", "用户中途取消"}};
  return result;
}
const fnd::Value& unservedResult() {
  static const fnd::Value result = {{"resultStatus", "6002"}, {"memo", "支付服务暂不可用"}};
  return result;
}

// Answers payment `index` unless it was answered already.
bool answerPaymentAt(std::size_t index, const fnd::Value& result) {
  auto& state = paymentState();
  // A stored result marks the payment as answered, so a second answer is refused. The bounds check
  // covers a late answer that comes after reset has emptied the lists.
  if (index >= state.payments.size() || state.payments[index].result) return false;
  state.payments[index].result = result;
  if (auto screen = state.screens[index].lock()) screen->close();
  // The completion and a copy of the payment are taken out first, since the code called below may
  // start another payment and make the vectors reallocate.
  auto done = std::move(state.completions[index]);
  state.completions[index] = nullptr;
  const PaymentClient::Payment payment = state.payments[index];
  if (!payment.throughReturnURL) {
    if (done) done(result);
    return true;
  }
  auto& app = ui::Application::shared();
  if (app.delegate) app.delegate->openURL(app, PaymentClient::returnURL(payment.scheme, "safepay", result), {});
  return true;
}

// "付款" on the payment app's screen of payment `index`.
void payAt(std::size_t index) {
  // Read at the tap, not when the payment started, and copied so that replacing the service during
  // the call leaves the running one intact.
  auto service = paymentState().service;
  if (!service) {
    answerPaymentAt(index, unservedResult());
    return;
  }
  const std::string order = paymentState().payments[index].orderString;
  service(order, [index](const fnd::Value& result) { answerPaymentAt(index, result); });
}

void processReturnURL(PaymentClient::Call::Kind kind, const std::string& url, const PaymentClient::ResultBlock& block) {
  paymentCalls().push_back({kind, url});
  if (block) block(PaymentClient::resultOfURL(url));
}
}  // namespace

void PaymentClient::processOrderWithPaymentResult(const std::string& url, const ResultBlock& block) {
  processReturnURL(Call::Kind::OrderResult, url, block);
}

void PaymentClient::processAuthResult(const std::string& url, const ResultBlock& block) {
  processReturnURL(Call::Kind::AuthResult, url, block);
}

// Takes what follows the first "?": a query of "%7B%7D" decodes to "{}". Bad encoding, bad JSON or
// JSON that is no object, such as "[1]", gives an empty object.
fnd::Value PaymentClient::resultOfURL(std::string_view url) {
  const auto mark = url.find('?');
  if (mark == std::string_view::npos) return fnd::Value::object();
  const auto text = fnd::percentDecode(url.substr(mark + 1));
  const auto dic = text ? fnd::parseJson(*text) : std::nullopt;
  return dic && dic->is_object() ? *dic : fnd::Value::object();
}

std::string PaymentClient::returnURL(std::string_view scheme, std::string_view host, const fnd::Value& result) {
  return std::string(scheme) + "://" + std::string(host) + "/?" +
         fnd::percentEncode(fnd::toJson(result), fnd::kURLUnreservedSet);
}

const std::vector<PaymentClient::Call>& PaymentClient::calls() { return paymentCalls(); }

// Drops the payment service and the recorded URLs along with the payments.
void PaymentClient::reset() { paymentState() = PaymentCalls{}; }

void PaymentClient::payOrder(const std::string& orderString, const std::string& scheme, ResultBlock completion) {
  auto& state = paymentState();
  const std::size_t index = state.payments.size();
  const bool installed = ui::Application::shared().installedSchemes().contains(kAppScheme);
  state.payments.push_back({orderString, scheme, installed, std::nullopt});
  state.completions.push_back(std::move(completion));
  const std::string fee = fnd::quotedPairValue(orderString, "total_fee");
  auto screen = ui::make<PaymentAppViewController>(
      "支付宝", fee.empty() ? std::string() : "￥" + fee, fnd::quotedPairValue(orderString, "subject"), [index](bool pay) {
        if (pay) payAt(index);
        else answerPaymentAt(index, cancelledResult());
      });
  // Stored before the screen is shown, because answerPaymentAt looks it up by index.
  state.screens.push_back(screen);
  PaymentAppViewController::show(screen);
}

const std::vector<PaymentClient::Payment>& PaymentClient::payments() { return paymentState().payments; }

bool PaymentClient::answerPayment(const fnd::Value& result) {
  const auto& payments = paymentState().payments;
  for (std::size_t i = 0; i < payments.size(); ++i)
    if (!payments[i].result) return answerPaymentAt(i, result);
  return false;
}

void PaymentClient::setPaymentService(PaymentService service) { paymentState().service = std::move(service); }

}  // namespace sdk
