#include "pay/XMPayManager.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include "ordermodel/ShoppingOrderData.h"
#include "foundation/bundle.h"
#include "foundation/digest.h"
#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "pay/PaySuccessViewController.h"
#include "pay/StorePaymentCheck.h"
#include "kit/Tools.h"
#include "network/LoginModel.h"
#include "services/payment_client.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/tab_bar.h"

namespace mall {

namespace {

constexpr std::string_view kSignTypeMark = "&sign_type=\"";
constexpr std::string_view kSignMark = "sign=\"";
constexpr const char* kFailedText = "交易失败";

// The first occurrence of `needle` at or after `from`, letter case ignored.
std::size_t findIgnoringCase(std::string_view text, std::string_view needle, std::size_t from) {
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                        needle.begin(), needle.end(), [&](char a, char b) { return lower(a) == lower(b); });
  return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

// An "OutsideServices" setting of Info.plist; "" when not set.
std::string outsideServiceSetting(const char* name) {
  const fnd::Value services = fnd::Bundle::mainBundle().objectForInfoDictionaryKey("OutsideServices");
  return services.is_object() ? textUnlessBlank(services.value(name, fnd::Value())) : std::string();
}

// The payment service's public key from Info.plist, in PEM form; "" when not set.
std::string paymentServiceKeyPem() {
  const std::string base64 = outsideServiceSetting(XMPayManager::kPublicKeySetting);
  return base64.empty() ? std::string() : fnd::publicKeyPem(base64);
}

// The alert of a result that is not taken as paid: the payment client's message for an unpaid
// result when it is usable, else "交易失败".
void showFailure(const std::optional<AlixPayResult>& result) {
  std::string message;
  if (result && result->statusCode != XMPayManager::kPaidStatus) message = textUnlessBlank(result->statusMessage);
  Tools::thePopUpView(message.empty() ? kFailedText : message);
}

// The navigation controller of the selected tab of the app's tab root, if it is showing.
std::shared_ptr<ui::NavigationController> selectedTabNavigation() {
  auto window = ui::Application::shared().keyWindow();
  auto tabs = window ? std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController()) : nullptr;
  return tabs ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()) : nullptr;
}

// Pushes a new pay-success page (animated) onto the selected tab's navigation controller.
void showPaySuccessOnSelectedTab() {
  auto navigation = selectedTabNavigation();
  auto page = ui::make<PaySuccessViewController>();
  if (!navigation) {
    fnd::log("pay result: no selected tab to show the pay-result page on");
    return;
  }
  navigation->pushViewController(page, true);
}

}  // namespace

XMPayManager& XMPayManager::sharedInstance() {
  static XMPayManager* manager = [] {
    auto* created = new XMPayManager();  // lives as long as the process
    fnd::registerTestReset([created] { *created = XMPayManager(); });
    return created;
  }();
  return *manager;
}

std::string XMPayManager::returnScheme() { return "alipay" + outsideServiceSetting(kPartnerSetting); }

void XMPayManager::aliPayOrder(const std::shared_ptr<PaymentInfoData>& info, std::function<void(bool paid)> block) {
  const std::string orderString = info ? info->orderInfo : std::string();
  payingOrderString_ = orderString;
  sdk::PaymentClient::payOrder(orderString, returnScheme(), [block = std::move(block)](const fnd::Value& dic) {
    sharedInstance().parseResult(dic, nullptr, [block](bool paid) {
      if (paid && block) block(true);
    });
  });
}

void XMPayManager::parseResult(const fnd::Value& dic, const void*, const std::function<void(bool paid)>& block) {
  if (takePaidResult(dic) && block) block(true);
}

bool XMPayManager::takePaidResult(const fnd::Value& dic) {
  const auto result = handleOpenDic(dic);
  if (!result || !isVerifiedPaidResult(*result)) {
    showFailure(result);
    return false;
  }
  const std::string& content = *result->signedContent;
  const std::string paying = payingOrderSn();
  if (!paying.empty() && namesPayment(content, payingOrderString_)) {
    // One paid result per payment: the same result handed over again is not taken on its word.
    payingOrderString_.clear();
    return true;
  }
  // Another payment of the order being paid (its deposit's, while the balance is paid) says
  // nothing of this one, and the store's word on it would read as this one's success.
  if (!paying.empty() && fnd::quotedPairValue(content, "out_trade_no") == paying)
    Tools::thePopUpView(kPaymentUnconfirmedText);
  else confirmWithStore(content);
  return false;
}

void XMPayManager::confirmWithStore(const std::string& content) {
  const std::string orderSn = fnd::quotedPairValue(content, "out_trade_no");
  const std::string step = fnd::quotedPairValue(content, "pay_step");
  if (orderSn.empty()) return Tools::thePopUpView(kPaymentUnconfirmedText);
  const std::string key = orderSn + "/" + step;
  if (!confirming_.insert(key).second) return;
  askPaid(orderSn, step == "deposit" ? PaymentPart::Deposit : PaymentPart::Due, [key](bool paid) {
    sharedInstance().confirming_.erase(key);
    if (paid) return showPaySuccessOnSelectedTab();
    fnd::log("支付宝: 商城未确认订单已支付");
    Tools::thePopUpView(kPaymentUnconfirmedText);
  });
}

std::string XMPayManager::payingOrderSn() const { return fnd::quotedPairValue(payingOrderString_, "out_trade_no"); }

bool XMPayManager::isVerifiedPaidResult(const AlixPayResult& result) {
  if (result.statusCode != kPaidStatus || result.signType != "RSA" || !verifySignature(result)) return false;
  return fnd::quotedPairValue(*result.signedContent, "success") == "true";
}

bool XMPayManager::namesPayment(const std::string& content, const std::string& orderString) {
  // The result of another payment of the same order (a deposit's, handed back while the balance is
  // paid) does not count for this one.
  for (const char* key : {"out_trade_no", "total_fee", "pay_step"})
    if (fnd::quotedPairValue(content, key) != fnd::quotedPairValue(orderString, key)) return false;
  return true;
}

std::optional<AlixPayResult> XMPayManager::handleOpenDic(const fnd::Value& dic) {
  if (!dic.is_object() || dic.empty()) return std::nullopt;
  return resultFromDic(dic);
}

AlixPayResult XMPayManager::resultFromDic(const fnd::Value& dic) {
  AlixPayResult r;
  const bool hasMemo = dic.is_object() && dic.contains("memo");
  r.statusCode = dic.is_object() && dic.contains("resultStatus") ? fnd::intValue(dic["resultStatus"]) : 0;
  r.statusMessage = hasMemo ? dic["memo"] : fnd::Value("未知错误。");
  if (r.statusCode != kPaidStatus) return r;
  const std::string result = fnd::textForm(dic, "result");
  const std::size_t typeAt = result.find(kSignTypeMark);
  if (typeAt == std::string::npos) return r;
  r.signedContent = result.substr(0, typeAt);
  const std::size_t typeStart = typeAt + kSignTypeMark.size();
  const std::size_t typeEnd = std::min(result.find('"', typeStart), result.size());
  r.signType = result.substr(typeStart, typeEnd - typeStart);
  const std::size_t signAt = findIgnoringCase(result, kSignMark, typeEnd);
  if (signAt != std::string::npos) {
    const std::size_t signStart = signAt + kSignMark.size();
    const std::size_t signEnd = result.find('"', signStart);
    if (signEnd != std::string::npos) r.signature = result.substr(signStart, signEnd - signStart);
  }
  return r;
}

bool XMPayManager::verifySignature(const AlixPayResult& result) {
  if (!result.signedContent || !result.signature) return false;
  const std::string key = paymentServiceKeyPem();
  const auto signature = fnd::base64Decode(*result.signature);
  if (key.empty() || !signature || signature->empty()) return false;
  return fnd::rsaVerify(*result.signedContent, *signature, key, fnd::SignatureDigest::Sha1);
}

void XMPayManager::parseResult(const fnd::Value& dic) {
  if (sharedInstance().takePaidResult(dic)) showPaySuccessOnSelectedTab();
}

}  // namespace mall
