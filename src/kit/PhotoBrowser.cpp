/*
 * Shows photos full screen as pages of a horizontal scroll view, each page a BrowserCell that
 * zooms its own picture. PhotoBrowser keeps cells for the current page and up to four on either
 * side: scrollViewDidScroll works out the current page and, when it changes, queues moveWindow,
 * which drops cells outside that range and adds those not there yet. Cells are found by tag,
 * kPageTagBase plus the page's index. A cell fits its picture into the page once it has it, and a
 * single tap closes the browser through the cell's weak link to it.
 */
#include "kit/PhotoBrowser.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/run_loop.h"
#include "services/web_image.h"
#include "ui/application.h"

namespace mall {

namespace {

ui::Size mainScreenSize() { return ui::Screen::main().bounds().size; }

// Gives an empty address for an asset that is no object or has no "url" or a null one; a value
// that is not a string is turned into text.
std::string photoAddress(const fnd::Value& asset) {
  if (!asset.is_object()) return {};
  auto it = asset.find("url");
  if (it == asset.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : fnd::textForm(*it);
}

}  // namespace

ui::Rect visibleRect(const ui::ScrollView& scrollView) {
  // The offset is the top left corner of what is seen, so this is the visible part in content
  // coordinates.
  return ui::Rect(scrollView.contentOffset(), scrollView.bounds().size);
}

// ---- BrowserCell ----

std::shared_ptr<BrowserCell> BrowserCell::initWithFrame(ui::Rect frame, const fnd::Value& asset,
                                                       std::shared_ptr<ui::Image> picture) {
  auto cell = ui::make<BrowserCell>(frame);
  // A second step after construction, because build needs the shared pointer that owns the cell.
  cell->build(asset, std::move(picture));
  return cell;
}

void BrowserCell::build(const fnd::Value& asset, std::shared_ptr<ui::Image> picture) {
  const double w = mainScreenSize().width;
  const double h = height();
  auto self = std::static_pointer_cast<BrowserCell>(shared());

  scrollView = ui::make<ui::ScrollView>(ui::Rect(0, 0, w, h));
  scrollView->setBackgroundColor(ui::Color::clearColor());
  scrollView->minimumZoomScale = 1;
  scrollView->maximumZoomScale = 2;
  scrollView->setDelegate(self);
  addSubview(scrollView);

  imageView = ui::make<ui::ImageView>(ui::Rect(0, 0, w, h));
  imageView->setBackgroundColor(ui::Color::blackColor());
  imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
  scrollView->addSubview(imageView);
  // Keeps the size of the whole page. showFullImage shrinks the image view to the picture, but the
  // fitting must still be measured against the page.
  oriSize = imageView->frame().size;

  indicateView = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::White);
  indicateView->setCenter({imageView->bounds().midX(), imageView->bounds().midY()});
  imageView->addSubview(indicateView);
  indicateView->startAnimating();

  // A picture already at hand is shown at once and nothing is loaded.
  if (picture) showFullImage(std::move(picture));
  else asyLoadImageWithAsset(asset);

  // The recognizers belong to views the cell owns, so a strong pointer in them would keep the cell
  // alive for good.
  std::weak_ptr<BrowserCell> weak = self;
  // Image views ignore touches by default, and the double tap sits on this one.
  imageView->setUserInteractionEnabled(true);
  auto doubleTap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto cell = weak.lock()) cell->handleDoubleTap(g);
  });
  doubleTap->numberOfTapsRequired = 2;
  imageView->addGestureRecognizer(doubleTap);
  auto singleTap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto cell = weak.lock()) cell->handleTap(g);
  });
  // Without this the first tap of a double tap would already close the browser. The price is a
  // short wait before a single tap takes effect.
  singleTap->requireGestureRecognizerToFail(doubleTap);
  // On the scroll view and not the picture, so a tap on the empty area beside the picture closes
  // too.
  scrollView->addGestureRecognizer(singleTap);
}

void BrowserCell::asyLoadImageWithAsset(const fnd::Value& asset) {
  std::weak_ptr<BrowserCell> weak = std::static_pointer_cast<BrowserCell>(shared());
  const std::string url = photoAddress(asset);
  photoLoad_ = sdk::WebImageManager::sharedManager().loadImage(
      url, sdk::WebImageOptions::LowPriority, [weak, url](std::shared_ptr<ui::Image> image) {
        // The page may have left the window, and its cell been removed, before the picture
        // arrives.
        auto cell = weak.lock();
        if (!cell) return;
        // A picture that arrived is shown under its address, as every picture loaded by address is.
        if (image) cell->imageView->setLoadedImage(url, image);
        // Also runs with a null image after a failed load, so that the spinner goes away.
        cell->showFullImage(std::move(image));
      });
}

void BrowserCell::showFullImage(std::shared_ptr<ui::Image> image) {
  imageView->setImage(image);
  imageSize = image ? image->size() : ui::Size{};
  const ui::Size fitted = getInitSize();
  // Cut to whole points, then centred. On a 375 × 667 page a 400 × 300 photo fits at 375 × 281.25,
  // becomes 375 × 281 and starts at y = (667 − 281) / 2 = 193.
  const double w = std::trunc(fitted.width), v = std::trunc(fitted.height);
  imageView->setFrame(ui::Rect((mainScreenSize().width - w) / 2, (oriSize.height - v) / 2, w, v));
  if (indicateView) {
    indicateView->stopAnimating();
    indicateView->removeFromSuperview();
    indicateView = nullptr;
  }
}

ui::Size BrowserCell::getInitSize() const {
  // A missing or empty picture gets size zero, which also keeps the ratios below from dividing by
  // zero.
  if (imageSize.width <= 0 || imageSize.height <= 0 || oriSize.height <= 0) return {};
  const float page = static_cast<float>(oriSize.width) / static_cast<float>(oriSize.height);
  const float photo = static_cast<float>(imageSize.width) / static_cast<float>(imageSize.height);
  if (page == photo) return {mainScreenSize().width, oriSize.height};
  // A 200 × 400 photo on a 375 × 667 page has ratio 0.5 against about 0.56, so it takes the full
  // height and a width of 333.5.
  if (page > photo) return {photo * static_cast<float>(oriSize.height), oriSize.height};  // narrower than the page
  return {oriSize.width, oriSize.width / photo};                                          // wider than the page
}

ui::Rect BrowserCell::zoomRectForScale(double scale, ui::Point center) const {
  const double w = scrollView->width() / scale, h = scrollView->height() / scale;
  return ui::Rect(center.x - w / 2, center.y - h / 2, w, h);
}

void BrowserCell::handleDoubleTap(ui::GestureRecognizer& recognizer) {
  // Any zoom above 1 goes back to 1; from 1 it goes to 1 × 2, the maximum.
  const double scale = scrollView->zoomScale() > 1 ? 1 : scrollView->zoomScale() * scrollView->maximumZoomScale;
  // The tapped point is measured in the image view, the view being zoomed, so the zoom centres on
  // the spot touched.
  scrollView->zoomToRect(zoomRectForScale(scale, recognizer.locationInView(imageView.get())), true);
}

void BrowserCell::handleTap(ui::GestureRecognizer&) {
  if (auto browser = parentCtr.lock()) browser->dismissViewControllerAnimated(true);
}

// Not animated, as it is used on the pages beside the one shown.
void BrowserCell::updateViewToOriginal() { scrollView->setZoomScale(1, false); }

std::shared_ptr<ui::View> BrowserCell::viewForZoomingInScrollView(ui::ScrollView&) { return imageView; }

void BrowserCell::scrollViewDidZoom(ui::ScrollView& zooming) {
  const ui::Size content = zooming.contentSize();
  const ui::Rect bounds = zooming.bounds();
  // While the content is smaller than the page, half the spare room is added to keep the picture
  // centred. Content 562 high on a 667 page gives dy = 52.5 and a centre at 281 + 52.5 = 333.5.
  // Once the content is larger, nothing is added.
  const double dx = bounds.width() > content.width ? (bounds.width() - content.width) / 2 : 0;
  const double dy = bounds.height() > content.height ? (bounds.height() - content.height) / 2 : 0;
  imageView->setCenter({content.width / 2 + dx, content.height / 2 + dy});
}

// ---- PhotoBrowser ----

std::int32_t PhotoBrowser::photoCount() const {
  return photosMutableArray_.is_array() ? static_cast<std::int32_t>(photosMutableArray_.size()) : 0;
}

void PhotoBrowser::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const ui::Size screen = mainScreenSize();
  const std::int32_t n = photoCount();
  sectionRange = 4;
  // Set before the scroll view gets its offset, so that opening on a later page does not count as
  // a page change.
  lastIndex = curIndex_;

  scrollView = ui::make<ui::ScrollView>(ui::Rect(0, 0, screen.width, screen.height));
  scrollView->setBackgroundColor(ui::Color::blackColor());
  scrollView->pagingEnabled = true;
  scrollView->setDelegate(self<PhotoBrowser>());
  view()->addSubview(scrollView);
  // 300 high, lower than the view: the pages never scroll vertically.
  scrollView->setContentSize({n * screen.width, 300});
  // This can already call scrollViewDidScroll, before pageControl is made, hence the null check
  // there.
  scrollView->setContentOffset({curIndex_ * screen.width, 0});

  // Adds the current page first, so its load starts ahead of its neighbours'.
  advanceLoadWithRange();

  pageControl = ui::make<ui::PageControl>(ui::Rect(0, screen.height - 50, screen.width, 20));
  pageControl->setNumberOfPages(n);
  pageControl->setCurrentPage(curIndex_);
  pageControl->setUserInteractionEnabled(false);
  view()->addSubview(pageControl);
}

void PhotoBrowser::scrollViewDidScroll(ui::ScrollView& paging) {
  const ui::Rect visible = mall::visibleRect(paging);
  // Compares with the rectangle of the previous call, so it must come before the new one is
  // stored. An unchanged x counts as 1.
  scrollDir = visible.x() > visibleRect.x() ? 0 : 1;
  visibleRect = visible;

  const double w = mainScreenSize().width;
  if (w <= 0) return;
  const double x = visible.x();
  const auto k = static_cast<std::int32_t>(std::trunc(x / w));
  // The page covering more than half the screen is current. With w = 375, x = 600 gives k = 1 and
  // a rest of 225, over 187.5, so page 2; x = 560 leaves 185 and stays on page 1.
  curIndex_ = x - k * w > w / 2 ? k + 1 : k;

  if (curIndex_ != lastIndex) {
    const bool forward = scrollDir == 0;
    std::weak_ptr<PhotoBrowser> weak = self<PhotoBrowser>();
    // Queued, so that cells are not added or removed in the middle of the scroll callback.
    // moveWindow reads curIndex_ when it runs, so after several quick changes it works from the
    // latest page.
    fnd::dispatch::main([weak, forward] {
      auto browser = weak.lock();
      if (!browser) return;
      if (forward) browser->leftScroll();
      else browser->rightScroll();
    });
    lastIndex = curIndex_;
  }
  if (pageControl) pageControl->setCurrentPage(curIndex_);

  const auto wholeX = static_cast<long>(std::trunc(x)), wholeW = static_cast<long>(std::trunc(w));
  // True when the offset, in whole points, lies on a page boundary; the pages beside it then lose
  // their zoom.
  if (wholeW > 0 && wholeX % wholeW == 0) updateToOriginalSizeWithOffx(static_cast<float>(x));
}

std::vector<std::string> PhotoBrowser::getAdvanceRangeWithSectionRange(std::int32_t range, std::int32_t index) const {
  std::vector<std::string> out;
  const std::int32_t n = photoCount();
  // Clipped at both ends: range 4 around index 1 of 10 photos gives "0" to "5".
  for (std::int32_t i = std::max(0, index - range); i <= index + range && i < n; ++i) out.push_back(std::to_string(i));
  return out;
}

void PhotoBrowser::advanceLoadWithRange() {
  addCellWithIndex(curIndex_);
  for (const std::string& text : getAdvanceRangeWithSectionRange(sectionRange, curIndex_)) {
    const std::int32_t i = std::stoi(text);
    if (i != curIndex_) addCellWithIndex(i);
  }
}

// Does not look for a cell already there; moveWindow checks with cellAtIndex first to avoid two on
// one page.
void PhotoBrowser::addCellWithIndex(std::int32_t index) {
  if (index < 0 || index >= photoCount() || !scrollView) return;
  const ui::Size screen = mainScreenSize();
  const auto at = static_cast<std::size_t>(index);
  // The list of ready pictures may be shorter than the list of photos; beyond its end the cell
  // loads by address.
  auto cell = BrowserCell::initWithFrame(ui::Rect(index * screen.width, 0, screen.width, screen.height),
                                         photosMutableArray_[at], at < photoImages_.size() ? photoImages_[at] : nullptr);
  cell->setTag(kPageTagBase + index);
  cell->parentCtr = self<PhotoBrowser>();
  scrollView->addSubview(cell);
}

void PhotoBrowser::deleteCellWithIndex(std::int32_t index) {
  if (index < 0 || index >= photoCount()) return;
  if (ui::View* page = view()->viewWithTag(kPageTagBase + index)) page->removeFromSuperview();
}

std::shared_ptr<BrowserCell> PhotoBrowser::cellAtIndex(std::int32_t index) const {
  if (!scrollView) return nullptr;
  for (const auto& v : scrollView->subviews())
    if (v->tag() == kPageTagBase + index)
      if (auto cell = std::dynamic_pointer_cast<BrowserCell>(v)) return cell;
  return nullptr;
}

// Both directions do the same, because the window is worked out afresh from curIndex_.
void PhotoBrowser::leftScroll() { moveWindow(); }
void PhotoBrowser::rightScroll() { moveWindow(); }

void PhotoBrowser::moveWindow() {
  if (!scrollView) return;
  const std::int32_t first = curIndex_ - sectionRange, last = curIndex_ + sectionRange;
  // Collected first, since removing cells would change the list of subviews being walked.
  std::vector<std::int32_t> outside;
  for (const auto& v : scrollView->subviews()) {
    if (!std::dynamic_pointer_cast<BrowserCell>(v)) continue;
    const auto index = static_cast<std::int32_t>(v->tag() - kPageTagBase);
    if (index < first || index > last) outside.push_back(index);
  }
  for (std::int32_t index : outside) deleteCellWithIndex(index);
  // Adds the missing pages alone, so cells that stay keep their picture and zoom. Going from page
  // 5 to 6 drops page 1 and adds page 10, if there is one.
  for (std::int32_t index = std::max(0, first); index <= last && index < photoCount(); ++index)
    if (!cellAtIndex(index)) addCellWithIndex(index);
}

void PhotoBrowser::updateToOriginalSizeWithOffx(float x) {
  const double w = mainScreenSize().width;
  if (w <= 0) return;
  // An offset of 750 at width 375 is page 2, so pages 1 and 3 are reset while page 2 keeps its
  // zoom. Neighbours without a cell are skipped.
  const auto page = static_cast<std::int32_t>(std::lround(x / w));
  for (std::int32_t neighbour : {page - 1, page + 1})
    if (auto cell = cellAtIndex(neighbour)) cell->updateViewToOriginal();
}

}  // namespace mall
