#pragma once
// Two screens that show one web page each in the browser core, without the page table, routing
// or script bridge: the after-sales policy page or a product's event page
// (`RuleWebView`), and the stores near the shopper (`StoreAroundCtr`, with a spinner while it
// loads and "网络不给力呀" when a load fails).
#include <memory>
#include <string>

#include "kit/BaseViewController.h"
#include "services/browser_view.h"

namespace mall {

class RuleWebView : public BaseViewController {
 public:
  static constexpr const char* kPolicyTitle = "售后服务政策";
  static constexpr const char* kPolicyPath = "app/afterSalesServicePolicy.html";

  bool isEventPag = false;  // true: the event page at `url`; false: the after-sales policy page
  std::string url;
  std::string eventTitle;

  void viewDidLoad() override;
  // The address loaded: the event page's (only an http or https address), or the policy page of
  // the current environment.
  std::string pageAddress() const;
  std::shared_ptr<sdk::BrowserView> webView;
};

class StoreAroundCtr : public BaseViewController, public sdk::BrowserViewDelegate {
 public:
  static constexpr const char* kTitle = "附近门店";
  static constexpr const char* kFailureText = "网络不给力呀";

  std::string url;

  void viewDidLoad() override;
  void didStartProvisionalNavigation(sdk::BrowserView&) override;
  void didFinishNavigation(sdk::BrowserView&) override;
  void didFailNavigation(sdk::BrowserView&, const fnd::Error&) override;
  std::shared_ptr<sdk::BrowserView> webView;
};

// Implements both pages' routes: RuleWebRoute and StoreAroundRoute.
void registerPlainWebPages();

}  // namespace mall
