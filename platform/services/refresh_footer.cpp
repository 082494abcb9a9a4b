#include "services/refresh_footer.h"

#include <utility>

#include "ui/gesture.h"

namespace sdk {

RefreshFooter::RefreshFooter() {
  label_ = ui::make<ui::Label>();
  label_->setTextAlignment(ui::TextAlignment::Center);
  label_->setFont(ui::Font::boldSystemFont(14));
  addSubview(label_);
  setState(FooterState::Idle);
}

std::shared_ptr<RefreshFooter> RefreshFooter::attach(ui::ScrollView& scrollView, std::function<void()> block) {
  auto footer = ui::make<RefreshFooter>();
  footer->block_ = std::move(block);
  footer->scrollView_ = std::static_pointer_cast<ui::ScrollView>(scrollView.shared());
  footer->setFrame(ui::Rect(0, scrollView.contentSize().height, scrollView.bounds().width(), kHeight));
  footer->label_->setFrame(ui::Rect(0, 0, scrollView.bounds().width(), kHeight));
  auto inset = scrollView.contentInset();
  inset.bottom += kHeight;
  scrollView.setContentInset(inset);
  std::weak_ptr<RefreshFooter> weak = footer;
  scrollView.panGestureRecognizer()->addTarget([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->check();
  });
  scrollView.addSubview(footer);
  return footer;
}

void RefreshFooter::check() {
  auto scroll = scrollView_.lock();
  if (!scroll || state_ != FooterState::Idle) return;
  const double contentHeight = scroll->contentSize().height;
  setFrame(ui::Rect(0, contentHeight, scroll->bounds().width(), kHeight));
  // Only content taller than the view has an end to reach.
  if (contentHeight + scroll->contentInset().top <= scroll->bounds().height()) return;
  if (scroll->contentOffset().y + scroll->bounds().height() >= contentHeight) beginRefreshing();
}

void RefreshFooter::beginRefreshing() {
  if (state_ != FooterState::Idle) return;
  setState(FooterState::Refreshing);
  if (block_) block_();
}

void RefreshFooter::endRefreshing() {
  if (state_ == FooterState::Refreshing) setState(FooterState::Idle);
}

void RefreshFooter::endRefreshingWithNoMoreData() { setState(FooterState::NoMoreData); }

void RefreshFooter::resetNoMoreData() {
  if (state_ == FooterState::NoMoreData) setState(FooterState::Idle);
}

void RefreshFooter::setTitle(const std::string& title, FooterState state) {
  titles_[static_cast<int>(state)] = title;
  setState(state_);
}

void RefreshFooter::setState(FooterState state) {
  state_ = state;
  label_->setText(titles_[static_cast<int>(state)]);
}

}  // namespace sdk
