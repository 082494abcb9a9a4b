/*
 * Gives table screens their common look and reports each appearance to the analytics client as a
 * begin and an end. The page name is read afresh for both reports.
 */
#include "kit/BaseTableViewController.h"

#include <memory>

#include "foundation/run_loop.h"
#include "kit/NavigationExtensions.h"
#include "services/analytics.h"

namespace mall {

void BaseTableViewController::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  auto table = tableView();
  // An empty footer ends the table after its last row, so no separators are drawn for rows that do
  // not exist.
  auto footer = ui::make<ui::View>();
  footer->setBackgroundColor(ui::Color::clearColor());
  table->setTableFooterView(footer);
  table->setBackgroundColor(ui::Color::rgba(0.957, 0.957, 0.957, 1));
}

void BaseTableViewController::viewWillAppear(bool animated) {
  ui::TableViewController::viewWillAppear(animated);
  // The name is read when the block runs, so a title set later in the same pass still counts.
  fnd::dispatch::main([page = self<BaseTableViewController>()] {
    if (page) sdk::PageAnalytics::beginLogPageView(page->getUMPageName());
  });
}

void BaseTableViewController::viewWillDisappear(bool animated) {
  ui::TableViewController::viewWillDisappear(animated);
  sdk::PageAnalytics::endLogPageView(getUMPageName());
}

std::string BaseTableViewController::getUMPageName() const {
  return title().empty() ? screenClassName(*this) : title();
}

}  // namespace mall
