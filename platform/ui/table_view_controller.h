#pragma once
// The table-view controller: its view is a table of the screen's size in the style it was made
// with, whose data source and delegate it is. It has no rows until a subclass answers.

#include <memory>

#include "ui/table_view.h"
#include "ui/view_controller.h"

namespace ui {

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  explicit TableViewController(TableViewStyle style = TableViewStyle::Plain) : style_(style) {}

  // The table (made with the view).
  std::shared_ptr<TableView> tableView();
  void loadView() override;

  int numberOfRowsInSection(TableView&, int) override { return 0; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath) override { return nullptr; }

 private:
  TableViewStyle style_;
};

}  // namespace ui
