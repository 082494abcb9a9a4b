#pragma once
// "我的收藏": the member's favourite products, 20 a page, refreshed from page 1 on every
// appearance, further pages loaded at the end of the list, swipe-to-delete to remove one, a tap
// to open the product.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/CollectProductModel.h"
#include "foundation/lifetime.h"
#include "kit/BaseTableViewController.h"
#include "services/refresh_footer.h"
#include "services/refresh_header.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

class CollectProductsViewController : public BaseTableViewController {
 public:
  static constexpr const char* kNoMoreDataTitle = "------没有更多数据------";
  static constexpr std::int64_t kPageSize = 20;

  CollectProductsViewController() : BaseTableViewController(ui::TableViewStyle::Plain) {}
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void setupBackButton();
  void backAction();
  void configTableView();
  void reloadData();
  void loadData();

  int numberOfRowsInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 100; }
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  bool canEditRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return true; }
  void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle, ui::IndexPath) override;
  std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&, ui::IndexPath) override {
    return "删除";
  }
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  std::int64_t pageSize = kPageSize;
  std::int64_t pageIndex = 1;
  std::vector<std::shared_ptr<CollectProductModel>> tempProductList, productList;
  std::shared_ptr<sdk::RefreshHeader> refreshHeader;
  std::shared_ptr<sdk::RefreshAutoFooter> refreshFooter;

 private:
  // The page request in flight; a refresh cancels it so that an older page never lands in the
  // list it has emptied.
  fnd::Subscription pageRequest_;
};

}  // namespace mall
