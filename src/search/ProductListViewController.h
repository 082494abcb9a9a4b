#pragma once
// The products of a keyword search (type other than 1) or of a category (type 1), ten a page, in
// product rows. Five tabs under the bar sort by sales, price (down, then toggling), reviews or
// novelty, and the fifth opens the filter panel. The bar's search box opens the search page; a
// keyword chosen there restarts the list as a keyword search. A row opens the product page.
//
// Every refresh starts a new generation: a reply of an older one is dropped, and loading more
// waits until the refresh has brought the first page.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/SearchModels.h"
#include "foundation/lifetime.h"
#include "kit/BaseViewController.h"
#include "network/ResponseModel.h"
#include "services/refresh_footer.h"
#include "services/refresh_header.h"
#include "ui/controls.h"
#include "ui/navigation.h"
#include "ui/table_view.h"

namespace mall {

class FilterViewController;

// A tab of the sort bar. It reads its title, then its picture (the price tab's arrow tells which
// way the prices run), then "(selected)" while it is the sort chosen.
class SortTabButton : public ui::Button {
 public:
  explicit SortTabButton(ui::Rect frame) : ui::Button(ui::ButtonType::Custom, frame) {}
  std::optional<std::string> renderText() const override;
};

class ProductListViewController : public BaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::TextFieldDelegate {
 public:
  static constexpr const char* kNoMoreDataTitle = "------没有更多数据------";
  static constexpr int kFilterTab = 4;
  static constexpr int kPriceTab = 1;

  std::int64_t type = 0;  // 1 a category list, else a keyword list
  std::string searchKey;  // the keyword, or the category id for type 1
  std::shared_ptr<searchModel> filterSearchKey;
  int pageIndex = 1, pageSize = 10;
  int currentTagIndex = 0;
  std::vector<std::shared_ptr<ProductInfoModel>> tempListData, productListData;
  std::vector<fnd::Value> tabDataArray;
  std::shared_ptr<FilterViewController> filterViewController;
  std::shared_ptr<ui::NavigationController> filterNavigationController;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::Button> topButton;
  std::shared_ptr<ui::TextField> searchTextfeld;
  std::shared_ptr<ui::View> tabBarView;
  std::vector<std::shared_ptr<ui::Button>> tabButtons;
  std::shared_ptr<sdk::RefreshHeader> refreshHeader;
  std::shared_ptr<sdk::RefreshAutoFooter> refreshFooter;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void configFilterConditions();
  void configFilterViewController();
  void loadListData();
  void reloadListData();
  void showFilterView();
  void changeAddressObtainNewData();
  void tabTagAction(int tag);
  // The tab becomes the selected one, which reports the selection (even of the selected tab).
  void selectTab(int index);
  void showScrollToTopButton();
  void hideScrollToTopButton();
  void scrollToTopAction();
  // What the filter panel's "确定" hands over.
  void confirmFilter(const std::shared_ptr<searchModel>& conditions);
  // A page of the list of `generation` (the reply of either list request); a page of an older
  // generation is dropped.
  void listPageArrived(std::uint64_t generation, bool success, const InterfaceData& data,
                       const std::optional<std::string>& message);
  std::uint64_t currentGeneration() const { return generation_; }
  // A keyword chosen on the search page: a keyword list for it, sorted by sales.
  void restartWithKeyword(const std::string& keyword);

  int numberOfSectionsInTableView(ui::TableView&) override;
  int numberOfRowsInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  bool textFieldShouldBeginEditing(ui::TextField&) override;

 private:
  void buildTabs();
  void buildTable();
  // The refresh header's refresh, or a new one at once when one is under way.
  void startRefresh();
  void tabSelected(int index);
  void setPriceArrow(bool up);
  std::uint64_t generation_ = 0;
  bool refreshPending_ = false;
  bool tabsStarted_ = false;
  bool confirmingFilter_ = false;
  bool listRestarted_ = false;
  fnd::Subscription pageRequest_;
};

}  // namespace mall
