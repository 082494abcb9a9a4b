/*
 * Draws one coupon per section and, in the usable tab, lets the shopper tick one at a time. The
 * coupon's isSelected flag holds the tick, while a non-null selectedBtn says that some coupon is
 * chosen. A tap on a row or on its button ends in chooseBtnClick, which updates both and reports
 * the result through selectedCouponBlock. The list must be set before the preselected index, which
 * is checked against it.
 */
#include "checkout/CouponTabs.h"

#include "coupon/CouponCell.h"
#include "kit/Tools.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace mall {

// ---- Both tabs ----

double CouponTabTable::sectionGap() { return ui::Screen::main().bounds().height() * 8 / 667; }

void CouponTabTable::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  auto table = tableView();
  table->rowHeight = ui::Screen::main().bounds().height() * 100 / 667;
  table->sectionHeaderHeight = sectionGap();
  table->showsVerticalScrollIndicator = false;
  table->setBackgroundColor(ui::Color::whiteColor());
  table->setTableFooterView(ui::make<ui::View>(ui::Rect(0, 0, table->width(), sectionGap())));
}

std::shared_ptr<ui::View> CouponTabTable::viewForHeaderInSection(ui::TableView& table, int) {
  return ui::make<ui::View>(ui::Rect(0, 0, table.width(), sectionGap()));
}

void CouponTabTable::scrollViewDidScroll(ui::ScrollView& scrollView) {
  const double gap = sectionGap(), y = scrollView.contentOffset().y;
  if (y < 0) return;
  ui::EdgeInsets inset = scrollView.contentInset();
  // The negative inset cancels as much of the gap as has scrolled off: with a gap of 8, an offset
  // of 5 gives -5 and an offset of 20 stops at -8. A pull below zero returns earlier and leaves
  // the inset alone.
  inset.top = y <= gap ? -y : -gap;
  scrollView.setContentInset(inset);
}

// ---- Usable coupons ----

void UseCouponVc::setNormalSelectedCouponTag(long index) {
  // The index is stored even when it is out of range; only the marking below is skipped.
  normalSelectedCouponTag = index;
  if (index < 0 || static_cast<std::size_t>(index) >= useCoupons.size()) return;
  useCoupons[static_cast<std::size_t>(index)]->isSelected = true;
  // Stands for the chosen coupon's button until the shopper taps one.
  selectedBtn = ui::make<ui::Button>(ui::ButtonType::Custom);
  selectedBtn->setTag(index);
}

std::shared_ptr<ui::TableViewCell> UseCouponVc::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  auto cell = CouponCell::cellWithTableView(table);
  std::weak_ptr<UseCouponVc> weak = self<UseCouponVc>();
  // The block holds the tab weakly, since the tab's table keeps the cell and a strong reference
  // would close a cycle.
  cell->setChooseCouponBlock([weak](ui::Button& button) {
    if (auto tab = weak.lock()) tab->chooseBtnClick(button);
  });
  const auto& coupon = useCoupons.at(static_cast<std::size_t>(path.section));
  coupon->cellType = CouponCellCheckoutUsable;
  cell->setModel(coupon);
  cell->setCellTag(path.section);
  return cell;
}

void UseCouponVc::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<CouponCell>(table.cellForRowAtIndexPath(path));
  if (cell) cell->BtnClick(*cell->chooseBtn);
}

void UseCouponVc::chooseBtnClick(ui::Button& button) {
  const long index = button.tag();
  if (index < 0 || static_cast<std::size_t>(index) >= useCoupons.size()) return;
  const auto& coupon = useCoupons[static_cast<std::size_t>(index)];
  // While a coupon is chosen, only that one can be tapped, to untick it; a tap on another gets the
  // toast. Unticking reports (nullptr, -1) and stays on the page, while ticking reports the coupon
  // and goes back.
  if (selectedBtn) {
    if (!coupon->isSelected) {
      Tools::alertWithMessage(kChooseFirstUntickToast);
      return;
    }
    button.setSelected(false);
    coupon->isSelected = false;
    selectedBtn = nullptr;
  } else {
    button.setSelected(true);
    coupon->isSelected = true;
    selectedBtn = std::dynamic_pointer_cast<ui::Button>(button.shared());
  }
  if (selectedBtn) {
    const long chosen = selectedBtn->tag();
    if (selectedCouponBlock) selectedCouponBlock(useCoupons.at(static_cast<std::size_t>(chosen)), chosen);
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
  } else if (selectedCouponBlock) {
    selectedCouponBlock(nullptr, -1);
  }
}

// ---- Unusable coupons ----

void UnUseCouponVc::viewDidLoad() {
  CouponTabTable::viewDidLoad();
  tableView()->separatorStyle = ui::TableViewCellSeparatorStyle::None;
}

std::shared_ptr<ui::TableViewCell> UnUseCouponVc::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  auto cell = CouponCell::cellWithTableView(table);
  const auto& coupon = unUseCoupons.at(static_cast<std::size_t>(path.section));
  coupon->cellType = CouponCellCheckoutUnusable;
  cell->setModel(coupon);
  return cell;
}

}  // namespace mall
