/*
 * Runs a native screen around a browser view, taking its title, bar buttons and back behaviour
 * from the table row that fits the address. Each navigation request first passes
 * YPwebviewShouldStartLoadWithRequest, which lets it load here, hands it to another screen or
 * drops it; there url_ and pageModel_ are replaced together. The commit then gives the page its
 * user data and the finish unlocks the scripted and share buttons. Story comments, favourites and
 * sharing build on the same state. Callbacks that may come late hold the screen weakly and leave
 * it alone once it is gone.
 */
#include "web/WebViewController.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/NSObject_ABJsonConverter.h"
#include "core/NotificationNames.h"
#include "foundation/bundle.h"
#include "foundation/log.h"
#include "foundation/notification_center.h"
#include "foundation/run_loop.h"
#include "foundation/text.h"
#include "foundation/url.h"
#include "foundation/user_defaults.h"
#include "kit/ColorExtensions.h"
#include "kit/GlobalUtil.h"
#include "kit/ImageExtensions.h"
#include "kit/NavigationExtensions.h"
#include "kit/ScreenRegistry.h"
#include "kit/TRPromptHUD.h"
#include "kit/ViewControllerProgressHUD.h"
#include "kit/routes/ProductRoute.h"
#include "kit/Router.h"
#include "kit/routes/ProductListRoute.h"
#include "kit/routes/WebRoute.h"
#include "network/InterfaceManager.h"
#include "network/LoginModel.h"
#include "network/ServerEnvironment.h"
#include "network/UserManager.h"
#include "services/analytics.h"
#include "ui/alert.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "web/JSMessageHandler.h"
#include "web/PlainWebPages.h"

namespace mall {

namespace {

constexpr const char* kUserAgentKey = "UserAgent";
// Has to stay in lower case, because the name of an incoming message is lowercased before it is
// compared with this.
constexpr const char* kBridgeName = "qvk";
// Finds the star among the right bar items. The buttons of a table row are tagged with their index
// from 0, so this number has to stay clear of those.
constexpr long kFavoriteTag = 1010;
const ui::Color kPageGrey = ui::Color::rgba(0.957, 0.957, 0.957);

std::string userAgentText() {
  return std::string("Mozilla/5.0 (iPhone; CPU iPhone OS 9_1 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) "
                     "Mobile/13B143") +
         " " + "REVURI-DAR-ODOVU" + " " + "deviceType";
}

// The bundle's page library "wkscript.js", read once.
const std::string& bundleScript() {
  // The initialiser runs on the first call only, so a missing file is logged once and the text
  // stays empty from then on; the caller checks for that before evaluating it.
  static const std::string text = [] {
    auto path = fnd::Bundle::mainBundle().pathForResource("wkscript", "js");
    if (!path) {
      fnd::log("web container: the bundle has no wkscript.js");
      return std::string();
    }
    std::ifstream in(*path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }();
  return text;
}

int effectivePort(const fnd::URL& url) {
  if (url.port()) return *url.port();
  return url.scheme() == "https" ? 443 : 80;
}

// The last "/"-separated part of an address.
std::string lastPart(const std::string& url) { return url.substr(url.rfind('/') + 1); }

}  // namespace

// --- BaseWebViewController

void BaseWebViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  std::weak_ptr<BaseWebViewController> weak = self<BaseWebViewController>();
  // Put off to the main loop because a subclass may set its title after calling this method, as
  // WebViewController does through loadWebView; the name is read once that has happened.
  fnd::dispatch::main([weak] {
    if (auto page = weak.lock()) sdk::PageAnalytics::beginLogPageView(page->getUMPageName());
  });
}

void BaseWebViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  sdk::PageAnalytics::endLogPageView(getUMPageName());
}

std::string BaseWebViewController::getUMPageName() const { return title(); }

// --- WebViewController

WebViewController::WebViewController() = default;
// Defined where JSMessageHandler is a complete type, which the unique_ptr in scriptHandler_ needs
// in order to delete it.
WebViewController::~WebViewController() = default;

std::shared_ptr<WebViewController> WebViewController::self() { return BaseViewController::self<WebViewController>(); }

// The address stands in for a missing title, so a page still waiting for its title is logged under
// something that tells it apart.
std::string WebViewController::getUMPageName() const { return title().empty() ? url_ : title(); }

// Decides which pages get the bundle's script, the member's data, the user code and an ear for
// their bridge messages. The host must equal that of one of the three bases, case aside, and the
// scheme must be https; plain http counts only on a loopback host whose scheme and port match the
// base.
bool WebViewController::isStorePage(const std::string& url) {
  const auto page = fnd::URL::parse(url);
  if (!page || page->host().empty()) return false;
  for (const std::string& base :
       {ServerEnvironment::ApiBaseUrl(), ServerEnvironment::CommunityBaseUrl(), ServerEnvironment::ProductPageBaseUrl()}) {
    const auto family = fnd::URL::parse(base);
    if (!family || fnd::asciiLowercase(family->host()) != fnd::asciiLowercase(page->host())) continue;
    if (page->scheme() == "https" && (family->scheme() == "https" || effectivePort(*family) == effectivePort(*page)))
      return true;
    if (fnd::isLoopbackHost(page->host()) && page->scheme() == family->scheme() &&
        effectivePort(*family) == effectivePort(*page))
      return true;
  }
  return false;
}

// The order counts: the script handler takes webView_, so setupWebView comes first, and the row
// can be looked up only once the table is built. Nothing is loaded here; isFirstLoad_ leaves that
// to viewWillAppear.
void WebViewController::viewDidLoad() {
  BaseWebViewController::viewDidLoad();
  hasDownLoad_ = false;
  auto& session = UserManager::shareManager();
  // When LoginModel reports a login but the session holds no member, the stored one is converted
  // through a dictionary into a UserInfoModel. This has to come before the first load, which takes
  // the user code from the session.
  if (!session.userInfo && LoginModel::isLogin())
    if (auto member = LoginModel::getLoginUserInfoFromLocal())
      session.saveUserInfo(customClassWithProperties<UserInfoModel>(safeSetObjectToDictionary(*member)));
  ui::Application::shared().statusBarStyle = ui::StatusBarStyle::Default;
  view()->setBackgroundColor(kPageGrey);
  setupWebView();
  scriptHandler_ = std::make_unique<JSMessageHandler>(self(), webView_);
  h5PageArray_ = configCustomH5PageArray();
  if (!url_.empty()) pageModel_ = getDefinePageModel(h5PageArray_, url_);
  isFirstLoad_ = true;
}

void WebViewController::setupWebView() {
  const std::string agent = userAgentText();
  auto& defaults = fnd::UserDefaults::standardUserDefaults();
  defaults.registerDefaults(fnd::Value{{kUserAgentKey, agent}});
  WebViewConfiguration configuration;
  // Passed as a weak pointer: this screen owns the web view, and a strong one back would keep both
  // alive.
  configuration.handlers.emplace_back(kBridgeName, std::weak_ptr<ScriptMessageHandler>(self()));
  webView_ = YPWebView::initWithFrame(view()->bounds(), std::move(configuration));
  webView_->setWkUIDelegateViewController(self());
  webView_->setDelegate(std::weak_ptr<YPWebViewDelegate>(self()));
  webView_->setBackgroundColor(kPageGrey);
  webView_->setCustomBackAction(true);
  // The value read from the defaults is used, with the built text only as a fallback when the key
  // yields none.
  webView_->setUserAgent(defaults.stringForKey(kUserAgentKey).value_or(agent));
  view()->addSubview(webView_);
  progressView_ = ui::make<ui::ProgressView>();
  progressView_->setProgress(0);
}

void WebViewController::viewWillAppear(bool animated) {
  BaseWebViewController::viewWillAppear(animated);
  progressView_->setProgress(0);
  webView_->setFrame(view()->bounds());
  if (auto* stack = navigationController()) {
    auto& bar = stack->navigationBar();
    // Lies on the bottom two points of the bar: with a bar 44 high it starts at 42.
    progressView_->setFrame({0, bar.frame().size.height - 2, bar.frame().size.width, 2});
    bar.addSubview(progressView_);
  }
  // Worked out anew at each appearance, since pageModel_ may have changed. A row with the refresh
  // flag, such as the cart, loads whenever the screen appears; others load here only the first
  // time.
  showRefrensh_ = pageModel_ && pageModel_->refrensh == "1";
  if (isFirstLoad_ || showRefrensh_) {
    loadWebView();
    isFirstLoad_ = false;
  }
}

void WebViewController::viewWillDisappear(bool animated) {
  // The navigation bar belongs to the whole stack, so a progress view left in it would show over
  // the next screen.
  progressView_->removeFromSuperview();
  BaseWebViewController::viewWillDisappear(animated);
}

// Used for the first load, for refreshes and for the retry after an error. The bar is updated even
// without an address, but then no request is made.
void WebViewController::loadWebView() {
  updateNavigationBar();
  if (url_.empty() || !webView_) return;
  std::string address = url_;
  auto& session = UserManager::shareManager();
  // The user code goes only to store pages and only for a logged-in member. It is merged into a
  // local copy, so url_ stays free of it for later lookups and reloads.
  if (session.isLogin() && isStorePage(url_))
    if (auto parsed = fnd::URL::parse(url_))
      if (auto merged = GlobalUtil::setURL(*parsed, fnd::Value{{"userCode", session.userInfo->mid}}))
        address = merged->absoluteString();
  // Clears the error prompt of an earlier failure, whose own callback leads back here.
  TRPromptHUD::hideAllHUDInView(*view(), true);
  fnd::HttpRequest request("GET", address);
  request.ignoreLocalCache = true;
  request.timeoutSeconds = 10;
  // True only when nothing was merged in, so an address carrying the user code is not marked for
  // the log.
  request.logAddress = address == url_;
  webView_->loadRequest(std::move(request));
}

void WebViewController::updateNavigationBar() {
  // A title given by the opener beats the row's. If it is set but empty, the row's title is passed
  // over as well, the current title stays, and the commit may take one from the document.
  const std::string shown = originTitle_ ? *originTitle_ : pageModel_ ? pageModel_->title : std::string();
  if (!shown.empty()) setTitle(shown);
  if (pageModel_) {
    if (pageModel_->isFullScreen == "1")
      if (auto* stack = navigationController()) stack->setNavigationBarHidden(true, true);
    if (pageModel_->isHideBackButton == "1") hideBackButton(*this);
    if (pageModel_->backIsToRootAction == "1") {
      std::weak_ptr<WebViewController> weak = self();
      showBackButtonWithAction(*this, [weak] {
        if (auto page = weak.lock(); page && page->navigationController())
          page->navigationController()->popToRootViewControllerAnimated(true);
      });
    }
  }
  // Empties the bar until the next request is allowed; if that one has a row,
  // configNavigationBarItemWithDefinedWebPag fills it again.
  navigationItem().setRightBarButtonItems({});
}

void WebViewController::configNavigationBarItemWithDefinedWebPag() {
  navigationItem().setRightBarButtonItems({});
  if (!pageModel_) return;
  std::weak_ptr<WebViewController> weak = self();
  ui::BarButtonItems items;
  const auto& defined = pageModel_->navBarItems;
  const double n = static_cast<double>(defined.size());
  for (std::size_t i = 0; i < defined.size(); ++i) {
    // Captures the position, not the script: the tap looks the script up in the row that is
    // current by then.
    auto act = [weak, i] {
      if (auto page = weak.lock()) page->navigationBarItemAction(i);
    };
    std::shared_ptr<ui::BarButtonItem> item;
    if (!defined[i].text.empty()) {
      auto button = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 0, 72, 11));
      button->setTitle(defined[i].text, ui::ControlState::Normal);
      button->setTitleColor(ui::Color::rgb255(74, 77, 83), ui::ControlState::Normal);
      button->addTarget(this, [act](ui::Control&) { act(); }, ui::ControlEvent::TouchUpInside);
      item = ui::BarButtonItem::withCustomView(button);
    } else {
      item = ui::BarButtonItem::withImage(ui::Image::named(defined[i].imageUrl)->withAlwaysOriginal(),
                                          [act](ui::BarButtonItem&) { act(); });
      // Shifts each image by its distance from the last button, 35 per place: of three buttons the
      // first gets -70, the second -35 and the last 0.
      item->imageInsets = {0, 0, 0, 35 * (static_cast<double>(i) + 1 - n)};
    }
    item->tag = static_cast<long>(i);
    items.push_back(item);
  }
  addRightBarButtonItems(navigationItem(), items);
}

void WebViewController::navigationBarItemAction(std::size_t index) {
  // A button can outlive the row it was built from, so the index is checked against the current
  // one. Before the first page has finished loading, taps do nothing.
  if (!hasDownLoad_ || !pageModel_ || index >= pageModel_->navBarItems.size()) return;
  webView_->evaluteJavaScriptString(pageModel_->navBarItems[index].script);
}

// Adds the native share button on the two free-trial pages, or anywhere if the opener asked for it
// through showShare_.
void WebViewController::showNavigationBarShareButton() {
  const std::string current = webView_ ? webView_->URL().value_or("") : "";
  if (!(GlobalUtil::isContainString("freeTrial/list", current) ||
        GlobalUtil::isContainString("freeTrial/getFreeDetail", current) || showShare_))
    return;
  std::weak_ptr<WebViewController> weak = self();
  auto item = ui::BarButtonItem::withImage(ui::Image::named("singleGoods_goodsDetail_share")->withAlwaysOriginal(),
                                           [weak](ui::BarButtonItem&) {
                                             if (auto page = weak.lock()) page->shareAction();
                                           });
  addRightBarButtonItem(navigationItem(), item);
}

void WebViewController::shareAction() {
  if (!hasDownLoad_) return;
  const std::string shownTitle = navigationItem().title();
  std::string link = webView_->URL().value_or(url_);
  if (auto parsed = fnd::URL::parse(link))
    if (auto merged = GlobalUtil::setURL(*parsed, fnd::Value{{"source", "app"}})) link = merged->absoluteString();
  presentWebShare(self(), shownTitle, link, shownTitle, shownTitle + " " + link, std::nullopt);
}

// Works through the cases from the most special down. A page of the current row with the prompt
// flag asks first; with the back flag it steps through the history; any other page of that row
// leaves the screen. Off the row, a story's save or delete address leaves too, and the rest go
// back in the history while there is one.
void WebViewController::backAction(ui::Control*) {
  const auto current = webView_->URL();
  const bool same = isSameWebPage(pageModel_, current);
  const bool prompt = pageModel_ && pageModel_->promptFlag == "1";
  if (same && prompt) {
    std::weak_ptr<WebViewController> weak = self();
    // The answer arrives later. If the product chooser inside the page is open, back only closes
    // it and shows the story form again; any other result, an error included, leads to the
    // question.
    webView_->evaluteJavaScriptString("$('#addProduct').is(':visible');", [weak](const fnd::Value& result,
                                                                                  const std::optional<fnd::Error>&) {
      auto page = weak.lock();
      if (!page) return;
      if (result.is_boolean() && result.get<bool>()) {
        page->webView_->evaluteJavaScriptString("$('#storyDiv').show();$('#addProduct').hide();");
        return;
      }
      auto alert = ui::AlertController::alertControllerWithTitle("提示", page->pageModel_->promptMessage,
                                                                 ui::AlertControllerStyle::Alert);
      alert->addAction({"取消", ui::AlertActionStyle::Default, {}});
      alert->addAction({"确定", ui::AlertActionStyle::Default, [weak](const ui::AlertAction&) {
                          // Checked again on the tap, because the screen may be gone or show
                          // another row by the time the alert is answered.
                          if (auto shown = weak.lock(); shown && shown->pageModel_ && shown->pageModel_->promptFlag == "1")
                            shown->popSelf();
                        }});
      page->presentViewController(alert, true);
    });
    return;
  }
  if (same && pageModel_->backFlag == "1") {
    if (webView_->canGoBack()) webView_->goBack();
    else popSelf();
    return;
  }
  if (same) return popSelf();
  if (current && isPOSTOperationRequest(*current)) return popSelf();
  if (webView_->canGoBack()) webView_->goBack();
  else popSelf();
}

void WebViewController::popSelf() {
  // With fewer than two screens on the stack this one is the root and has nothing to return to, so
  // the call does nothing.
  if (auto* stack = navigationController(); stack && stack->viewControllers().size() >= 2)
    stack->popViewControllerAnimated(true);
}

void WebViewController::YPwebviewDidCommitLoad(YPWebView& webView) {
  const std::string current = webView.URL().value_or("");
  const bool store = isStorePage(current);
  if (store && !bundleScript().empty()) webView.evaluteJavaScriptString(bundleScript());
  std::string loginData;
  // Outside the store, or without a member, loginData stays an empty string. The token is erased
  // from the dictionary made for the page; the session keeps its own.
  if (auto& session = UserManager::shareManager(); store && session.userInfo) {
    fnd::Value member = safeSetObjectToDictionary(*session.userInfo);
    member.erase("token");
    loginData = GlobalUtil::dictionaryToJson(member).value_or("");
  }
  // loginData is JSON text inside a JSON object, so the page receives it as a string and not as a
  // nested object.
  const fnd::Value info{{"support", true},
                        {"osName", "iPhone OS"},
                        {"osVersion", ui::Application::shared().systemVersion},
                        {"loginData", loginData}};
  webView.evaluteJavaScriptString("window.jsbinding_runtime.initUserInfo(" +
                                  GlobalUtil::dictionaryToJson(info).value_or("{}") + ")");
  // Without a title from the opener, the document's own title replaces the row's, unless it is
  // empty or the script fails.
  if (!originTitle_ || originTitle_->empty()) {
    std::weak_ptr<WebViewController> weak = self();
    webView.evaluteJavaScriptString("document.title", [weak](const fnd::Value& result, const std::optional<fnd::Error>& error) {
      if (auto page = weak.lock(); page && !error && result.is_string() && !result.get<std::string>().empty())
        page->setTitle(result.get<std::string>());
    });
  }
  showStoryCommentView();
}

void WebViewController::YPwebviewDidFinishLoad(YPWebView& webView) {
  // From here on the scripted buttons and the share button respond; the flag is lowered again only
  // in viewDidLoad.
  hasDownLoad_ = true;
  webView.evaluteJavaScriptString("hideHTMLNavigationBar();");
  configProductInfoFavoriteButton();
}

std::string WebViewController::productIdOfPage() const {
  // For ".../item/info/123.html?x=1" the last part is "123.html?x=1"; cutting at "?" or "#" leaves
  // "123.html", and cutting at the first dot leaves "123". Where there is nothing to cut, find
  // gives npos and substr keeps the whole text.
  std::string last = lastPart(webView_->URL().value_or(url_));
  last = last.substr(0, last.find_first_of("?#"));
  return last.substr(0, last.find('.'));
}

// Runs after each finished load and after each successful change. It starts from an empty star and
// fills it only when the server confirms the state, so what is shown follows the server's answer
// and not the tap.
void WebViewController::configProductInfoFavoriteButton() {
  isFavorite_ = false;
  if (!pageModel_ || pageModel_->urlPath != "item/info") return;
  std::weak_ptr<WebViewController> weak = self();
  auto items = navigationItem().rightBarButtonItems();
  auto star = ui::BarButtonItem::withImage(ui::Image::named("xing_icon"), [weak](ui::BarButtonItem&) {
    if (auto page = weak.lock()) page->favoriteProductAction();
  });
  star->tag = kFavoriteTag;
  // An earlier star is replaced in its place, so repeated calls do not line up several of them.
  const auto old = std::find_if(items.begin(), items.end(), [](const auto& item) { return item->tag == kFavoriteTag; });
  if (old != items.end()) *old = star;
  else items.push_back(star);
  addRightBarButtonItems(*this, items);
  auto& session = UserManager::shareManager();
  if (!session.userInfo) {
    isDealingFavorite_ = false;
    return;
  }
  startLoading(*this, "加载中...");
  // Kept in requests_ as a cancellable query about the state, unlike the requests that change it
  // in favoriteProductAction.
  requests_.push_back(fnd::cancelling(InterfaceManager::getProductCollectionState(
      productIdOfPage(), session.userInfo->mid,
      [weak, items, star](bool success, const InterfaceData& data, const std::optional<fnd::Error>&,
                          const std::optional<std::string>& message) {
        auto page = weak.lock();
        if (!page) return;
        stopLoading(*page);
        // After a tap the flag stays up through the change and through this query, so a second tap
        // cannot act on an outdated isFavorite_.
        page->isDealingFavorite_ = false;
        if (!success) return showTextPrompt(*page, message.value_or(""));
        const fnd::Value* state = data.json();
        if (!state || !state->is_string() || state->get<std::string>() != "COLLECTED") return;
        page->isFavorite_ = true;
        // The captured items hold this same star object, so changing it here changes the entry
        // that is put back on the bar.
        star->image = ui::Image::named("xing_fill");
        star->tintColor = colorWithHex("f22a65");
        addRightBarButtonItems(*page, items);
      })));
}

void WebViewController::favoriteProductAction() {
  auto& session = UserManager::shareManager();
  if (!session.userInfo) {
    // Without a member the tap goes to the page's own login script and no request is sent.
    webView_->evaluteJavaScriptString("qvk.user.auth(function (status, result) {});");
    return;
  }
  if (isDealingFavorite_) return;
  isDealingFavorite_ = true;
  startLoading(*this, "加载中...");
  std::weak_ptr<WebViewController> weak = self();
  auto done = [weak](bool success, const InterfaceData&, const std::optional<fnd::Error>&,
                     const std::optional<std::string>& message) {
    // Posted before the page is looked up, so other screens hear of the change even when this one
    // has gone.
    if (success) fnd::NotificationCenter::defaultCenter().post(kFavouritesChanged);
    auto page = weak.lock();
    if (!page) return;
    stopLoading(*page);
    if (success) return page->configProductInfoFavoriteButton();
    showTextPrompt(*page, message.value_or(""));
    page->isDealingFavorite_ = false;
  };
  const std::string id = productIdOfPage();
  // The member's favourite changes when the page is left first too; only the page's update ends.
  if (isFavorite_) InterfaceManager::cancelProductCollection(id, session.userInfo->mid, done);
  else InterfaceManager::collectProduct(id, session.userInfo->mid, done);
}

void WebViewController::YPwebviewLoadProgress(YPWebView&, double progress) { progressView_->setProgress(progress, true); }

void WebViewController::YPwebviewDidLoadFailedWithError(YPWebView&, const fnd::Error& error) {
  // These two codes leave the page as it is. Any other shows the error prompt, whose callback runs
  // loadWebView again.
  if (error.code == fnd::URLError::Cancelled || error.code == 102) return;
  std::weak_ptr<WebViewController> weak = self();
  auto hud = TRPromptHUD::showHUDInView(*view(), TRPromptHUD::kModeServerError, false, [weak] {
    if (auto page = weak.lock()) page->loadWebView();
  });
  if (hud && hud->label) hud->label->setText(GlobalUtil::getNetworkErrorCodeDescription(error.code));
  progressView_->setProgress(0);
}

// Judges a message by the frame that sent it, not by url_: it must be the main frame and its
// address a store page. What passes is still ignored unless it bears the bridge's name.
void WebViewController::userContentControllerDidReceiveScriptMessage(const sdk::ScriptMessage& message) {
  if (!message.isMainFrame || !isStorePage(message.frameURL)) {
    fnd::log("web container: a bridge message from a page outside the store was ignored");
    return;
  }
  fnd::log("[DEBUG] JS 调用了 " + message.name + " 方法");
  if (fnd::asciiLowercase(message.name) == kBridgeName && scriptHandler_) scriptHandler_->handleScriptMessage(message.body);
}

// Returns whether the web view may load the request itself. False can also mean that another
// screen has taken the address over, so the work in each branch has to match the value returned.
bool WebViewController::YPwebviewShouldStartLoadWithRequest(YPWebView& webView, const fnd::HttpRequest& request, int) {
  const std::string& address = request.url;
  const auto parsed = fnd::URL::parse(address);
  if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) return false;
  // A product address opens the native product screen: ".../v2/h5/item/123.html" gives the id
  // "123".
  if (GlobalUtil::isContainString("v2/h5/item", address)) {
    std::string id = lastPart(address);
    id = id.substr(0, id.find('.'));
    mall::open(*this, ProductRoute{id});
    return false;
  }
  const auto current = webView.URL();
  auto requestRow = getDefinePageModel(h5PageArray_, address);
  const bool same = isSameWebPage(pageModel_, address);
  const bool sameTab = isSameTabWebPage(pageModel_, requestRow);
  bool allow = true;
  bool openedElsewhere = false;
  // A page of the current row stays here. A page with a row of its own, outside the current tab
  // group, moves to another container, unless the current page is a story operation whose
  // follow-up belongs here. From the category page, the remaining addresses become native product
  // lists. Whatever is left loads here.
  if (same) {
    allow = true;
  } else if (requestRow && !sameTab) {
    if (current && isCycleStoryOperationRequest(*current)) {
      allow = true;
    } else {
      openH5WebViewInStartLoadRequest(address);
      allow = false;
      openedElsewhere = true;
    }
  } else if (pageModel_ && GlobalUtil::isContainString("mobile/productItem", pageModel_->urlPath)) {
    openProductListByCategory(address);
    allow = false;
    openedElsewhere = true;
  }
  const bool storyOperation = isCycleStoryOperationRequest(address);
  // A form post loads where it was sent, unless it has just been opened elsewhere.
  if (request.method == "POST" && !storyOperation) return !openedElsewhere;
  // Saving or deleting a story has no row of its own, so it borrows the story list's title,
  // refresh flag and buttons.
  if (storyOperation) requestRow = getDefinePageModel(h5PageArray_, "story/storyList");
  if (allow) {
    updateNavigationBar();
    // An allowed address without a row leaves url_, pageModel_ and the refresh flag on the last
    // known page.
    if (requestRow) {
      url_ = address;
      pageModel_ = requestRow;
      showRefrensh_ = requestRow->refrensh == "1";
      configNavigationBarItemWithDefinedWebPag();
    }
  }
  showNavigationBarShareButton();
  // The comment bar belongs to the page being left; the commit puts a new one up if the next page
  // is a story.
  if (allow) hideStoryCommentView();
  allowRequestFlag_ = allow;
  return allow;
}

// Looks for an open container with the same kind of page before pushing a new one, which keeps the
// stack from growing with each change of tab.
void WebViewController::openH5WebViewInStartLoadRequest(const std::string& address) {
  const auto target = getDefinePageModel(h5PageArray_, address);
  auto* stack = navigationController();
  if (!stack) return;
  for (const auto& screen : stack->viewControllers()) {
    auto* page = dynamic_cast<WebViewController*>(screen.get());
    if (!page || !target) continue;
    const auto row = getDefinePageModel(h5PageArray_, page->url_);
    if (!row) continue;
    // Groups decide when both rows have one: "Circle/MyJoin" reuses a container showing
    // "topic/uctopic", both in group "1". If either has none, the fragments must be equal.
    const bool matches = target->tabGroupFlag.empty() || row->tabGroupFlag.empty() ? target->urlPath == row->urlPath
                                                                                   : target->tabGroupFlag == row->tabGroupFlag;
    if (!matches) continue;
    // Set before the pop, because a container with the refresh flag loads url_ when it appears.
    // Only one without the flag is loaded here, which avoids loading it twice.
    page->url_ = address;
    if (!page->showRefrensh_) page->loadWebView();
    stack->popToViewController(page, true);
    return;
  }
  auto page = ui::make<WebViewController>();
  // Has to come before the push, since viewDidLoad picks the row by this address.
  page->setUrl(address);
  page->hidesBottomBarWhenPushed = true;
  stack->pushViewController(page, true);
}

void WebViewController::openProductListByCategory(const std::string& address) {
  std::string id = lastPart(address);
  // Takes out each ".html", five characters at a time: "12.html" becomes "12".
  for (std::size_t at; (at = id.find(".html")) != std::string::npos;) id.erase(at, 5);
  mall::open(*this, ProductListRoute{id, ProductListRoute::Category, "分类产品列表(" + id + ")"});
}

// Has to run before a WebRoute is opened. The closure only fills in a new container; the optional
// titles are passed on when present, so that updateNavigationBar can tell a missing one from an
// empty one.
void registerWebScreens() {
  registerPlainWebPages();
  Router::implement<WebRoute>([](const WebRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::make<WebViewController>();
    page->setUrl(route.url);
    if (route.title) page->setTitle(*route.title);
    if (route.originTitle) page->setOriginTitle(*route.originTitle);
    page->setShowShare(route.showShare);
    return page;
  });
  // The mall home's banner links: the store page in the same container.
  ScreenRegistry::registerRouteName<WebRoute>("BannerWebViewController", [](const fnd::AnyMap& parameters) {
    return WebRoute{.url = parameters.get<std::string>("bannerLinkUrl").value_or("")};
  });
}

}  // namespace mall

// ---- Story comments ----

namespace mall {

std::shared_ptr<CommentTextFieldView> WebViewController::commentBar() const {
  // Asking for view() could load it, so an unloaded screen answers at once that it has no bar.
  if (!isViewLoaded()) return nullptr;
  // The bar is found by its tag on each call and not kept in a field, so taking it out of the view
  // is all that is needed to forget it.
  for (const auto& child : const_cast<WebViewController*>(this)->view()->subviews())
    if (child->tag() == CommentTextFieldView::kTag) return std::dynamic_pointer_cast<CommentTextFieldView>(child);
  return nullptr;
}

void WebViewController::showStoryCommentView() {
  const std::string current = webView_ ? webView_->URL().value_or("") : std::string();
  // The address is lowercased before the search, so kStoryPage has to be written in lower case.
  if (fnd::asciiLowercase(current).find(kStoryPage) == std::string::npos) return;
  auto bar = commentBar();
  if (!bar) {
    bar = CommentTextFieldView::create();
    bar->delegate = std::static_pointer_cast<CommentTextFieldViewDelegate>(self());
    bar->textViewDelegate = std::static_pointer_cast<ui::TextViewDelegate>(self());
    bar->setTag(CommentTextFieldView::kTag);
    // At the bottom of the page's view, which starts below the navigation bar, not at the screen's top.
    bar->positionY = view()->bounds().height() - CommentTextFieldView::kIdleHeight;
    bar->resetState();
    view()->addSubview(bar);
  }
  // Each commit of a story page builds a new target, also for a bar that is already there, so a
  // target set by focusStoryComment does not carry over to the next page.
  auto target = std::make_shared<CommentStoryRequestModel>();
  // The first non-empty storyId wins: "?storyId=&storyId=7" gives 7. Without one the target's id
  // is left unset.
  if (const auto parsed = fnd::URL::parse(current))
    for (const auto& [name, value] : fnd::parseQuery(parsed->query().value_or("")))
      if (name == "storyId" && !value.empty()) {
        target->storyId = value;
        break;
      }
  if (auto& session = UserManager::shareManager(); session.userInfo) target->userCode = session.userInfo->mid;
  bar->commentModel = std::move(target);
}

void WebViewController::hideStoryCommentView() {
  if (auto bar = commentBar()) bar->removeFromSuperview();
}

void WebViewController::focusStoryComment(std::shared_ptr<CommentStoryRequestModel> target) {
  auto bar = commentBar();
  if (!bar || !target) return;
  // The target is in place before the keyboard opens, so what is typed belongs to it.
  bar->commentModel = std::move(target);
  bar->textView->becomeFirstResponder();
}

// Refuses the keyboard without a member and starts the page's login script instead; the shopper
// has to tap again after logging in.
bool WebViewController::textViewShouldBeginEditing(ui::TextView&) {
  if (UserManager::shareManager().userInfo) return true;
  if (webView_) webView_->evaluteJavaScriptString("qvk.user.auth(function (status, result) {});");
  return false;
}

void WebViewController::openChooseImage(const std::vector<std::shared_ptr<ui::Image>>& tiles) {
  // Four pictures are the limit. Leaving here at four also keeps the unsigned subtraction below
  // from wrapping; with one tile, three more can be chosen.
  if (tiles.size() > 3) return;
  picker_ = std::make_shared<sdk::AssetPickerController>();
  picker_->finishButtonColor = ui::Color::rgb255(0, 122, 255);
  picker_->delegate = std::static_pointer_cast<sdk::AssetPickerControllerDelegate>(self());
  picker_->assetsFilter = sdk::AssetsFilter::AllPhotos;
  picker_->maximumNumberOfSelection = 4 - tiles.size();
  sdk::AssetPickerController::present(*this, picker_, true);
}

void WebViewController::didFinishPickingAssets(sdk::AssetPickerController& picker,
                                               const std::vector<std::shared_ptr<sdk::Asset>>& assets) {
  picker.dismiss(true);
  auto bar = commentBar();
  if (!bar) return;
  std::vector<std::shared_ptr<ui::Image>> images;
  for (const auto& asset : assets) {
    // An asset without a full-size image is skipped. The bar is updated inside the loop, so if no
    // asset yields an image it keeps the pictures it had.
    if (!asset || !asset->fullResolutionImage()) continue;
    images.push_back(asset->fullResolutionImage());
    bar->setChoosedImageArray(images);
  }
}

void WebViewController::sendComment(const CommentStoryRequestModel& comment,
                                    const std::vector<std::shared_ptr<ui::Image>>& images) {
  startLoading(*this, std::string("加载中..."));
  // Holds its own copy of the list, so the images stay alive until the form is built, whenever
  // that happens.
  auto pictures = [images](MultipartFormData& form) {
    for (const auto& image : images) {
      if (!image) continue;
      // The rotation is applied to the picture before encoding, so it does not depend on
      // orientation data surviving in the upload; the quality of 0.1 keeps the upload small.
      const auto upright = rotateImageToOrientationUp(*image);
      const auto jpeg = upright->jpegData(0.1);
      form.appendPartWithFileData(std::string(jpeg.begin(), jpeg.end()), "commentImgs", "image1", "image/png");
    }
  };
  std::weak_ptr<WebViewController> weak = self();
  // The member's comment goes on when the page is left first; only the page's update ends.
  InterfaceManager::commentStory(comment, pictures,
                                 [weak](bool success, const InterfaceData&, const std::optional<fnd::Error>&,
                                        const std::optional<std::string>& message) {
                                   auto page = weak.lock();
                                   if (!page) return;
                                   stopLoading(*page);
                                   if (success) {
                                     // Loading the page again lets it show the new comment; a
                                     // failure shows the server's message or a fixed text. The bar
                                     // is reset in both cases.
                                     if (page->webView_) page->webView_->reload();
                                   } else {
                                     showTextPrompt(*page, message.value_or("上传失败"));
                                   }
                                   if (auto bar = page->commentBar()) bar->resetState();
                                 });
}

}  // namespace mall
