/*
 * Builds the about, survey and message list pages. A registered factory creates the about page
 * with its label and button; viewDidLoad then styles and attaches them, and viewWillAppear gives
 * the shared social client its titles and links before the button can be tapped. The survey page
 * loads a web page and ties its loading indicator to the browser's delegate calls.
 */
#include "account/AboutPages.h"

#include "foundation/bundle.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "kit/ViewControllerProgressHUD.h"
#include "network/ServerEnvironment.h"
#include "services/social_client.h"
#include "ui/application.h"
#include "ui/scene.h"

namespace mall {

namespace {

ui::Color shareColor() { return ui::Color::rgba(255 / 255.0, 64 / 255.0, 129 / 255.0); }

}  // namespace

void registerAboutStoryboard() {
  ui::Storyboard::registerController(AboutViewController::kStoryboard, AboutViewController::kStoryboard, [] {
    auto page = ui::make<AboutViewController>();
    const double w = ui::Screen::main().bounds().width();
    page->versionLab = Tools::labelWithFrame(ui::Rect(0, 200, w, 20), std::string(), ui::Color::grayColor(),
                                             ui::TextAlignment::Center, ui::Font::systemFont(14));
    // Centres the 200-wide button: on a screen 320 wide, x is 60.
    page->shareBut = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect((w - 200) / 2, 260, 200, 44));
    page->shareBut->setTitle("推荐给好友", ui::ControlState::Normal);
    page->shareBut->setTitleColor(shareColor(), ui::ControlState::Normal);
    // The page owns the button and the button's action would own the page; a weak reference avoids
    // that cycle.
    std::weak_ptr<AboutViewController> weak = page;
    page->shareBut->addTarget(
        page.get(),
        [weak](ui::Control&) {
          if (auto p = weak.lock()) p->shareButtonActiong();
        },
        ui::ControlEvent::TouchUpInside);
    return page;
  });
}

void AboutViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  setTitle("关于");
  // A page made without the registered factory may have neither control, so each is checked before
  // use.
  if (shareBut) {
    shareBut->layer().masksToBounds = true;
    shareBut->layer().cornerRadius = 10;
    shareBut->layer().borderWidth = 0.8;
    shareBut->layer().borderColor = shareColor();
    view()->addSubview(shareBut);
  }
  if (versionLab) {
    versionLab->setText("iOS v" + fnd::Bundle::mainBundle().shortVersionString());
    view()->addSubview(versionLab);
  }
}

void AboutViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  auto& client = sdk::SocialClient::shared();
  const std::string link = appStorePageURL();
  // Set on each appearance because the client is shared and may hold values from elsewhere.
  for (const char* platform : {"qq", "wxsession", "wxtimeline"}) {
    client.setTitle(platform, "塔沃商城");
    client.setUrl(platform, link);
  }
  // Weibo shows the text with the link after it.
  client.setTitle("sina", std::string(kShareText) + " " + link);
}

void AboutViewController::shareButtonActiong() {
  sdk::SocialClient::shared().postShare({"sina", "wxsession", "wxtimeline", "qq"}, kShareText, ui::Image::named("icon"),
                                        std::nullopt, self<AboutViewController>(), {});
}

void QuestionnairesCtr::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("问卷调查");
  webView = ui::make<sdk::BrowserView>(ui::Rect(0, 0, ui::Screen::main().bounds().width(), viewH));
  // The delegate is set before the request starts, so the start callback that shows the indicator
  // is not missed.
  webView->setDelegate(self<QuestionnairesCtr>());
  view()->addSubview(webView);
  webView->loadRequest(fnd::HttpRequest("GET", ServerEnvironment::SurveyPageUrl()));
}

void QuestionnairesCtr::didStartProvisionalNavigation(sdk::BrowserView&) { startLoading(*this); }

// Finish and failure both stop the indicator, matching the start call above.
void QuestionnairesCtr::didFinishNavigation(sdk::BrowserView&) { stopLoading(*this); }

void QuestionnairesCtr::didFailNavigation(sdk::BrowserView&, const fnd::Error& error) {
  // Runs for a cancelled load too; only the alert is held back.
  stopLoading(*this);
  // A load that a newer one replaced did not fail.
  if (error.code != fnd::URLError::Cancelled) Tools::alertWithMessage("网络不给力呀");
}

void MessageListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("我的消息");
  // Comes after the base class's setup, so it replaces any background set there.
  view()->setBackgroundColor(colorWithHex("f2f2f2"));
}

}  // namespace mall
