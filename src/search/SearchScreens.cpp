// The search feature's routes: the search page and the product list.
#include "kit/Router.h"
#include "kit/routes/ProductListRoute.h"
#include "kit/routes/SearchPageRoute.h"
#include "search/ProductListViewController.h"
#include "search/SearchPageViewController.h"

namespace mall {

void registerSearchScreens() {
  Router::implement<SearchPageRoute>([](const SearchPageRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::make<SearchPageViewController>();
    // Set before the page is handed over, because viewDidLoad copies the key into the box.
    page->setSearchKey(route.searchKey);
    // Without a block, a search on the page still records the keyword and closes the page.
    if (route.searchBlock) page->configSearchBlock(route.searchBlock);
    return page;
  });
  Router::implement<ProductListRoute>([](const ProductListRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto list = ui::make<ProductListViewController>();
    list->searchKey = route.searchKey;
    list->type = route.type;
    // An absent title leaves the list's own title alone.
    if (route.title) list->setTitle(*route.title);
    return list;
  });
}

}  // namespace mall
