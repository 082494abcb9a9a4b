/*
 * Loads the home reply, trims it and shows it as a paged banner carousel in the table's header
 * above two kinds of rows. A good reply runs from reqGoodsListData through requestDataState,
 * handleRequestDataWithData and updateScrollView to the table's reload. The timer moves the
 * carousel's offset, and the scroll callback turns that offset into the current dot, which the
 * next tick reads. isUpsate and tableFollow carry the slide-away state between the table and the
 * layer behind it. homeViewModify must run before a reply arrives, or the carousel is skipped.
 */
#include "home/MallHomeCtr.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "home/RecommendGoodsCell.h"
#include "kit/ScreenRegistry.h"
#include "kit/ViewControllerProgressHUD.h"
#include "kit/routes/ProductRoute.h"
#include "kit/Router.h"
#include "region/HomePageModel.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/image.h"
#include "ui/navigation.h"

namespace mall {

namespace {
constexpr const char* kNewGoodsCellId = "newGoodsId";
constexpr const char* kMallHomeCellId = "mallHomeCell";
constexpr const char* kBannerPlaceholder = "NoImage_horizontal_zaruro";
constexpr const char* kNoBannerImage = "NoImage_horizontal_zaruro_2";

double mallScreenWidth() { return ui::Screen::main().bounds().size.width; }
// Keeps the ratio 320 to 133 at other widths: 320 points give 133, 375 give about 155.9.
double mallBannerHeight() { return mallScreenWidth() / 320 * 133; }

// A null that arrives as the text "<null>" counts as empty too, so it opens nothing.
bool isEmptyLink(const std::optional<std::string>& link) { return !link || link->empty() || *link == "<null>"; }
}  // namespace

MallHomeCtr::~MallHomeCtr() {
  // The timer repeats, so it is stopped here. Its block holds the page weakly, which lets this
  // destructor run while the timer is still scheduled.
  if (timer) timer->invalidate();
}

void MallHomeCtr::viewDidLoad() {
  GoodsBaseCtr::viewDidLoad();
  // A second viewDidLoad would otherwise add a second observer and load the page twice per
  // notification.
  if (observing_) return;
  observing_ = true;
  // Weak, so the observer does not keep the page alive.
  std::weak_ptr<MallHomeCtr> weak = self<MallHomeCtr>();
  observe(kRefreshHomePageByApiToken, [weak](const fnd::Notification&) {
    if (auto page = weak.lock()) page->refreshHomeByApiToken();
  });
}

void MallHomeCtr::initPar() {
  GoodsBaseCtr::initPar();
  // The list starts in its normal place, which arms the drag past its end in
  // scrollViewDidEndDragging.
  isUpsate = true;
  sectionTitleArray = {"新品首发", "推荐商品"};
}

// ---- Building ----

void MallHomeCtr::homeViewModify() {
  // The table comes from the base. Without it nothing is built, and updateScrollView later finds
  // no carousel and returns.
  if (!goodsTable) return;
  const double w = mallScreenWidth(), bannerH = mallBannerHeight();
  std::weak_ptr<ui::ScrollViewDelegate> delegate = self<MallHomeCtr>();

  auto header = ui::make<ui::View>(ui::Rect{0, 0, w, bannerH});
  // Hidden until requestDataState(true), so a page that has not loaded shows no empty carousel.
  header->setHidden(true);
  scrollView = ui::make<ui::ScrollView>(ui::Rect{0, 0, w, bannerH});
  scrollView->setBackgroundColor(ui::Color::hex("efeff4"));
  scrollView->pagingEnabled = true;
  scrollView->setDelegate(delegate);
  header->addSubview(scrollView);
  goodsTable->setTableHeaderView(header);

  dragIndicateView = ui::make<DragIndicateView>(ui::Rect{0, 0, w, 44});
  dragIndicateView->drawView();
  dragIndicateView->setHidden(true);
  goodsTable->setTableFooterView(dragIndicateView);
  goodsTable->setBackgroundColor(ui::Color::hex("efeff4"));

  backgroundScroll = ui::make<ui::ScrollView>(goodsTable->frame());
  backgroundScroll->setBackgroundColor(ui::Color::clearColor());
  backgroundScroll->setDelegate(delegate);
  // One point more content than the height, together with the vertical bounce, lets this layer be
  // dragged although it has nothing of its own to show.
  backgroundScroll->setContentSize({w, backgroundScroll->height() + 1});
  backgroundScroll->alwaysBounceVertical = true;
  view()->insertSubviewBelow(backgroundScroll, goodsTable.get());

  backgroundImg = ui::make<ui::ImageView>(ui::Rect{0, 0, w, backgroundScroll->height()});
  backgroundImg->setContentMode(ui::ContentMode::ScaleAspectFill);
  backgroundImg->setClipsToBounds(true);
  backgroundImg->setImageNamed(ui::Screen::main().bounds().size.height == 480 ? "home_backgroundImg_4"
                                                                              : "home_backgroundImg");
  // From back to front the order is now picture, drag layer, table. The drag layer is clear, so
  // the picture shows through once the table has slid up.
  view()->insertSubviewBelow(backgroundImg, backgroundScroll.get());
}

// ---- Loading ----

void MallHomeCtr::reqGoodsList() { reqGoodsListData(); }

void MallHomeCtr::headerRereshing() { reqGoodsListData(); }

void MallHomeCtr::refreshHomeByApiToken() { headerRereshing(); }

void MallHomeCtr::reqGoodsListData() {
  // The far fire date stops the turning while the banners are being replaced. updateScrollView
  // resumes it after a good reply; after a failure it stays paused, with the header hidden.
  if (timer) timer->setFireDate(fnd::Timer::distantFuture);
  std::weak_ptr<MallHomeCtr> weak = self<MallHomeCtr>();
  homeRequest_ = RIAWebRequestLib::cancelling(
      MallHomeModel::getHomePageInfo([weak](bool success, std::shared_ptr<HomePageData> reply) {
        // The page may be gone when the reply arrives; the reply is then dropped.
        auto page = weak.lock();
        if (!page) return;
        stopLoading(*page);
        if (success && reply) {
          // The order matters: the carousel is built from the bannerArray that
          // handleRequestDataWithData fills, and reloadData comes last because the row counts and
          // cells are taken from the new arrays.
          page->requestDataState(true);
          page->handleRequestDataWithData(*reply);
          page->updateScrollView();
          if (page->goodsTable) page->goodsTable->reloadData();
        } else {
          // A failure hides the header and footer but leaves bannerArray, nGoodsArray and
          // goodsArray as they were.
          page->requestDataState(false);
        }
        page->reqEnd(success, std::nullopt);
      }));
}

void MallHomeCtr::requestDataState(bool effective) {
  dataEffective = effective;
  goodsList.clear();
  // One blank GoodsInfo marks the page as filled; the rows themselves come from nGoodsArray and
  // goodsArray.
  if (effective) goodsList.push_back(std::make_shared<GoodsInfo>());
  if (!goodsTable) return;
  if (goodsTable->tableHeaderView()) goodsTable->tableHeaderView()->setHidden(!effective);
  if (goodsTable->tableFooterView()) goodsTable->tableFooterView()->setHidden(!effective);
}

void MallHomeCtr::handleRequestDataWithData(const HomePageData& data) {
  bannerArray = data.sliderList;
  nGoodsArray = data.latest;
  // Cut here rather than at display, so that the row count, the cells and the line under the last
  // row agree.
  if (nGoodsArray.size() > kMaxNewGoods) nGoodsArray.resize(kMaxNewGoods);
  std::vector<ProductGroup> groups;
  for (const auto& group : data.productGroups) {
    // haveRecommendGoods applies the same limit, so the two must change together.
    if (group.size() <= 3) continue;
    // The reply is const, so the group is copied before its order changes; the products themselves
    // stay shared.
    ProductGroup kept = group;
    auto head = std::find_if(kept.begin(), kept.end(), [](const std::shared_ptr<ProductIndexList>& product) {
      return product && (product->productId == "0" || product->productId.empty());
    });
    // Brings the head to the front and shifts those before it by one, keeping their order: A, B,
    // head, C becomes head, A, B, C. A group without such a product keeps the reply's order.
    if (head != kept.end()) std::rotate(kept.begin(), head, head + 1);
    groups.push_back(std::move(kept));
  }
  goodsArray = std::move(groups);
}

// Can run again after a later load, so it rebuilds the pictures from scratch but creates the dots
// and the timer once and reuses them.
void MallHomeCtr::updateScrollView() {
  if (!scrollView) return;
  const double w = mallScreenWidth(), bannerH = mallBannerHeight();
  scrollView->removeAllSubviews();
  // Without banners the placeholder fills the visible area, and the content width set below
  // becomes 0, so there is no second page.
  if (bannerArray.empty()) {
    auto none = ui::make<ui::ImageView>(scrollView->bounds());
    none->setImageNamed(kNoBannerImage);
    scrollView->addSubview(none);
  }
  if (bannerArray.size() > kMaxBanners) bannerArray.resize(kMaxBanners);
  scrollView->setContentSize({w * static_cast<double>(bannerArray.size()), bannerH});
  // Back to the first page, to match setCurrentPage(0) below; an old offset could lie past the end
  // of a shorter list.
  scrollView->setContentOffset({0, 0});
  std::weak_ptr<MallHomeCtr> weak = self<MallHomeCtr>();
  for (std::size_t i = 0; i < bannerArray.size(); ++i) {
    auto picture = ui::make<ui::ImageView>(ui::Rect{static_cast<double>(i) * w, 0, w, bannerH - 5});
    // The tag is the index in bannerArray, which tapBanner reads back.
    picture->setTag(static_cast<long>(i));
    picture->setUserInteractionEnabled(true);
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    // A null record gives an empty address but still takes its page, so index, tag and offset stay
    // in step.
    picture->setImageWithURL(bannerArray[i] ? bannerArray[i]->bannerImageUrl : std::string(),
                             ui::Image::named(kBannerPlaceholder));
    picture->addGestureRecognizer(ui::make<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
      if (auto page = weak.lock()) page->tapBanner(recognizer);
    }));
    scrollView->addSubview(picture);
  }
  if (!pageControlView) {
    pageControlView = ui::make<ui::PageControl>(ui::Rect{0, bannerH - 20, w, 20});
    // The dots sit in the header, not in the carousel, so they neither move with the pictures nor
    // vanish in removeAllSubviews.
    if (goodsTable && goodsTable->tableHeaderView()) goodsTable->tableHeaderView()->addSubview(pageControlView);
  }
  pageControlView->setNumberOfPages(static_cast<int>(bannerArray.size()));
  pageControlView->setCurrentPage(0);
  pageControlView->setUserInteractionEnabled(false);
  pageControlView->currentPageIndicatorTintColor = ui::Color::blackColor().withAlpha(0.8);
  pageControlView->pageIndicatorTintColor = ui::Color::grayColor().withAlpha(0.8);
  if (!timer) {
    timer = fnd::Timer::scheduled(kBannerInterval, true, [weak](fnd::Timer&) {
      if (auto page = weak.lock()) page->scheduleMethod();
    });
  }
  timer->setFireDate(fnd::RunLoop::main().now());  // resumed: the next pass of the loop turns it
}

// ---- The carousel ----

void MallHomeCtr::scheduleMethod() {
  if (bannerArray.empty() || !scrollView || !pageControlView) return;
  const int count = static_cast<int>(bannerArray.size());
  const int current = pageControlView->currentPage();
  // With three banners, page 0 goes to 1 and page 2 goes to 0; a single banner yields 0 again.
  const int next = current + 1 > count - 1 ? 0 : current + 1;
  const double w = mallScreenWidth();
  std::weak_ptr<ui::ScrollView> carousel = scrollView;
  // The dot is not set here: scrollViewDidScroll derives it from the offset, and the next tick
  // starts from that page. A swipe by hand therefore also changes where the timer goes on.
  ui::Animation::animate(kBannerTurn, [carousel, next, w] {
    if (auto banners = carousel.lock()) banners->setContentOffset({next * w, 0});
  });
}

void MallHomeCtr::tapBanner(ui::GestureRecognizer& recognizer) {
  if (!recognizer.view()) return;
  const long index = recognizer.view()->tag();
  // Range first, then null, since the null test already reads the element.
  if (index < 0 || static_cast<std::size_t>(index) >= bannerArray.size() || !bannerArray[index]) return;
  goGoodsDetailCtr(bannerArray[static_cast<std::size_t>(index)]->bannerLinkUrl);
}

void MallHomeCtr::goGoodsDetailCtr(const std::optional<std::string>& link) {
  if (isEmptyLink(link)) return;
  // Searching back from position 0 tests the start alone, so "http" and "https" addresses match
  // and an "http" further on does not.
  const bool web = link->rfind("http", 0) == 0;
  if (web) ScreenRegistry::push(*this, "BannerWebViewController", {{"bannerLinkUrl", *link}});
  else mall::open(*this, ProductRoute{*link});
}

// ---- The table ----

bool MallHomeCtr::haveRecommendGoods() const {
  return std::any_of(goodsArray.begin(), goodsArray.end(), [](const ProductGroup& group) { return group.size() > 3; });
}

// With both kinds, section 0 is the new goods and section 1 the groups; without new goods the
// groups move up to section 0. isNewGoodsSection settles this for counts, cells, heights, titles
// and taps alike.
int MallHomeCtr::numberOfTableSection() const { return (haveNewGoods() ? 1 : 0) + (haveRecommendGoods() ? 1 : 0); }

int MallHomeCtr::numberOfTableRowInSection(int section) const {
  return static_cast<int>(isNewGoodsSection(section) ? nGoodsArray.size() : goodsArray.size());
}

std::shared_ptr<ui::TableViewCell> MallHomeCtr::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  const auto row = static_cast<std::size_t>(path.row);
  if (isNewGoodsSection(path.section)) {
    auto cell = std::dynamic_pointer_cast<NewGoodsCell>(table.dequeueReusableCellWithIdentifier(kNewGoodsCellId));
    if (!cell) cell = ui::make<NewGoodsCell>(ui::TableViewCellStyle::Default, kNewGoodsCellId);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->img_goods->setContentMode(ui::ContentMode::ScaleAspectFill);
    const auto& goods = row < nGoodsArray.size() ? nGoodsArray[row] : nullptr;
    cell->img_goods->setImageWithURL(goods ? goods->bannerImageUrl : std::string(), ui::Image::named(kNoBannerImage));
    // Shown on the last row alone, and set on every pass because a reused cell keeps its earlier
    // state.
    cell->lineBottom->setHidden(row + 1 != nGoodsArray.size());
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<RecommendGoodsCell>(table.dequeueReusableCellWithIdentifier(kMallHomeCellId));
  if (!cell) cell = ui::make<RecommendGoodsCell>(ui::TableViewCellStyle::Default, kMallHomeCellId);
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  if (row < goodsArray.size()) cell->updateCellWithGoodsArray(goodsArray[row]);
  std::weak_ptr<MallHomeCtr> weak = self<MallHomeCtr>();
  // The block holds the page weakly, since the page owns the table, and a strong pointer in a cell
  // would close a cycle.
  cell->setChooseCellBlock([weak](const std::string& goodsId) {
    if (auto page = weak.lock()) page->goGoodsDetailCtr(goodsId);
  });
  return cell;
}

std::optional<double> MallHomeCtr::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  if (isNewGoodsSection(path.section)) return NewGoodsCell::cellHeight();
  const auto row = static_cast<std::size_t>(path.row);
  // A row past the end gets height 0, and cellForRowAtIndexPath leaves its cell unfilled, so an
  // outdated index does not read outside goodsArray.
  return row < goodsArray.size() ? RecommendGoodsCell::cellHeightWithGoodsArray(goodsArray[row]) : 0;
}

std::shared_ptr<ui::View> MallHomeCtr::viewForHeaderInSection(ui::TableView&, int section) {
  const double w = mallScreenWidth();
  auto header = ui::make<ui::View>(ui::Rect{0, 0, w, 40});
  header->setBackgroundColor(ui::Color::whiteColor());
  auto title = ui::make<ui::Label>(ui::Rect{10, 10, w - 10, 30});
  title->setFont(ui::Font::systemFont(14));
  title->setTextAlignment(ui::TextAlignment::Left);
  title->setTextColor(ui::Color::rgb255(46, 48, 51));
  title->setText(isNewGoodsSection(section) ? "新品首发" : "推荐商品");
  header->addSubview(title);
  return header;
}

void MallHomeCtr::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  // Recommended rows open through the cell's block, which passes the chosen product's id; the row
  // as a whole has no link.
  if (!isNewGoodsSection(path.section)) return;
  const auto row = static_cast<std::size_t>(path.row);
  if (row < nGoodsArray.size() && nGoodsArray[row]) goGoodsDetailCtr(nGoodsArray[row]->bannerLinkUrl);
}

// ---- Scrolling: the carousel's dots and the background layer ----

void MallHomeCtr::scrollViewDidScroll(ui::ScrollView& scrolled) {
  // One delegate serves several scroll views, so the address tells which of them moved.
  if (&scrolled == scrollView.get() && pageControlView) {
    const double w = mallScreenWidth();
    const int pages = pageControlView->numberOfPages();
    // Half a width is added so that the nearest page wins: at width 320, offset 150 gives page 0
    // and 170 gives page 1.
    const int page = static_cast<int>((scrolled.contentOffset().x + w / 2) / w);
    // Without pages the upper bound is held at 0, because std::clamp needs a low bound that is not
    // above the high one.
    pageControlView->setCurrentPage(std::clamp(page, 0, std::max(0, pages - 1)));
  } else if (&scrolled == backgroundScroll.get() && tableFollow && goodsTable) {
    // The table rests one view height above its normal place and moves with the drag: at height
    // 600, an offset of -30 puts it at -570.
    const float y = -static_cast<float>(view()->height()) - static_cast<float>(scrolled.contentOffset().y);
    goodsTable->setY(y);
  }
}

// Calls done after the slide whether or not the animation ran to its end, so done must not be
// empty.
void MallHomeCtr::slideTable(double y, std::function<void()> done) {
  std::weak_ptr<ui::TableView> table = goodsTable;
  ui::Animation::animate(
      kSlideDuration, 0, ui::AnimationOptions::CurveEaseInOut,
      [table, y] {
        if (auto t = table.lock()) t->setY(y);
      },
      [done = std::move(done)](bool) { done(); });
}

void MallHomeCtr::scrollViewDidEndDragging(ui::ScrollView& scrolled, bool) {
  if (!dataEffective || !goodsTable) return;
  std::weak_ptr<MallHomeCtr> weak = self<MallHomeCtr>();
  if (&scrolled == goodsTable.get()) {
    // The offset at which the content's end meets the view's bottom, plus the drag limit: content
    // of 1000 in a view of 600 gives 455.
    const float limit = static_cast<float>(scrolled.contentSize().height) - static_cast<float>(view()->height()) +
                        static_cast<float>(kDragLimit);
    if (static_cast<float>(scrolled.contentOffset().y) > limit && isUpsate) {
      // Bounce is off during the slide, so the table's own spring back does not work against it;
      // the end of the slide turns it on again.
      goodsTable->bounces = false;
      slideTable(-view()->height(), [weak] {
        auto page = weak.lock();
        if (!page) return;
        page->goodsTable->bounces = true;
        // The flags change once the slide is over: from here the layer's drag moves the table, and
        // a pull down may bring it back.
        page->isUpsate = false;
        page->tableFollow = true;
      });
    }
  } else if (&scrolled == backgroundScroll.get()) {
    tableFollow = true;
    if (scrolled.contentOffset().y < -kDragLimit && !isUpsate) {
      // Following stops before the slide back; otherwise the layer's return to offset 0 would put
      // the table one height up again during the animation.
      tableFollow = false;
      slideTable(0, [weak] {
        // Set at the end of the slide, which arms the next drag past the list's end.
        if (auto page = weak.lock()) page->isUpsate = true;
      });
    }
  }
}

void registerMallHomeScreen() { ScreenRegistry::registerScreen<MallHomeCtr>("MallHomeCtr"); }

}  // namespace mall
