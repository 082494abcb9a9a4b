// The WeChat client's registration and return URLs (its installed-app test is in social_client.cpp).
#include <charconv>

#include "foundation/lifetime.h"
#include "foundation/url.h"
#include "services/social_client.h"

namespace sdk {

namespace {
struct WeChatState {
  std::string appId, description;
  std::vector<std::string> handled;
};
WeChatState& wechatState() { return fnd::processState<WeChatState>(); }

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
  if (appId.empty()) return false;
  wechatState().appId = appId;
  wechatState().description = description;
  return true;
}

const std::string& WeChatClient::registeredAppId() { return wechatState().appId; }
const std::string& WeChatClient::registeredDescription() { return wechatState().description; }

bool WeChatClient::handleOpenURL(const std::string& url, WXApiDelegate& delegate) {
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

}  // namespace sdk
