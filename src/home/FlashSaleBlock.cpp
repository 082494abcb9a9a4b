/*
 * Builds three picture buttons with a countdown laid over the left one, then keeps the countdown's
 * four boxes up to date. A URL set for a slot both loads its picture and makes the slot answer
 * taps, which go to the block given to currentSelected and then to analytics. A promotion's
 * deadline becomes a number of seconds left, which fixes end_; each tick reads end_ and rewrites
 * the boxes. timer_ doubles as the running flag: while it is set a new count is refused, and
 * reaching zero clears it.
 */
#include "home/FlashSaleBlock.h"

#include <algorithm>
#include <cmath>

#include "services/analytics.h"
#include "ui/application.h"
#include "ui/image.h"

namespace mall {

namespace {
// Pads 0 to 9 only: 7 gives "07", while 120 days stay "120".
std::string twoDigits(long v) {
  std::string text = std::to_string(v);
  if (v >= 0 && v <= 9) text.insert(text.begin(), '0');
  return text;
}

std::shared_ptr<ui::Label> countdownText(const std::string& text, double size) {
  auto label = ui::make<ui::Label>();
  label->setText(text);
  label->setTextColor(ui::Color::blackColor());
  label->setFont(ui::Font::systemFont(size, 2));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->sizeToFit();
  return label;
}
}  // namespace

// setUI has to come first: the countdown takes its position from leftBtn's frame and is added to
// that button.
ThreePieceView::ThreePieceView(ui::Rect frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::whiteColor());
  setUI();
  configCountDownLabel();
}

ThreePieceView::~ThreePieceView() {
  if (timer_) timer_->invalidate();
}

void ThreePieceView::setUI() {
  const double w = ui::Screen::main().bounds().size.width;
  const double topHeight = w > 320 ? 60 : 50;
  const double bottomHeight = w > 375 ? 108 : (w > 320 ? 100 : 85);
  // On a 375-point screen the upper buttons are 175.5 wide and 60 high, at x 7 and 192.5, and the
  // lower one starts at y 70 and is 100 high.
  const ui::Rect frames[3] = {{7, 5, (w - 24) / 2, topHeight},
                              {w / 2 + 5, 5, (w - 24) / 2, topHeight},
                              {7.5, 5 + topHeight + 5, w - 15, bottomHeight}};
  const long tags[3] = {kLeftTag, kRightTag, kBottomTag};
  std::shared_ptr<ui::Button>* buttons[3] = {&leftBtn, &rightBtn, &bottomBtn};
  for (int i = 0; i < 3; ++i) {
    auto button = ui::make<ui::Button>(ui::ButtonType::Custom, frames[i]);
    button->setTag(tags[i]);
    // The picture is the button's background: an image view under everything, touched through.
    images_[i] = ui::make<ui::ImageView>(ui::Rect{0, 0, frames[i].size.width, frames[i].size.height});
    images_[i]->setUserInteractionEnabled(false);
    images_[i]->setImage(ui::Image::named("rect.png"));
    button->insertSubview(images_[i], 0);
    const long tag = tags[i];
    button->addTarget(
        this, [this, tag](ui::Control&) { btnClicked(tag); }, ui::ControlEvent::TouchUpInside);
    addSubview(button);
    *buttons[i] = button;
  }
}

void ThreePieceView::configCountDownLabel() {
  const auto screen = ui::Screen::main().bounds().size;
  // Sizes are drawn for a 320-point width and grow with the screen, so 375 points give boxes of
  // about 21; screens up to 480 high keep the base size.
  const double k = screen.height > 480 ? screen.width / 320 : 1;
  const double box = 18 * k;
  auto lead = countdownText("还有", 10 * k);
  const auto& button = leftBtn->frame();
  lead->setFrame(
      {8, button.size.height - 8 - lead->frame().size.height, lead->frame().size.width, lead->frame().size.height});
  leftBtn->addSubview(lead);
  const double centreY = lead->frame().origin.y + lead->frame().size.height / 2;
  double x = lead->frame().maxX() + 1;
  std::shared_ptr<ui::Label>* boxes[4] = {&dayLabel, &hourLabel, &minuteLabel, &secondLabel};
  for (int i = 0; i < 4; ++i) {
    auto label = ui::make<ui::Label>(ui::Rect{x, centreY - box / 2, box, box});
    label->setText("00");
    label->setTextColor(ui::Color::rgb255(0, 191, 255));
    label->setBackgroundColor(ui::Color::whiteColor());
    label->setFont(ui::Font::named("Digiface", 12 * k));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->layer().cornerRadius = 2;
    leftBtn->addSubview(label);
    *boxes[i] = label;
    x += box + 2;  // an empty spacer of no width 1 after the box, the next box 1 after it
  }
  auto tail = countdownText("结束", 10 * k);
  tail->setFrame({hourLabel->frame().maxX() + 1, centreY - tail->frame().size.height / 2, tail->frame().size.width,
                  tail->frame().size.height});
  leftBtn->addSubview(tail);
}

void ThreePieceView::setSlotURL(int slot, const std::string& url) {
  // btnClicked tests this stored URL, so setting an empty one also switches the slot's taps off.
  urls_[slot] = url;
  images_[slot]->setImageWithURL(url, ui::Image::named("rect.png"));
}

void ThreePieceView::setLeftURL(const std::string& url) { setSlotURL(0, url); }
void ThreePieceView::setRightURL(const std::string& url) { setSlotURL(1, url); }
void ThreePieceView::setBottomURL(const std::string& url) { setSlotURL(2, url); }

void ThreePieceView::setLeftModel(std::shared_ptr<HeaderModel> model) {
  leftModel = std::move(model);
  const double deadline = leftModel ? fnd::doubleValue(std::string_view(leftModel->deadline)) : 0;
  // The deadline is a moment, the countdown wants a duration: 1765000000 read at 1764996400 starts
  // a count of 3600 seconds. A null model counts as 0 and starts nothing; it does not stop a
  // running count either.
  if (deadline > 0) startTimerCountDown(deadline - fnd::RunLoop::main().wallNow());
}

void ThreePieceView::startTimerCountDown(double seconds) {
  if (timer_ || seconds == 0) return;
  end_ = Deadline::in(seconds);
  auto self = std::static_pointer_cast<ThreePieceView>(shared());
  // The repeating timer holds the view weakly, so it does not keep the view alive and the
  // destructor can run and invalidate it.
  std::weak_ptr<ThreePieceView> weak = self;
  timer_ = fnd::Timer::scheduled(1, true, [weak](fnd::Timer&) {
    if (auto view = weak.lock()) view->tick();
  });
  tick();  // the first tick at once
}

void ThreePieceView::stopTimerCountDown() {
  // Clearing the pointer is what lets startTimerCountDown accept a new count; the boxes keep their
  // last text.
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void ThreePieceView::tick() {
  // A deadline of any size from the store still splits into whole numbers: days beyond this
  // bound would not convert.
  constexpr double kLongestCount = 1e15;
  const double t = std::min(end_.secondsLeft(), kLongestCount);
  if (t <= 0) {
    stopTimerCountDown();
    showBoxes(0, 0, 0, 0);
  } else {
    // Each unit is cut from what the larger ones leave, and the fraction of a second is dropped:
    // 93784.5 gives 1 day, then 7384.5 left for 2 hours, 184.5 for 3 minutes and 4 seconds.
    const long days = static_cast<long>(t / 86400);
    const long hours = static_cast<long>(t - days * 86400.0) / 3600;
    const long minutes = static_cast<long>(t - hours * 3600.0 - days * 86400.0) / 60;
    const long secs = static_cast<long>(t - hours * 3600.0 - minutes * 60.0 - days * 86400.0);
    showBoxes(days, hours, minutes, secs);
  }
}

void ThreePieceView::showBoxes(long days, long hours, long minutes, long seconds) {
  dayLabel->setText(twoDigits(days));
  hourLabel->setText(twoDigits(hours));
  minuteLabel->setText(twoDigits(minutes));
  secondLabel->setText(twoDigits(seconds));
}

void ThreePieceView::btnClicked(long tag) {
  const int slot = tag == kLeftTag ? 0 : (tag == kRightTag ? 1 : 2);
  if (urls_[slot].empty()) return;  // a slot without a promotion
  if (block_) block_(tag);
  sdk::PageAnalytics::event(tag == kLeftTag ? "xsqg" : (tag == kRightTag ? "mfsy" : "ycfxb"));
}

}  // namespace mall
