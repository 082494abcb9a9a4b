#pragma once
// Stand-in for the progress-HUD component: a translucent box over a view with a spinner
// (indeterminate mode, the default), a text only, or a custom view, plus a label and a detail
// line. Shown and hidden with a fade on the main loop's clock; can hide itself after a delay.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/view.h"

namespace sdk {

enum class ProgressHUDMode { Indeterminate, Text, CustomView };

class ProgressHUD : public ui::View {
 public:
  // Fade in and out, in seconds.
  static constexpr double kFadeDuration = 0.3;

  explicit ProgressHUD(ui::Rect frame = {});
  ~ProgressHUD() override;

  // A HUD covering `view`'s bounds, added as its top subview and shown; it removes itself from
  // the view once hidden.
  static std::shared_ptr<ProgressHUD> showHUDAddedTo(ui::View& view, bool animated);
  // Hides every HUD that is a direct subview of `view` (each removes itself once hidden);
  // returns how many were still showing.
  static std::size_t hideAllHUDsForView(ui::View& view, bool animated);
  // The HUDs among `view`'s direct subviews that are showing (not hidden or hiding).
  static std::vector<std::shared_ptr<ProgressHUD>> HUDsForView(const ui::View& view);

  ProgressHUDMode mode() const { return mode_; }
  void setMode(ProgressHUDMode mode);
  const std::string& labelText() const { return labelText_; }
  void setLabelText(std::string text);
  const std::string& detailsLabelText() const { return detailsText_; }
  void setDetailsLabelText(std::string text);
  const std::shared_ptr<ui::View>& customView() const { return customView_; }
  void setCustomView(std::shared_ptr<ui::View> view);

  // Removed from the superview once hidden.
  bool removeFromSuperViewOnHide = false;
  // Runs once the HUD has finished hiding.
  std::function<void()> completionBlock;
  // A part of the HUD (its own coordinates) whose touches reach the views under it; none by
  // default, so the HUD takes every touch over the view it covers.
  ui::Rect uncovered;

  void show(bool animated);
  void hide(bool animated);
  // Hides after `delay` seconds on the main loop's clock (a later show cancels it).
  void hide(bool animated, double delay);
  // Between show and hide.
  bool isShowing() const { return showing_; }

  ui::ActivityIndicatorView& indicator() { return *indicator_; }
  ui::Label& label() { return *label_; }
  ui::Label& detailsLabel() { return *details_; }

  void layoutSubviews() override;
  bool pointInside(ui::Point p) const override { return ui::View::pointInside(p) && !uncovered.contains(p); }
  std::string_view kindName() const override { return "HUD"; }

 private:
  void cancelDelayedHide();
  void done();
  void refresh();

  ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
  std::string labelText_, detailsText_;
  std::shared_ptr<ui::View> bezel_, customView_;
  std::shared_ptr<ui::ActivityIndicatorView> indicator_;
  std::shared_ptr<ui::Label> label_, details_;
  bool showing_ = false;
  std::uint64_t hideTimer_ = 0;
  std::uint64_t generation_ = 0;  // tells a finished fade-out from one a later show replaced
};

}  // namespace sdk
