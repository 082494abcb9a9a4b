#pragma once
// The web page container: one store page inside the native navigation. It loads its address in
// the web view wrapper, takes title, bar buttons, refresh and back rules from the page table,
// routes every navigation (in place, to an open container, to a new one, or to a native product
// page or category list), runs its scripts in each committed page and hands the page's bridge
// messages to its script bridge. Store pages (https, or the environment's own scheme on
// loopback, on the hosts of the interface, community and mobile-site families) get the bundle
// script, the member data and the bridge; other pages show without them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/lifetime.h"
#include "kit/BaseViewController.h"
#include "services/asset_picker.h"
#include "web/CommentTextFieldView.h"
#include "web/URLPageModel.h"
#include "web/YPWebView.h"

namespace mall {

class JSMessageHandler;

// Reports page views to the usage analytics, named by the title or else the address.
class BaseWebViewController : public BaseViewController {
 public:
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  virtual std::string getUMPageName() const;
};

class WebViewController : public BaseWebViewController,
                          public YPWebViewDelegate,
                          public ScriptMessageHandler,
                          public CommentTextFieldViewDelegate,
                          public ui::TextViewDelegate,
                          public sdk::AssetPickerControllerDelegate {
 public:
  static constexpr const char* kStoryPage = "story/quan_tiezi";
  WebViewController();
  ~WebViewController() override;

  void setUrl(std::string url) { url_ = std::move(url); }
  const std::string& url() const { return url_; }
  void setOriginTitle(std::string title) { originTitle_ = std::move(title); }
  const std::optional<std::string>& originTitle() const { return originTitle_; }
  void setShowShare(bool show) { showShare_ = show; }
  bool showShare() const { return showShare_; }
  bool showRefrensh() const { return showRefrensh_; }
  const std::optional<URLPageModel>& pageModel() const { return pageModel_; }
  const std::shared_ptr<YPWebView>& webView() const { return webView_; }
  JSMessageHandler& scriptHandler() { return *scriptHandler_; }
  bool hasDownLoad() const { return hasDownLoad_; }
  bool allowRequestFlag() const { return allowRequestFlag_; }
  // The product of the shown product page is among the member's favourites.
  bool isFavorite() const { return isFavorite_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  std::string getUMPageName() const override;
  void backAction(ui::Control* sender) override;

  void loadWebView();
  void updateNavigationBar();
  void shareAction();
  // Whether `url` is a page of the store's own hosts (see above).
  static bool isStorePage(const std::string& url);

  // The wrapper's events.
  bool YPwebviewShouldStartLoadWithRequest(YPWebView&, const fnd::HttpRequest&, int navigationType) override;
  void YPwebviewDidCommitLoad(YPWebView&) override;
  void YPwebviewDidFinishLoad(YPWebView&) override;
  void YPwebviewLoadProgress(YPWebView&, double progress) override;
  void YPwebviewDidLoadFailedWithError(YPWebView&, const fnd::Error&) override;
  // The bridge's channel "qvk".
  void userContentControllerDidReceiveScriptMessage(const sdk::ScriptMessage& message) override;

  // Story comments: on a story page the comment bar (tag 1012) lies over the page, aimed at the
  // story; every load the routing allows removes it.
  void showStoryCommentView();
  void hideStoryCommentView();
  // Aims the bar at a comment of the story and gives it the keyboard (nothing without a bar).
  void focusStoryComment(std::shared_ptr<CommentStoryRequestModel> target);
  std::shared_ptr<CommentTextFieldView> commentBar() const;
  const std::shared_ptr<sdk::AssetPickerController>& pickerImageController() const { return picker_; }
  void sendComment(const CommentStoryRequestModel& comment, const std::vector<std::shared_ptr<ui::Image>>& images) override;
  void openChooseImage(const std::vector<std::shared_ptr<ui::Image>>& tiles) override;
  // Typing needs a member: without one the page is asked to log in.
  bool textViewShouldBeginEditing(ui::TextView& view) override;
  void didFinishPickingAssets(sdk::AssetPickerController& picker, const std::vector<std::shared_ptr<sdk::Asset>>& assets) override;

 private:
  void setupWebView();
  void configNavigationBarItemWithDefinedWebPag();
  void navigationBarItemAction(std::size_t index);
  void showNavigationBarShareButton();
  void configProductInfoFavoriteButton();
  void favoriteProductAction();
  std::string productIdOfPage() const;
  void openH5WebViewInStartLoadRequest(const std::string& url);
  void openProductListByCategory(const std::string& url);
  void popSelf();
  std::shared_ptr<WebViewController> self();

  std::string url_;
  std::optional<std::string> originTitle_;
  bool showShare_ = false, showRefrensh_ = false, hasDownLoad_ = false, allowRequestFlag_ = false;
  bool isFirstLoad_ = true, isFavorite_ = false, isDealingFavorite_ = false;
  std::optional<URLPageModel> pageModel_;
  std::vector<URLPageModel> h5PageArray_;
  std::shared_ptr<YPWebView> webView_;
  std::shared_ptr<ui::ProgressView> progressView_;
  std::unique_ptr<JSMessageHandler> scriptHandler_;
  std::vector<fnd::Subscription> requests_;
  std::shared_ptr<sdk::AssetPickerController> picker_;
};

// Implements the web container's route (WebRoute) and registers the mall home's banner page by
// name ("BannerWebViewController": "bannerLinkUrl").
void registerWebScreens();

}  // namespace mall
