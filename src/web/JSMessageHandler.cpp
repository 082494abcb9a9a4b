/*
 * Carries out requests that a web page sends to the app as messages with a method name and
 * parameters. postMessage() passes a message to handleScriptMessage(), which picks the action by
 * name: sharing, login or registration, moving back in the navigation stack, starting a story
 * comment, or showing a short text. The page is held weakly and looked up for each request, so a
 * request for a page that is gone does nothing. Login and the share sheet are put on the main
 * queue, and sharing first fills in the shared social client that the sheet then uses.
 */
#include "web/JSMessageHandler.h"

#include "foundation/log.h"
#include "foundation/notification_center.h"
#include "foundation/run_loop.h"
#include "foundation/url.h"
#include "kit/GlobalUtil.h"
#include "kit/ViewControllerProgressHUD.h"
#include "network/LoginModel.h"
#include "network/UserManager.h"
#include "services/social_client.h"
#include "ui/image.h"
#include "ui/navigation.h"
#include "web/WebViewController.h"

namespace mall {

namespace {

// The sharing client's WeChat message kind of a shared web page.
constexpr int kWebPageMessageKind = 4;

// Gives nothing for a missing or null entry, and also when params is no object, so callers need
// not check what the page sent. Values that are not strings are accepted through their text form.
std::optional<std::string> textParam(const fnd::Value& params, const char* key) {
  if (!params.is_object()) return std::nullopt;
  const auto found = params.find(key);
  if (found == params.end() || found->is_null()) return std::nullopt;
  return fnd::textForm(*found);
}

}  // namespace

void JSAPIBase::showUserLogin(bool registering) {
  auto weak = viewController_;
  fnd::dispatch::main([this, weak, registering] {
    auto page = weak.lock();
    if (!page) return;
    // A screen already over the page (the login of a call just before) stays the only one: the
    // platform presents one screen at a time, so a second call shows nothing more.
    ui::ViewController* root = page.get();
    while (root->parentViewController()) root = root->parentViewController();
    // Leaves before subscribing, so the watch set by the earlier call stays in place for the login
    // already on screen.
    if (root->presentedViewController()) return;
    // The login screen reports back through the login notification: the page then loads again
    // (with the member), unless it reloads on every appearance anyway.
    loginWatch_ = fnd::subscribe(BROADCAST_LGOIN_SUCCESS, [this, weak](const fnd::Notification&) {
      loginWatch_ = {};
      if (auto shown = weak.lock(); shown && !shown->showRefrensh()) shown->loadWebView();
    });
    // Comes after the subscription, so a login that succeeds cannot be announced before anyone
    // listens.
    if (registering) UserManager::shareManager().showUserRegisterInController(page, {});
    else UserManager::shareManager().showUserLoginInController(page, {});
  });
}

// Sets link and title for each channel, then opens the share sheet on the main queue. Sina gets no
// link of its own here, so weiboText has to contain it.
void presentWebShare(const std::shared_ptr<ui::ViewController>& page, const std::string& title, const std::string& link,
                     const std::string& text, const std::string& weiboText,
                     const std::optional<std::string>& imageUrl) {
  auto& client = sdk::SocialClient::shared();
  for (const char* platform : {"wxsession", "wxtimeline", "qq"}) {
    client.setUrl(platform, link);
    client.setTitle(platform, title);
  }
  client.setTitle("sina", weiboText);
  std::optional<sdk::SocialUrlResource> resource;
  // Fills the client's resource and the local copy in one step; the block below captures the copy
  // by value, as it may run after this function has returned.
  if (imageUrl) client.urlResource = *(resource = sdk::SocialUrlResource{"image", *imageUrl});
  std::weak_ptr<ui::ViewController> weak = page;
  fnd::dispatch::main([weak, text, resource] {
    if (auto shown = weak.lock())
      sdk::SocialClient::shared().postShare({"sina", "wxsession", "wxtimeline", "qq"}, text,
                                            ui::Image::named("AppIcon60x60"), resource, shown, {});
  });
}

void JSAPIBase::shareWithTitle(const std::string& title, const std::string& content, const std::string& link,
                               const std::string& imageUrl) {
  auto page = viewController_.lock();
  if (!page) return;
  // The escaped link is used both as the channels' URL and at the end of the Sina text: content, a
  // blank, then the link.
  const std::string escaped = GlobalUtil::changeUrlToUTF(link);
  // Set on the shared client, where it stays after this share; it has to be in place before the
  // sheet opens.
  sdk::SocialClient::shared().wechatMessageKind = kWebPageMessageKind;
  presentWebShare(page, title, escaped, content, content + " " + escaped, imageUrl);
}

void JSMessageHandler::postMessage(const std::optional<fnd::Value>& message) {
  if (message) handleScriptMessage(*message);
}

void JSMessageHandler::handleScriptMessage(const fnd::Value& message) {
  if (!message.is_object()) return;
  const auto methodEntry = message.find("method");
  // A message without a text "method" is dropped silently, and so is a method that matches no
  // branch below.
  if (methodEntry == message.end() || !methodEntry->is_string()) return;
  const std::string method = methodEntry->get<std::string>();
  // Missing parameters become an empty object; textParam() then finds no entries and each field
  // falls back to its default.
  const fnd::Value params = message.value("params", fnd::Value::object());
  auto page = viewController_.lock();
  if (!page) return;
  auto prompt = [&page](const char* text) { showTextPrompt(*page, text); };
  if (method == "widget_share") {
    shareWithTitle(textParam(params, "title").value_or(""), textParam(params, "content").value_or(""),
                   textParam(params, "link").value_or(""), textParam(params, "imgUrl").value_or(""));
  } else if (method == "device_shake") {
    prompt("摇一摇");
  } else if (method == "device_scanQRCode") {
    prompt("扫一扫");
  } else if (method == "device_getLocation") {
    prompt("获取当前位置");
  } else if (method == "pay_create") {
    prompt("创建订单");
  } else if (method == "user_auth") {
    showUserLogin();
  } else if (method == "user_register") {
    // The registration, which logs the newcomer in.
    showUserLogin(true);
  } else if (method == "user_resetPassword") {
    prompt("忘记密码");
  } else if (method == "user_logout") {
    prompt("用户退出登陆");
  } else if (method == "popToRoot") {
    // A page shown outside a navigation stack has nothing to pop, so the request is ignored.
    if (auto* stack = page->navigationController()) stack->popToRootViewControllerAnimated(true);
  } else if (method == "closeWindow") {
    if (auto* stack = page->navigationController()) stack->popViewControllerAnimated(true);
  } else if (method == "commentStory") {
    fnd::log("commentStory: story " + textParam(params, "storyId").value_or(""));
    // A new record for each request, so one handed out earlier keeps its own target.
    auto target = std::make_shared<CommentStoryRequestModel>();
    // Without a logged-in member, userCode stays empty and the comment is still started.
    if (auto& session = UserManager::shareManager(); session.userInfo) target->userCode = session.userInfo->mid;
    target->storyId = textParam(params, "storyId").value_or("");
    target->commentId = textParam(params, "commentId").value_or("");
    // The page's "commentToId" is stored as commentToCode. If it is absent the field is empty,
    // which CommentTextFieldView reads as an answer to the story itself.
    target->commentToCode = textParam(params, "commentToId").value_or("");
    target->commentToUserName = textParam(params, "userName").value_or("");
    // The handler and the page share this one record, so a change made through either pointer is
    // seen by both.
    commentTarget_ = target;
    page->focusStoryComment(std::move(target));
  }
}

}  // namespace mall
