#pragma once
// The base of the first-launch intro pages: the patterned background of the bundle image "bg".
// It can also let the navigation bar follow a scroll view: dragging the content up slides the bar
// up under the status bar (an overlay in the bar's tint covering it as it goes), dragging down
// brings it back, and a drag let go half-way snaps the bar fully open or closed.
#include <memory>

#include "ui/gesture.h"
#include "ui/view_controller.h"

namespace mall {

class RootViewController : public ui::ViewController, public ui::GestureRecognizerDelegate {
 public:
  // The bar's y when fully open (below the status bar) and fully closed.
  static constexpr double kExpandedBarY = 20, kCollapsedBarY = -24;
  // The snap's length, and the y from which a let-go bar opens rather than closes.
  static constexpr double kSnapSeconds = 0.2, kSnapOpenFromY = -2;

  void viewDidLoad() override;
  // Pops the top screen (no recogniser is bound to it).
  void handleSwipeGesture();

  // The navigation bar follows drags of `view` (one touch, together with the view's own
  // scrolling). Logs a warning when the bar has no bar tint for the overlay.
  void followScrollView(const std::shared_ptr<ui::View>& view);

  std::weak_ptr<ui::View> scrollableView;
  std::shared_ptr<ui::PanGestureRecognizer> panGesture;
  std::shared_ptr<ui::View> overlay;  // over the bar, in its bar tint, opaque once it is closed
  float lastContentOffset = 0;        // the drag's translation at the last step
  bool isCollapsed = false, isExpanded = false;
  bool hideNavigationBackButton = false;

  bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override { return true; }

 private:
  void handlePan(ui::PanGestureRecognizer& gesture);
  // Moves the bar by `delta` (up for a positive one) within its two ends; returns the distance moved.
  double moveBar(double delta);
  // Snaps a bar left between its ends fully open or closed.
  void checkForPartialScroll();
  // The overlay's and the items' alpha for the bar's place; the container grows by `delta`.
  void updateSizingWithDelta(double delta);
};

}  // namespace mall
