/*
 * Draws a dark rounded box with a spinner or custom view above two texts, and runs its showing and
 * hiding. Setters store a value and call refresh, which updates the subviews and asks for layout;
 * layoutSubviews then sizes the box around its content. show and hide drive the alpha, and done
 * finishes a hide by removing the HUD if asked and running the completion block. A timer id and a
 * generation counter keep delayed hides and old fade-outs from acting on a HUD that has been shown
 * again.
 */
#include "services/progress_hud.h"

#include <algorithm>

#include "foundation/run_loop.h"
#include "ui/animation.h"
#include "ui/font.h"
#include "ui/text_metrics.h"

namespace sdk {

namespace {
constexpr double kMargin = 20;
constexpr double kPadding = 4;
constexpr double kMinBezel = 60;
}  // namespace

// Starts fully transparent and not showing; a HUD made directly stays invisible until show is
// called.
ProgressHUD::ProgressHUD(ui::Rect frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::clearColor());
  setOpaque(false);
  setAlpha(0);
  bezel_ = ui::make<ui::View>();
  bezel_->setBackgroundColor(ui::Color::blackColor().withAlpha(0.8));
  bezel_->layer().cornerRadius = 10;
  bezel_->layer().masksToBounds = true;
  addSubview(bezel_);
  indicator_ = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
  bezel_->addSubview(indicator_);
  label_ = ui::make<ui::Label>();
  label_->setFont(ui::Font::boldSystemFont(16));
  label_->setTextColor(ui::Color::whiteColor());
  label_->setTextAlignment(ui::TextAlignment::Center);
  details_ = ui::make<ui::Label>();
  details_->setFont(ui::Font::boldSystemFont(12));
  details_->setTextColor(ui::Color::whiteColor());
  details_->setTextAlignment(ui::TextAlignment::Center);
  details_->setNumberOfLines(0);
  bezel_->addSubview(label_);
  bezel_->addSubview(details_);
  refresh();
}

ProgressHUD::~ProgressHUD() { cancelDelayedHide(); }

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(ui::View& view, bool animated) {
  auto hud = ui::make<ProgressHUD>(view.bounds());
  hud->removeFromSuperViewOnHide = true;
  view.addSubview(hud);
  hud->show(animated);
  return hud;
}

// Works on its own list of shared pointers, because a hide without animation takes the HUD out of
// the view's subviews during the loop.
std::size_t ProgressHUD::hideAllHUDsForView(ui::View& view, bool animated) {
  auto huds = HUDsForView(view);
  for (auto& hud : huds) {
    hud->removeFromSuperViewOnHide = true;
    hud->hide(animated);
  }
  return huds.size();
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::HUDsForView(const ui::View& view) {
  std::vector<std::shared_ptr<ProgressHUD>> huds;
  // A HUD that is fading out is still a subview, but showing_ is already false, so it is left out.
  for (const auto& sub : view.subviews())
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub); hud && hud->showing_) huds.push_back(hud);
  return huds;
}

void ProgressHUD::setMode(ProgressHUDMode mode) {
  mode_ = mode;
  refresh();
}
void ProgressHUD::setLabelText(std::string text) {
  labelText_ = std::move(text);
  refresh();
}
void ProgressHUD::setDetailsLabelText(std::string text) {
  detailsText_ = std::move(text);
  refresh();
}
// The old view leaves the box before the new one enters; null just removes it. The view becomes
// visible in CustomView mode only.
void ProgressHUD::setCustomView(std::shared_ptr<ui::View> view) {
  if (customView_) customView_->removeFromSuperview();
  customView_ = std::move(view);
  if (customView_) bezel_->addSubview(customView_);
  refresh();
}

void ProgressHUD::refresh() {
  const bool spinning = mode_ == ProgressHUDMode::Indeterminate;
  if (spinning) indicator_->startAnimating();
  else indicator_->stopAnimating();
  indicator_->setHidden(!spinning);
  if (customView_) customView_->setHidden(mode_ != ProgressHUDMode::CustomView);
  label_->setText(labelText_);
  label_->setHidden(labelText_.empty());
  details_->setText(detailsText_);
  details_->setHidden(detailsText_.empty());
  setNeedsLayout();
}

void ProgressHUD::layoutSubviews() {
  // The box: the indicator (or custom view) above the label and the detail line, centred.
  const double maxWidth = std::max(0.0, bounds().width() - 4 * kMargin);
  // Stays null in Text mode, and in CustomView mode when no view is set; the texts then start at
  // the top margin.
  ui::View* top = mode_ == ProgressHUDMode::Indeterminate ? static_cast<ui::View*>(indicator_.get())
                  : mode_ == ProgressHUDMode::CustomView  ? customView_.get()
                                                          : nullptr;
  ui::Size topSize = top ? top->bounds().size : ui::Size{};
  // The spinner counts as 37 by 37 whatever its bounds are, while a custom view keeps its own
  // size.
  if (top == indicator_.get()) topSize = {37, 37};
  ui::Size labelSize = labelText_.empty() ? ui::Size{} : ui::sizeOfText(labelText_, label_->font());
  labelSize.width = std::min(labelSize.width, maxWidth);
  ui::Size detailSize{};
  if (!detailsText_.empty()) detailSize = ui::boundingRect(detailsText_, {maxWidth, 0}, 1, details_->font()).size;

  // A spinner alone gives 37 + 2 * 20 = 77 each way, above the minimum of 60. In a 320 by 480 HUD
  // the box then sits at (121.5, 201.5).
  double width = std::max({topSize.width, labelSize.width, detailSize.width}) + 2 * kMargin;
  double height = 2 * kMargin + topSize.height + labelSize.height + detailSize.height;
  // Padding is added just where a part follows, and the y steps below must match it. Spinner plus
  // a label 20 high: 40 + 37 + 20 + 4 = 101, with the label at y = 20 + 37 + 4 = 61.
  if (topSize.height > 0 && labelSize.height > 0) height += kPadding;
  if (detailSize.height > 0) height += kPadding;
  width = std::max(width, kMinBezel);
  height = std::max(height, kMinBezel);
  bezel_->setFrame({(bounds().width() - width) / 2, (bounds().height() - height) / 2, width, height});

  double y = kMargin;
  if (top) {
    top->setFrame({(width - topSize.width) / 2, y, topSize.width, topSize.height});
    y += topSize.height + (labelSize.height > 0 ? kPadding : 0);
  }
  label_->setFrame({(width - labelSize.width) / 2, y, labelSize.width, labelSize.height});
  y += labelSize.height + (detailSize.height > 0 ? kPadding : 0);
  details_->setFrame({(width - detailSize.width) / 2, y, detailSize.width, detailSize.height});
}

void ProgressHUD::show(bool animated) {
  cancelDelayedHide();
  // Makes a fade-out still under way stale: if hide took generation 2, this makes it 3, and the
  // completion holding 2 no longer calls done.
  ++generation_;
  showing_ = true;
  setHidden(false);
  refresh();
  if (animated) {
    // The fade starts from transparent even when the HUD was already visible.
    setAlpha(0);
    ui::Animation::animate(kFadeDuration, [this] { setAlpha(1); });
  } else {
    setAlpha(1);
  }
}

void ProgressHUD::hide(bool animated) {
  cancelDelayedHide();
  // A second hide during the fade stops here, so done is not started twice; a pending delayed hide
  // has been cancelled by then all the same.
  if (!showing_) return;
  showing_ = false;
  const std::uint64_t generation = ++generation_;
  if (!animated) {
    setAlpha(0);
    done();
    return;
  }
  // A weak pointer, so the completion does not keep the HUD alive if its owners let it go during
  // the fade.
  std::weak_ptr<ProgressHUD> weak = std::static_pointer_cast<ProgressHUD>(shared());
  ui::Animation::animate(
      kFadeDuration, [this] { setAlpha(0); },
      [weak, generation](bool) {
        auto self = weak.lock();
        if (self && self->generation_ == generation) self->done();
      });
}

void ProgressHUD::hide(bool animated, double delay) {
  // A new delay replaces the earlier one, so at most one timer is pending. The HUD stays showing
  // until it fires.
  cancelDelayedHide();
  std::weak_ptr<ProgressHUD> weak = std::static_pointer_cast<ProgressHUD>(shared());
  fnd::RunLoop& loop = fnd::RunLoop::main();
  hideTimer_ = loop.scheduleAt(loop.now() + delay, [weak, animated] {
    if (auto self = weak.lock()) {
      // This timer has fired, so its id is cleared before hide, which would otherwise try to
      // cancel it.
      self->hideTimer_ = 0;
      self->hide(animated);
    }
  });
}

// An id of 0 means no timer is pending, which makes repeated calls harmless.
void ProgressHUD::cancelDelayedHide() {
  if (hideTimer_) fnd::RunLoop::main().cancel(hideTimer_);
  hideTimer_ = 0;
}

void ProgressHUD::done() {
  indicator_->stopAnimating();
  setHidden(true);
  // Keep this object alive through the completion even when the superview lets it go.
  auto keep = shared();
  if (removeFromSuperViewOnHide) removeFromSuperview();
  // Runs last, when the HUD is hidden and removed, so a block that shows it again is not undone by
  // the steps above. It is moved to a local first, so the block may set a new completionBlock
  // while it runs.
  if (auto block = std::move(completionBlock)) block();
}

}  // namespace sdk
