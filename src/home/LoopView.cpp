/*
 * Builds the scrolling header of the Home grid and routes its taps. LoopView::create makes the
 * view and lays out the stack; the array setters then hand items down to the carousel, the strips
 * and the flash-sale block. A strip keeps its items, serves them as data source of its inner
 * collection view and turns a tapped index back into an item. That item climbs through the strip's
 * callback to the one stored in LoopView, which the owner may install at a later time. Sizes are
 * picked by screen width, with steps at 320 and 375 points.
 */
#include "home/LoopView.h"

#include "services/usage_analytics.h"
#include "ui/application.h"
#include "ui/image.h"

namespace mall {

namespace {
ui::Size screenSize() { return ui::Screen::main().bounds().size; }
const ui::Color kDeepSkyBlue = ui::Color::rgb255(0, 191, 255);
const ui::Color kPeachRed = ui::Color::rgb255(244, 121, 131);

std::shared_ptr<ui::CollectionViewFlowLayout> horizontalLayout(ui::Size item, double spacing, ui::EdgeInsets insets) {
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->scrollDirection = ui::ScrollDirection::Horizontal;
  layout->itemSize = item;
  layout->minimumLineSpacing = spacing;  // between columns of a horizontal layout
  layout->sectionInset = insets;
  return layout;
}

std::shared_ptr<ui::Label> stripLabel(ui::Rect frame, const ui::Color& colour, double size) {
  auto label = ui::make<ui::Label>(frame);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setTextColor(colour);
  label->setFont(ui::Font::systemFont(size));
  return label;
}

// Clipping to the rounded bounds also cuts off pictures laid out wider than their cell, as
// HCollectionViewCell's are.
void borderCell(ui::View& cell) {
  cell.layer().cornerRadius = 2;
  cell.layer().masksToBounds = true;
  cell.layer().borderWidth = 0.25;
  cell.layer().borderColor = ui::Color::lightGrayColor();
}

double stripFontSize() { return screenSize().width > 320 ? 14 : 12; }
}  // namespace

// ---- Strips ----

template <class Cell>
void HomeStripView::buildCollection(ui::Rect frame, std::shared_ptr<ui::CollectionViewFlowLayout> layout,
                                    const std::string& identifier) {
  // Cells are dequeued under this same name later, so it must match the one registered below. The
  // template body lives in this source file, so strips built with a new cell type have to be
  // defined here too.
  identifier_ = identifier;
  collection = ui::make<ui::CollectionView>(frame, std::move(layout));
  collection->registerClass<Cell>(identifier);
  collection->showsHorizontalScrollIndicator = false;
  addSubview(collection);
}

void HomeStripView::setDataArray(HeaderItems items) {
  items_ = std::move(items);
  // The data source and delegate are set here and not in buildCollection, because that runs inside
  // the subclass constructors, before ui::make has handed out the shared object. The items are
  // stored first, since the reload asks this object for their count.
  auto self = std::static_pointer_cast<HomeStripView>(shared());
  collection->setDataSource(self);
  collection->setDelegate(self);
  collection->reloadData();
}

std::shared_ptr<ui::CollectionViewCell> HomeStripView::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                              ui::IndexPath path) {
  auto cell = view.dequeueReusableCellWithReuseIdentifier(identifier_, path);
  // A cell of another type, or a path past the end of the items, comes back as dequeued, without
  // new content.
  if (auto strip = std::dynamic_pointer_cast<HomeStripCell>(cell);
      strip && path.item() < static_cast<int>(items_.size()))
    strip->configData(*items_[static_cast<std::size_t>(path.item())]);
  return cell;
}

void HomeStripView::didSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
  // An index outside the current items is dropped, so tapped can use its row and item without
  // checking.
  if (path.item() < 0 || path.item() >= static_cast<int>(items_.size())) return;
  tapped(static_cast<std::size_t>(path.item()), items_[static_cast<std::size_t>(path.item())]);
}

MCollectionViewCell::MCollectionViewCell(ui::Rect frame) : HomeStripCell(frame) {
  setBackgroundColor(ui::Color::clearColor());
  // The item size is the same on all screens, so fixed frames do here, without layoutSubviews.
  // Picture and name share the centre x = 30 (6 + 48/2 and 60/2).
  imageView = ui::make<ui::ImageView>(ui::Rect{6, 3, 48, 47});
  contentView().addSubview(imageView);
  nameLabel = stripLabel({0, 55, 60, 18}, ui::Color::blackColor(), 12);
  contentView().addSubview(nameLabel);
}

void MCollectionViewCell::configData(const HeaderModel& item) {
  // Picture and name are both set on each call, so a reused cell keeps nothing of its former item.
  imageView->setImageWithURL(item.image, ui::Image::named("circle.png"));
  nameLabel->setText(item.title);
}

HCollectionViewCell::HCollectionViewCell(ui::Rect frame) : HomeStripCell(frame) {
  borderCell(*this);
  imageView = ui::make<ui::ImageView>();
  contentView().addSubview(imageView);
  nameLabel = stripLabel({}, kDeepSkyBlue, stripFontSize());
  contentView().addSubview(nameLabel);
}

void HCollectionViewCell::layoutSubviews() {
  HomeStripCell::layoutSubviews();
  const auto size = bounds().size;
  // The picture runs 6 points past both sides and is clipped by the cell. The name starts 5 points
  // above the picture's lower edge and lies on top, being added later: in a cell 142 high the
  // picture ends at 122 and the name spans 117 to 135.
  imageView->setFrame({-6, 0, size.width + 12, size.height - 20});
  nameLabel->setFrame({0, imageView->frame().maxY() - 5, size.width, 18});
}

void HCollectionViewCell::configData(const HeaderModel& item) {
  imageView->setImageWithURL(item.image, ui::Image::named("squr.png"));
  nameLabel->setText(item.title);
}

HotCollectionViewCell::HotCollectionViewCell(ui::Rect frame) : HomeStripCell(frame) {
  borderCell(*this);
  imageView = ui::make<ui::ImageView>();
  contentView().addSubview(imageView);
  nameLabel = stripLabel({}, kPeachRed, stripFontSize());
  contentView().addSubview(nameLabel);
}

void HotCollectionViewCell::layoutSubviews() {
  HomeStripCell::layoutSubviews();
  const auto size = bounds().size;
  // The 30 points left under the picture hold a gap of 10 and the name's 18: in a cell 130 high
  // the picture ends at 100 and the name spans 110 to 128.
  imageView->setFrame({0, 0, size.width, size.height - 30});
  nameLabel->setFrame({0, imageView->frame().maxY() + 10, size.width, 18});
}

void HotCollectionViewCell::configData(const HeaderModel& item) {
  imageView->setImageWithURL(item.image, ui::Image::named("squr.png"));
  nameLabel->setText(item.title);
}

MCollectionView::MCollectionView(ui::Rect frame) : HomeStripView(frame) {
  setBackgroundColor(ui::Color::clearColor());
  const double w = screenSize().width;
  // Spacing and insets let four items fit without scrolling on the usual widths: at 375, 23 + 4 *
  // 58 + 3 * 30 + 20 = 365. The tests are for exact widths, so 320 and 375 have their own values
  // and other widths share the last.
  const double spacing = w == 320 ? 19 : (w == 375 ? 30 : 35);
  const ui::EdgeInsets insets = w == 320 ? ui::EdgeInsets{10, 15, 10, 10}
                                         : (w == 375 ? ui::EdgeInsets{10, 23, 10, 20} : ui::EdgeInsets{10, 35, 10, 10});
  buildCollection<MCollectionViewCell>({0, 0, w, frame.size.height}, horizontalLayout({58, 72}, spacing, insets),
                                       "menu");
  collection->setBackgroundColor(ui::Color::whiteColor());
}

void MCollectionView::tapped(std::size_t row, const std::shared_ptr<HeaderModel>& item) {
  // The callback runs before the event is sent, and a missing callback does not stop the event.
  if (menuBlock_) menuBlock_(item);
  static const char* const events[] = {"yzzr", "jscj", "zpshow", "spbk"};
  // Events go by position, not by the item's content, so a reordered menu changes what is counted.
  // Rows from the fifth on send none; the bound must follow the length of the table.
  if (row < 4) sdk::UsageAnalytics::event(events[row]);
}

HCollectionView::HCollectionView(ui::Rect frame) : HomeStripView(frame) {
  setBackgroundColor(ui::Color::whiteColor());
  const auto screen = screenSize();
  titleLabel = ui::make<ui::Label>(ui::Rect{10, 6, 80, 18.5});
  titleLabel->setText("每日小荐");
  titleLabel->setTextColor(kDeepSkyBlue);
  addSubview(titleLabel);
  // On a 375 by 667 screen this gives cells of about 145.5 by 142, so two whole cells and part of
  // a third are in view.
  const ui::Size item{screen.width / 2.5773195876,
                      screen.width > 375 ? screen.height / 5 : screen.height / 4.6971830986};
  buildCollection<HCollectionViewCell>({0, 10, screen.width, frame.size.height},
                                       horizontalLayout(item, 10, {5, 10, 0, 10}), "he");
  // The collection is added after the title and starts at y = 10, over the title's lower part; an
  // opaque background would hide it.
  collection->setBackgroundColor(ui::Color::clearColor());
}

HotCollectionView::HotCollectionView(ui::Rect frame) : HomeStripView(frame) {
  setBackgroundColor(ui::Color::whiteColor());
  const double w = screenSize().width;
  titleLabel = ui::make<ui::Label>(ui::Rect{10, 6, 80, 35});
  titleLabel->setText("红人秀");
  titleLabel->setTextColor(kPeachRed);
  addSubview(titleLabel);
  const ui::Size item = w > 320 ? ui::Size{120, 130} : ui::Size{100, 105};
  // The collection is as tall as the strip but starts 35 lower, so it reaches 35 points past the
  // strip's bottom edge.
  buildCollection<HotCollectionViewCell>({0, 35, w, frame.size.height}, horizontalLayout(item, 18, {-16, 10, 20, 10}),
                                         "hot");
  collection->setBackgroundColor(ui::Color::clearColor());
}

// ---- The header ----

double LoopView::headerHeight() {
  // These totals are fixed numbers, not computed from the block heights in setUI, so a changed
  // height there has to be carried over here.
  const double w = screenSize().width;
  return w > 375 ? 900 : (w > 320 ? 886 : 765);
}

std::shared_ptr<LoopView> LoopView::create(ui::Rect frame) {
  // Two steps, because setUI needs the shared object for the carousel's delegate and the weak
  // callbacks. A LoopView made without setUI has no subviews, and its setters would dereference
  // null pointers.
  auto view = ui::make<LoopView>(frame);
  view->setUI();
  return view;
}

LoopView::LoopView(ui::Rect frame) : ui::View(frame) {}

void LoopView::setUI() {
  setBackgroundColor(ui::Color::rgb255(230, 230, 230, 0.8));
  const double w = screenSize().width;
  const bool wide = w > 375, narrow = w <= 320;
  const double bannerH = wide ? 190 : (narrow ? 150 : 170);
  const double menuH = narrow ? 90 : 100;
  const double blockH = wide ? 182 : (narrow ? 150 : 175);
  const double stripH = narrow ? 150 : 180;
  const double barH = wide ? 45 : 55;

  auto self = std::static_pointer_cast<LoopView>(shared());
  cycleView = sdk::CycleScrollView::cycleScrollView({0, 0, w, bannerH}, self, ui::Image::named("loop.png"));
  cycleView->currentPageDotColor = ui::Color::redColor();
  cycleView->pageDotColor = ui::Color::whiteColor();
  cycleView->setAutoScrollTimeInterval(5);
  // Each block is placed from the one above. At width 375 the menu starts at 170, the flash sales
  // at 276, the strips at 457 and 643, and the bar at 833.
  mCollectionView = ui::make<MCollectionView>(ui::Rect{0, bannerH, w, menuH});
  three = ui::make<ThreePieceView>(ui::Rect{0, bannerH + menuH + 6, w, blockH});
  hCollectionView = ui::make<HCollectionView>(ui::Rect{0, three->frame().maxY() + 6, w, stripH});
  hotCollectionView = ui::make<HotCollectionView>(ui::Rect{0, hCollectionView->frame().maxY() + 6, w, stripH});
  barView = ui::make<ui::View>(ui::Rect{0, hotCollectionView->frame().maxY() + 10, w, barH});
  barView->setBackgroundColor(ui::Color::whiteColor());
  auto barLabel = ui::make<ui::Label>(ui::Rect{10, 10, w - 20, 35});
  barLabel->setText("买手优选");
  barLabel->setTextColor(ui::Color::whiteColor());
  barLabel->setFirstLineHeadIndent(15);
  barLabel->setFont(ui::Font::systemFont(17));
  barLabel->setBackgroundColor(ui::Color::rgb255(255, 160, 90));
  barLabel->layer().cornerRadius = 3;
  barLabel->layer().masksToBounds = true;
  barView->addSubview(barLabel);

  // The header owns the strips and they own these callbacks, so a strong capture would form a
  // cycle and keep the header alive.
  std::weak_ptr<LoopView> weak = self;
  // Takes a pointer to the member, not its present value, so the callback is looked up at tap time
  // and may be installed after setUI. While it is unset, taps do nothing.
  auto item = [weak](HeaderItemBlock LoopView::*member) {
    return [weak, member](const std::shared_ptr<HeaderModel>& tapped) {
      if (auto view = weak.lock(); view && (*view).*member) ((*view).*member)(tapped);
    };
  };
  // The menu and the "红人秀" strip report through the same callback, so its receiver gets the item
  // without being told which of the two was tapped.
  mCollectionView->currentSelectedindex(item(&LoopView::loopRecomendBlock_));
  hCollectionView->currentSelectedIndex(item(&LoopView::eachBlock_));
  hotCollectionView->currentSelectedIndex(item(&LoopView::loopRecomendBlock_));
  three->currentSelected([weak](long tag) {
    if (auto view = weak.lock(); view && view->threeBlock_) view->threeBlock_(tag);
  });

  addSubview(cycleView);
  addSubview(mCollectionView);
  addSubview(three);
  addSubview(hCollectionView);
  // The bar goes in before the last strip, whose collection reaches 25 points over it; that
  // collection's clear background leaves the bar visible.
  addSubview(barView);
  addSubview(hotCollectionView);
}

void LoopView::setBannerArray(HeaderItems items) {
  bannerArray = std::move(items);
  std::vector<std::string> urls;
  // A banner without a picture still takes its place in the list, so a carousel index stays an
  // index into bannerArray.
  for (const auto& banner : bannerArray) urls.push_back(banner->picurl);  // an empty one shows "loop.png"
  cycleView->setImageURLStringsGroup(std::move(urls));
}

void LoopView::setMenuArray(HeaderItems items) {
  menuArray = std::move(items);
  // The strip gets its own copy of the list with the same item objects; changing menuArray
  // directly does not reach it.
  mCollectionView->setDataArray(menuArray);
}

void LoopView::setRecomendArray(HeaderItems items) {
  recomendArray = std::move(items);
  hCollectionView->setDataArray(recomendArray);
}

void LoopView::setHotShowArray(HeaderItems items) {
  hotShowArray = std::move(items);
  hotCollectionView->setDataArray(hotShowArray);
}

void LoopView::setPromoArray(HeaderItems items) {
  promoArray = std::move(items);
  // An empty list leaves the block showing its previous pictures, although promoArray is now
  // empty.
  if (promoArray.empty()) return;
  three->setLeftModel(promoArray[0]);
  // Missing items give an empty address: with two promotions, the left and right pictures are set
  // and the bottom one gets "".
  auto image = [this](std::size_t i) { return i < promoArray.size() ? promoArray[i]->image : std::string(); };
  three->setLeftURL(image(0));
  three->setRightURL(image(1));
  three->setBottomURL(image(2));
}

void LoopView::cycleScrollView(sdk::CycleScrollView&, int index) {
  // Passes on the bare index, not the item, so the receiver has to look the banner up itself.
  if (bannerBlock_) bannerBlock_(index);
}

}  // namespace mall
