#pragma once
// "搜索页面": the search box in the bar, eight hot words, the keywords searched before (kept in the
// user defaults, oldest first) and, while the shopper types, the store's suggestions with their
// result counts. A chosen keyword is recorded, the page fades out and the keyword goes to the
// opener's block.
#include <memory>
#include <string>
#include <vector>

#include "core/SearchModels.h"
#include "foundation/lifetime.h"
#include "foundation/run_loop.h"
#include "kit/BaseTableViewController.h"
#include "kit/NavigationExtensions.h"
#include "ui/controls.h"

namespace mall {

class SearchPageViewController : public BaseTableViewController, public ui::TextFieldDelegate {
 public:
  static constexpr const char* kHistoryKey = "key_user_defaults_for_search";
  static constexpr const char* kEmptyKeywordPrompt = "搜索关键字不能空";
  // The pause in the typing after which the suggestions are asked for.
  static constexpr double kSuggestionDelay = 0.25;

  std::string searchKey;
  std::shared_ptr<ui::TextField> searchTextField;
  std::vector<std::string> hotSearchList, historySearchList;
  std::vector<std::shared_ptr<SearchKeyAssociateModel>> tempPromptSearchList, promptSearchList;

  void setSearchKey(std::string key) { searchKey = std::move(key); }
  void configSearchBlock(SearchBlock block) { searchBlock_ = std::move(block); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Records the keyword and closes the page, then hands the keyword on as typed or chosen; an
  // empty keyword only shows the prompt "搜索关键字不能空".
  void searchProductByKeyWord(const std::string& keyword);
  static std::vector<std::string> getHotSearchList();
  static std::vector<std::string> getSearchHistoryList();
  // Appends the trimmed keyword unless an entry equals it ignoring letter case.
  static void addSearchKeyInHistory(const std::string& keyword);
  void clearSearchHistoryList();
  // On every edit: the suggestions for the trimmed text once the typing pauses, or none for no text.
  void getPromptSearchKeyByTextField(ui::TextField& field);
  void loadPromptSearchKeyFromServer(const std::string& text);
  void showTableViewFooter();
  void goBackAction();

  bool textFieldShouldReturn(ui::TextField& field) override;
  int numberOfSectionsInTableView(ui::TableView&) override;
  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
  void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

 private:
  std::shared_ptr<ui::View> hotWordsView();
  SearchBlock searchBlock_;
  std::shared_ptr<fnd::Timer> suggestionTimer_;
  fnd::Subscription suggestionRequest_;
};

// Implements the search page's route (SearchPageRoute) and the product list's (ProductListRoute).
void registerSearchScreens();

}  // namespace mall
