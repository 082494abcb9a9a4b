#pragma once
// The photo browser: network photos full screen, one page per photo, swiped sideways, with a page
// indicator near the bottom. Each page (BrowserCell) loads its photo through the image loader off
// the main loop, shows a spinner until it arrives, fits it to the screen, zooms up to twice its
// size by pinching or a double tap and closes the browser on a single tap. Only the pages of
// nine photos around the current one (four on each side) exist at a time.
//
//   auto browser = ui::make<PhotoBrowser>();
//   browser->setPhotosMutableArray(fnd::Value::array({{{"url", a}}, {{"url", b}}}));
//   browser->setCurIndex(1);
//   browser->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
//   screen.presentViewController(browser, true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "kit/BaseViewController.h"
#include "ui/image.h"
#include "ui/controls.h"
#include "ui/gesture.h"
#include "ui/scroll_view.h"
#include "ui/view_controller.h"

namespace mall {

// The visible part of a scroll view: its content offset and its bounds' size.
ui::Rect visibleRect(const ui::ScrollView& scrollView);

// One page: its photo in a zooming view.
class BrowserCell : public ui::View, public ui::ScrollViewDelegate {
 public:
  // The page of the photo entry `asset` ({"url": address}); starts loading it, or shows `picture`
  // at once when one is given (a photo of the device, not yet uploaded).
  static std::shared_ptr<BrowserCell> initWithFrame(ui::Rect frame, const fnd::Value& asset,
                                                    std::shared_ptr<ui::Image> picture = nullptr);
  using View::View;

  std::shared_ptr<ui::ScrollView> scrollView;  // zooms from 1 to 2
  std::shared_ptr<ui::ImageView> imageView;
  std::shared_ptr<ui::ActivityIndicatorView> indicateView;
  ui::Size oriSize;                             // the page's size at creation: the screen's width by the page's height
  ui::Size imageSize;                           // the loaded photo's size
  std::weak_ptr<ui::ViewController> parentCtr;  // closed by a single tap

  // Loads the entry's "url" (the empty address for null) through the image loader and hands the
  // picture (or none) to showFullImage on the main loop; the load ends with the page.
  void asyLoadImageWithAsset(const fnd::Value& asset);
  // Shows the picture fitted and centred in the page; the spinner goes.
  void showFullImage(std::shared_ptr<ui::Image> image);
  // The photo fitted into the page (0 × 0 without one).
  ui::Size getInitSize() const;
  // The rectangle of the zooming view's size divided by `scale`, centred on `center`.
  ui::Rect zoomRectForScale(double scale, ui::Point center) const;
  void handleDoubleTap(ui::GestureRecognizer& recognizer);
  void handleTap(ui::GestureRecognizer& recognizer);
  // Back to zoom scale 1 at once.
  void updateViewToOriginal();

  std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
  // Keeps the photo centred while it is smaller than the page.
  void scrollViewDidZoom(ui::ScrollView& scrollView) override;

 private:
  void build(const fnd::Value& asset, std::shared_ptr<ui::Image> picture);
  fnd::Subscription photoLoad_;
};

class PhotoBrowser : public BaseViewController, public ui::ScrollViewDelegate {
 public:
  static constexpr long kPageTagBase = 100;  // the page of photo i carries tag 100 + i

  // ---- Input, before the view loads ----
  void setPhotosMutableArray(fnd::Value photos) { photosMutableArray_ = std::move(photos); }
  const fnd::Value& photosMutableArray() const { return photosMutableArray_; }
  void setCurIndex(std::int32_t index) { curIndex_ = index; }
  std::int32_t curIndex() const { return curIndex_; }
  // Pictures of the device shown in place of the entries' addresses, one per entry, in order.
  void setPhotoImages(std::vector<std::shared_ptr<ui::Image>> images) { photoImages_ = std::move(images); }

  std::int32_t sectionRange = 0;  // half the page window: 4 once the view has loaded
  std::int32_t lastIndex = 0;     // the current photo at the last window update
  std::int32_t scrollDir = 0;     // latest scroll movement: 0 forward, 1 back
  ui::Rect visibleRect;
  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::PageControl> pageControl;

  void viewDidLoad() override;
  // Tracks the direction, the current photo, the indicator, the page window and zoom resets.
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  // The indices from index − range to index + range that are photos, as decimal texts, ascending.
  std::vector<std::string> getAdvanceRangeWithSectionRange(std::int32_t range, std::int32_t index) const;
  // The page of the current photo, then the other pages of its window.
  void advanceLoadWithRange();
  // Add or remove the page of photo i (an index that is no photo is ignored).
  void addCellWithIndex(std::int32_t index);
  void deleteCellWithIndex(std::int32_t index);
  // The window after a forward / backward change of the current photo.
  void leftScroll();
  void rightScroll();
  // The pages beside the one at offset x back to zoom scale 1.
  void updateToOriginalSizeWithOffx(float x);

  // The page of photo i, when it exists.
  std::shared_ptr<BrowserCell> cellAtIndex(std::int32_t index) const;

 private:
  std::int32_t photoCount() const;
  // Brings the pages to the window around the current photo: a step forward adds the page of
  // c + 4 and removes that of c − 5 (a step back the reverse); a jump over several photos fills
  // and trims the whole window.
  void moveWindow();

  fnd::Value photosMutableArray_ = fnd::Value::array();
  std::vector<std::shared_ptr<ui::Image>> photoImages_;
  std::int32_t curIndex_ = 0;
};

}  // namespace mall
