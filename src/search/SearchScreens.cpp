// The search feature's screens in the screen registry.
#include "kit/ScreenRegistry.h"
#include "search/ProductListViewController.h"
#include "search/SearchPageViewController.h"

namespace mall {

void registerSearchScreens() {
  ScreenRegistry::registerScreen(kSearchPageClass, [](const fnd::AnyMap& parameters) {
    auto page = ui::make<SearchPageViewController>();
    page->setSearchKey(parameters.get<std::string>("searchKey").value_or(""));
    if (auto block = parameters.get<SearchBlock>("searchBlock")) page->configSearchBlock(*block);
    return page;
  });
  ScreenRegistry::registerScreen(kProductListClass, [](const fnd::AnyMap& parameters) {
    auto list = ui::make<ProductListViewController>();
    list->searchKey = parameters.get<std::string>("searchKey").value_or("");
    if (auto type = parameters.get<std::int64_t>("type")) list->type = *type;
    else if (auto small = parameters.get<int>("type")) list->type = *small;
    if (auto title = parameters.get<std::string>("title")) list->setTitle(*title);
    return list;
  });
}

}  // namespace mall
