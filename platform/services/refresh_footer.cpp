/*
 * Asks for more data as a scroll view nears its end, moving between idle, refreshing and
 * no-more-data states. attach() places the footer and reserves room for it, but the owner must
 * forward scroll events to scrollViewDidScroll(). Only the idle state can start a refresh, and the
 * owner must end each one before another can begin.
 */
#include "services/refresh_footer.h"

#include <utility>

namespace sdk {

RefreshAutoFooter::RefreshAutoFooter() {
  stateLabel_ = ui::make<ui::Label>();
  stateLabel_->setTextAlignment(ui::TextAlignment::Center);
  stateLabel_->setFont(ui::Font::boldSystemFont(14));
  addSubview(stateLabel_);
  setState(RefreshFooterState::Idle);
}

std::shared_ptr<RefreshAutoFooter> RefreshAutoFooter::attach(ui::ScrollView& scrollView, std::function<void()> block) {
  auto footer = ui::make<RefreshAutoFooter>();
  const double width = scrollView.bounds().width();
  footer->setFrame(ui::Rect(0, scrollView.contentSize().height, width, kHeight));
  footer->stateLabel_->setFrame(ui::Rect(0, 0, width, kHeight));
  footer->block_ = std::move(block);
  footer->scrollView_ = std::static_pointer_cast<ui::ScrollView>(scrollView.shared());
  std::weak_ptr<RefreshAutoFooter> weak = footer;
  // Keeps the footer just below the content as it grows or shrinks. The weak capture keeps this
  // callback from owning the footer.
  scrollView.observeContentSize(footer, [weak](ui::ScrollView& s) {
    if (auto f = weak.lock()) f->setY(s.contentSize().height);
  });
  auto inset = scrollView.contentInset();
  inset.bottom += kHeight;
  scrollView.setContentInset(inset);
  scrollView.addSubview(footer);
  return footer;
}

void RefreshAutoFooter::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (state_ != RefreshFooterState::Idle || isHidden()) return;
  const double content = scrollView.contentSize().height;
  if (content <= 0) return;
  const double offset = scrollView.contentOffset().y, height = scrollView.bounds().height();
  const ui::EdgeInsets inset = scrollView.contentInset();
  // With a bottom inset of 44 from the footer alone, content of 1000 and a height of 600,
  // refreshing starts at an offset of 400.
  if (inset.top + content > height) {
    // Content taller than the view: more once its end has come into view.
    if (offset + height >= content + inset.bottom - kHeight) beginRefreshing();
  } else if (scrollView.isDragging() && offset > -inset.top) {
    // A shorter list is all in view from the start: only a shopper's drag upwards asks for more.
    beginRefreshing();
  }
}

void RefreshAutoFooter::setState(RefreshFooterState state) {
  state_ = state;
  // The enum value indexes titles_, so the order of both must stay the same.
  stateLabel_->setText(titles_[static_cast<int>(state)]);
}

void RefreshAutoFooter::setTitle(const std::string& title, RefreshFooterState state) {
  titles_[static_cast<int>(state)] = title;
  // Reapplies the current state so that a new title for it shows at once.
  setState(state_);
}

void RefreshAutoFooter::beginRefreshing() {
  if (state_ != RefreshFooterState::Idle) return;
  // The state changes before the block runs, so a block that finishes at once can call
  // endRefreshing(), and a nested begin is ignored.
  setState(RefreshFooterState::Refreshing);
  if (block_) block_();
}

void RefreshAutoFooter::endRefreshing() {
  // A late call leaves the no-more-data state in place.
  if (state_ == RefreshFooterState::Refreshing) setState(RefreshFooterState::Idle);
}

void RefreshAutoFooter::endRefreshingWithNoMoreData() { setState(RefreshFooterState::NoMoreData); }

void RefreshAutoFooter::resetNoMoreData() { setState(RefreshFooterState::Idle); }

}  // namespace sdk
