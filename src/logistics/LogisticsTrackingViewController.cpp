/*
 * Loads the delivery stages of an order and shows those of one item at a time in a collection
 * view. viewDidLoad() sends the request, and its reply fills `data`, from which the cells, the
 * header and the sizes are then read on reload. `goods` is the index of the item on show: a tap in
 * the strip changes it and reloads, with no new request. Until a reply is stored `data` is null,
 * so the methods that read it for display have to cope with that.
 */
#include "logistics/LogisticsTrackingViewController.h"

#include <utility>

#include "account/MemberModel.h"
#include "foundation/lifetime.h"
#include "kit/ColorExtensions.h"
#include "kit/MoreMenuToggle.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/LogisticsTrackingRoute.h"
#include "kit/Router.h"
#include "services/progress_hud.h"
#include "ui/application.h"
#include "ui/font.h"
#include "ui/scene.h"

namespace mall {

namespace {

constexpr const char* kReachedColour = "19bb9b";
constexpr const char* kPendingColour = "5c6066";

// Reads one field as display text. A stage that is no object, a missing key, a null and the
// literal text "<null>" all give an empty string, so no such marker reaches a label.
std::string logisticsText(const fnd::Value& stage, const char* key) {
  if (!stage.is_object()) return {};
  auto it = stage.find(key);
  if (it == stage.end() || it->is_null()) return {};
  const std::string text = fnd::textForm(*it);
  return text == "<null>" ? std::string() : text;
}

std::shared_ptr<ui::Label> logisticsLabel(ui::View& parent, double size) {
  auto label = ui::make<ui::Label>();
  label->setFont(ui::Font::systemFont(size));
  label->setTextColor(colorWithHex("333333"));
  parent.addSubview(label);
  return label;
}

}  // namespace

// A true result also guarantees that the stage is an object holding "val", which setDictionary()
// relies on when it reads the key with at().
bool logisticsStageReached(const fnd::Value& stage) {
  if (!stage.is_object()) return false;
  auto it = stage.find("val");
  if (it == stage.end() || it->is_null()) return false;
  const std::string text = fnd::textForm(*it);
  if (text.empty() || text == "<null>" || text == "0") return false;
  return fnd::intValue(*it) != 0;
}

// The first-row test comes first, so a single stage (row 0 of 1) gets the first-row image, not the
// last-row one. Of three stages, rows 0, 1 and 2 get the first, the full and the last image.
// Comparing row + 1 avoids the unsigned wrap that count - 1 would have at a count of 0.
std::string logisticsLineImage(std::size_t row, std::size_t count) {
  if (row == 0) return "线在下半拉.png";
  if (row + 1 == count) return "线在上半拉.png";
  return "My_LogisticsLine.png";
}

LogisticsTrackingCollectionViewCell::LogisticsTrackingCollectionViewCell(ui::Rect frame) : ui::CollectionViewCell(frame) {
  lineImage = ui::make<ui::ImageView>();
  pointImage = ui::make<ui::ImageView>();
  contentView().addSubview(lineImage);
  contentView().addSubview(pointImage);
  typeLabel = logisticsLabel(contentView(), 14);
  dateLabel = logisticsLabel(contentView(), 12);
}

void LogisticsTrackingCollectionViewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const double w = bounds().width();
  // Line and dot share the centre x = 25 (24 + 1 and 19 + 6), and the dot sits at mid-height, 19 +
  // 6 = 25 of 50. The line's height equals the row height from sizeForItemAtIndexPath(); change
  // them together, or the lines of neighbouring rows no longer meet.
  lineImage->setFrame(ui::Rect(24, 0, 2, 50));
  pointImage->setFrame(ui::Rect(19, 19, 12, 12));
  // The 60 is the left offset of 45 plus a right margin of 15.
  typeLabel->setFrame(ui::Rect(45, 8, w - 60, 18));
  dateLabel->setFrame(ui::Rect(45, 28, w - 60, 15));
}

// Cells are reused, so both branches set the date text, both colours and the dot; a property set
// in only one of them would linger from the stage the cell showed before.
void LogisticsTrackingCollectionViewCell::setDictionary(const fnd::Value& stage) {
  dictionary = stage;
  typeLabel->setText(logisticsText(stage, "name"));
  if (logisticsStageReached(stage)) {
    // A value of -1 means reached without a time, so the date label gets a blank instead of the
    // number.
    const bool noTime = fnd::intValue(stage.at("val")) == -1;
    dateLabel->setText(noTime ? " " : logisticsText(stage, "val"));
    typeLabel->setTextColor(colorWithHex(kReachedColour));
    dateLabel->setTextColor(colorWithHex(kReachedColour));
    pointImage->setImage(ui::Image::named("lu"));
  } else {
    dateLabel->setText(" ");
    typeLabel->setTextColor(colorWithHex(kPendingColour));
    dateLabel->setTextColor(colorWithHex(kPendingColour));
    pointImage->setImage(ui::Image::named("hui"));
  }
}

LogisticsTrackingCollectionHeaderView::LogisticsTrackingCollectionHeaderView(ui::Rect frame)
    : ui::CollectionReusableView(frame) {
  setBackgroundColor(ui::Color::whiteColor());
  orderNum = logisticsLabel(*this, 14);
  orderDate = logisticsLabel(*this, 14);
  payMenLabel = logisticsLabel(*this, 14);
  payMenAdressLabel = logisticsLabel(*this, 14);
  payMenAdressLabel->setNumberOfLines(2);
  contentView = ui::make<ui::View>();
  addSubview(contentView);
}

// Only stores the height and requests layout; contentView keeps its old frame until
// layoutSubviews() runs.
void LogisticsTrackingCollectionHeaderView::setContentHeight(double height) {
  contentHeight = height;
  setNeedsLayout();
}

void LogisticsTrackingCollectionHeaderView::layoutSubviews() {
  ui::CollectionReusableView::layoutSubviews();
  const double w = bounds().width();
  orderNum->setFrame(ui::Rect(15, 15, w - 30, 20));
  orderDate->setFrame(ui::Rect(15, 45, w - 30, 20));
  payMenLabel->setFrame(ui::Rect(15, 85, w - 30, 20));
  payMenAdressLabel->setFrame(ui::Rect(15, 115, w - 30, 40));
  // The strip area starts below the address, which ends at 115 + 40 = 155. Its height is 0 until
  // setContentHeight() is called.
  contentView->setFrame(ui::Rect(0, 192, w, contentHeight));
}

void LogisticsTrackingViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("物流追踪");
  view()->setBackgroundColor(colorWithHex("f2f2f2"));
  butIsSelect = false;

  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  // No spacing between rows, so that the line images of successive cells join into one.
  layout->minimumLineSpacing = 0;
  layout->minimumInteritemSpacing = 0;
  collectionView = ui::make<ui::CollectionView>(view()->bounds(), layout);
  collectionView->setBackgroundColor(colorWithHex("f2f2f2"));
  collectionView->allowsSelection = false;  // the stages are read, not chosen
  collectionView->registerClass<LogisticsTrackingCollectionViewCell>(LogisticsTrackingCollectionViewCell::kReuseIdentifier);
  collectionView->registerSupplementaryClass<LogisticsTrackingCollectionHeaderView>(
      ui::CollectionElementKindSectionHeader, LogisticsTrackingCollectionHeaderView::kReuseIdentifier);
  auto me = self<LogisticsTrackingViewController>();
  collectionView->setDataSource(me);
  collectionView->setDelegate(me);
  view()->addSubview(collectionView);

  fnd::Value params = fnd::Value::object();
  // Only the numbers the opener filled in are sent; an empty one is left out of the request.
  if (!orderSn.empty()) params["orderSn"] = orderSn;
  if (!cOrderSn.empty()) params["cOrderSn"] = cOrderSn;
  // Clears any indicator already on the view before adding one, so they don't pile up.
  sdk::ProgressHUD::hideAllHUDsForView(*view(), false);
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  // The callback works on the page handed to it by fnd::weakly and captures nothing itself;
  // capturing `me` here would let the pending request hold the page.
  keep(fnd::cancelling(MemberModel::orderWorkFlows(
      params, fnd::weakly(me, [](auto page, bool success, std::shared_ptr<LogisticsData> reply) {
        // Done before the result is looked at, so a failed request also removes the indicator. On
        // failure `data` stays as it was, and the reload shows a header with blank fields and no
        // stages.
        sdk::ProgressHUD::hideAllHUDsForView(*page->view(), true);
        if (success && reply) page->data = std::move(reply);
        page->collectionView->reloadData();
      }))));
}

// Decides both the header's height and whether the strip is built, so the two agree. It is false
// until the reply is stored; the reload after that picks up the taller header.
bool LogisticsTrackingViewController::showsStrip() const {
  return isOrderDetails && data && data->orderWorkFlowsViewProductAs.size() >= 2;
}

// Returns null before the reply, for an index outside the list and for an empty slot in it;
// callers must check. The pointer belongs to `data` and must not be kept beyond it.
const OrderWorkFlows* LogisticsTrackingViewController::selectedItem() const {
  if (!data || goods < 0 || goods >= static_cast<std::int64_t>(data->orderWorkFlowsViewProductAs.size())) return nullptr;
  return data->orderWorkFlowsViewProductAs[static_cast<std::size_t>(goods)].get();
}

int LogisticsTrackingViewController::numberOfItemsInSection(ui::CollectionView&, int) {
  const auto* item = selectedItem();
  return item && item->workFlowsList.is_array() ? static_cast<int>(item->workFlowsList.size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> LogisticsTrackingViewController::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                                               ui::IndexPath path) {
  auto cell = std::static_pointer_cast<LogisticsTrackingCollectionViewCell>(
      view.dequeueReusableCellWithReuseIdentifier(LogisticsTrackingCollectionViewCell::kReuseIdentifier, path));
  const auto* item = selectedItem();
  if (!item || !item->workFlowsList.is_array()) return cell;
  const auto row = static_cast<std::size_t>(path.row);
  const std::size_t count = item->workFlowsList.size();
  // A row past the list leaves the cell's stage untouched instead of reading out of range.
  if (row < count) cell->setDictionary(item->workFlowsList[row]);
  cell->lineImage->setImage(ui::Image::named(logisticsLineImage(row, count)));
  return cell;
}

std::shared_ptr<ui::CollectionReusableView> LogisticsTrackingViewController::viewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, ui::IndexPath path) {
  auto header = std::static_pointer_cast<LogisticsTrackingCollectionHeaderView>(
      view.dequeueReusableSupplementaryViewOfKind(kind, LogisticsTrackingCollectionHeaderView::kReuseIdentifier, path));
  // Stands in before the reply, so the header shows its fixed captions with empty values. It has
  // to be declared ahead of the reference that may bind to it.
  const LogisticsData empty;
  const LogisticsData& d = data ? *data : empty;
  header->orderNum->setText("订单：" + d.orderSn);
  header->orderDate->setText("时间：" + d.addTime);
  header->payMenLabel->setText(d.consignee + "       " + d.phone);
  header->payMenAdressLabel->setText(d.regionName + d.address);
  if (showsStrip()) {
    header->setContentHeight(100);
    // Laid out at once, not on the next pass: addButtonsFromDataArray() takes the strip's width
    // from contentView, which has no proper frame until this has run.
    header->layoutSubviews();
    // Built once; a header the collection view hands out anew takes the same strip over.
    if (!addScrollView) addButtonsFromDataArray(*header->contentView);
    else if (itemStrip && itemStrip->superview() != header->contentView.get()) header->contentView->addSubview(itemStrip);
  }
  return header;
}

std::optional<ui::Size> LogisticsTrackingViewController::sizeForItemAtIndexPath(ui::CollectionView&, ui::IndexPath) {
  return ui::Size{ui::Screen::main().bounds().width(), 50};
}

std::optional<ui::Size> LogisticsTrackingViewController::referenceSizeForHeaderInSection(ui::CollectionView&, int) {
  // With the strip, 192 above it and its 100 leave 8 below; without it, 20 remain under the 192.
  return ui::Size{ui::Screen::main().bounds().width(), showsStrip() ? 300.0 : 212.0};
}

// Requires `data` to be loaded, which showsStrip() has checked for the caller. The flag set here
// keeps later header requests from building a second strip.
void LogisticsTrackingViewController::addButtonsFromDataArray(ui::View& view) {
  addScrollView = true;
  itemStrip = ui::make<ui::ScrollView>(ui::Rect(0, 0, view.bounds().width(), 100));
  const auto& items = data->orderWorkFlowsViewProductAs;
  // The page owns the strip and the strip its buttons, so a strong pointer in their handlers would
  // form a cycle and keep the page alive.
  std::weak_ptr<LogisticsTrackingViewController> weak = self<LogisticsTrackingViewController>();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Thumbnails are 60 wide with 15 between them: item 2 starts at 15 + 150 = 165.
    const double x = 15 + 75 * static_cast<double>(i);
    auto thumb = ui::make<ui::ImageView>(ui::Rect(x, 15, 60, 60));
    // An empty slot still gets a thumbnail and a button, so that position, tag and index in the
    // list stay in step.
    thumb->setImageWithURL(items[i] ? items[i]->imageUrl : std::string());
    itemStrip->addSubview(thumb);
    auto button = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(x, 15, 60, 90));
    button->setTag(kItemTagBase + static_cast<long>(i));
    button->setImage(ui::Image::named("CombinedShape"), ui::ControlState::Selected);
    button->setSelected(static_cast<std::int64_t>(i) == goods);
    button->addTarget(this, [weak](ui::Control& sender) {
      if (auto page = weak.lock()) page->SeeGoodsLogisticsTracking(static_cast<ui::Button&>(sender));
    }, ui::ControlEvent::TouchUpInside);
    itemStrip->addSubview(button);
  }
  // Ends 15 past the last thumbnail: for three items 240, where the last one ends at 225.
  itemStrip->setContentSize({75 * static_cast<double>(items.size()) + 15, 100});
  view.addSubview(itemStrip);
}

void LogisticsTrackingViewController::SeeGoodsLogisticsTracking(ui::Button& button) {
  if (!data) return;
  // Only the strip's own buttons: other views of the page may carry the same tags.
  const auto count = static_cast<long>(data->orderWorkFlowsViewProductAs.size());
  if (itemStrip)
    for (const auto& sub : itemStrip->subviews())
      if (auto* other = dynamic_cast<ui::Button*>(sub.get());
          other && other->tag() >= kItemTagBase && other->tag() < kItemTagBase + count)
        other->setSelected(false);
  // Must follow the loop, which deselects the tapped button along with the others.
  button.setSelected(true);
  // The tag carries the index: 102 selects item 2. The reload then reads the stages through
  // selectedItem().
  goods = button.tag() - kItemTagBase;
  collectionView->reloadData();
}

void LogisticsTrackingViewController::ellipsisAction() { toggleStoreMoreMenu(*this, butIsSelect); }

void registerLogisticsScreens() {
  // The inputs are set before the page is handed out, since viewDidLoad() builds its request from
  // them. The storyboard scene uses the same maker with a default route, so its page starts with
  // empty order numbers and isOrderDetails false.
  auto make = [](const LogisticsTrackingRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::make<LogisticsTrackingViewController>();
    page->orderSn = route.orderSn;
    page->cOrderSn = route.cOrderSn;
    page->isOrderDetails = route.isOrderDetails;
    return page;
  };
  Router::implement<LogisticsTrackingRoute>(make);
  ui::Storyboard::registerController("Order", "LogisticsTrackingViewController",
                                     [make] { return make(LogisticsTrackingRoute{}); });
}

}  // namespace mall
