#include "search/SearchPageViewController.h"

#include "kit/ScreenRegistry.h"
#include "kit/Tools.h"
#include "ui/navigation.h"

namespace mall {

void SearchPageViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  hideBackButton(*this);
  searchField = showNavigationBarSearchBox(*this);
  if (!searchKey.empty()) searchField->setText(searchKey);
  searchField->setDelegate(self<SearchPageViewController>());
  std::weak_ptr<SearchPageViewController> weak = self<SearchPageViewController>();
  // The row offering the typed keyword follows the text.
  searchField->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->tableView()->reloadData();
      },
      ui::ControlEvent::EditingChanged);
  navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle("取消", [weak](ui::BarButtonItem&) {
    if (auto page = weak.lock()) page->cancel();
  }));
}

void SearchPageViewController::submitKeyword(const std::string& keyword) {
  const std::string chosen = Tools::deleteSpaceAnReturnChatacter(keyword);
  if (chosen.empty()) {
    Tools::alertWithMessage("搜索关键字不能空");
    return;
  }
  auto keep = self();
  cancel();
  if (searchBlock_) searchBlock_(chosen);
}

void SearchPageViewController::cancel() {
  if (auto* navigation = navigationController()) popSearchPageViewController(*navigation);
}

bool SearchPageViewController::textFieldShouldReturn(ui::TextField& field) {
  submitKeyword(field.text());
  return true;
}

int SearchPageViewController::numberOfRowsInSection(ui::TableView&, int) {
  return searchField && !Tools::deleteSpaceAnReturnChatacter(searchField->text()).empty() ? 1 : 0;
}

std::shared_ptr<ui::TableViewCell> SearchPageViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   ui::IndexPath) {
  auto cell = table.dequeueReusableCellWithIdentifier("keyword");
  if (!cell) cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "keyword");
  cell->textLabel()->setText("搜索“" + Tools::deleteSpaceAnReturnChatacter(searchField->text()) + "”");
  return cell;
}

void SearchPageViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) {
  if (searchField) submitKeyword(searchField->text());
}

void ProductListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  showNavigationBarSearchBox(*this)->setText(searchKey);
}

void registerSearchScreens() {
  ScreenRegistry::registerScreen(kSearchPageClass, [](const fnd::AnyMap& parameters) {
    auto page = ui::make<SearchPageViewController>();
    page->searchKey = parameters.get<std::string>("searchKey").value_or("");
    if (auto block = parameters.get<SearchBlock>("searchBlock")) page->configSearchBlock(*block);
    return page;
  });
  ScreenRegistry::registerScreen(kProductListClass, [](const fnd::AnyMap& parameters) {
    auto list = ui::make<ProductListViewController>();
    list->searchKey = parameters.get<std::string>("searchKey").value_or("");
    return list;
  });
}

}  // namespace mall
