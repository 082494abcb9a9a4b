// The WeChat client's registration and return URLs (its installed-app test is in social_client.cpp).
#include <charconv>

#include "foundation/lifetime.h"
#include "foundation/url.h"
#include "services/payment_app.h"
#include "services/social_client.h"
#include "ui/application.h"

namespace sdk {

namespace {
// payments, answers and screens are parallel lists: one index names the same payment in each. An
// answer stays empty until its payment is settled.
struct WeChatState {
  std::string appId, description;
  std::vector<std::string> handled;
  bool supportsApi = true;
  std::vector<WeChatClient::PayReq> payments;
  std::vector<std::optional<int>> answers;
  std::vector<std::weak_ptr<PaymentAppViewController>> screens;
  WeChatClient::PaymentService service;
};
WeChatState& wechatState() { return fnd::processState<WeChatState>(); }

// Settles one payment, once: an index out of range or an already answered payment gives false and
// opens no URL.
bool answerPayAt(std::size_t index, int errCode) {
  auto& state = wechatState();
  if (index >= state.payments.size() || state.answers[index]) return false;
  // Stored before the screen closes, so a further answer for this payment during the close is
  // refused.
  state.answers[index] = errCode;
  if (auto screen = state.screens[index].lock()) screen->close();
  const std::string url = state.appId + "://pay/?returnKey=" + fnd::percentEncode(state.payments[index].prepayId, fnd::kURLUnreservedSet) +
                          "&ret=" + std::to_string(errCode);
  auto& app = ui::Application::shared();
  if (app.delegate) app.delegate->openURL(app, url, {});
  return true;
}

// The first "ret" decides. The whole value must be a number that fits an int: "-2" gives -2, while
// "5x", an empty value or no "ret" gives -1.
int errorCodeOf(const fnd::URL& url) {
  for (const auto& [name, value] : url.queryItems()) {
    if (name != "ret") continue;
    int code = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), code);
    return ec == std::errc() && end == value.data() + value.size() ? code : -1;
  }
  return -1;
}
}  // namespace

bool WeChatClient::registerApp(const std::string& appId, const std::string& description) {
  // An empty id is refused and leaves an earlier registration in place.
  if (appId.empty()) return false;
  wechatState().appId = appId;
  wechatState().description = description;
  return true;
}

const std::string& WeChatClient::registeredAppId() { return wechatState().appId; }
const std::string& WeChatClient::registeredDescription() { return wechatState().description; }

bool WeChatClient::handleOpenURL(const std::string& url, WXApiDelegate& delegate) {
  // Recorded before the checks, so refused URLs are listed too.
  wechatState().handled.push_back(url);
  const auto parsed = fnd::URL::parse(url);
  if (!parsed || wechatState().appId.empty() || parsed->scheme() != wechatState().appId) return false;
  WXResponse response;
  response.kind = parsed->host() == "pay" ? WXResponse::Kind::Pay : WXResponse::Kind::SendMessage;
  response.errCode = errorCodeOf(*parsed);
  delegate.onResp(response);
  return true;
}

const std::vector<std::string>& WeChatClient::handledURLs() { return wechatState().handled; }

void WeChatClient::resetClient() { wechatState() = WeChatState{}; }

bool WeChatClient::isWXAppSupportApi() { return wechatState().supportsApi; }
void WeChatClient::setSupportsApi(bool supports) { wechatState().supportsApi = supports; }

// Needs a registered app id and the installed client; otherwise nothing is recorded.
bool WeChatClient::sendReq(const PayReq& request) {
  auto& state = wechatState();
  if (state.appId.empty() || !isWXAppInstalled()) return false;
  const std::size_t index = state.payments.size();
  state.payments.push_back(request);
  state.answers.emplace_back();
  // The callbacks capture the index and look the payment up again, since a reference could dangle
  // when a later request grows the list. Declining answers -2, a missing service or failed payment
  // -1, success 0.
  auto screen = ui::make<PaymentAppViewController>("微信支付", std::string(), std::string(), [index](bool pay) {
    if (!pay) {
      answerPayAt(index, -2);
      return;
    }
    auto service = wechatState().service;
    if (!service) {
      answerPayAt(index, -1);
      return;
    }
    service(wechatState().payments[index], [index](bool paid) { answerPayAt(index, paid ? 0 : -1); });
  });
  // Stored before showing, so that answerPayAt finds a screen at this index.
  state.screens.push_back(screen);
  PaymentAppViewController::show(screen);
  return true;
}

const std::vector<WeChatClient::PayReq>& WeChatClient::payRequests() { return wechatState().payments; }

std::optional<int> WeChatClient::payAnswer(std::size_t index) {
  const auto& answers = wechatState().answers;
  // Empty both for an unknown index and for a payment still waiting.
  return index < answers.size() ? answers[index] : std::nullopt;
}

// Answers the oldest waiting payment: with answers {0, none, none} it settles index 1.
bool WeChatClient::answerPayment(int errCode) {
  const auto& answers = wechatState().answers;
  for (std::size_t i = 0; i < answers.size(); ++i)
    if (!answers[i]) return answerPayAt(i, errCode);
  return false;
}

void WeChatClient::setPaymentService(PaymentService service) { wechatState().service = std::move(service); }

}  // namespace sdk
