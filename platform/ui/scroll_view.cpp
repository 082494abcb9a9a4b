/*
 * Scrolls by moving the bounds' origin, reports each stage to the delegate, and zooms the view the
 * delegate names. A finger's drag arrives in panned and a simulated one in dragToOffset; both move
 * the content through setContentOffset and finish in endDrag, which picks the resting offset and
 * settles there at once. Paging, clamping and zooming work from the content size and the bounds,
 * so those must be set before offsets mean anything.
 */
#include "ui/scroll_view.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace ui {

namespace {
constexpr double kDecelerateSpeed = 250;  // points per second a release must exceed to coast
}

ScrollView::ScrollView(Rect frame) : View(frame) {
  setClipsToBounds(true);
  pan_ = std::make_shared<PanGestureRecognizer>(
      [this](GestureRecognizer& g) { panned(static_cast<PanGestureRecognizer&>(g)); });
  pan_->setCancelsTouchesInView(true);
  addGestureRecognizer(pan_);
}

void ScrollView::setContentSize(Size s) {
  // Stopping on an equal size also ends the recursion when an observer sets the same size again.
  if (s.width == contentSize_.width && s.height == contentSize_.height) return;
  contentSize_ = s;
  std::erase_if(contentSizeObservers_, [](const auto& o) { return o.first.expired(); });
  // An observer may add another, or end its owner, while the list is gone through.
  const auto observers = contentSizeObservers_;
  for (const auto& [owner, block] : observers)
    if (auto keep = owner.lock()) block(*this);
}

void ScrollView::observeContentSize(const std::shared_ptr<View>& owner, std::function<void(ScrollView&)> block) {
  contentSizeObservers_.emplace_back(owner, std::move(block));
}

void ScrollView::setContentInset(EdgeInsets e) {
  contentInset_ = e;
  setNeedsLayout();
}

void ScrollView::setScrollEnabled(bool e) {
  scrollEnabled_ = e;
  pan_->setEnabled(e);
}

Point ScrollView::minimumOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Content 1000 tall with a bottom inset of 20 in bounds 600 tall gives 420. Content shorter than
// the bounds would give less than the minimum, so it is raised to it; std::clamp in clampedOffset
// needs that order.
Point ScrollView::maximumOffset() const {
  Point lo = minimumOffset();
  double maxX = contentSize_.width + contentInset_.right - bounds().width();
  double maxY = contentSize_.height + contentInset_.bottom - bounds().height();
  return {std::max(lo.x, maxX), std::max(lo.y, maxY)};
}

Point ScrollView::clampedOffset(Point p) const {
  Point lo = minimumOffset(), hi = maximumOffset();
  return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

// Does not clamp: a bouncing drag may leave the limits, and other callers clamp first. The
// subclass hook runs before the delegate, which therefore sees its effects. With `animated` the
// move is still immediate, and the end is told even if nothing moved.
void ScrollView::setContentOffset(Point offset, bool animated) {
  FND_CHECK_MAIN_THREAD();
  Rect b = bounds();
  bool moved = !(b.origin == offset);
  if (moved) {
    b.origin = offset;
    setBounds(b);
    didChangeOffset();
    if (auto d = scrollDelegate()) d->scrollViewDidScroll(*this);
  }
  if (animated)
    if (auto d = scrollDelegate()) d->scrollViewDidEndScrollingAnimation(*this);
}

bool ScrollView::horizontalPaging() const {
  return contentSize_.width > bounds().width() && contentSize_.width >= contentSize_.height;
}

// The last page may be partial: content 800 wide in bounds 320 wide, without insets, puts page 2
// at 480, not 640.
Point ScrollView::pageOffset(int n) const {
  Point lo = minimumOffset();
  Point p = horizontalPaging() ? Point{n * bounds().width(), lo.y} : Point{lo.x, n * bounds().height()};
  return clampedOffset(p);
}

int ScrollView::currentPage() const {
  double side = horizontalPaging() ? bounds().width() : bounds().height();
  if (side <= 0) return 0;
  double at = horizontalPaging() ? contentOffset().x : contentOffset().y;
  return static_cast<int>(std::lround(at / side));
}

void ScrollView::endDrag(Point velocity, Point target, bool decelerate) {
  auto d = scrollDelegate();
  // The delegate takes `target` by reference and may change it, so clamping has to come after this
  // call.
  if (d) d->scrollViewWillEndDragging(*this, velocity, target);
  dragging_ = false;
  // Coming to rest elsewhere (a page, back inside the content) counts as decelerating.
  Point rest = clampedOffset(target);
  // Content let go at -50 with a minimum of 0 rests at 0, so this becomes true even for a slow
  // release.
  decelerate = decelerate || !(rest == contentOffset());
  if (d) d->scrollViewDidEndDragging(*this, decelerate);
  if (!decelerate) return;
  decelerating_ = true;
  // The delegate is fetched again because the calls before may have replaced it.
  if ((d = scrollDelegate())) d->scrollViewWillBeginDecelerating(*this);
  setContentOffset(rest);
  decelerating_ = false;
  if ((d = scrollDelegate())) d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::dragToOffset(Point offset, bool decelerate) {
  if (!scrollEnabled_) return;
  dragging_ = true;
  if (auto d = scrollDelegate()) d->scrollViewWillBeginDragging(*this);
  Point free = bounces ? offset : clampedOffset(offset);
  setContentOffset(free);
  Point target = free;
  if (pagingEnabled) {
    double side = horizontalPaging() ? bounds().width() : bounds().height();
    double at = horizontalPaging() ? free.x : free.y;
    int page = side > 0 ? static_cast<int>(std::lround(at / side)) : 0;
    target = pageOffset(std::max(0, page));
    decelerate = true;
  }
  endDrag({}, target, decelerate);
}

void ScrollView::pageTo(int n) {
  Point p = pageOffset(std::max(0, n));
  dragToOffset(p, true);
}

void ScrollView::panned(PanGestureRecognizer& g) {
  auto d = scrollDelegate();
  switch (g.state()) {
    case GestureState::Began:
      dragging_ = true;
      dragStart_ = contentOffset();
      if (d) d->scrollViewWillBeginDragging(*this);
      [[fallthrough]];
    case GestureState::Changed: {
      // Content moved by someone else during the drag (a bar taking up part of it) stays moved:
      // the drag goes on from there.
      if (g.state() == GestureState::Changed) {
        const Point now = contentOffset();
        // If the drag last set 130 and the content now stands at 110, a start of 100 becomes 80,
        // which keeps the outside move of -20.
        dragStart_ = {dragStart_.x + now.x - dragSet_.x, dragStart_.y + now.y - dragSet_.y};
      }
      // Measured in the superview, whose coordinates stay put while this view's bounds origin
      // moves.
      Point t = g.translationInView(superview());
      bool horizontal = contentSize_.width > bounds().width() || alwaysBounceHorizontal;
      // Vertical is the fallback, so content that fits both ways can still be pulled up and down.
      // The offset runs against the finger: from 100, 30 points down gives 70.
      bool vertical = contentSize_.height > bounds().height() || alwaysBounceVertical || !horizontal;
      Point p{horizontal ? dragStart_.x - t.x : dragStart_.x, vertical ? dragStart_.y - t.y : dragStart_.y};
      setContentOffset(bounces ? p : clampedOffset(p));
      // Read back after clamping; storing the unclamped point would make the next change take the
      // clamp for a move by someone else.
      dragSet_ = contentOffset();
      break;
    }
    case GestureState::Ended: {
      Point v = g.velocityInView(superview());
      // The delegate gets points per millisecond in the offset's direction: a finger at -600
      // points per second gives 0.6.
      Point velocity{-v.x / 1000, -v.y / 1000};
      Point target = contentOffset();
      bool fast = std::hypot(v.x, v.y) > kDecelerateSpeed;
      if (pagingEnabled) {
        double side = horizontalPaging() ? bounds().width() : bounds().height();
        double at = horizontalPaging() ? target.x : target.y;
        double start = horizontalPaging() ? dragStart_.x : dragStart_.y;
        double speed = horizontalPaging() ? -v.x : -v.y;
        int page = side > 0 ? static_cast<int>(std::lround(at / side)) : 0;
        if (fast && side > 0)
          page = static_cast<int>(speed > 0 ? std::floor(start / side) + 1 : std::ceil(start / side) - 1);
        target = pageOffset(std::max(0, page));
      } else if (fast) {
        // Coasts a third of a second's travel.
        target = {target.x - v.x / 3, target.y - v.y / 3};
      }
      endDrag(velocity, target, fast || pagingEnabled);
      break;
    }
    case GestureState::Cancelled:
      // A cancelled drag does not coast, but content outside its limits still settles back.
      endDrag({}, contentOffset(), false);
      break;
    default:
      break;
  }
}

void ScrollView::setZoomScale(double scale, bool animated) {
  (void)animated;
  // The inner max keeps the range valid for std::clamp if the maximum is set below the minimum.
  scale = std::clamp(scale, minimumZoomScale, std::max(minimumZoomScale, maximumZoomScale));
  auto d = scrollDelegate();
  auto v = d ? d->viewForZoomingInScrollView(*this) : nullptr;
  if (!v) return;
  zoomScale_ = scale;
  Rect b = v->bounds();
  v->setTransform(AffineTransform::scale(scale, scale));
  // Scaling works about the centre, so the centre moves to keep the top left corner at the
  // content's origin: a 200 by 100 view at scale 2 is centred at (200, 100).
  v->setCenter({b.width() * scale / 2, b.height() * scale / 2});
  contentSize_ = {b.width() * scale, b.height() * scale};
  if (d) d->scrollViewDidZoom(*this);
  if (d) d->scrollViewDidEndZooming(*this, v.get(), scale);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
  if (rect.isEmpty()) return;
  // The smaller ratio keeps the whole rect visible: 100 by 100 in bounds of 300 by 600 gives 3,
  // not 6.
  double scale = std::min(bounds().width() / rect.width(), bounds().height() / rect.height());
  setZoomScale(scale, animated);
  // The scale in force may differ from the one asked for, through the limits or for want of a view
  // to zoom, and the offset must match it.
  double s = zoomScale_;
  setContentOffset(clampedOffset({rect.x() * s, rect.y() * s}), animated);
}

std::optional<std::string> ScrollView::renderText() const {
  if (std::fabs(zoomScale_ - 1) < 0.005) return std::nullopt;
  std::string scale = std::to_string(std::lround(zoomScale_ * 100) / 100.0);
  // Trims to the shortest form: 1.5 prints as "1.500000" and becomes "1.5"; 2 becomes "2." and
  // then loses its point.
  scale.erase(scale.find_last_not_of('0') + 1);
  if (scale.back() == '.') scale.pop_back();
  return "zoom " + scale + "×";
}

}  // namespace ui
