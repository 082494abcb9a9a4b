/*
 * Sits between the browser engine and its owner: engine events come in through the engine's
 * delegate calls and go out to the wrapper's delegate, which is held weakly, so once it is gone
 * events are dropped and navigations allowed. Before a load the delegate may veto it; an allowed
 * link tap may then add the page being left to the back list, which going back consumes when the
 * custom mode is on. Script messages are matched by channel name against the configuration's
 * handlers, the wrapper's own channel among them. Views must be built through initWithFrame, since
 * the constructor alone connects neither the engine's delegate nor any handler.
 */
#include "web/YPWebView.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/url.h"
#include "ui/alert.h"

namespace mall {

namespace {

constexpr const char* kOwnChannel = "YP_qvk";
// The constructor and layoutSubviews both leave this strip free above the engine view: in a
// wrapper 667 high the engine is 603 high.
constexpr double kTopInset = 64;

// Without a '#', find gives npos and substr returns the whole address.
std::string beforeFragment(const std::string& url) { return url.substr(0, url.find('#')); }

// The classic numbering of a navigation type: "other" is 5, as is any unknown value.
int classicType(sdk::NavigationType type) {
  // Values 0 to 4 pass through unchanged, so this relies on the engine's enumerators having the
  // classic order; -1 or 7 becomes 5.
  const int value = static_cast<int>(type);
  return value >= 0 && value <= 4 ? value : 5;
}

}  // namespace

YPWebView::YPWebView(ui::Rect frame, WebViewConfiguration configuration)
    : ui::View(frame), configuration_(std::move(configuration)) {
  setBackgroundColor(ui::Color::whiteColor());
  engine_ = ui::make<sdk::BrowserView>(ui::Rect{0, kTopInset, frame.size.width, frame.size.height - kTopInset});
  engine_->setBackgroundColor(ui::Color::clearColor());
  for (const auto& script : configuration_.userScripts) engine_->addUserScript(script);
  addSubview(engine_);
}

std::shared_ptr<YPWebView> YPWebView::initWithFrame(ui::Rect frame, WebViewConfiguration configuration) {
  auto view = ui::make<YPWebView>(frame, std::move(configuration));
  auto self = std::static_pointer_cast<YPWebView>(view->shared_from_this());
  // Beside the owner's handlers, the wrapper's own channel through a forwarder that does not
  // keep the wrapper alive.
  view->ownChannel_ = std::make_shared<YPScriptMessageHandlerHelper>(std::weak_ptr<ScriptMessageHandler>(self));
  // The configuration holds handlers weakly, so ownChannel_ is what keeps the forwarder alive. The
  // entry must be added before the loop below, which registers the names with the engine.
  view->configuration_.handlers.emplace_back(kOwnChannel, view->ownChannel_);
  for (const auto& [name, handler] : view->configuration_.handlers) view->engine_->addScriptMessageHandler(name);
  view->engine_->setDelegate(self);
  return view;
}

void YPScriptMessageHandlerHelper::userContentControllerDidReceiveScriptMessage(const sdk::ScriptMessage& message) {
  if (auto d = delegate.lock()) d->userContentControllerDidReceiveScriptMessage(message);
}

void YPWebView::layoutSubviews() {
  ui::View::layoutSubviews();
  engine_->setFrame({0, kTopInset, bounds().size.width, bounds().size.height - kTopInset});
}

bool YPWebView::isSamePage(const std::string& current, const std::string& request) {
  if (fnd::asciiLowercase(current) == fnd::asciiLowercase(request)) return true;
  // Only a fragment in the request counts, and here case matters: from "/p", "/p#top" is the same
  // page, but from "/p#top", "/p" is not.
  return request.find('#') != std::string::npos && beforeFragment(request) == beforeFragment(current);
}

bool YPWebView::decidePolicyForNavigationAction(sdk::BrowserView&, const sdk::NavigationAction& action) {
  const int type = classicType(action.navigationType);
  // The delegate decides first, so a refused navigation leaves no entry in the back list.
  if (auto d = delegate(); d && !d->YPwebviewShouldStartLoadWithRequest(*this, action.request, type)) return false;
  recordBackList(action, type);
  return true;
}

void YPWebView::recordBackList(const sdk::NavigationAction& action, int type) {
  const auto current = URL();
  // Keeps only tapped links (type 0) that replace the main document; loads in subframes and a
  // first load with no current address add nothing. The custom mode is not checked, so the list
  // also grows while that mode is off.
  if (!current || !action.targetIsMainFrame || action.mainDocumentURL != action.request.url || type != 0) return;
  if (isSamePage(*current, action.request.url)) return;
  backList_.push_back(*current);
  fnd::log("***************add Back List : " + std::to_string(backList_.size()) + " pages");
}

bool YPWebView::canGoBack() const { return customBackAction_ ? !backList_.empty() : engine_->canGoBack(); }

void YPWebView::goBack() {
  if (!customBackAction_) {
    engine_->goBack();
    return;
  }
  if (backList_.empty()) return;
  // Copied, not referenced, because pop_back destroys the element. After links from A to B to C
  // the list is A, B; going back loads B and leaves A.
  const std::string last = backList_.back();
  backList_.pop_back();
  engine_->loadRequest(fnd::HttpRequest("GET", last));
  fnd::log("***********back History Operation,List:" + std::to_string(backList_.size()) + " pages");
}

void YPWebView::evaluteJavaScriptString(const std::string& script, Completion completion) {
  engine_->evaluateJavaScript(script, std::move(completion));
}

void YPWebView::didStartProvisionalNavigation(sdk::BrowserView&) {
  if (auto d = delegate()) d->YPwebviewDidStartLoad(*this);
}
void YPWebView::didCommitNavigation(sdk::BrowserView&) {
  if (auto d = delegate()) d->YPwebviewDidCommitLoad(*this);
}
void YPWebView::didFinishNavigation(sdk::BrowserView&) {
  if (auto d = delegate()) d->YPwebviewDidFinishLoad(*this);
}
void YPWebView::didFailNavigation(sdk::BrowserView&, const fnd::Error& error) {
  // A cancelled load is not reported as a failure, so the delegate gets neither a finish nor an
  // error for it from here.
  if (error.code == fnd::URLError::Cancelled) return;
  if (auto d = delegate()) d->YPwebviewDidLoadFailedWithError(*this, error);
}
void YPWebView::estimatedProgressChanged(sdk::BrowserView&, double progress) {
  if (auto d = delegate()) d->YPwebviewLoadProgress(*this, progress);
}

void YPWebView::runJavaScriptAlertPanel(sdk::BrowserView&, const std::string& message, std::function<void()> done) {
  auto screen = panelScreen_.lock();
  // The engine waits for done, so it must be called even when there is no screen to show the panel
  // on.
  if (!screen) return done();
  auto alert = ui::AlertController::alertControllerWithTitle("提示", message, ui::AlertControllerStyle::Alert);
  alert->addAction({"确定", ui::AlertActionStyle::Cancel, [done](const ui::AlertAction&) { done(); }});
  screen->presentViewController(alert, true);
}

void YPWebView::runJavaScriptConfirmPanel(sdk::BrowserView&, const std::string& message, std::function<void(bool)> done) {
  auto screen = panelScreen_.lock();
  // With no screen the page gets the same answer as a tap on cancel.
  if (!screen) return done(false);
  auto alert = ui::AlertController::alertControllerWithTitle("确认提示", message, ui::AlertControllerStyle::Alert);
  alert->addAction({"取消", ui::AlertActionStyle::Cancel, [done](const ui::AlertAction&) { done(false); }});
  alert->addAction({"确定", ui::AlertActionStyle::Default, [done](const ui::AlertAction&) { done(true); }});
  screen->presentViewController(alert, true);
}

void YPWebView::runJavaScriptTextInputPanel(sdk::BrowserView&, const std::string& prompt, const std::string& defaultText,
                                            std::function<void(std::optional<std::string>)> done) {
  auto screen = panelScreen_.lock();
  // The prompt has a single button, so nullopt reaches the page only when there is no screen.
  if (!screen) return done(std::nullopt);
  auto alert = ui::AlertController::alertControllerWithTitle("", prompt, ui::AlertControllerStyle::Alert);
  alert->addTextFieldWithConfigurationHandler([defaultText](ui::TextField& field) { field.setText(defaultText); });
  // The alert owns its actions, so a strong capture here would form a cycle and keep the alert
  // alive.
  std::weak_ptr<ui::AlertController> weak = alert;
  alert->addAction({"确定", ui::AlertActionStyle::Default, [done, weak](const ui::AlertAction&) {
                      auto shown = weak.lock();
                      done(shown && !shown->textFields().empty() ? shown->textFields()[0]->text() : std::string());
                    }});
  screen->presentViewController(alert, true);
}

void YPWebView::didReceiveScriptMessage(sdk::BrowserView&, const sdk::ScriptMessage& message) {
  // Does not stop at the first match: handlers sharing a name each get the message, and those
  // already destroyed are skipped.
  for (const auto& [name, handler] : configuration_.handlers)
    if (name == message.name)
      if (auto h = handler.lock()) h->userContentControllerDidReceiveScriptMessage(message);
}

void YPWebView::userContentControllerDidReceiveScriptMessage(const sdk::ScriptMessage& message) {
  if (message.name != kOwnChannel) return;
  if (auto d = delegate()) d->YPwebviewReceiveScriptMessage(*this, message.body);
}

}  // namespace mall
