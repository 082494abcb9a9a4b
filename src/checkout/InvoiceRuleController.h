#pragma once
// The invoice rules ("发票规则"): the store's web page of the rules, with a spinner while it loads
// and "数据加载失败" when it cannot be had.
#include <memory>

#include "services/browser_view.h"
#include "ui/view_controller.h"

namespace mall {

class InvoiceRuleController : public ui::ViewController, public sdk::BrowserViewDelegate {
 public:
  static constexpr const char* kRulesPath = "/app/invoiceDescription.html";
  static constexpr const char* kLoadFailedText = "数据加载失败";

  void viewDidLoad() override;
  void didStartProvisionalNavigation(sdk::BrowserView&) override;
  void didFinishNavigation(sdk::BrowserView&) override;
  void didFailNavigation(sdk::BrowserView&, const fnd::Error&) override;

  std::shared_ptr<sdk::BrowserView> ruleWeb;
};

}  // namespace mall
