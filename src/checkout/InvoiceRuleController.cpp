/*
 * Shows one web page and maps its navigation callbacks to page feedback: start shows the spinner,
 * finish removes it, and a failure other than a cancelled load shows a text prompt.
 */
#include "checkout/InvoiceRuleController.h"

#include "kit/ViewControllerProgressHUD.h"
#include "network/ServerEnvironment.h"

namespace mall {

void InvoiceRuleController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle("发票规则");
  view()->setBackgroundColor(ui::Color::whiteColor());
  ruleWeb = ui::make<sdk::BrowserView>(view()->bounds());
  // Set before loadRequest, so that the callbacks of this first load reach the page.
  ruleWeb->setDelegate(self<InvoiceRuleController>());
  view()->addSubview(ruleWeb);
  ruleWeb->loadRequest(fnd::HttpRequest("GET", ServerEnvironment::CommunityBaseUrl() + kRulesPath));
}

void InvoiceRuleController::didStartProvisionalNavigation(sdk::BrowserView&) { startLoading(*this); }

void InvoiceRuleController::didFinishNavigation(sdk::BrowserView&) { stopLoading(*this); }

void InvoiceRuleController::didFailNavigation(sdk::BrowserView&, const fnd::Error& error) {
  // A load that a newer one replaced did not fail.
  if (error.code != fnd::URLError::Cancelled) showTextPrompt(*this, kLoadFailedText);
}

}  // namespace mall
