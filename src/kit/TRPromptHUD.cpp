/*
 * Builds an empty-state panel, fills it from a mode table and places it over a view whose
 * scrolling it switches off. The setters pass their change through one update step, which applies
 * it on the panel's own thread and then lays the column out again. Showing a panel first removes
 * the earlier one, and hiding one gives scrolling back to the view. The button runs the action
 * supplied by the caller; it does not hide the panel itself.
 */
#include "kit/TRPromptHUD.h"

#include "foundation/run_loop.h"
#include "kit/GlobalUtil.h"
#include "network/GetNetworkInfoModel.h"
#include "ui/animation.h"
#include "ui/font.h"
#include "ui/scroll_view.h"
#include "ui/text_metrics.h"

namespace mall {

namespace {
constexpr double kImageTop = 85;
constexpr double kImageSide = 102;
constexpr double kGap = 20;
constexpr double kButtonWidth = 112;
constexpr double kButtonHeight = 30;
constexpr double kFade = 0.25;

// Links a mode to its bundle image and title; configPromptMode looks rows up by mode, so their
// order does not matter.
struct ModeRow {
  int mode;
  const char* image;
  const char* text;
};
constexpr ModeRow kModes[] = {
    {TRPromptHUD::kModeNoNetwork, "none_net", "没有网络，请检查网络"},
    {TRPromptHUD::kModeServerError, "none_data", "服务器请求出错"},
    {TRPromptHUD::kModeNoData, "none_search", "很抱歉，没有相关数据"},
};

// Switches scrolling of a scroll view (tables and collections included) or a text view.
void setScrollingEnabled(ui::View& view, bool enabled) {
  if (auto* scroll = dynamic_cast<ui::ScrollView*>(&view)) scroll->setScrollEnabled(enabled);
  else if (auto* text = dynamic_cast<ui::TextView*>(&view)) text->scrollEnabled = enabled;
}

// Empty text measures zero, so an unused line takes no room in the column.
ui::Size textSize(const ui::Label& l) { return l.text().empty() ? ui::Size{} : ui::sizeOfText(l.text(), l.font()); }
bool present(const std::optional<std::string>& t) { return t && !t->empty(); }
}  // namespace

TRPromptHUD::TRPromptHUD(ui::Rect frame) : ui::View(frame) {
  imageView = ui::make<ui::ImageView>();
  imageView->setBackgroundColor(ui::Color::clearColor());
  imageView->setHidden(true);
  label = ui::make<ui::Label>();
  label->setBackgroundColor(ui::Color::clearColor());
  label->setFont(ui::Font::systemFont(19));
  detailLabel = ui::make<ui::Label>();
  detailLabel->setBackgroundColor(ui::Color::clearColor());
  detailLabel->setFont(ui::Font::systemFont(15));
  actionButton = ui::make<ui::Button>(ui::ButtonType::Custom);
  actionButton->layer().borderWidth = 1;
  actionButton->layer().borderColor = ui::Color::white(0.5);
  actionButton->layer().cornerRadius = 4;
  actionButton->layer().masksToBounds = true;
  actionButton->setTitleColor(ui::Color::rgba(0.38, 0.38, 0.38), ui::ControlState::Normal);
  actionButton->titleLabel().setFont(ui::Font::systemFont(15));
  actionButton->setHidden(true);
  actionButton->addTarget(
      this, [this](ui::Control&) { promptButtonAction(); }, ui::ControlEvent::TouchUpInside);
  addSubview(imageView);
  addSubview(label);
  addSubview(detailLabel);
  addSubview(actionButton);
  relayout();
}

// Hiding the old panel turns scrolling back on, so it has to come before scrolling is switched off
// for the new one. The old panel goes without a fade, which keeps two panels from overlapping.
std::shared_ptr<TRPromptHUD> TRPromptHUD::showHUDInView(ui::View& view, int mode, bool animate,
                                                        std::function<void()> buttonAction) {
  hideAllHUDInView(view, false);
  auto hud = ui::make<TRPromptHUD>(ui::Rect(0, 0, view.bounds().width(), view.bounds().height()));
  hud->setBgColor(ui::Color::rgba(0.957, 0.957, 0.957, 1));
  hud->setButtonAction(std::move(buttonAction));
  // The panel was made on this thread, so the setters apply at once and it is complete before it
  // joins the view.
  hud->configPromptMode(mode);
  setScrollingEnabled(view, false);
  if (!animate) {
    view.addSubview(hud);
  } else {
    // Transparent before it is added, so that the fade starts from nothing.
    hud->setAlpha(0);
    view.addSubview(hud);
    ui::Animation::animate(kFade, [hud] { hud->setAlpha(1); });
  }
  return hud;
}

std::shared_ptr<TRPromptHUD> TRPromptHUD::showLoadFailureInView(ui::View& view, std::function<void()> reload) {
  const int mode = GetNetworkInfoModel::getNetworkType() == 0 ? kModeNoNetwork : kModeServerError;
  return showHUDInView(view, mode, false, std::move(reload));
}

void TRPromptHUD::hideAllHUDInView(ui::View& view, bool animate) {
  // Scrolling comes back even if no panel is found, and at the start of a fade rather than at its
  // end.
  setScrollingEnabled(view, true);
  for (const auto& sub : view.subviews()) {
    auto hud = std::dynamic_pointer_cast<TRPromptHUD>(sub);
    if (!hud) continue;
    if (!animate) {
      hud->removeFromSuperview();
    } else {
      ui::Animation::animate(
          kFade, [hud] { hud->setAlpha(0); }, [hud](bool) { hud->removeFromSuperview(); });
    }
    // Ends after the first panel found, so the loop does not go on over subviews that have just
    // changed. This relies on showHUDInView keeping at most one panel per view.
    return;
  }
}

void TRPromptHUD::configPromptMode(int mode) {
  for (const ModeRow& row : kModes) {
    if (row.mode != mode) continue;
    setPromptImage(ui::Image::named(row.image));
    setLabelText(std::string(row.text));
    // Setting the title is also what makes the button visible, since it starts hidden.
    setButtonText(std::string("重新加载"));
    return;
  }
}

void TRPromptHUD::promptButtonAction() {
  if (buttonAction_) buttonAction_();
}

void TRPromptHUD::borderView(ui::View& view, double cornerRadius, double width, const ui::Color& color) {
  GlobalUtil::borderView(view, cornerRadius, width, color);
}

// The thread that constructed the panel counts as the main one, so construct it there. From
// another thread the change is queued, and the getters return the old value until it has run. The
// weak pointer lets a panel that is released meanwhile go away, and the change is then dropped.
void TRPromptHUD::update(std::function<void(TRPromptHUD&)> apply) {
  if (std::this_thread::get_id() == mainThread_) {
    apply(*this);
    relayout();
    return;
  }
  std::weak_ptr<TRPromptHUD> weak = std::static_pointer_cast<TRPromptHUD>(shared());
  fnd::dispatch::main([weak, apply = std::move(apply)] {
    if (auto self = weak.lock()) {
      apply(*self);
      self->relayout();
    }
  });
}

void TRPromptHUD::setBgColor(std::optional<ui::Color> color) {
  update([color = std::move(color)](TRPromptHUD& p) {
    p.bgColor_ = color;
    p.setBackgroundColor(color);
  });
}
// An unset text and an empty one look the same on the label, but labelText() still tells them
// apart.
void TRPromptHUD::setLabelText(std::optional<std::string> text) {
  update([text = std::move(text)](TRPromptHUD& p) {
    p.labelText_ = text;
    p.label->setText(text.value_or(""));
  });
}
void TRPromptHUD::setDetailText(std::optional<std::string> text) {
  update([text = std::move(text)](TRPromptHUD& p) {
    p.detailText_ = text;
    p.detailLabel->setText(text.value_or(""));
  });
}
void TRPromptHUD::setPromptImage(std::shared_ptr<ui::Image> image) {
  update([image = std::move(image)](TRPromptHUD& p) {
    p.promptImage_ = image;
    p.imageView->setImage(image);
    // Clearing the image drops its 102 points of height as well, so the title moves up to fill the
    // place.
    p.imageShown_ = image != nullptr;
    p.imageView->setHidden(!p.imageShown_);
  });
}
void TRPromptHUD::setButtonText(std::optional<std::string> text) {
  update([text = std::move(text)](TRPromptHUD& p) {
    p.buttonText_ = text;
    p.actionButton->setTitle(text, ui::ControlState::Normal);
    // Visibility depends on whether a text is set, not on its length: an empty string still shows
    // the bordered button.
    p.actionButton->setHidden(!text);
  });
}
void TRPromptHUD::setButtonAction(std::function<void()> action) {
  update([action = std::move(action)](TRPromptHUD& p) { p.buttonAction_ = action; });
}

// Centres the column again when the bounds change, since the positions are computed from the
// current width.
void TRPromptHUD::layoutSubviews() { relayout(); }

void TRPromptHUD::relayout() {
  // Centred column: picture, title, second line, button; gaps of 20 only under present texts.
  const double mid = bounds().width() / 2;
  const double imageHeight = imageShown_ ? kImageSide : 0;
  imageView->setFrame({mid - kImageSide / 2, kImageTop, kImageSide, imageHeight});
  ui::Size titleSize = textSize(*label);
  // With a picture and a title the title starts at 85 + 102 + 20 = 207. If it is 23 high and there
  // is no second line, the button lands at 207 + 23 + 20 = 250.
  double y = kImageTop + imageHeight + (present(labelText_) ? kGap : 0);
  label->setFrame({mid - titleSize.width / 2, y, titleSize.width, titleSize.height});
  ui::Size detailSize = textSize(*detailLabel);
  y += titleSize.height + (present(detailText_) ? kGap : 0);
  detailLabel->setFrame({mid - detailSize.width / 2, y, detailSize.width, detailSize.height});
  // This gap is added even without texts, unlike the two above it.
  y += detailSize.height + kGap;
  actionButton->setFrame({mid - kButtonWidth / 2, y, kButtonWidth, kButtonHeight});
}

}  // namespace mall
