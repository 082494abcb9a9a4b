#pragma once
// The script bridge of one web container: a page's message {method, params} names a native
// function (share, login, leave the page, back to the tab's root, comment on a story); the
// method is matched exactly, in case too. Nothing is answered to the page. Every handled message
// runs on the main loop; the container has already checked that it came from the main frame of
// a store page.
#include <memory>
#include <optional>
#include <string>

#include "core/CommentStoryRequestModel.h"
#include "foundation/lifetime.h"
#include "foundation/value.h"
#include "ui/view_controller.h"

namespace mall {

class WebViewController;
class YPWebView;

// Presents the share sheet over `page` with the four platforms, after the current work: the
// shared text, the link of the QQ and WeChat cards (titled `title`) and the Weibo text.
void presentWebShare(const std::shared_ptr<ui::ViewController>& page, const std::string& title, const std::string& link,
                     const std::string& text, const std::string& weiboText,
                     const std::optional<std::string>& imageUrl);

class JSAPIBase {
 public:
  JSAPIBase(std::weak_ptr<WebViewController> viewController, std::weak_ptr<YPWebView> webView)
      : viewController_(std::move(viewController)), webView_(std::move(webView)) {}
  virtual ~JSAPIBase() = default;

  // Presents the login screen (or, `registering`, the registration) over the container; after a
  // login the container's page loads again.
  void showUserLogin(bool registering = false);
  void shareWithTitle(const std::string& title, const std::string& content, const std::string& link,
                      const std::string& imageUrl);

 protected:
  std::weak_ptr<WebViewController> viewController_;
  std::weak_ptr<YPWebView> webView_;
  fnd::Subscription loginWatch_;
};

class JSMessageHandler : public JSAPIBase {
 public:
  using JSAPIBase::JSAPIBase;
  // A present body goes to handleScriptMessage; a missing one does nothing.
  void postMessage(const std::optional<fnd::Value>& message);
  void handleScriptMessage(const fnd::Value& message);
  // The last comment target a page asked for.
  const std::shared_ptr<CommentStoryRequestModel>& commentTarget() const { return commentTarget_; }

 private:
  std::shared_ptr<CommentStoryRequestModel> commentTarget_;
};

}  // namespace mall
