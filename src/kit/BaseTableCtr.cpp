/*
 * Builds a table screen in a fixed order: the screen base sets viewH, the table is sized from it
 * and added, and then the subclass's hooks run with aTableView in place.
 */
#include "kit/BaseTableCtr.h"

namespace mall {

void BaseTableCtr::viewDidLoad() {
  BaseViewController::viewDidLoad();
  tloadUI();
  loadUI();
  tloadData();
}

void BaseTableCtr::tloadUI() {
  aTableView = genTable();
  view()->addSubview(aTableView);
}

std::shared_ptr<ui::TableView> BaseTableCtr::genTable() { return genTableWithRefresh(true, true, 1); }

std::shared_ptr<ui::TableView> BaseTableCtr::genTableWithRefresh(bool, bool, int type) {
  const double width = view()->frame().width();
  ui::Rect frame(0, 0, width, viewH);
  ui::TableViewStyle style = ui::TableViewStyle::Grouped;
  // Type 4 starts at 40 and is 40 shorter, so it still ends at viewH; type 3 starts at 0 and ends
  // 32 above it.
  switch (type) {
    case 0:
      style = ui::TableViewStyle::Plain;
      break;
    case 3:
      frame = ui::Rect(0, 0, width, viewH - 32);
      break;
    case 4:
      frame = ui::Rect(0, 40, width, viewH - 40);
      break;
    default:
      break;
  }
  auto table = ui::make<ui::TableView>(frame, style);
  table->setDataSource(self<BaseTableCtr>());
  table->setDelegate(self<BaseTableCtr>());
  table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  return table;
}

}  // namespace mall
