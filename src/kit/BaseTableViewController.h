#pragma once
// The base of table-view-controller screens: a light grey table without separators below its
// last row, reported to the usage-analytics client as a page while it is shown.
#include <string>

#include "ui/table_view_controller.h"

namespace mall {

class BaseTableViewController : public ui::TableViewController {
 public:
  using ui::TableViewController::TableViewController;

  void viewDidLoad() override;
  // The page starts one main-loop pass after the appearance began.
  void viewWillAppear(bool animated) override;
  // The page ends at once.
  void viewWillDisappear(bool animated) override;
  // The title, else the screen's class name.
  std::string getUMPageName() const;
};

}  // namespace mall
