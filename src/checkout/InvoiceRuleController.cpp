#include "checkout/InvoiceRuleController.h"

#include "kit/ViewControllerProgressHUD.h"
#include "network/ServerEnvironment.h"

namespace mall {

void InvoiceRuleController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle("发票规则");
  view()->setBackgroundColor(ui::Color::whiteColor());
  ruleWeb = ui::make<sdk::WebView>(view()->bounds());
  ruleWeb->setDelegate(self<InvoiceRuleController>());
  view()->addSubview(ruleWeb);
  ruleWeb->loadRequest(ServerEnvironment::CommunityBaseUrl() + kRulesPath);
}

void InvoiceRuleController::webViewDidStartLoad(sdk::WebView&) { startLoading(*this); }

void InvoiceRuleController::webViewDidFinishLoad(sdk::WebView&) { stopLoading(*this); }

void InvoiceRuleController::didFailLoadWithError(sdk::WebView&, const fnd::Error&) {
  showTextPrompt(*this, kLoadFailedText);
}

}  // namespace mall
