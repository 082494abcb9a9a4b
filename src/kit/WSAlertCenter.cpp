/*
 * Runs queued toasts one after another through timed steps on a single reused box. A post appends
 * an entry and starts showAlerts only when the centre is idle. Each round then appears, holds in
 * animationStep2, fades in hideStep and ends in animationStep3, which pops the head and calls
 * showAlerts again until the queue is empty. Steps remember the generation_ they were created
 * under, so those from before a reset do nothing.
 */
#include "kit/WSAlertCenter.h"

#include <cmath>
#include <numbers>

#include "foundation/lifetime.h"
#include "foundation/run_loop.h"
#include "ui/animation.h"
#include "ui/application.h"

namespace mall {

namespace {

// Moves the view so that its frame's origin lies on whole points (truncated toward zero).
void truncateOrigin(ui::View& view) {
  // The centre is shifted by the fraction instead of setting the frame, as the view may carry a
  // transform. An origin of 10.5 moves by -0.5, one of -3.7 by +0.7.
  ui::Rect f = view.frame();
  ui::Point c = view.center();
  view.setCenter({c.x + std::trunc(f.x()) - f.x(), c.y + std::trunc(f.y()) - f.y()});
}

double orientationAngle() {
  double degrees = 0;
  switch (ui::Application::shared().statusBarOrientation()) {
    case ui::InterfaceOrientation::LandscapeLeft:
      degrees = -90;
      break;
    case ui::InterfaceOrientation::LandscapeRight:
      degrees = 90;
      break;
    case ui::InterfaceOrientation::PortraitUpsideDown:
      degrees = 180;
      break;
    default:
      break;
  }
  return degrees * std::numbers::pi / 180;
}

}  // namespace

WSAlertCenter::WSAlertCenter() : alertView_(ui::make<WSAlertView>()) {
  alertView_->setAlpha(0);
  // Without a key window the box stays unattached; showAlerts looks the window up again for each
  // toast.
  if (auto window = ui::Application::shared().keyWindow()) window->addOverlay(alertView_);
}

WSAlertCenter& WSAlertCenter::defaultCenter() {
  static WSAlertCenter* center = [] {
    auto* c = new WSAlertCenter();  // lives as long as the process
    fnd::registerTestReset([c] { c->reset(); });
    return c;
  }();
  return *center;
}

void WSAlertCenter::postAlertWithMessage(std::string_view text) {
  if (text.empty()) return;
  postAlertWithMessage(text, nullptr);
}

void WSAlertCenter::postAlertWithMessage(std::string_view text, std::shared_ptr<ui::Image> image) {
  Entry entry{std::string(text), std::move(image)};
  // Images compare by pointer, so the same text with a different image object still queues. The
  // toast on screen is compared too, as it stays at the head until it has gone.
  for (const Entry& e : alerts_)
    if (e == entry) return;
  alerts_.push_back(std::move(entry));
  if (!active_) showAlerts();
}

void WSAlertCenter::postAlertWithMessage(std::string_view text, double delay) {
  // The text is copied because the view may not outlive the delay. The empty and duplicate checks
  // happen when the timer fires, not now.
  fnd::dispatch::after(delay, [text = std::string(text)] { defaultCenter().postAlertWithMessage(text); });
}

void WSAlertCenter::postAlertWithMessageStaus(int status) {
  if (status == 1) postAlertWithMessage("商品开抢前会给你发送提醒");
  else if (status == 3 || status == 4) postAlertWithMessage("已抢光，重新开卖会给你发送提醒");
  else postAlertWithMessage("收藏成功");
}

std::vector<std::string> WSAlertCenter::shownMessages() const { return ui::Application::shared().shownTitles("toast"); }

std::optional<std::string> WSAlertCenter::currentMessage() const {
  if (!active_ || alerts_.empty()) return std::nullopt;
  return alerts_.front().text;
}

void WSAlertCenter::reset() {
  if (pending_) fnd::RunLoop::main().cancel(pending_);
  pending_ = 0;
  // Cancelling covers only the scheduled step; an animation's completion can still arrive, and the
  // new number makes it do nothing.
  ++generation_;
  alerts_.clear();
  active_ = false;
  alertView_->removeFromSuperview();
  alertView_->setTransform(ui::AffineTransform::identity());
  alertView_->setAlpha(0);
}

void WSAlertCenter::schedule(double delay, void (WSAlertCenter::*step)()) {
  fnd::RunLoop& loop = fnd::RunLoop::main();
  pending_ = loop.scheduleAt(loop.now() + delay, [this, step, generation = generation_] {
    if (generation != generation_) return;
    // Cleared before the step runs, so an id stored by the step itself is not overwritten.
    pending_ = 0;
    (this->*step)();
  });
}

std::function<void(bool)> WSAlertCenter::then(void (WSAlertCenter::*step)()) {
  return [this, step, generation = generation_](bool) {
    if (generation == generation_) (this->*step)();
  };
}

void WSAlertCenter::showAlerts() {
  if (alerts_.empty()) {
    active_ = false;
    return;
  }
  active_ = true;
  WSAlertView& box = *alertView_;
  // Clears the half-size, rotated state left by the last hide before the box is filled and
  // centred.
  box.setTransform(ui::AffineTransform::identity());
  box.setAlpha(0);
  auto window = ui::Application::shared().keyWindow();
  if (window) window->addOverlay(alertView_);

  const Entry& entry = alerts_.front();
  box.setImage(entry.image);
  box.setMessageText(entry.text);
  const ui::Rect screen = ui::Screen::main().bounds();
  box.setCenter(window ? window->center() : ui::Point{screen.midX(), screen.midY()});
  truncateOrigin(box);

  // Kept for the whole round, so hiding uses the same turn even if the orientation changes
  // meanwhile.
  angle_ = orientationAngle();
  box.setTransform(ui::AffineTransform::rotation(angle_).scaled(2, 2));
  ui::Application::shared().recordShown({"toast", entry.text, {}, {}});

  ui::Animation::animate(
      kAppearDuration,
      [this] {
        alertView_->setTransform(ui::AffineTransform::rotation(angle_));
        // Dropping the double scale changes the frame, so its origin has to be truncated again.
        truncateOrigin(*alertView_);
        alertView_->setAlpha(1);
      },
      then(&WSAlertCenter::animationStep2));
}

void WSAlertCenter::animationStep2() { schedule(kHoldDelay, &WSAlertCenter::hideStep); }

// Shrinks the toast to half its size and fades it out, in an animation of the default duration.
void WSAlertCenter::hideStep() {
  ui::Animation::animate(
      kHideDuration,
      [this] {
        alertView_->setTransform(ui::AffineTransform::rotation(angle_).scaled(0.5, 0.5));
        alertView_->setAlpha(0);
      },
      then(&WSAlertCenter::animationStep3));
}

void WSAlertCenter::animationStep3() {
  alertView_->removeFromSuperview();
  // From here on the same text can be posted again.
  if (!alerts_.empty()) alerts_.pop_front();
  showAlerts();
}

}  // namespace mall
