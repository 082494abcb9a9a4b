#pragma once
// The web view wrapper: one view over the browser core that tells its delegate of every load
// event, asks it about every navigation (types in the classic numbering: 0 link clicked,
// 1 form submitted, 2 back or forward, 3 reload, 4 form resubmitted, 5 other), presents the
// page's alert, confirm and prompt panels on a screen, and can keep a back list of its own that
// records only pages left by a tapped link. It offers the page its own message channel "YP_qvk"
// (window.webkit.messageHandlers.YP_qvk.postMessage(body)), registered through a forwarder that
// holds the wrapper weakly; other handler names registered on the configuration go to the
// configuration's handler.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "services/browser_view.h"
#include "ui/view.h"
#include "ui/view_controller.h"

namespace mall {

class YPWebView;

class YPWebViewDelegate {
 public:
  virtual ~YPWebViewDelegate() = default;
  virtual bool YPwebviewShouldStartLoadWithRequest(YPWebView&, const fnd::HttpRequest&, int /*navigationType*/) {
    return true;
  }
  virtual void YPwebviewDidStartLoad(YPWebView&) {}
  virtual void YPwebviewDidCommitLoad(YPWebView&) {}
  virtual void YPwebviewDidFinishLoad(YPWebView&) {}
  virtual void YPwebviewDidLoadFailedWithError(YPWebView&, const fnd::Error&) {}
  virtual void YPwebviewLoadProgress(YPWebView&, double) {}
  virtual void YPwebviewReceiveScriptMessage(YPWebView&, const fnd::Value&) {}
};

// Receives the messages posted to the handler names a configuration registers.
class ScriptMessageHandler {
 public:
  virtual ~ScriptMessageHandler() = default;
  virtual void userContentControllerDidReceiveScriptMessage(const sdk::ScriptMessage& message) = 0;
};

// Passes the script messages it receives on to its delegate without keeping the delegate alive:
// the wrapper registers one for its own channel instead of itself.
class YPScriptMessageHandlerHelper : public ScriptMessageHandler {
 public:
  explicit YPScriptMessageHandlerHelper(std::weak_ptr<ScriptMessageHandler> delegate) : delegate(std::move(delegate)) {}
  void userContentControllerDidReceiveScriptMessage(const sdk::ScriptMessage& message) override;

  std::weak_ptr<ScriptMessageHandler> delegate;
};

// What a wrapper is made with: user scripts and message handlers (held weakly).
struct WebViewConfiguration {
  std::vector<sdk::BrowserView::UserScript> userScripts;
  std::vector<std::pair<std::string, std::weak_ptr<ScriptMessageHandler>>> handlers;
};

class YPWebView : public ui::View, public sdk::BrowserViewDelegate, public ScriptMessageHandler {
 public:
  using Completion = sdk::BrowserView::EvaluationDone;

  explicit YPWebView(ui::Rect frame, WebViewConfiguration configuration = {});
  // Builds the engine view (needs the shared pointer, so make() calls it).
  static std::shared_ptr<YPWebView> initWithFrame(ui::Rect frame, WebViewConfiguration configuration = {});

  // The core is the newer engine on every system this runs on.
  static constexpr bool VERSION_ABOVE_IOS_8 = true;

  void setDelegate(std::weak_ptr<YPWebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void setWkUIDelegateViewController(std::weak_ptr<ui::ViewController> screen) { panelScreen_ = std::move(screen); }
  void setCustomBackAction(bool on) { customBackAction_ = on; }
  bool customBackAction() const { return customBackAction_; }
  void setUserAgent(std::string agent) { engine_->setCustomUserAgent(std::move(agent)); }

  void loadRequest(fnd::HttpRequest request) { engine_->loadRequest(std::move(request)); }
  void reload() { engine_->reload(); }
  std::optional<std::string> URL() const { return engine_->URL(); }
  bool canGoBack() const;
  void goBack();
  void evaluteJavaScriptString(const std::string& script, Completion completion = {});
  const std::vector<std::string>& backList() const { return backList_; }
  sdk::BrowserView& wkWebView() { return *engine_; }

  // True when `request` stays on `current`'s page: the same text in any case, or the same text
  // once the request's fragment (and the current one's) is removed.
  static bool isSamePage(const std::string& current, const std::string& request);

  void layoutSubviews() override;

  // The engine's delegate.
  bool decidePolicyForNavigationAction(sdk::BrowserView&, const sdk::NavigationAction&) override;
  void didStartProvisionalNavigation(sdk::BrowserView&) override;
  void didCommitNavigation(sdk::BrowserView&) override;
  void didFinishNavigation(sdk::BrowserView&) override;
  void didFailNavigation(sdk::BrowserView&, const fnd::Error&) override;
  void estimatedProgressChanged(sdk::BrowserView&, double) override;
  void runJavaScriptAlertPanel(sdk::BrowserView&, const std::string&, std::function<void()>) override;
  void runJavaScriptConfirmPanel(sdk::BrowserView&, const std::string&, std::function<void(bool)>) override;
  void runJavaScriptTextInputPanel(sdk::BrowserView&, const std::string&, const std::string&,
                                   std::function<void(std::optional<std::string>)>) override;
  void didReceiveScriptMessage(sdk::BrowserView&, const sdk::ScriptMessage&) override;
  // Its own channel's messages, through its forwarder: handed to the delegate.
  void userContentControllerDidReceiveScriptMessage(const sdk::ScriptMessage& message) override;

 private:
  void recordBackList(const sdk::NavigationAction& action, int type);
  std::shared_ptr<YPWebViewDelegate> delegate() const { return delegate_.lock(); }

  WebViewConfiguration configuration_;
  std::shared_ptr<YPScriptMessageHandlerHelper> ownChannel_;  // registered as "YP_qvk"
  std::shared_ptr<sdk::BrowserView> engine_;
  std::weak_ptr<YPWebViewDelegate> delegate_;
  std::weak_ptr<ui::ViewController> panelScreen_;
  bool customBackAction_ = false;
  std::vector<std::string> backList_;
};

}  // namespace mall
