/*
 * Builds a full-window screen from a Content value and turns taps into calls of the functions that
 * value holds. show presents the screen, viewDidLoad lays out the title, picture, rows and bottom
 * buttons once, and layOutRows rebuilds the rows after each change of marking. The marked row
 * indexes are the state that ties the rows to the "完成" button. Apart from the screen, two
 * functions supply sample pictures, one of them through a process-wide counter.
 */
#include "services/photo_screens.h"

#include <algorithm>
#include <atomic>

#include "ui/application.h"
#include "ui/navigation.h"

namespace sdk {

namespace {
constexpr int kSamplePhotoCount = 5;
constexpr double kPhotoRowHeight = 64;
// Shared by all callers and not tied to a screen, so a new camera screen goes on where the last
// one stopped.
std::atomic<int> camerasTaken{0};
}  // namespace

std::vector<std::shared_ptr<ui::Image>> samplePhotos() {
  std::vector<std::shared_ptr<ui::Image>> photos;
  for (int i = 1; i <= kSamplePhotoCount; ++i) photos.push_back(ui::Image::named("sample_photo_" + std::to_string(i)));
  return photos;
}

// fetch_add returns the count before adding: the first call gets 0 and gives picture 1, the fifth
// gives picture 5, and the sixth wraps to picture 1.
std::shared_ptr<ui::Image> nextCameraPhoto() {
  const int i = camerasTaken.fetch_add(1) % kSamplePhotoCount;
  return ui::Image::named("sample_photo_" + std::to_string(i + 1));
}

void PhotoStandInScreen::viewDidLoad() {
  auto& root = *view();
  root.setBackgroundColor(ui::Color::whiteColor());
  const double w = root.bounds().width(), h = root.bounds().height();
  auto title = ui::make<ui::Label>(ui::Rect{0, 20, w, 44});
  title->setText(content_.title);
  title->setFont(ui::Font::boldSystemFont(17));
  title->setTextAlignment(ui::TextAlignment::Center);
  root.addSubview(title);
  if (content_.picture) {
    auto picture = ui::make<ui::ImageView>(content_.pictureFrame);
    picture->setImage(content_.picture);
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Aspect fill can draw past the frame, so the overflow is cut off.
    picture->setClipsToBounds(true);
    root.addSubview(picture);
  }
  // The rows go in a holder of their own, so that marking one keeps the screen's order.
  rowsHolder_ = ui::make<ui::View>(ui::Rect{0, 0, w, h});
  // Added before the buttons: the holder spans the whole screen and would otherwise lie over them
  // and take their touches.
  root.addSubview(rowsHolder_);
  layOutRows();
  // The buttons share the bottom row; the owner's answer may close this screen, so it is kept
  // alive until the answer returns.
  std::vector<Button> buttons = content_.buttons;
  // "完成" goes in front of the caller's buttons, and the loop below relies on that place (index 0)
  // to find done_.
  if (content_.chooseMany)
    buttons.insert(buttons.begin(), Button{"完成", [this] {
                                             std::vector<std::shared_ptr<ui::Image>> picked;
                                             // Pictures are handed over in tapping order: marking
                                             // the third row and then the first gives the third
                                             // picture first.
                                             for (auto i : marked_) picked.push_back(content_.rows[i]);
                                             content_.chooseMany(picked);
                                           }});
  // Gaps of 20 surround the buttons: at width 320, two buttons are 130 wide and start at 20 and
  // 170. The max avoids dividing by zero when there are none.
  const double bw = (w - 20 * static_cast<double>(buttons.size() + 1)) / static_cast<double>(std::max<std::size_t>(1, buttons.size()));
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    auto button = ui::make<ui::Button>(ui::ButtonType::System,
                                       ui::Rect{20 + static_cast<double>(i) * (bw + 20), h - 74, bw, 44});
    button->setTitle(buttons[i].title, ui::ControlState::Normal);
    auto action = buttons[i].action;
    button->addTarget(
        this,
        [this, action](ui::Control&) {
          auto keep = shared_from_this();
          if (action) action();
        },
        ui::ControlEvent::TouchUpInside);
    root.addSubview(button);
    if (content_.chooseMany && i == 0) done_ = button;
  }
  // Nothing is marked yet; the row taps enable it once at least one row is.
  if (done_) done_->setEnabled(false);
}

// Drops the old row views and makes new ones from marked_, so the ticks follow the marks. Row i
// starts at 70 + 64 * i, which puts the third at 198, and is 60 high to leave a gap of 4.
void PhotoStandInScreen::layOutRows() {
  for (auto& v : rowViews_) v->removeFromSuperview();
  rowViews_.clear();
  const double w = rowsHolder_->bounds().width();
  for (std::size_t i = 0; i < content_.rows.size(); ++i) {
    const bool marked = std::find(marked_.begin(), marked_.end(), i) != marked_.end();
    auto row = ui::make<ui::Button>(ui::ButtonType::Custom,
                                    ui::Rect{20, 70 + static_cast<double>(i) * kPhotoRowHeight, w - 40, kPhotoRowHeight - 4});
    row->setTitle("照片" + std::to_string(i + 1) + (marked ? " ✓" : ""), ui::ControlState::Normal);
    row->setTitleColor(ui::Color::blackColor(), ui::ControlState::Normal);
    row->setImage(content_.rows[i], ui::ControlState::Normal);
    row->addTarget(
        this,
        [this, i](ui::Control&) {
          auto keep = shared_from_this();
          if (content_.choose) {
            content_.choose(content_.rows[i]);
            return;
          }
          if (!content_.chooseMany) return;
          // A tap on a marked row unmarks it, even at the limit. With most at 2 and two rows
          // marked, a tap on a third changes nothing until one is unmarked.
          if (auto at = std::find(marked_.begin(), marked_.end(), i); at != marked_.end()) marked_.erase(at);
          else if (content_.most <= 0 || static_cast<long long>(marked_.size()) < content_.most) marked_.push_back(i);
          if (done_) done_->setEnabled(!marked_.empty());
          layOutRows();
        },
        ui::ControlEvent::TouchUpInside);
    rowsHolder_->addSubview(row);
    rowViews_.push_back(row);
  }
}

std::shared_ptr<PhotoStandInScreen> PhotoStandInScreen::show(ui::ViewControllerBase& presenter, Content content) {
  auto screen = ui::make<PhotoStandInScreen>(std::move(content));
  // Over the screens below, without taking their place: they neither disappear nor appear again.
  screen->modalPresentationStyle = ui::ModalPresentationStyle::OverFullScreen;
  auto* host = dynamic_cast<ui::ViewController*>(&presenter);
  // A presenter that is no ui::ViewController is replaced by the key root; with neither, the
  // screen is returned without being presented.
  if (!host) host = ui::keyRootController();
  if (host) host->presentViewController(screen, false);
  return screen;
}

void PhotoStandInScreen::close() {
  if (presentingViewController()) dismissViewControllerAnimated(false);
}

}  // namespace sdk
