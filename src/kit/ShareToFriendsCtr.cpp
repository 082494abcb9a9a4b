/*
 * Shows a page with a code image to scan and, at the bottom, a strip of share buttons for the
 * installed apps. The strip settles its own height in drawView, and the page reads that height to
 * place the code image, so loadSharePlat has to run before loadSemacode. A tap goes from the
 * strip's button through wxBlock or qqBlock to shareToFriendWithPlat, which starts a share and
 * keeps it in shares_ until it finishes.
 */
#include "kit/ShareToFriendsCtr.h"

#include <algorithm>
#include <tuple>

#include "kit/AppStore.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "ui/application.h"

namespace mall {

namespace {
constexpr double kStripHeight = 130;
constexpr double kNavigationBottom = 64;
constexpr double kCodeSide = 130;

std::shared_ptr<ui::Button> captionButton(const std::string& title) {
  auto caption =
      Tools::buttonWithFrame(ui::Rect(0, 0, 60, 20), title, ui::Color::grayColor(), std::nullopt, std::nullopt);
  caption->titleLabel().setFont(ui::Font::systemFont(13));
  return caption;
}
}  // namespace

// ---- ShareToFriendsPlatView ----

void ShareToFriendsPlatView::drawView() {
  const double W = ui::Screen::main().bounds().width();
  double stripHeight = height();
  separateView = getSeparateViewWithMessage("分享给好友");
  addSubview(separateView);

  // The width left by two 50-wide icons is split into 5.4 units: 1.5 at each side and 2.4 between.
  // For W = 370 a unit is 50, so the icons start at 75 and 245 and the right margin is 75 again.
  const float u = (static_cast<float>(W) - 100) / 5.4f;
  ui::Control::Action wx = [this](ui::Control&) { wxMethod(); };
  ui::Control::Action qq = [this](ui::Control&) { qqMethod(); };
  wxButton =
      Tools::buttonWithFrame(ui::Rect(1.5f * u, 30, 50, 50), std::string(), std::nullopt, "wecat_login", std::nullopt);
  wxLabelButton = captionButton("微信好友");
  qqButton = Tools::buttonWithFrame(ui::Rect(3.9f * u + 50, 30, 50, 50), std::string(), std::nullopt, "qq_login",
                                    std::nullopt);
  qqLabelButton = captionButton("QQ好友");
  for (auto& [icon, caption, action] :
       {std::tuple{wxButton, wxLabelButton, wx}, std::tuple{qqButton, qqLabelButton, qq}}) {
    // The icon's centre is at y = 55, so the caption is centred at 97 and spans 87 to 107, just
    // below the icon's end at 80.
    caption->setCenter({icon->center().x, icon->center().y + 42});
    icon->addTarget(this, action, ui::ControlEvent::TouchUpInside);
    caption->addTarget(this, action, ui::ControlEvent::TouchUpInside);
    addSubview(icon);
    addSubview(caption);
  }

  const bool hasQQ = UMSharePublicClass::installedQQ(), hasWX = UMSharePublicClass::installedWX();
  // Changes x only, so a lone icon and its caption keep their vertical distance.
  auto centre = [W](ui::View& view) { view.setCenter({W / 2, view.center().y}); };
  if (!hasWX) {
    wxButton->setHidden(true);
    wxLabelButton->setHidden(true);
  }
  if (!hasQQ) {
    qqButton->setHidden(true);
    qqLabelButton->setHidden(true);
  }
  if (hasQQ && !hasWX) {
    centre(*qqButton);
    centre(*qqLabelButton);
  } else if (hasWX && !hasQQ) {
    centre(*wxButton);
    centre(*wxLabelButton);
  } else if (!hasWX && !hasQQ) {
    separateView->removeFromSuperview();
    // The zero height tells loadSemacode that there is no strip.
    stripHeight = 0;
  }
  setHeight(stripHeight);
}

std::shared_ptr<ui::View> ShareToFriendsPlatView::getSeparateViewWithMessage(const std::string& message) {
  const double W = ui::Screen::main().bounds().width();
  auto separator = ui::make<ui::View>(ui::Rect(0, 0, width(), 20));
  const auto textWidth = static_cast<float>(Tools::sizeForText(message, ui::Font::systemFont(14)).width);
  // The 40 is four gaps of 10: outside each line and between each line and the text. With W = 320
  // and a text of 70, c is 105, so the lines span 10 to 115 and 205 to 310 around a text from 125
  // to 195.
  const float c = (static_cast<float>(W) - textWidth - 40) / 2;
  auto line = [&](double x) {
    auto l = ui::make<ui::View>(ui::Rect(x, 10, c, 1));
    l->setBackgroundColor(ui::Color::lightGrayColor());
    separator->addSubview(l);
  };
  line(10);
  separator->addSubview(Tools::labelWithFrame(ui::Rect(0, 0, W, 20), message, ui::Color::grayColor(),
                                              ui::TextAlignment::Center, ui::Font::systemFont(14)));
  line(W - 10 - c);
  return separator;
}

void ShareToFriendsPlatView::wxMethod() {
  if (wxBlock) wxBlock();
}

void ShareToFriendsPlatView::qqMethod() {
  if (qqBlock) qqBlock();
}

// ---- ShareToFriendsCtr ----

void ShareToFriendsCtr::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(colorWithHex("f4f4f4"));
  setNavigationBarTitle("邀请好友");
  loadUI();
}

void ShareToFriendsCtr::loadUI() {
  loadSharePlat();
  loadSemacode();
}

void ShareToFriendsCtr::loadSharePlat() {
  const ui::Rect screen = ui::Screen::main().bounds();
  // The y is counted in a view taken to be 64 shorter than the screen: on a screen 568 high the
  // strip starts at 374 and ends at 504.
  sharePlatView = ui::make<ShareToFriendsPlatView>(
      ui::Rect(0, screen.height() - kNavigationBottom - kStripHeight, screen.width(), kStripHeight));
  sharePlatView->drawView();
  // Weak, because the page owns the strip and the strip owns both blocks.
  std::weak_ptr<ShareToFriendsCtr> weak = self<ShareToFriendsCtr>();
  sharePlatView->wxBlock = [weak] {
    if (auto page = weak.lock()) page->shareToFriendWithPlat(0);
  };
  sharePlatView->qqBlock = [weak] {
    if (auto page = weak.lock()) page->shareToFriendWithPlat(1);
  };
  view()->addSubview(sharePlatView);
}

void ShareToFriendsCtr::loadSemacode() {
  const double W = ui::Screen::main().bounds().width();
  // Without the strip the code image sits 40 lower, in the space that is left free.
  const double y = sharePlatView && sharePlatView->height() != 0 ? 75 : 115;
  semacodeView = ui::make<ui::ImageView>(ui::Rect((W - kCodeSide) / 2, y, kCodeSide, kCodeSide));
  semacodeView->setImage(ui::Image::named("setting_semacode"));
  semacodeView->setBackgroundColor(ui::Color::lightGrayColor());
  view()->addSubview(semacodeView);
  view()->addSubview(Tools::labelWithFrame(ui::Rect(0, semacodeView->frame().maxY() + 20, W, 20),
                                           "邀请好友扫二维码，下载塔沃商城", ui::Color::grayColor(),
                                           ui::TextAlignment::Center, ui::Font::systemFont(14)));
}

void ShareToFriendsCtr::shareToFriendWithPlat(std::int32_t plat) {
  auto share = std::make_shared<UMSharePublicClass>();
  auto content = std::make_shared<UMShareDataModel>();
  content->shareTitle = "塔沃商城APP";
  content->shareText = "塔沃商城-买家电够省心-塔沃集团唯一官方商城";
  content->shareLocalImg = ui::Image::named("appIcon");
  content->shareLinkUrl = appStorePageURL();
  // Stored before the share starts, so that it outlives this method and the finished block finds
  // it even when called at once.
  shares_.push_back(share);
  std::weak_ptr<ShareToFriendsCtr> weak = self<ShareToFriendsCtr>();
  // The raw pointer serves only for comparison, to remove this share and leave others running.
  // Capturing the shared pointer would make the share own itself through its block.
  share->finishedBlock = [weak, raw = share.get()] {
    if (auto page = weak.lock()) std::erase_if(page->shares_, [raw](const auto& s) { return s.get() == raw; });
  };
  // Any value of plat other than 0 goes to QQ.
  share->umShareDataAndPlats(content, {plat == 0 ? "wxsession" : "qq"}, false, self<ShareToFriendsCtr>());
}

}  // namespace mall
