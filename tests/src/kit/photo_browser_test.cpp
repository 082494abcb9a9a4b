// The photo browser: the nine-page window as the shopper swipes, the page switch past half a
// page, photos fitted after loading off the main loop, double-tap zoom, zoom resets and closing.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/PhotoBrowser.h"
#include "services/web_image.h"
#include "support/app_test.h"
#include "ui/view_controller.h"

namespace {

using namespace mall;

constexpr double W = 375, H = 667;

class PhotoBrowserTest : public AppTest {
 protected:
  // A browser over `photos` opened at `first`, presented over a root screen.
  std::shared_ptr<PhotoBrowser> open(fnd::Value photos, int first) {
    root = ui::make<ui::ViewController>();
    ui_.show(root);
    auto browser = ui::make<PhotoBrowser>();
    browser->setPhotosMutableArray(std::move(photos));
    browser->setCurIndex(first);
    browser->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
    root->presentViewController(browser, false);
    return browser;
  }
  // Photos without an address: their pages load nothing.
  static fnd::Value blankPhotos(int n) {
    fnd::Value photos = fnd::Value::array();
    for (int i = 0; i < n; ++i) photos.push_back({{"url", nullptr}});
    return photos;
  }
  static std::vector<int> pages(const PhotoBrowser& browser) {
    std::vector<int> out;
    for (int i = -2; i < 40; ++i)
      if (browser.cellAtIndex(i)) out.push_back(i);
    return out;
  }
  static std::vector<int> span(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    return out;
  }
  void swipeTo(PhotoBrowser& browser, double x) {
    browser.scrollView->dragToOffset({x, 0});
    loop().runPending();  // the window moves after the scroll event
  }

  std::shared_ptr<ui::ViewController> root;
};

TEST_F(PhotoBrowserTest, NinePagesMoveWithTheCurrentPhoto) {
  auto browser = open(blankPhotos(20), 10);
  EXPECT_EQ(pages(*browser), span(6, 14));
  EXPECT_EQ(browser->scrollView->contentOffset().x, 10 * W);
  EXPECT_EQ(browser->scrollView->contentSize(), ui::Size(20 * W, 300));
  EXPECT_EQ(browser->pageControl->currentPage(), 10);
  EXPECT_EQ(browser->cellAtIndex(6)->frame(), ui::Rect(6 * W, 0, W, H));

  swipeTo(*browser, 11 * W);
  EXPECT_EQ(pages(*browser), span(7, 15));
  swipeTo(*browser, 10 * W);
  EXPECT_EQ(pages(*browser), span(6, 14));
  EXPECT_EQ(browser->scrollDir, 1);
  // A jump over several photos still leaves the whole window around the new one.
  swipeTo(*browser, 13 * W);
  EXPECT_EQ(pages(*browser), span(9, 17));
  EXPECT_EQ(browser->pageControl->currentPage(), 13);

  auto atStart = open(blankPhotos(20), 0);
  EXPECT_EQ(pages(*atStart), span(0, 4));
  EXPECT_EQ(atStart->getAdvanceRangeWithSectionRange(4, 18),
            (std::vector<std::string>{"14", "15", "16", "17", "18", "19"}));
}

TEST_F(PhotoBrowserTest, ThePhotoChangesPastHalfAPage) {
  auto browser = open(blankPhotos(20), 10);
  browser->scrollView->setContentOffset({10 * W + W / 2, 0});
  EXPECT_EQ(browser->curIndex(), 10) << "exactly half a page is not past half";
  browser->scrollView->setContentOffset({10 * W + W / 2 + 1, 0});
  EXPECT_EQ(browser->curIndex(), 11);
  EXPECT_EQ(browser->pageControl->currentPage(), 11);
}

TEST_F(PhotoBrowserTest, PhotosArriveFittedAndZoom) {
  store.replyPicture("/p/portrait.png", {300, 600});
  store.replyPicture("/p/wide.png", {800, 400});
  fnd::Value photos = fnd::Value::array({{{"url", store.url("/p/portrait.png")}},
                                         {{"url", store.url("/p/wide.png")}},
                                         {{"url", store.url("/p/missing.png")}}});
  auto browser = open(photos, 0);
  auto portrait = browser->cellAtIndex(0), wide = browser->cellAtIndex(1), missing = browser->cellAtIndex(2);
  ASSERT_TRUE(portrait && wide && missing);
  EXPECT_TRUE(portrait->indicateView && portrait->indicateView->isAnimating()) << "a spinner until the photo arrives";
  ASSERT_TRUE(waitFor([&] { return !portrait->indicateView && !wide->indicateView && !missing->indicateView; }));

  // A portrait photo fills the height, centred across; a wide one fills the width, centred down.
  EXPECT_EQ(portrait->imageView->frame(), ui::Rect((W - 333) / 2, 0, 333, H));
  EXPECT_EQ(wide->imageView->frame(), ui::Rect(0, (H - 187) / 2, W, 187));
  // A photo that cannot be loaded leaves its page black.
  EXPECT_FALSE(missing->imageView->image());
  EXPECT_EQ(missing->imageView->frame().size, ui::Size(0, 0));
  for (const auto& fetch : sdk::WebImageManager::sharedManager().fetches())
    EXPECT_EQ(fetch.options, sdk::WebImageOptions::LowPriority) << fetch.url;

  // Double tap: to twice the size around the tap, and back.
  ui::tap(*portrait->imageView, 2);
  EXPECT_EQ(portrait->scrollView->zoomScale(), 2);
  ui::tap(*portrait->imageView, 2);
  EXPECT_EQ(portrait->scrollView->zoomScale(), 1);

  // Zoomed, swiped away and back: at scale 1 again.
  ui::tap(*portrait->imageView, 2);
  swipeTo(*browser, W);
  swipeTo(*browser, 0);
  EXPECT_EQ(portrait->scrollView->zoomScale(), 1);

  // A single tap closes the browser.
  ui::tap(*portrait->imageView, 1);
  EXPECT_FALSE(root->presentedViewController());
}

}  // namespace
