#pragma once
// The search page as far as the screen base needs it: the keyword it was opened with in the bar's
// search box, "取消" on the right, and a submitted keyword reported to the opener after the page
// has closed itself with the fade pop. While the box holds text one row offers to search for it
// (where the search subsystem will list its suggestions, history and hot words).
#include <memory>
#include <string>

#include "kit/BaseTableViewController.h"
#include "kit/BaseViewController.h"
#include "kit/NavigationExtensions.h"
#include "ui/controls.h"

namespace mall {

class SearchPageViewController : public BaseTableViewController, public ui::TextFieldDelegate {
 public:
  std::string searchKey;
  std::shared_ptr<ui::TextField> searchField;

  void configSearchBlock(SearchBlock block) { searchBlock_ = std::move(block); }

  void viewDidLoad() override;
  // A keyword without its surrounding blanks: empty → the prompt "搜索关键字不能空" and nothing
  // else; otherwise the page closes and then the keyword is reported.
  void submitKeyword(const std::string& keyword);
  // Closes the page without a keyword.
  void cancel();

  bool textFieldShouldReturn(ui::TextField& field) override;
  int numberOfRowsInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

 private:
  SearchBlock searchBlock_;
};

// The product list as far as the screen base needs it: the keyword it searches for (type 0, a
// keyword search) shown in the bar's search box.
class ProductListViewController : public BaseViewController {
 public:
  std::string searchKey;
  int type = 0;  // 0 a keyword search, 1 a category id
  void viewDidLoad() override;
};

// Registers "SearchPageViewController" (parameters "searchKey", "searchBlock") and
// "ProductListViewController" (parameter "searchKey").
void registerSearchScreens();

}  // namespace mall
