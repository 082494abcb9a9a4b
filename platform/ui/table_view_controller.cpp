/*
 * Makes the table with this controller already wired in before it becomes the view; tableView()
 * gives null for another kind of view.
 */
#include "ui/table_view_controller.h"

#include "ui/application.h"

namespace ui {

std::shared_ptr<TableView> TableViewController::tableView() { return std::dynamic_pointer_cast<TableView>(view()); }

void TableViewController::loadView() {
  auto table = make<TableView>(Screen::main().bounds(), style_);
  table->setDataSource(self<TableViewController>());
  table->setDelegate(self<TableViewController>());
  setView(table);
}

}  // namespace ui
