/*
 * Shows a product's details as a table that does not scroll but is made as tall as its content:
 * basic rows, introduction, reviews and nearby stores. rowHeight supplies the row heights for the
 * table, for the total and for placing content, so these agree. The first fill of the address row
 * asks the parent page for the stock, and the reply updates the address and delivery rows in
 * place. Tapping a review's arrow flips its stored state, resizes the view, posts the new height
 * and reloads the table. The parent is held weakly, and actions that need it do nothing once it is
 * gone.
 */
#include "product/GDS_BaseInfoView.h"

#include <cstdio>
#include <limits>

#include "foundation/log.h"
#include "foundation/notification_center.h"
#include "kit/ColorExtensions.h"
#include "kit/PhotoBrowser.h"
#include "kit/Tools.h"
#include "kit/routes/RuleWebRoute.h"
#include "kit/routes/StoreAroundRoute.h"
#include "kit/Router.h"
#include "product/GoodsCommentsAndOdersCtr.h"
#include "product/SingleGoodsCtr.h"
#include "product/SingleGoodsDetailCells.h"
#include "region/HomePageModel.h"
#include "region/RegionPickers.h"
#include "ui/application.h"
#include "ui/image.h"
#include "ui/navigation.h"

namespace mall {

namespace {

constexpr const char* kGoodsTypeCell = "SingleGoodsDetailCell_goodsType";
constexpr const char* kActivityCell = "SingleGoodsDetailCell_activity";
constexpr const char* kAddressCell = "SingleGoodsDetailCell_addressAndStock";
constexpr const char* kSendInfoCell = "SingleGoodsDetailCell_sendInfo";
constexpr const char* kSellInfoCell = "SingleGoodsDetailCell_sellInfo";
constexpr const char* kCommentIndiCell = "SingleGoodsDetailCell_commentIndi";
constexpr const char* kCommentDetailCell = "SingleGoodsDetailCell_commentDetail";
constexpr const char* kStoreCell = "SingleGoodsDetailCell_store";

// The store row's height is added from kStoreRow in tableHeightWithStore, while the table asks the
// store cell's class for it, so the two must agree or the table is cut short or leaves a gap.
constexpr double kSectionHeader = 25, kSectionFooter = 15, kStoreRow = 44;
const ui::Color kLinkRed = ui::Color::rgb255(235, 45, 102);
const ui::Color kHeaderGrey = ui::Color::rgb255(142, 142, 147);

double baseScreenWidth() { return ui::Screen::main().bounds().width(); }

std::string orNone(const std::string& text) { return Tools::stringIsEmpty(std::optional<std::string>(text)) ? std::string("暂无") : text; }

bool webAddress(const std::string& address) {
  return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

// The address and title of "href=<q>ADDRESS<q>>TITLE</", quote q; none when it is not closed.
std::optional<std::pair<std::string, std::string>> hrefWithQuote(const std::string& text, char quote) {
  // Each search starts where the previous one ended, so the parts must come in this order. From
  // href='X'>more</a> it takes "X" and "more". The address runs to the first quote directly
  // followed by ">".
  const std::string open = std::string("href=") + quote;
  const std::string close = std::string(1, quote) + ">";
  const auto start = text.find(open);
  if (start == std::string::npos) return std::nullopt;
  const auto from = start + open.size();
  const auto end = text.find(close, from);
  if (end == std::string::npos) return std::nullopt;
  const auto titleFrom = end + close.size();
  const auto titleEnd = text.find("</", titleFrom);
  if (titleEnd == std::string::npos) return std::nullopt;
  return std::make_pair(text.substr(from, end - from), text.substr(titleFrom, titleEnd - titleFrom));
}

}  // namespace

// Reads the text twice, independently: once for what to display, once for where a tap leads. "Sale
// <a href='X'>more</a> now" gives linkText "more" and shown "Sale more"; what follows the link is
// not displayed. Text without a link comes back unchanged in shown, with the other fields empty.
ActivityLink readActivityLink(const std::string& text) {
  ActivityLink link{text, "", "", ""};
  const std::string marker = "<a href=";
  const auto first = text.find(marker);
  // Just one link can be displayed as such. With a second marker shown stays the raw text and
  // linkText stays empty, though an address may still be found below.
  if (first != std::string::npos && text.find(marker, first + marker.size()) == std::string::npos) {
    const std::string rest = text.substr(first + marker.size());
    const auto gt = rest.find('>');
    if (gt != std::string::npos) {
      const auto lt = rest.find('<', gt + 1);
      // Without a following "<" the link text runs to the end of the string.
      link.linkText = rest.substr(gt + 1, lt == std::string::npos ? std::string::npos : lt - gt - 1);
      link.shown = text.substr(0, first) + link.linkText;
    }
  }
  auto single = hrefWithQuote(text, '\'');
  auto doubled = hrefWithQuote(text, '"');
  // The condition tests the chosen optional, not the reference. The double-quoted form wins when
  // both are found, and an address that is not http or https is dropped along with its title.
  if (auto& found = doubled ? doubled : single) {
    if (webAddress(found->first)) {
      link.address = found->first;
      link.title = found->second;
    }
  }
  return link;
}

// A factory function, because the table is given the view's shared pointer as data source and
// delegate, and that pointer does not exist while a constructor runs. Missing goods become an
// empty record, since the other methods read goodsBaseInfo without a check.
std::shared_ptr<GDS_BaseInfoView> GDS_BaseInfoView::initWithFrame(ui::Rect frame,
                                                                   std::shared_ptr<SingleGoodsData> goods,
                                                                   const std::shared_ptr<SingleGoodsCtr>& parent) {
  auto view = ui::make<GDS_BaseInfoView>(frame);
  view->setBackgroundColor(colorWithHex("efeff4"));
  view->goodsBaseInfo = goods ? std::move(goods) : std::make_shared<SingleGoodsData>();
  view->parentCtr = parent;
  // The order is the numbering used by getCellWithTable: rows 0 to 3 of the first section, then
  // introduction, review summary, review and store. Reordering the list without changing that
  // switch creates cells of the wrong class under a name.
  view->allCellTypeArray = {kGoodsTypeCell,    kActivityCell,    kAddressCell,       kSendInfoCell,
                            kSellInfoCell,     kCommentIndiCell, kCommentDetailCell, kStoreCell};
  view->headerTitleArray = {"", "商品介绍", "商品评价", "附近门店"};
  // Reviews the reply could not read as records are left out before the table counts them.
  auto& reviews = view->goodsBaseInfo->commentViewAs;
  // Removes the nulls from the shared record itself, so other holders of the goods see the shorter
  // list too. It must come before the next line, as commentCellState holds one entry per review at
  // the same index.
  std::erase(reviews, nullptr);
  view->commentCellState.assign(reviews.size(), "0");
  view->singleDetailTable =
      ui::make<ui::TableView>(ui::Rect(0, 0, baseScreenWidth(), frame.height()), ui::TableViewStyle::Grouped);
  view->singleDetailTable->setDataSource(view);
  view->singleDetailTable->setDelegate(view);
  view->singleDetailTable->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  view->singleDetailTable->setScrollEnabled(false);
  view->singleDetailTable->setBackgroundColor(colorWithHex("efeff4"));
  view->addSubview(view->singleDetailTable);
  // Measured once the goods and fold states are set. The table cannot scroll, so table and view
  // both take the full height; the store section is not included until tableHeightWithStore(true).
  const double h = view->tableHeight();
  ui::Rect tableFrame = view->singleDetailTable->frame();
  tableFrame.size.height = h;
  view->singleDetailTable->setFrame(tableFrame);
  ui::Rect own = view->frame();
  own.size.height = h;
  view->setFrame(own);
  return view;
}

// "1" means unfolded; an index without a state counts as folded.
bool GDS_BaseInfoView::unfolded(std::size_t review) const {
  return review < commentCellState.size() && commentCellState[review] == "1";
}

// In the review section row 0 is the summary, so review i sits in row i + 1. A row past the last
// review gets 44 instead of reading outside the list.
double GDS_BaseInfoView::rowHeight(ui::IndexPath path) const {
  switch (path.section) {
    case 0:
      if (path.row == 0) return SingleGoodsDetailCell_goodsType::cellHeightWithContent();
      if (path.row == 1) return SingleGoodsDetailCell_activity::cellHeightWithContent(goodsBaseInfo->productActivityInfo);
      if (path.row == 2) return SingleGoodsDetailCell_addressAndStock::cellHeightWithContent();
      return SingleGoodsDetailCell_sendInfo::cellHeightWithContent();
    case 1:
      return SingleGoodsDetailCell_sellInfo::cellHeightWithContent(goodsBaseInfo->productTitle);
    case 2: {
      if (path.row == 0) return SingleGoodsDetailCell_commentIndi::cellHeightWithContent();
      const auto index = static_cast<std::size_t>(path.row - 1);
      if (index >= comments().size()) return 44;
      return SingleGoodsDetailCell_commentDetail::cellHeightWithContent(*comments()[index], unfolded(index));
    }
    default:
      return SingleGoodsDetailCell_store::cellHeightWithContent();
  }
}

// Adds the rows of the first three sections and a fixed 90: header 25 and footer 15 for sections 1
// and 2, which makes 80, plus 10. A new row or section has to be added here as well as in
// rowHeight and numberOfRowsInSection.
double GDS_BaseInfoView::tableHeight() const {
  double h = 0;
  for (int row = 0; row < 4; ++row) h += rowHeight({0, row});
  h += rowHeight({1, 0});
  h += rowHeight({2, 0});
  for (std::size_t i = 0; i < comments().size(); ++i) h += rowHeight({2, static_cast<int>(i + 1)});
  return h + (kSectionHeader + kSectionFooter) * 2 + 10;
}

// With the store section the height grows by 44 + 25 + 15 = 84. The choice is remembered for a
// later fold change without a page. Both frames are set before the notification, so an observer
// that looks at the view finds the new size.
void GDS_BaseInfoView::tableHeightWithStore(bool withStore) {
  withStore_ = withStore;
  double h = tableHeight();
  if (withStore) h += kStoreRow + kSectionHeader + kSectionFooter;
  ui::Rect tableFrame = singleDetailTable->frame();
  tableFrame.size.height = h;
  singleDetailTable->setFrame(tableFrame);
  ui::Rect own = frame();
  own.size.height = h;
  setFrame(own);
  char text[64];
  // Observers receive the height as text with six decimals, 812.5 as "812.500000", and have to
  // parse it back.
  std::snprintf(text, sizeof text, "%f", h);
  fnd::NotificationCenter::defaultCenter().post(kSingleGoodsTableHeightChanged, {},
                                                fnd::AnyMap{{"height", std::string(text)}});
}

int GDS_BaseInfoView::numberOfRowsInSection(ui::TableView&, int section) {
  switch (section) {
    case 0:
      return 4;
    case 2:
      // The extra row is the summary, so the section has one row even without reviews.
      return 1 + static_cast<int>(comments().size());
    default:
      return 1;
  }
}

std::optional<double> GDS_BaseInfoView::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  return rowHeight(path);
}

std::optional<double> GDS_BaseInfoView::heightForHeaderInSection(ui::TableView&, int section) {
  // The first section has an empty title, so its header is reduced to 1.
  return section == 0 ? 1 : heightForHeader();
}

std::shared_ptr<ui::View> GDS_BaseInfoView::viewForHeaderInSection(ui::TableView&, int section) {
  const double w = baseScreenWidth();
  auto header = ui::make<ui::View>(ui::Rect(0, 0, w, kSectionHeader));
  const auto index = static_cast<std::size_t>(section);
  // A section beyond the list of titles gets a header without text.
  const std::string title = index < headerTitleArray.size() ? headerTitleArray[index] : std::string();
  header->addSubview(Tools::labelWithFrame(ui::Rect(10, 0, w - 20, kSectionHeader), title, kHeaderGrey,
                                           ui::TextAlignment::Left, ui::Font::systemFont(14)));
  return header;
}

std::shared_ptr<ui::View> GDS_BaseInfoView::viewForFooterInSection(ui::TableView&, int) { return nullptr; }

std::shared_ptr<ui::TableViewCell> GDS_BaseInfoView::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  // Creation and filling are separate: the first sets what a cell keeps through reuse, the second
  // what depends on the goods and the row.
  auto cell = getCellWithTable(table, path);
  setCellWithTable(*cell, path);
  return cell;
}

std::shared_ptr<ui::TableViewCell> GDS_BaseInfoView::getCellWithTable(ui::TableView& table, ui::IndexPath path) {
  // Starts at 7, the store cell, which therefore also serves sections other than the first three.
  // In section 0 the row number is itself the index into allCellTypeArray.
  std::size_t kind = 7;
  if (path.section == 0) kind = static_cast<std::size_t>(path.row);
  else if (path.section == 1) kind = 4;
  else if (path.section == 2) kind = path.row == 0 ? 5 : 6;
  const std::string& name = allCellTypeArray[kind];
  // The handlers are stored in cells that belong to the view's own table. A strong pointer in them
  // would form a cycle and keep the view alive.
  std::weak_ptr<GDS_BaseInfoView> weak = std::static_pointer_cast<GDS_BaseInfoView>(shared());
  auto cell = table.dequeueReusableCellWithIdentifier(name);
  if (!cell) {
    const auto style = ui::TableViewCellStyle::Default;
    std::shared_ptr<TableViewCellWithLine> made;
    switch (kind) {
      case 0: made = ui::make<SingleGoodsDetailCell_goodsType>(style, name); break;
      case 1: made = ui::make<SingleGoodsDetailCell_activity>(style, name); break;
      case 2: made = ui::make<SingleGoodsDetailCell_addressAndStock>(style, name); break;
      case 3: made = ui::make<SingleGoodsDetailCell_sendInfo>(style, name); break;
      case 4: made = ui::make<SingleGoodsDetailCell_sellInfo>(style, name); break;
      case 5: made = ui::make<SingleGoodsDetailCell_commentIndi>(style, name); break;
      case 6: made = ui::make<SingleGoodsDetailCell_commentDetail>(style, name); break;
      default: made = ui::make<SingleGoodsDetailCell_store>(style, name); break;
    }
    const double w = baseScreenWidth(), h = rowHeight(path);
    // The line on top marks the start of a section, so it shows in row 0 alone, and not in the
    // first section.
    made->topLine->setHidden(path.row != 0 || path.section == 0);
    made->bottomLine->setHidden(false);
    const bool last = path.row == numberOfRowsInSection(table, path.section) - 1;
    // The last row of a section gets a line across the full width, others one inset by 10 on both
    // sides. This is set at creation; for reviews setCellWithTable later corrects the line's y.
    made->bottomLine->setFrame(last ? ui::Rect(0, h - 0.5, w, 0.5) : ui::Rect(10, h - 0.5, w - 20, 0.5));
    if (auto review = std::dynamic_pointer_cast<SingleGoodsDetailCell_commentDetail>(made)) {
      // The row's current place is asked of the table at the tap: a reused row may have moved.
      std::weak_ptr<ui::TableView> weakTable = singleDetailTable;
      auto pathOf = [weakTable](SingleGoodsDetailCell_commentDetail& row) -> std::optional<ui::IndexPath> {
        auto t = weakTable.lock();
        return t ? t->indexPathForCell(row) : std::nullopt;
      };
      review->setCommentBlock([weak, pathOf](SingleGoodsDetailCell_commentDetail& row) {
        auto self = weak.lock();
        // The tap is dropped when the view is gone or the table no longer has a place for the row.
        if (auto at = pathOf(row); self && at) self->cellTextShowChanged(*at);
      });
      review->setClickBlock([weak, pathOf](long index, SingleGoodsDetailCell_commentDetail& row) {
        auto self = weak.lock();
        if (auto at = pathOf(row); self && at) self->cellCommentImageClickWithIndex(index, *at);
      });
    }
    // The store and review summary rows light up when touched. The activity row may open a link
    // too, but does so without a highlight.
    const bool highlights = path.section == 3 || (path.section == 2 && path.row == 0);
    made->selectionStyle = highlights ? ui::TableViewCellSelectionStyle::Default : ui::TableViewCellSelectionStyle::None;
    cell = made;
  }
  // Outside the creation branch, so a reused address row gets the handler as well.
  if (auto district = std::dynamic_pointer_cast<SingleGoodsDetailCell_addressAndStock>(cell)) {
    district->setChooseRegionBlock([weak] {
      if (auto self = weak.lock()) self->chooseRegion();
    });
  }
  return cell;
}

std::string goodsPriceText(const std::string& amount) {
  // When the amount cannot be formatted just the currency sign remains.
  return "￥" + Tools::stringSegmentation(fnd::Value(amount)).value_or("");
}

// Chooses by the cell's class, not by the path, so the class made in getCellWithTable decides what
// is shown. The path is used for heights and for finding the review.
void GDS_BaseInfoView::setCellWithTable(ui::TableViewCell& cell, ui::IndexPath path) {
  const SingleGoodsData& goods = *goodsBaseInfo;
  if (auto* type = dynamic_cast<SingleGoodsDetailCell_goodsType*>(&cell)) {
    type->lab_name->setText(goods.categoryName);
    type->lab_type->setText(goods.productName);
    type->lab_price->setText(goodsPriceText(goods.price));
    type->lab_priceName->setText("商城价：");
    // A deposit of at least 1 shows the deposit labels and keeps the normal price name. The other
    // price name is tried just when there is no deposit, so goods with both show the deposit.
    const bool deposit = fnd::intValue(std::string_view(goods.advance)) >= 1;
    type->lab_dingjin->setHidden(!deposit);
    type->lab_dingjinName->setHidden(!deposit);
    if (deposit) type->lab_dingjin->setText(goodsPriceText(goods.advance));
    else if (fnd::intValue(std::string_view(goods.activityType)) >= 1) type->lab_priceName->setText("抢购价：");
  } else if (auto* activity = dynamic_cast<SingleGoodsDetailCell_activity*>(&cell)) {
    const std::string& text = goods.productActivityInfo;
    const double h = rowHeight(path);
    ui::Rect f = activity->lab_activity->frame();
    // A row of 44 holds a label assumed 20 high, centred at y 12. A taller row gives the label its
    // height less a margin of 5 above and below: 70 leaves 60.
    if (h == 44) f.origin.y = (44 - 20) * 0.5;
    else f = ui::Rect(f.x(), 5, f.width(), h - 10);
    activity->lab_activity->setFrame(f);
    if (Tools::stringIsEmpty(std::optional<std::string>(text))) {
      activity->lab_activity->setText("暂无");
    } else {
      const ActivityLink link = readActivityLink(text);
      // Without a single readable link the text is shown as it came, with no link look.
      if (link.linkText.empty() || link.shown == text) {
        activity->lab_activity->setText(text);
      } else {
        ui::AttributedString shown(link.shown);
        // Ranges in the attributed text count UTF-16 units, whereas size() counts bytes: a common
        // Chinese character has three bytes in UTF-8 but one unit.
        const std::size_t titleLength = fnd::utf16Length(link.linkText);
        ui::TextAttributes linkLook;
        linkLook.color = kLinkRed;
        linkLook.underline = true;
        // The link text ends the shown text, so its start is counted back from the end: "Sale
        // more" has length 9, the link 4, so the range starts at 5.
        shown.addAttributes(ui::Range{shown.length() - titleLength, titleLength}, linkLook);
        activity->lab_activity->setAttributedText(shown);
      }
    }
  } else if (auto* district = dynamic_cast<SingleGoodsDetailCell_addressAndStock*>(&cell)) {
    // Runs on the first fill alone. Otherwise each reload, such as after folding a review, would
    // ask for the stock again. Later region changes update the row through chooseRegion. Without a
    // stored region the request goes out with an empty id.
    if (!tableCellNoUpdate) {
      tableCellNoUpdate = true;
      setFullAddressInfoWithCell(*district);
      updateSendInfoWithRegion(HomePageModel::getUserRegionsID().value_or(""));
    }
  } else if (auto* sell = dynamic_cast<SingleGoodsDetailCell_sellInfo*>(&cell)) {
    const double h = rowHeight(path);
    ui::Rect f = sell->lab_sellInfo->frame();
    if (h == 44) f.origin.y = (44 - 20) * 0.5;
    else f = ui::Rect(f.x(), 10, f.width(), h - 20);
    sell->lab_sellInfo->setFrame(f);
    sell->lab_sellInfo->setText(orNone(goods.productTitle));
  } else if (auto* summary = dynamic_cast<SingleGoodsDetailCell_commentIndi*>(&cell)) {
    summary->lab_goodRate->setText("好评度" + goods.goodRate + "%");
    summary->lab_commentNum->setText(goods.commentCount + "人评价");
  } else if (auto* review = dynamic_cast<SingleGoodsDetailCell_commentDetail*>(&cell)) {
    const auto index = static_cast<std::size_t>(path.row - 1);
    if (index >= comments().size()) return;
    const CommentItemData& comment = *comments()[index];
    review->starView->setScore(fnd::intValue(std::string_view(comment.star)));
    review->lab_nickname->setText(comment.memberName);
    review->lab_content->setText(comment.content);
    const double t = SingleGoodsDetailCell_commentDetail::contentHeight(comment.content);
    const double limit = 3 * SingleGoodsDetailCell_commentDetail::lineHeight() + 1;
    review->but_Extend->setHidden(t < limit);
    ui::Rect f = review->lab_content->frame();
    if (t > limit) {
      const bool open = unfolded(index);
      f.size.height = open ? t + 1 : limit;
      review->but_Extend->setBackgroundImage(
          ui::Image::named(open ? "singleGoods_goodsDetail_arrowUp" : "singleGoods_goodsDetail_arrowDown"),
          ui::ControlState::Normal);
    } else {
      f.size.height = t + 1;
    }
    review->lab_content->setFrame(f);
    ui::Rect strip = review->imageScrollView->frame();
    strip.origin.y = f.maxY() + 10;
    review->imageScrollView->setFrame(strip);
    ui::Rect line = review->bottomLine->frame();
    // A review's height changes with its text and fold state, and its cell may have served another
    // review, so the line is moved at each fill.
    line.origin.y = rowHeight(path) - 0.5;
    review->bottomLine->setFrame(line);
    review->imageScrollView->setHidden(comment.shareImages.empty());
    if (!comment.shareImages.empty()) review->imageScrollView->updateImageScrollViewWithImages(fnd::Value(comment.shareImages));
  } else if (auto* store = dynamic_cast<SingleGoodsDetailCell_store*>(&cell)) {
    store->lab_title->setText("查看附近授权门店");
  }
}

// The page makes the request. The reply may come after the view is gone, hence the weak pointer.
// The success flag is ignored: a reply with a stock record is used, one without leaves the rows as
// they are.
void GDS_BaseInfoView::updateSendInfoWithRegion(const std::string& regionId) {
  auto page = parentCtr.lock();
  if (!page) return;
  std::weak_ptr<GDS_BaseInfoView> weak = std::static_pointer_cast<GDS_BaseInfoView>(shared());
  page->getGoodsStockWithRegion(regionId, [weak](bool, std::shared_ptr<SingleGoodsStock> stock) {
    auto self = weak.lock();
    if (!self || !stock) return;
    self->goodsStock = stock;
    // storeAroundMethod needs this address, so a tap on the store row has no effect before a stock
    // reply has brought one.
    self->storeUrl = stock->minisite;
    self->fillStock(*stock);
  });
}

// Changes the two rows directly, without a reload. A row the table does not return is skipped.
void GDS_BaseInfoView::fillStock(const SingleGoodsStock& stock) {
  auto district = std::dynamic_pointer_cast<SingleGoodsDetailCell_addressAndStock>(
      singleDetailTable->cellForRowAtIndexPath({0, 2}));
  auto badges =
      std::dynamic_pointer_cast<SingleGoodsDetailCell_sendInfo>(singleDetailTable->cellForRowAtIndexPath({0, 3}));
  if (district) {
    const std::string estimate =
        Tools::stringIsEmpty(std::optional<std::string>(stock.expectTime)) ? std::string() : "预计" + stock.expectTime + "送达";
    // Just the text "0" counts as out of stock; other values, an empty one included, show as
    // available.
    const bool none = stock.hasStock == "0";
    // The estimate starts 5 after the stock label, so the label is resized first, to 75 for the
    // five-character text or 40 for the two-character one. With the label at x 10 and 40 wide, the
    // estimate starts at 55.
    auto placeEstimate = [&](double stockWidth) {
      ui::Rect s = district->lab_stock->frame();
      s.size.width = stockWidth;
      district->lab_stock->setFrame(s);
      ui::Rect a = district->lab_arrivalTime->frame();
      a.origin.x = s.maxX() + 5;
      district->lab_arrivalTime->setFrame(a);
      district->lab_arrivalTime->setText(estimate);
    };
    std::string text;
    if (none && fnd::intValue(std::string_view(stock.canBook)) != 0) {
      text = "无货可预订";
      placeEstimate(75);
    } else if (none) {
      // Goods that are neither in stock nor bookable have no delivery, so an estimate from an
      // earlier region is cleared.
      district->lab_arrivalTime->setText("");
      text = "无货";
    } else {
      text = "有货";
      placeEstimate(40);
    }
    district->lab_stock->setText(text);
  }
  if (badges) {
    const bool cod = fnd::boolValue(std::string_view(stock.supportCOD));
    badges->but_payAfter->setHidden(!cod);
    badges->but_freeSend->setHidden(false);
    badges->but_coinsurance->setHidden(true);
    auto moveX = [](ui::View& view, double x) {
      ui::Rect f = view.frame();
      f.origin.x = x;
      view.setFrame(f);
    };
    // The badges form a chain from left to right, so each must be moved before the next reads its
    // frame. Without cash on delivery the second badge takes the hidden first one's x and leaves
    // no gap.
    moveX(*badges->but_payAfter, badges->lab_title->frame().maxX() - 5);
    moveX(*badges->but_freeSend, cod ? badges->but_payAfter->frame().maxX() : badges->but_payAfter->frame().x());
    moveX(*badges->but_coinsurance, badges->but_freeSend->frame().maxX());
  }
}

// Reads the stored names, so a new region must be saved before this call. A missing name leaves
// its place empty between the ">" signs. The width is measured at font size 14 so that the button
// can follow 5 behind the text; the label must use that size too.
void GDS_BaseInfoView::setFullAddressInfoWithCell(SingleGoodsDetailCell_addressAndStock& cell) {
  const std::string text = HomePageModel::getUserProvinceName().value_or("") + ">" +
                           HomePageModel::getUserCityName().value_or("") + ">" +
                           HomePageModel::getUserRegionsName().value_or("");
  cell.lab_address->setText(text);
  ui::Rect f = cell.lab_address->frame();
  f.size.width = Tools::sizeForText(text, ui::Font::systemFont(14)).width;
  cell.lab_address->setFrame(f);
  ui::Rect b = cell.but_addImg->frame();
  b.origin.x = f.maxX() + 5;
  cell.but_addImg->setFrame(b);
}

void GDS_BaseInfoView::chooseRegion() {
  auto page = parentCtr.lock();
  if (!page) return;
  page->setPageTitle("选择送货地址");
  page->setChooseAddressState(true);
  page->setBackButtonTitle("取消");
  // A second tap while the picker is open closes it instead of opening another.
  if (areaAltV && areaAltV->isOpen) {
    areaAltV->removeSelectedAlertView();
    return;
  }
  // The regions are read from local storage at the first need and then kept. An empty result is
  // not final: the next call tries again.
  if (!regionsArray.is_array() || regionsArray.empty()) {
    auto stored = HomePageModel::getRegionsFromLocal();
    regionsArray = stored ? *stored : fnd::Value::array();
  }
  areaAltV = AreaSelectedAlertView::tableAlertWithContent(regionsArray, page->view());
  std::weak_ptr<GDS_BaseInfoView> weak = std::static_pointer_cast<GDS_BaseInfoView>(shared());
  // The picker is held by the view, so its handler holds the view weakly. The page's title, back
  // button and address state, changed above, are restored before the region is used.
  areaAltV->configureSelectionBlock([weak](const UserRegionInfo& region) {
    auto self = weak.lock();
    if (!self) return;
    if (auto owner = self->parentCtr.lock()) {
      owner->setPageTitle("商品详情");
      owner->setBackButtonTitle("返回");
      owner->setChooseAddressState(false);
    }
    // Saved before the address row is refreshed below, since that text comes from the stored names
    // and would otherwise show the old region.
    HomePageModel::saveUserRegions(region);
    self->updateSendInfoWithRegion(fnd::textForm(region, RegionKey::areaId));
    if (auto district = std::dynamic_pointer_cast<SingleGoodsDetailCell_addressAndStock>(
            self->singleDetailTable->cellForRowAtIndexPath({0, 2})))
      self->setFullAddressInfoWithCell(*district);
  });
  areaAltV->show();
}

// The state flips first because tableHeight depends on it, then the frames grow or shrink, and the
// reload fills rows at their new heights. For row 0 the index wraps to a huge number, but the row
// check rejects it.
void GDS_BaseInfoView::cellTextShowChanged(ui::IndexPath path) {
  const auto index = static_cast<std::size_t>(path.row - 1);
  if (path.section != 2 || path.row < 1 || index >= commentCellState.size()) return;
  commentCellState[index] = commentCellState[index] == "0" ? "1" : "0";
  auto page = parentCtr.lock();
  // The page's current flag decides about the store section; without a page the last choice
  // applies.
  tableHeightWithStore(page ? page->haveStock : withStore_);
  singleDetailTable->reloadData();
}

// The index is the photo's place in the strip, the path gives the review. The browser gets all
// photos of that review, each as a record with a "url" entry, and opens at the tapped one.
void GDS_BaseInfoView::cellCommentImageClickWithIndex(long index, ui::IndexPath path) {
  const auto review = static_cast<std::size_t>(path.row - 1);
  auto page = parentCtr.lock();
  if (!page || path.section != 2 || path.row < 1 || review >= comments().size()) return;
  auto browser = ui::make<PhotoBrowser>();
  browser->setCurIndex(static_cast<std::int32_t>(index));
  fnd::Value photos = fnd::Value::array();
  for (const auto& url : comments()[review]->shareImages) photos.push_back({{"url", url}});
  browser->setPhotosMutableArray(std::move(photos));
  browser->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
  page->presentViewController(browser, true);
}

void GDS_BaseInfoView::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  if (path.section == 0 && path.row == 1) {
    // The link is read afresh from the text. When no usable address was found the tap does nothing
    // beyond the deselection above.
    const ActivityLink link = readActivityLink(goodsBaseInfo->productActivityInfo);
    if (!link.address.empty()) goToWebView(link.address, link.title);
  } else if (path.section == 2 && path.row == 0) {
    goodsCommAndOdersCtr();
  } else if (path.section == 3) {
    storeAroundMethod();
  }
}

void GDS_BaseInfoView::goodsCommAndOdersCtr() {
  // Nothing opens when the page is gone or is not inside a navigation controller.
  if (auto page = parentCtr.lock()) {
    auto reviews = ui::make<GoodsCommentsAndOdersCtr>();
    reviews->goodsId = page->goodsId;
    reviews->hidesBottomBarWhenPushed = true;
    if (auto* navigation = page->navigationController()) navigation->pushViewController(reviews, true);
  }
}

void GDS_BaseInfoView::goToWebView(const std::string& url, const std::string& title) {
  if (auto page = parentCtr.lock()) mall::open(*page, RuleWebRoute{true, url, title});
}

void GDS_BaseInfoView::storeAroundMethod() {
  // Covers both the time before the stock reply, when no address is known, and a reply whose
  // address is not http or https.
  if (!webAddress(storeUrl)) return;
  if (auto page = parentCtr.lock()) mall::open(*page, StoreAroundRoute{storeUrl});
}

}  // namespace mall
