#include "services/payment_client.h"

#include "foundation/lifetime.h"
#include "foundation/url.h"

namespace sdk {

namespace {
struct PaymentCalls {
  std::vector<PaymentClient::Call> calls;
};
std::vector<PaymentClient::Call>& paymentCalls() { return fnd::processState<PaymentCalls>().calls; }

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

void PaymentClient::reset() { paymentCalls().clear(); }

}  // namespace sdk
