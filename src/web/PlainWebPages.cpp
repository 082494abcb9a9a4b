/*
 * Puts one address into a browser view on each of two screens and makes both screens reachable
 * through the router. The route closures only copy the route's fields onto a new page; the request
 * is built later, in viewDidLoad, so the fields have to be set before the view loads. One page
 * picks its address by mode and scheme, while the other is also the browser's delegate and ties a
 * spinner to the load.
 */
#include "web/PlainWebPages.h"

#include "foundation/url.h"
#include "kit/Router.h"
#include "kit/routes/RuleWebRoute.h"
#include "kit/routes/StoreAroundRoute.h"
#include "kit/Tools.h"
#include "network/ServerEnvironment.h"
#include "services/progress_hud.h"
#include "ui/application.h"

namespace mall {

namespace {
bool plainPageIsWebAddress(const std::string& address) {
  const auto parsed = fnd::URL::parse(address);
  return parsed && (parsed->scheme() == "http" || parsed->scheme() == "https");
}
}  // namespace

// ---- RuleWebView ----

std::string RuleWebView::pageAddress() const {
  // The slash is added here, so the community base is expected to end without one.
  if (!isEventPag) return ServerEnvironment::CommunityBaseUrl() + "/" + kPolicyPath;
  // Only web addresses open here; anything else leaves the page empty.
  return plainPageIsWebAddress(url) ? url : std::string();
}

void RuleWebView::viewDidLoad() {
  BaseViewController::viewDidLoad();
  navigationItem().setTitle(isEventPag ? eventTitle : kPolicyTitle);
  const ui::Rect screen = ui::Screen::main().bounds();
  // 64 points come off the height: a screen 667 high gives a browser view 603 high.
  webView = ui::make<sdk::BrowserView>(ui::Rect(0, 0, screen.width(), screen.height() - 64));
  view()->addSubview(webView);
  if (const std::string address = pageAddress(); !address.empty()) webView->loadRequest(fnd::HttpRequest("GET", address));
}

// ---- StoreAroundCtr ----

void StoreAroundCtr::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle(kTitle);
  webView = ui::make<sdk::BrowserView>(ui::Rect(0, 0, ui::Screen::main().bounds().width(), viewH));
  // Set before the request below, so that the start of the first load already reaches the spinner.
  webView->setDelegate(self<StoreAroundCtr>());
  view()->addSubview(webView);
  if (fnd::URL::parse(url)) webView->loadRequest(fnd::HttpRequest("GET", url));
}

void StoreAroundCtr::didStartProvisionalNavigation(sdk::BrowserView&) {
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
}

void StoreAroundCtr::didFinishNavigation(sdk::BrowserView&) { sdk::ProgressHUD::hideAllHUDsForView(*view(), true); }

void StoreAroundCtr::didFailNavigation(sdk::BrowserView&, const fnd::Error& error) {
  // Hidden before the code is looked at, so a cancelled load takes the spinner down as well.
  sdk::ProgressHUD::hideAllHUDsForView(*view(), true);
  // A load that a newer one replaced did not fail.
  if (error.code != fnd::URLError::Cancelled) Tools::alertWithMessage(kFailureText);
}

void registerPlainWebPages() {
  Router::implement<RuleWebRoute>([](const RuleWebRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::make<RuleWebView>();
    page->isEventPag = route.isEventPag;
    page->url = route.url;
    page->eventTitle = route.eventTitle;
    return page;
  });
  Router::implement<StoreAroundRoute>([](const StoreAroundRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::make<StoreAroundCtr>();
    page->url = route.url;
    return page;
  });
}

}  // namespace mall
