#pragma once
// Three small pages of the account area: the about page (version and "recommend to friends"
// through the sharing client), the questionnaire web page of the current environment, and the
// empty message list.
#include <memory>
#include <string>

#include "kit/AppStore.h"
#include "kit/BaseViewController.h"
#include "services/browser_view.h"
#include "ui/controls.h"
#include "ui/view_controller.h"

namespace mall {

// Made from the storyboard "AboutVCStoryboard" (identifier "AboutVCStoryboard").
class AboutViewController : public ui::ViewController {
 public:
  static constexpr const char* kStoryboard = "AboutVCStoryboard";
  static constexpr const char* kShareText = "塔沃商城-买家电够省心-塔沃集团唯一官方商城";
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void shareButtonActiong();
  std::shared_ptr<ui::Button> shareBut;
  std::shared_ptr<ui::Label> versionLab;
};

class QuestionnairesCtr : public BaseViewController, public sdk::BrowserViewDelegate {
 public:
  void viewDidLoad() override;
  void didStartProvisionalNavigation(sdk::BrowserView&) override;
  void didFinishNavigation(sdk::BrowserView&) override;
  void didFailNavigation(sdk::BrowserView&, const fnd::Error&) override;
  std::shared_ptr<sdk::BrowserView> webView;
};

class MessageListViewController : public BaseViewController {
 public:
  void viewDidLoad() override;
};

// The storyboard's layout of the about page.
void registerAboutStoryboard();

}  // namespace mall
