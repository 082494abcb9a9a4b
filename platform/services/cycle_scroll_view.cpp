/*
 * Shows one picture at a time in a single image view and moves through the addresses with a
 * repeating timer. Both setters end in restartTimer, which drops the old timer and starts a new
 * one only for two or more addresses and a positive interval. show is the one place that changes
 * the index, and a tap reports that index to the delegate.
 */
#include "services/cycle_scroll_view.h"

namespace sdk {

std::shared_ptr<CycleScrollView> CycleScrollView::cycleScrollView(ui::Rect frame,
                                                                  std::weak_ptr<CycleScrollViewDelegate> delegate,
                                                                  std::shared_ptr<ui::Image> placeholder) {
  auto view = ui::make<CycleScrollView>(frame);
  view->delegate = std::move(delegate);
  view->placeholderImage = std::move(placeholder);
  view->imageView_->setImage(view->placeholderImage);
  return view;
}

CycleScrollView::CycleScrollView(ui::Rect frame) : ui::View(frame), imageView_(ui::make<ui::ImageView>()) {
  // Touches must land on the banner itself, whose touchesEnded reports the tap.
  imageView_->setUserInteractionEnabled(false);
  addSubview(imageView_);
}

CycleScrollView::~CycleScrollView() {
  if (timer_) timer_->invalidate();
}

void CycleScrollView::setImageURLStringsGroup(std::vector<std::string> urls) {
  urls_ = std::move(urls);
  show(0);
  restartTimer();
}

void CycleScrollView::setAutoScrollTimeInterval(double seconds) {
  interval_ = seconds;
  restartTimer();
}

void CycleScrollView::show(int index) {
  index_ = index;
  if (urls_.empty() || urls_[static_cast<std::size_t>(index)].empty()) {
    imageView_->setImage(placeholderImage);
    return;
  }
  imageView_->setImageWithURL(urls_[static_cast<std::size_t>(index)], placeholderImage);
}

void CycleScrollView::restartTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (urls_.size() < 2 || interval_ <= 0) return;
  // The timer's closure holds the view weakly so that the timer does not keep it alive. The index
  // wraps: with three pictures, index 2 goes to (2 + 1) % 3 = 0. The divisor cannot be zero, since
  // new addresses always go through restartTimer.
  std::weak_ptr<CycleScrollView> weak = std::static_pointer_cast<CycleScrollView>(shared());
  timer_ = fnd::Timer::scheduled(interval_, true, [weak](fnd::Timer&) {
    if (auto self = weak.lock()) self->show((self->index_ + 1) % static_cast<int>(self->urls_.size()));
  });
}

void CycleScrollView::touchesEnded(const ui::Touches& t) {
  if (urls_.empty() || t.empty() || !bounds().contains(t.front().locationInView(this))) return;
  if (auto d = delegate.lock()) d->cycleScrollView(*this, index_);
}

void CycleScrollView::layoutSubviews() {
  ui::View::layoutSubviews();
  imageView_->setFrame(bounds());
}

std::optional<std::string> CycleScrollView::renderText() const {
  if (urls_.empty()) return std::nullopt;
  return "banner " + std::to_string(index_ + 1) + "/" + std::to_string(urls_.size());
}

}  // namespace sdk
