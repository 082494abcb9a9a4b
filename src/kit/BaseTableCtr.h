#pragma once
// The table-screen template: when the view loads (after the screen base), tloadUI makes the table
// and adds it, then the screen's loadUI builds the rest and its tloadData starts loading. The
// table fills the content area by a type number; screens replace genTable to choose theirs.
#include <memory>

#include "kit/BaseViewController.h"
#include "ui/table_view.h"

namespace mall {

class BaseTableCtr : public BaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  std::shared_ptr<ui::TableView> aTableView;

  void viewDidLoad() override;
  void tloadUI();
  virtual void loadUI() {}
  virtual void tloadData() {}
  // genTableWithRefresh(true, true, 1).
  virtual std::shared_ptr<ui::TableView> genTable();
  // Type 0: plain (0, 0, width, viewH); 3: grouped, 32 points shorter; 4: grouped from y 40, 40
  // points shorter; 1 and any other: grouped (0, 0, width, viewH). The screen is the table's data
  // source and delegate; no separators. The two flags change nothing (screens attach their own
  // pull-to-refresh).
  std::shared_ptr<ui::TableView> genTableWithRefresh(bool refresh, bool loadMore, int type);

  int numberOfRowsInSection(ui::TableView&, int) override { return 0; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return nullptr; }
  // Refresh hooks nothing calls.
  virtual void headerRereshing() {}
  virtual void footerRereshing() {}
};

}  // namespace mall
