/*
 * Shows the goods of a coupon as table rows and opens the product page of a tapped row. The
 * dictionaries handed over by the opener become models once, when the view loads. Row count, cell
 * filling and taps all read the same current list, either the whole one or the matches, so a row
 * number means the same item in each. A search rebuilds the matches, switches the list and reloads
 * the table.
 */
#include "coupon/CouponSearchGoodsController.h"

#include "kit/routes/ProductRoute.h"
#include "kit/Router.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace mall {

CouponSearchGoodsTableCell::CouponSearchGoodsTableCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // Name and tag are placed from the screen width. At 375 the name is 375 - 126 = 249 wide and
  // ends at 363, 12 from the edge. The image ends at 100, leaving 10 below it in a 110-high row.
  const double w = ui::Screen::main().bounds().width();
  GoodsImage = ui::make<ui::ImageView>(ui::Rect(12, 10, 90, 90));
  Name = ui::make<ui::Label>(ui::Rect(114, 12, w - 126, 40));
  Name->setNumberOfLines(2);
  Name->setFont(ui::Font::systemFont(14));
  Price = ui::make<ui::Label>(ui::Rect(114, 70, 150, 20));
  Price->setFont(ui::Font::systemFont(15));
  Price->setTextColor(ui::Color::rgb255(254, 107, 67));
  TabLabel = ui::make<ui::Label>(ui::Rect(w - 64, 70, 48, 18));
  TabLabel->setText("促销");
  TabLabel->setFont(ui::Font::systemFont(11));
  TabLabel->setTextAlignment(ui::TextAlignment::Center);
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{GoodsImage, Name, Price, TabLabel})
    contentView().addSubview(v);
}

// Cells are reused, so each fill sets the image, name and price again to replace those of the
// previous row.
void CouponSearchGoodsTableCell::setModel(const CouponEventGoodsModel& goods) {
  TabLabel->layer().cornerRadius = 3;
  TabLabel->layer().borderWidth = 1;
  TabLabel->layer().borderColor = ui::Color::rgb255(254, 107, 67);
  GoodsImage->setImageWithURL(goods.imgUrl);
  Name->setText(goods.productFullName);
  Price->setText("￥" + goods.actualPrice);
}

void CouponSearchGoodsController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle(kTitle);
  view()->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  // The goods are read here, so setDataArr must be called before the view loads; a later call does
  // not change the rows.
  dataArr = fields_detail::makeFilledArray<CouponEventGoodsModel>(given_);
  searchArr.clear();
  isSearch = false;
  const ui::Rect screen = ui::Screen::main().bounds();
  tableView = ui::make<ui::TableView>(ui::Rect(0, 1, screen.width(), screen.height()), ui::TableViewStyle::Plain);
  auto self = this->self<CouponSearchGoodsController>();
  tableView->setDataSource(self);
  tableView->setDelegate(self);
  tableView->setTableFooterView(ui::make<ui::View>());
  view()->addSubview(tableView);
}

int CouponSearchGoodsController::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(shownGoods().size());
}

std::shared_ptr<ui::TableViewCell> CouponSearchGoodsController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<CouponSearchGoodsTableCell>(
      table.dequeueReusableCellWithIdentifier(CouponSearchGoodsTableCell::kIdentifier));
  // A new cell is made when none can be reused, or when the one returned is of another type.
  if (!cell)
    cell = ui::make<CouponSearchGoodsTableCell>(ui::TableViewCellStyle::Default, CouponSearchGoodsTableCell::kIdentifier);
  const auto& goods = shownGoods();
  // The cast turns a negative row into a huge number, so this one comparison rejects both ends of
  // the range.
  if (static_cast<std::size_t>(path.row) < goods.size()) cell->setModel(*goods[static_cast<std::size_t>(path.row)]);
  return cell;
}

void CouponSearchGoodsController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, false);
  // The row's own goods: a match's while searching.
  const auto& goods = shownGoods();
  if (static_cast<std::size_t>(path.row) >= goods.size()) return;
  mall::open(*this, ProductRoute{goods[static_cast<std::size_t>(path.row)]->productId});
}

bool CouponSearchGoodsController::textFieldShouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  searchGoods(field.text());
  return true;
}

bool CouponSearchGoodsController::textFieldShouldClear(ui::TextField&) {
  // The empty keyword is passed directly, because this handler answers before the field has been
  // cleared.
  searchGoods("");
  return true;
}

void CouponSearchGoodsController::textFieldDidChange(ui::TextField& field) {
  // Typing alone does not filter; a non-empty text waits for Return.
  if (field.text().empty()) searchGoods("");
}

void CouponSearchGoodsController::searchGoods(const std::string& keyword) {
  searchKey = keyword;
  searchArr.clear();
  isSearch = !keyword.empty();
  if (isSearch)
    for (const auto& goods : dataArr)
      if (goods->productFullName.find(keyword) != std::string::npos) searchArr.push_back(goods);
  // There is no table until the view has loaded.
  if (tableView) tableView->reloadData();
}

}  // namespace mall
