/*
 * Shows a row of pictures side by side as a paged strip with page dots, and opens a full-screen
 * browser on a tap. initWithFrame only stores the input; configComplete must follow to build the
 * subviews. After that, scrolling moves the dots, and a tap finds its picture by the tag given
 * while building.
 */
#include "product/SGImgShowView.h"

#include <cmath>

#include "foundation/value.h"
#include "kit/PhotoBrowser.h"
#include "ui/application.h"
#include "ui/image.h"

namespace mall {

std::shared_ptr<SGImgShowView> SGImgShowView::initWithFrame(ui::Rect frame, std::vector<std::string> urls,
                                                             const std::shared_ptr<ui::ViewController>& parent) {
  auto view = ui::make<SGImgShowView>(frame);
  view->setBackgroundColor(ui::Color::whiteColor());
  view->imgUrls = std::move(urls);
  view->parentCtr = parent;
  return view;
}

// Starts from nothing each time, so it can be called again after the addresses or the size change.
// With no addresses, both scrollView and pageControl stay null.
void SGImgShowView::configComplete() {
  removeAllSubviews();
  scrollView = nullptr;
  pageControl = nullptr;
  const double w = width(), h = height();
  if (imgUrls.empty()) {
    auto none = ui::make<ui::ImageView>(ui::Rect(0, 0, w, h));
    none->setImageNamed("NoImage_horizontal_zaruro_2");
    none->setContentMode(ui::ContentMode::ScaleAspectFit);
    addSubview(none);
    return;
  }
  const auto n = imgUrls.size();
  scrollView = ui::make<ui::ScrollView>(ui::Rect(0, 0, w, h));
  scrollView->setBackgroundColor(ui::Color::clearColor());
  scrollView->pagingEnabled = true;
  scrollView->setScrollEnabled(true);
  scrollView->showsHorizontalScrollIndicator = false;
  scrollView->setDelegate(std::static_pointer_cast<SGImgShowView>(shared()));
  // Three pictures in a 320-wide view make a strip 960 wide, one page each.
  scrollView->setContentSize({w * static_cast<double>(n), h});
  addSubview(scrollView);
  auto placeholder = ui::Image::named("NoImage_horizontal_zaruro");
  // The recognizers belong to pictures inside this view; a strong capture would form a cycle and
  // keep the view alive.
  std::weak_ptr<SGImgShowView> weak = std::static_pointer_cast<SGImgShowView>(shared());
  for (std::size_t i = 0; i < n; ++i) {
    auto picture = ui::make<ui::ImageView>(ui::Rect(static_cast<double>(i) * w, 0, w, h));
    // The tag is the index into imgUrls, which tapImg hands to the browser.
    picture->setTag(static_cast<long>(i));
    picture->setUserInteractionEnabled(true);
    picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    picture->setImageWithURL(imgUrls[i], placeholder);
    picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
      if (auto self = weak.lock()) self->tapImg(g);
    }));
    scrollView->addSubview(picture);
  }
  pageControl = ui::make<ui::PageControl>(ui::Rect(0, h - 30, ui::Screen::main().bounds().width(), 30));
  pageControl->setNumberOfPages(static_cast<int>(n));
  pageControl->setCurrentPage(0);
  // The dots only display the page and take no touches.
  pageControl->setUserInteractionEnabled(false);
  pageControl->currentPageIndicatorTintColor = ui::Color::blackColor().withAlpha(0.8);
  pageControl->pageIndicatorTintColor = ui::Color::grayColor().withAlpha(0.8);
  addSubview(pageControl);
}

// Adding half a width switches the dot midway between pages: at width 320, offset 150 gives page 0
// and offset 170 gives page 1. The limits matter when the strip is dragged past an end: with three
// pages, offset 800 computes 3 and is held at 2.
void SGImgShowView::scrollViewDidScroll(ui::ScrollView& strip) {
  if (!pageControl) return;
  const double w = strip.frame().width();
  if (w <= 0) return;
  long page = static_cast<long>(std::trunc((strip.contentOffset().x + w / 2) / w));
  const long last = static_cast<long>(imgUrls.size()) - 1;
  if (page < 0) page = 0;
  if (page > last) page = last;
  pageControl->setCurrentPage(static_cast<int>(page));
}

// Does nothing once the parent controller is gone, as there is nowhere to present from.
void SGImgShowView::tapImg(ui::GestureRecognizer& recognizer) {
  auto parent = parentCtr.lock();
  if (!parent || !recognizer.view()) return;
  auto browser = ui::make<PhotoBrowser>();
  browser->setCurIndex(static_cast<std::int32_t>(recognizer.view()->tag()));
  // Keeps the order of imgUrls, so the tapped index points to the same picture in the browser.
  fnd::Value photos = fnd::Value::array();
  for (const auto& url : imgUrls) photos.push_back({{"url", url}});
  browser->setPhotosMutableArray(std::move(photos));
  browser->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
  parent->presentViewController(browser, true);
}

}  // namespace mall
