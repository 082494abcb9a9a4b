/*
 * Starts a refresh from a pull or from code, and shows it by enlarging the scroll view's top
 * inset. The pan recogniser drives idle and pulling; beginRefreshing() and endRefreshing() frame
 * the refresh itself. insetAdded_ pairs the two inset changes, so the inset is taken back only if
 * it was added.
 */
#include "services/refresh_header.h"

#include <utility>

#include "foundation/dates.h"
#include "foundation/run_loop.h"
#include "ui/gesture.h"

namespace sdk {

RefreshHeader::RefreshHeader() {
  stateLabel_ = ui::make<ui::Label>();
  stateLabel_->setTextAlignment(ui::TextAlignment::Center);
  stateLabel_->setFont(ui::Font::boldSystemFont(14));
  timeLabel_ = ui::make<ui::Label>();
  timeLabel_->setTextAlignment(ui::TextAlignment::Center);
  timeLabel_->setFont(ui::Font::systemFont(12));
  addSubview(stateLabel_);
  addSubview(timeLabel_);
  setState(RefreshState::Idle);
}

std::shared_ptr<RefreshHeader> RefreshHeader::attach(ui::ScrollView& scrollView, std::function<void()> block) {
  auto header = ui::make<RefreshHeader>();
  // The negative y puts the header just above the content's origin, outside the content until it
  // is pulled down.
  header->setFrame(ui::Rect(0, -kHeight, scrollView.bounds().width(), kHeight));
  header->stateLabel_->setFrame(ui::Rect(0, 8, header->width(), 20));
  header->timeLabel_->setFrame(ui::Rect(0, 30, header->width(), 16));
  header->block_ = std::move(block);
  header->scrollView_ = std::static_pointer_cast<ui::ScrollView>(scrollView.shared());
  std::weak_ptr<RefreshHeader> weak = header;
  // Drags are ignored while refreshing, so they cannot overwrite that state. Letting go refreshes
  // only from Pulling; a cancelled drag returns to idle even past the threshold.
  scrollView.panGestureRecognizer()->addTarget([weak](ui::GestureRecognizer& g) {
    auto self = weak.lock();
    auto scroll = self ? self->scrollView_.lock() : nullptr;
    if (!scroll || self->isRefreshing()) return;
    if (g.state() == ui::GestureState::Began || g.state() == ui::GestureState::Changed) self->pulled(*scroll);
    else if (g.state() == ui::GestureState::Ended && self->state_ == RefreshState::Pulling) self->beginRefreshing();
    else if (g.state() == ui::GestureState::Ended || g.state() == ui::GestureState::Cancelled)
      self->setState(RefreshState::Idle);
  });
  scrollView.addSubview(header);
  return header;
}

void RefreshHeader::pulled(ui::ScrollView& scrollView) {
  // Measures the pull beyond the resting position: a top inset of 20 and an offset of -80 give 60,
  // which exceeds 54 and means Pulling. Exactly 54 is still idle.
  const double pull = -(scrollView.contentOffset().y + scrollView.contentInset().top);
  if (automaticallyChangeAlpha) setAlpha(pull / kHeight);
  setState(pull > kHeight ? RefreshState::Pulling : RefreshState::Idle);
}

void RefreshHeader::setState(RefreshState state) {
  state_ = state;
  stateLabel_->setText(state == RefreshState::Refreshing ? kRefreshingText
                       : state == RefreshState::Pulling  ? kPullingText
                                                         : kIdleText);
  // The public hidden flags are read here, so changing one takes effect at the next state change.
  stateLabel_->setHidden(stateLabelHidden);
  timeLabel_->setText(lastUpdated_ ? "最后更新：" + fnd::formatDate(*lastUpdated_, "HH:mm") : "最后更新：无记录");
  timeLabel_->setHidden(lastUpdatedTimeLabelHidden);
}

void RefreshHeader::beginRefreshing() {
  if (isRefreshing()) return;
  setAlpha(1);
  setState(RefreshState::Refreshing);
  if (auto scroll = scrollView_.lock(); scroll && !insetAdded_) {
    auto inset = scroll->contentInset();
    inset.top += kHeight;
    scroll->setContentInset(inset);
    // Scrolls to the new top so the header is in view: an inset of 0 becomes 54 and the offset
    // -54.
    scroll->setContentOffset({scroll->contentOffset().x, -inset.top});
    insetAdded_ = true;
  }
  // Runs last, so a block that calls endRefreshing() at once finds the state and inset ready to
  // undo.
  if (block_) block_();
}

void RefreshHeader::endRefreshing() {
  if (!isRefreshing()) return;
  // Noted before setState() below, which writes this time into the label.
  lastUpdated_ = fnd::RunLoop::main().wallNow();
  if (auto scroll = scrollView_.lock(); scroll && insetAdded_) {
    auto inset = scroll->contentInset();
    inset.top -= kHeight;
    scroll->setContentInset(inset);
    // The smaller inset can leave the offset out of range, so it is clamped after the inset
    // changes.
    scroll->setContentOffset(scroll->clampedOffset(scroll->contentOffset()));
  }
  insetAdded_ = false;
  if (automaticallyChangeAlpha) setAlpha(0);
  setState(RefreshState::Idle);
}

}  // namespace sdk
