#pragma once
// The scroll view: the content offset is the bounds' origin. A user drag goes through the
// scroll view's pan recogniser (TouchDriver / ui::drag); dragToOffset and pageTo run the same
// sequence of delegate calls for tests and the terminal. Deceleration ends at once: the did-end
// calls run before the drag returns.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/gesture.h"
#include "ui/view.h"

namespace ui {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/, Point& /*targetContentOffset*/) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
  virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) { return nullptr; }
  virtual void scrollViewDidZoom(ScrollView&) {}
  virtual void scrollViewDidEndZooming(ScrollView&, View* /*view*/, double /*scale*/) {}
  virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
  virtual void scrollViewDidScrollToTop(ScrollView&) {}
};

class ScrollView : public View {
 public:
  explicit ScrollView(Rect frame = {});

  Point contentOffset() const { return bounds().origin; }
  // Moves the content (tells the delegate when it changes); animated: the scrolling-animation
  // end is told as well.
  void setContentOffset(Point offset, bool animated = false);
  Size contentSize() const { return contentSize_; }
  virtual void setContentSize(Size s);
  // Runs `block` after each change of the content size while `owner` lives, as observing the
  // content size does on the phone (a load-more footer keeps below the content).
  void observeContentSize(const std::shared_ptr<View>& owner, std::function<void(ScrollView&)> block);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets e);
  EdgeInsets scrollIndicatorInsets;
  // The offsets the content may rest at (inset included).
  Point minimumOffset() const;
  Point maximumOffset() const;
  Point clampedOffset(Point p) const;

  bool pagingEnabled = false;
  bool bounces = true;
  bool alwaysBounceVertical = false, alwaysBounceHorizontal = false;
  bool showsVerticalScrollIndicator = true, showsHorizontalScrollIndicator = true;
  bool scrollsToTop = true;
  bool directionalLockEnabled = false;
  double decelerationRate = 0.998;
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool e);
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  bool isTracking() const { return dragging_; }

  // --- Zoom ---
  double minimumZoomScale = 1, maximumZoomScale = 1;
  double zoomScale() const { return zoomScale_; }
  // Clamped to the limits; scales the delegate's view for zooming.
  void setZoomScale(double scale, bool animated = false);
  // Zooms so that `rect` (in the zoomed view's coordinates) fills the bounds, then scrolls to it.
  void zoomToRect(const Rect& rect, bool animated = false);
  bool bouncesZoom = true;

  void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }
  // The delegate told of scrolling (tables and collections answer with their own delegate).
  virtual std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return delegate_.lock(); }
  const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

  // --- A user's scrolling, for tests and the terminal ---
  // Drags the content to `offset` and lets go: will-begin-dragging, did-scroll, will-end and
  // did-end-dragging; with paging or `decelerate`, it comes to rest at the page (or the
  // clamped offset) with did-end-decelerating.
  void dragToOffset(Point offset, bool decelerate = false);
  // Pages to page `n` (horizontal when the content is wider than tall, else vertical).
  void pageTo(int n);
  // The current page (horizontal or vertical by the same rule).
  int currentPage() const;
  // Scrolls by `dy` points as a drag would (the terminal's scroll command).
  void scrollBy(double dy) { dragToOffset(clampedOffset({contentOffset().x, contentOffset().y + dy}), true); }

  std::string_view kindName() const override { return "Scroll"; }
  // Zoomed content says how far ("zoom 2×"); at its own size the scroll view shows no text.
  std::optional<std::string> renderText() const override;

 protected:
  // Hook for subclasses (tables materialise rows): runs after the offset or size changed.
  virtual void didChangeOffset() { setNeedsLayout(); }

 private:
  void panned(PanGestureRecognizer& g);
  void endDrag(Point velocity, Point target, bool decelerate);
  bool horizontalPaging() const;
  Point pageOffset(int n) const;
  Size contentSize_;
  std::vector<std::pair<std::weak_ptr<View>, std::function<void(ScrollView&)>>> contentSizeObservers_;
  EdgeInsets contentInset_;
  bool scrollEnabled_ = true;
  bool dragging_ = false, decelerating_ = false;
  double zoomScale_ = 1;
  Point dragStart_;
  Point dragSet_;  // the offset the drag last put the content at
  std::weak_ptr<ScrollViewDelegate> delegate_;
  std::shared_ptr<PanGestureRecognizer> pan_;
};

}  // namespace ui
