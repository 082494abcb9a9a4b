/*
 * Shows an asset picker as a recorded presentation with a screen of sample photos, and hands the
 * answer to the picker's delegate. present wires the screen's taps and buttons to finishPicking
 * and cancel; both dismiss the picker first and call the delegate after. The saved-photos album is
 * separate: a picture list behind a mutex, with its completions posted to the main loop.
 */
#include "services/asset_picker.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "foundation/lifetime.h"
#include "foundation/run_loop.h"
#include "services/photo_screens.h"
#include "ui/application.h"

namespace sdk {

namespace {

// Both lists call this on use, so whichever is touched first registers the one reset that clears
// them both.
void registerAssetPickerReset() {
  static std::once_flag once;
  std::call_once(once, [] {
    fnd::registerTestReset([] {
      AssetPickerController::reset();
      PhotoAlbum::reset();
    });
  });
}

Presentations<AssetPickerController>& assetPresentations() {
  registerAssetPickerReset();
  static Presentations<AssetPickerController> list("assets");
  return list;
}

// Held by every caller of albumPictures for as long as it uses the returned reference.
std::mutex albumMutex;
std::vector<std::shared_ptr<ui::Image>>& albumPictures() {
  registerAssetPickerReset();
  static std::vector<std::shared_ptr<ui::Image>> pictures;
  return pictures;
}

}  // namespace

std::shared_ptr<ui::Image> Asset::fullScreenImage() const {
  if (!full_ || full_->isEmpty()) return full_;
  const ui::Size screen = ui::Screen::main().pixelSize();
  const double w = full_->pixelWidth(), h = full_->pixelHeight();
  // The tighter side decides: 4000x2000 pixels on a 1000x2000 screen gives min(1, 0.25, 1), so
  // 1000x500.
  const double ratio = std::min({1.0, screen.width / w, screen.height / h});
  if (ratio >= 1.0) return full_;
  const double scale = full_->scale() > 0 ? full_->scale() : 1;
  // At least one pixel a side, or a very thin picture would round down to nothing.
  return full_->scaledTo(ui::Size{std::max(1.0, std::floor(w * ratio)) / scale, std::max(1.0, std::floor(h * ratio)) / scale});
}

std::shared_ptr<ui::View> AssetPickerController::view() {
  if (!view_) {
    view_ = ui::make<ui::View>();
    view_->setViewController(std::static_pointer_cast<ui::ViewControllerBase>(shared_from_this()));
  }
  return view_;
}

void AssetPickerController::present(ui::ViewControllerBase& presenter, std::shared_ptr<AssetPickerController> picker,
                                    bool animated) {
  if (!picker) return;
  // The picker owns the screen through screen_, and the screen's callbacks refer back to the
  // picker; a strong reference here could keep both alive.
  std::weak_ptr<AssetPickerController> weak = picker;
  PhotoStandInScreen::Content content;
  content.title = picker->screenTitle();
  content.rows = samplePhotos();
  content.most = picker->maximumNumberOfSelection;
  // With room for one picture a tap answers at once; else the taps mark pictures for "完成".
  if (content.most == 1)
    content.choose = [weak](std::shared_ptr<ui::Image> photo) {
      if (auto p = weak.lock()) p->finishPicking({std::move(photo)});
    };
  else
    content.chooseMany = [weak](std::vector<std::shared_ptr<ui::Image>> photos) {
      if (auto p = weak.lock()) p->finishPicking(photos);
    };
  content.buttons = {{"取消", [weak] {
                        if (auto p = weak.lock()) p->cancel();
                      }}};
  // The next line moves the shared pointer away, so the raw one is taken first to set screen_.
  auto* shownPicker = picker.get();
  assetPresentations().present(presenter, std::move(picker), animated);
  shownPicker->screen_ = PhotoStandInScreen::show(presenter, std::move(content));
}

const std::vector<AssetPickerController::Presentation>& AssetPickerController::presented() {
  return assetPresentations().entries();
}

void AssetPickerController::dismiss(bool animated, const std::function<void()>& completion) {
  // screen_ is emptied before close runs, so a dismiss called from within it does not close the
  // screen twice.
  if (auto screen = std::move(screen_)) screen->close();
  assetPresentations().dismiss(this, animated, completion);
}

void AssetPickerController::reset() { assetPresentations().clear(); }

void AssetPickerController::finishPicking(const std::vector<std::shared_ptr<ui::Image>>& photos) {
  std::vector<std::shared_ptr<Asset>> assets;
  for (const auto& photo : photos) {
    // The cap is checked again here because a caller can pass any number: with a cap of 2, five
    // photos give the first two. Zero or less means no cap.
    if (maximumNumberOfSelection > 0 && static_cast<std::int64_t>(assets.size()) >= maximumNumberOfSelection) break;
    assets.push_back(std::make_shared<Asset>(photo));
  }
  // dismiss may drop the last other reference, and the delegate still gets *this afterwards.
  auto keep = std::static_pointer_cast<AssetPickerController>(shared_from_this());
  dismiss(true);
  if (auto d = delegate.lock()) d->didFinishPickingAssets(*this, assets);
}

void AssetPickerController::cancel() {
  auto keep = std::static_pointer_cast<AssetPickerController>(shared_from_this());
  dismiss(true);
  if (auto d = delegate.lock()) d->assetPickerControllerDidCancel(*this);
}

void PhotoAlbum::saveImage(const std::shared_ptr<ui::Image>& image, std::function<void(std::string)> completion) {
  std::string error;
  if (!image || image->isEmpty()) {
    error = "无法保存图片";
  } else {
    std::lock_guard lock(albumMutex);
    albumPictures().push_back(image);
  }
  // Posted for failure as well as success, so the completion does not run inside this call or
  // under the album's lock.
  if (completion) fnd::dispatch::main([completion = std::move(completion), error] { completion(error); });
}

std::vector<std::shared_ptr<ui::Image>> PhotoAlbum::saved() {
  std::lock_guard lock(albumMutex);
  // The copy is made under the lock, so the caller can walk it while others save.
  return albumPictures();
}

void PhotoAlbum::reset() {
  std::lock_guard lock(albumMutex);
  albumPictures().clear();
}

}  // namespace sdk
